// Refinement series on an (x, t) grid for the space-and-time kernel tests.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace velkor::testing_series {

struct Series {
    std::vector<double> phi, x, t;
    int n() const { return static_cast<int>(phi.size()); }
};

// Every pair of the step sizes, finest first, with phi = f(x, t).
inline Series on_grid(const std::vector<double>& xs, const std::vector<double>& ts,
                      const std::function<double(double, double)>& f) {
    Series s;
    for (double x : xs) {
        for (double t : ts) {
            s.x.push_back(x);
            s.t.push_back(t);
            s.phi.push_back(f(x, t));
        }
    }
    return s;
}

// A fixed, reproducible disturbance in [-1, 1] for point i.
inline double noise(int i) { return std::sin(12.9898 * (i + 1)) * std::cos(78.233 * (i + 3)); }

// The four forms, in plain long double for the test data.
inline double form_a(const std::array<double, 5>& c, double x, double t) {
    return static_cast<double>(c[0] + c[1] * std::pow((long double)x, (long double)c[3]) +
                               c[2] * std::pow((long double)t, (long double)c[4]));
}
inline double form_b(const std::array<double, 5>& c, double x, double t) {
    return static_cast<double>(c[0] + c[1] * (long double)x + c[3] * (long double)x * x +
                               c[2] * std::pow((long double)t, (long double)c[4]));
}
inline double form_c(const std::array<double, 5>& c, double x, double t) {
    return static_cast<double>(c[0] + c[1] * std::pow((long double)x, (long double)c[3]) +
                               c[2] * (long double)t + c[4] * (long double)t * t);
}
inline double form_d(const std::array<double, 5>& c, double x, double t) {
    return static_cast<double>(c[0] + c[1] * (long double)x + c[3] * (long double)x * x +
                               c[2] * (long double)t + c[4] * (long double)t * t);
}

}  // namespace velkor::testing_series
