// The series the procedure benchmarks run on, shared by the timing and the pow-count programs.
#pragma once

#include <cmath>
#include <vector>

namespace velkor::bench {

struct SteadySeries {
    std::vector<double> h, phi;
    int n() const { return static_cast<int>(h.size()); }
};

// A typical grid series: step ratio 1.5, order about 1.7 with a little scatter, `grids` = 5 or 6; the
// determined-order fit is accepted.
inline SteadySeries typical(int grids) {
    static constexpr double scatter[] = {0.0, 1e-4, -2e-4, 1.5e-4, -1e-4, 0.5e-4};
    SteadySeries s;
    double h = 1.0;
    for (int i = 0; i < grids; ++i) {
        s.h.push_back(h);
        s.phi.push_back(1.0 + 0.3 * std::pow(h, 1.7) + scatter[i]);
        h = h * 1.5;
    }
    return s;
}

// 1 + h^3 on a narrow range: the determined order 3 is rejected, so all twelve fixed-order and two-term
// fits run after the four determined-order fits (2023; 2016 ends in p = 2).
inline SteadySeries all_fallbacks() {
    SteadySeries s;
    s.h = {1, 1.25, 1.5, 1.75, 2};
    for (double x : s.h) s.phi.push_back(1 + x * x * x);
    return s;
}

struct UnsteadySeries {
    std::vector<double> x, t, phi;
    int n() const { return static_cast<int>(phi.size()); }
};

// A 3 x 3 grid-and-time-step series: exact form-A data (kind 0 accepted, four fits), or noisy data on which
// no kind-0 fit is accepted, so all sixty-four fits and the two-term deviations run.
inline UnsteadySeries grid_3x3(bool noisy) {
    UnsteadySeries s;
    for (double xi : {1.0, 2.0, 4.0})
        for (double ti : {1.0, 2.0, 4.0}) {
            s.x.push_back(xi);
            s.t.push_back(ti);
            s.phi.push_back(1.0 + 0.1 * std::pow(xi, 1.5) + 0.2 * std::pow(ti, 1.2));
        }
    if (noisy)
        for (std::size_t i = 0; i < s.phi.size(); ++i)
            s.phi[i] += (i % 3 == 1 ? 0.05 : -0.03) * (i % 2 ? 1.0 : -1.0);
    return s;
}

}  // namespace velkor::bench
