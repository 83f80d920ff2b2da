// Writes the bit record of the procedures (see procedure_bits.h) for a fixed set of seeded series:
//   record_procedure_bits OUTPUT_FILE
// The series are made here, by a seeded generator, and stored in the file as bit patterns, so the test
// reads them back instead of making them again. Every series family is listed below with what it is meant
// to reach; the status counts printed at the end show what it did reach.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/procedures/procedure_bits.h"

namespace {

using namespace velkor::procedure_bits;

// splitmix64: a small generator whose sequence does not depend on the standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    double sign() { return (next() & 1) ? 1.0 : -1.0; }

private:
    std::uint64_t state_;
};

// Step sizes: a first step between 1e-3 and 1 and growth ratios around a base ratio, finest first.
std::vector<double> steps(Rng& rng, int n, bool constant_ratio) {
    std::vector<double> h(static_cast<std::size_t>(n));
    h[0] = std::pow(10.0, rng.uniform(-3.0, 0.0));
    const double r = rng.uniform(1.15, 2.2);
    for (int i = 1; i < n; ++i) h[i] = h[i - 1] * (constant_ratio ? r : r + rng.uniform(-0.1, 0.3));
    return h;
}

enum SteadyFamily {
    exact_power,       // clean power laws over a wide range of orders: statuses 0, 1, 2
    noisy_power,       // power laws with scatter
    outlier_power,     // a power law with one point thrown off
    two_term,          // alfa_1 h + alfa_2 h²: the two-term end
    scattered,         // values without a trend: noisy-data ends, start searches, failed fits
    near_bounds,       // orders near the acceptance bounds 0.5, 2.0 and 2.05
    nearly_equal_h,    // step sizes equal, or equal up to ~1e-9: singular fits, status -2
    constant,          // constant or nearly constant data: the constant-data ends
    unusable,          // a step size that is not positive or a value that is not finite: status -1
    steady_families
};

Series steady_series(Rng& rng, int index) {
    Series s;
    const auto family = static_cast<SteadyFamily>(index % steady_families);
    s.n = 3 + (index / steady_families) % 6;  // 3 .. 8
    if (family == unusable && index % 4 == 0) s.n = 2;  // n = 2: not runnable for 2023
    const int n = s.n;
    s.h = steps(rng, n, rng.below(2) == 0);
    if (family == nearly_equal_h) {
        const double spread = index % 2 == 0 ? 0.0 : 1e-9;
        for (int i = 1; i < n; ++i) s.h[i] = s.h[0] * (1.0 + spread * i * rng.uniform(0.5, 1.5));
    }
    const double phi0 = rng.uniform(-2.0, 2.0) * std::pow(10.0, rng.uniform(-2.0, 3.0));
    const double alfa = rng.sign() * std::pow(10.0, rng.uniform(-3.0, 0.0)) * (std::fabs(phi0) + 1.0);
    double p = rng.uniform(0.3, 4.0);
    if (family == near_bounds) {
        const double bounds[] = {0.5, 0.7, 1.5, 2.0, 2.05, 2.1};
        p = bounds[rng.below(6)] + rng.uniform(-0.02, 0.02);
    }
    const double x_last = s.h[n - 1] / s.h[0];
    const double span = std::fabs(alfa) * std::pow(x_last, p);  // size of the modelled error
    s.phi.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double x = s.h[i] / s.h[0];
        double v = phi0 + alfa * std::pow(x, p);
        switch (family) {
            case noisy_power:
            case near_bounds:
                v += span * rng.uniform(-1.0, 1.0) * std::pow(10.0, rng.uniform(-5.0, -1.5));
                break;
            case outlier_power:
                v += span * rng.uniform(-1.0, 1.0) * 1e-4;
                break;
            case two_term:
                v = phi0 + alfa * x + rng.uniform(-1.0, 1.0) * alfa * x * x;
                break;
            case scattered:
                v = phi0 + span * rng.uniform(-1.0, 1.0);
                break;
            case nearly_equal_h:
                v = v + std::fabs(alfa) * rng.uniform(-1.0, 1.0);
                break;
            case constant:
                v = phi0 + (index % 3 == 0 ? 0.0 : 1e-22 * rng.uniform(-1.0, 1.0));
                break;
            default:
                break;
        }
        s.phi[i] = v;
    }
    if (family == outlier_power) {
        const int k = rng.below(n);
        s.phi[k] += rng.sign() * span * rng.uniform(0.2, 3.0);
    }
    if (family == unusable && n >= 3) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double bad[] = {0.0, -s.h[1], nan, std::numeric_limits<double>::infinity()};
        const int which = rng.below(4);
        if (rng.below(2) == 0)
            s.h[rng.below(n)] = bad[which];
        else
            s.phi[rng.below(n)] = which < 2 ? nan : -std::numeric_limits<double>::infinity();
    }
    return s;
}

// Unsteady grids: nx × nt step pairs, or pairs drawn from such a grid, 5 to 12 points.
enum UnsteadyFamily {
    form_a_exact,   // c1 + c2 x^px + c3 t^pt: kind 0 accepted
    form_a_noisy,   // the same with scatter: later kinds
    one_order,      // one exponent 1 or 2, the other free or fixed: kinds 1, 2, 4, 5, 7 .. 10
    two_term_space, // second-order space terms: kinds 3, 11, 12, 15
    two_term_time,  // second-order time terms: kinds 6, 13, 14, 15
    rough,          // values without a trend, half of them on one step pair: failures and status -2
    flat,           // constant data
    unusable_st,    // a step size that is not positive or a value that is not finite: status -1
    unsteady_families
};

Series unsteady_series(Rng& rng, int index) {
    Series s;
    s.unsteady = true;
    const auto family = static_cast<UnsteadyFamily>(index % unsteady_families);
    const int n = 5 + (index / unsteady_families) % 8;  // 5 .. 12
    s.n = n;
    // A grid with at least n pairs; the first n pairs of a shuffled order, finest first.
    const int nx = 2 + rng.below(3), nt = (n + nx - 1) / nx;
    const double rx = rng.uniform(1.2, 2.2), rt = rng.uniform(1.2, 2.2);
    const double x0 = std::pow(10.0, rng.uniform(-1.0, 0.0)), t0 = std::pow(10.0, rng.uniform(-1.0, 0.0));
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nt; ++j) cells.push_back({i, j});
    for (std::size_t k = cells.size(); k > 1; --k) std::swap(cells[k - 1], cells[rng.below(static_cast<int>(k))]);
    std::swap(*std::find(cells.begin(), cells.end(), std::pair<int, int>{0, 0}), cells[0]);
    const double c1 = rng.uniform(-2.0, 2.0), c2 = rng.sign() * rng.uniform(0.05, 1.0),
                 c3 = rng.sign() * rng.uniform(0.05, 1.0);
    double px = rng.uniform(0.6, 2.8), pt = rng.uniform(0.6, 2.8);
    if (family == one_order) {
        if (rng.below(2) == 0) px = 1.0 + rng.below(2);
        if (rng.below(2) == 0) pt = 1.0 + rng.below(2);
    }
    const double q = rng.uniform(-0.5, 0.5);
    const int other_term = rng.below(3);  // the two-term families' other term: order 1, 2 or free
    double scatter = 0.0;
    if (family == form_a_noisy || family == one_order) scatter = std::pow(10.0, rng.uniform(-4.0, -1.0));
    for (int k = 0; k < n; ++k) {
        const bool one_pair = family == rough && (index / unsteady_families) % 2 == 0;
        const double x = one_pair ? x0 : x0 * std::pow(rx, cells[static_cast<std::size_t>(k)].first);
        const double t = one_pair ? t0 : t0 * std::pow(rt, cells[static_cast<std::size_t>(k)].second);
        s.x.push_back(x);
        s.t.push_back(t);
        double v = c1 + c2 * std::pow(x, px) + c3 * std::pow(t, pt);
        switch (family) {
            case two_term_space:
                v = c1 + c2 * x + q * x * x + c3 * (other_term == 0 ? t : other_term == 1 ? t * t : std::pow(t, pt));
                break;
            case two_term_time:
                v = c1 + c2 * (other_term == 0 ? x : other_term == 1 ? x * x : std::pow(x, px)) + c3 * t + q * t * t;
                break;
            case rough:
                v = c1 + rng.uniform(-1.0, 1.0);
                break;
            case flat:
                v = c1;
                break;
            default:
                break;
        }
        s.phi.push_back(v + scatter * rng.uniform(-1.0, 1.0));
    }
    if (family == unusable_st) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const int k = rng.below(n);
        switch (rng.below(4)) {
            case 0: s.x[k] = 0.0; break;
            case 1: s.t[k] = -s.t[k]; break;
            case 2: s.phi[k] = nan; break;
            default: s.x[k] = std::numeric_limits<double>::infinity(); break;
        }
    }
    return s;
}

bool usable(const Series& s) {
    auto finite_positive = [](const std::vector<double>& v) {
        for (double a : v)
            if (!(a > 0.0) || !std::isfinite(a)) return false;
        return true;
    };
    for (double v : s.phi)
        if (!std::isfinite(v)) return false;
    return s.unsteady ? finite_positive(s.x) && finite_positive(s.t) : finite_positive(s.h) && s.n >= 3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: record_procedure_bits OUTPUT_FILE\n";
        return 2;
    }
    constexpr int steady_count = 270;
    constexpr int unsteady_count = 144;
    constexpr int rare_attempts = 1000;
    constexpr int steady_kernel_every = 3;    // kernels alone on every third usable steady series
    constexpr int unsteady_kernel_every = 4;  // and on every fourth usable unsteady series

    std::ofstream out(argv[1]);
    out << "# Bit record of the procedures, calc_ordp and the kernels called alone (see procedure_bits.h).\n"
        << "# Written by tests/procedures/tools/record_procedure_bits; doubles as the hex digits of their bits.\n";
    std::map<std::string, std::map<int, int>> statuses;
    // The status is the first field of every record.
    auto status_of = [](const std::string& line) {
        const std::size_t a = line.find(' ') + 1;
        return std::stoi(line.substr(a, line.find(' ', a) - a));
    };
    auto emit = [&](const Series& s, const std::vector<std::string>& lines) {
        out << series_line(s) << '\n';
        for (const std::string& line : lines) {
            out << line << '\n';
            statuses[record_name(line)][status_of(line)]++;
        }
    };
    auto records = [](const Series& s, const std::vector<std::string>& names) {
        std::vector<std::string> lines;
        for (const std::string& name : names) lines.push_back(record_line(name, s));
        return lines;
    };

    Rng rng(0x5eedc0de2024ULL);
    int usable_steady = 0;
    for (int i = 0; i < steady_count; ++i) {
        const Series s = steady_series(rng, i);
        std::vector<std::string> names;
        for (const NamedSteady& p : steady_procedures) names.push_back(p.name);
        for (const NamedLimits& k : kernel_sets) names.push_back(std::string("calc_ordp_") + k.name);
        if (usable(s) && usable_steady++ % steady_kernel_every == 0)
            for (const char* k : steady_kernel_records) names.push_back(k);
        emit(s, records(s, names));
    }
    std::vector<std::string> unsteady_names;
    for (const NamedUnsteady& p : unsteady_procedures) unsteady_names.push_back(p.name);
    int usable_unsteady = 0;
    for (int i = 0; i < unsteady_count; ++i) {
        const Series s = unsteady_series(rng, i);
        std::vector<std::string> names = unsteady_names;
        if (usable(s) && usable_unsteady++ % unsteady_kernel_every == 0)
            for (const std::string& k : unsteady_kernel_records()) names.push_back(k);
        emit(s, records(s, names));
    }
    // The rarer fit kinds: further series of the families that lead there, kept only when one of the
    // versions ends in a kind it has not shown yet.
    const int rare_families[] = {one_order, two_term_space, two_term_time, form_a_noisy};
    for (int attempt = 0; attempt < rare_attempts; ++attempt) {
        const int family = rare_families[attempt % 4];
        const Series s = unsteady_series(rng, family + unsteady_families * rng.below(8));
        const std::vector<std::string> lines = records(s, unsteady_names);
        bool new_kind = false;
        for (const std::string& line : lines) new_kind = new_kind || !statuses[record_name(line)].count(status_of(line));
        if (new_kind) emit(s, lines);
    }

    for (const auto& [name, counts] : statuses) {
        std::cout << name << ':';
        for (const auto& [status, count] : counts) std::cout << ' ' << status << "×" << count;
        std::cout << '\n';
    }
    return 0;
}
