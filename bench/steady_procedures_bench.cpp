// Time per call of the steady procedures (report off), one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "procedures/ucalc_iter.h"
#include "procedures/ucalc_std.h"

namespace {

using namespace velkor;

// A typical five-grid series: order about 1.7 with a little scatter; the determined-order fit is accepted.
struct Typical {
    std::vector<double> h{1, 1.5, 2.25, 3.375, 5.0625};
    std::vector<double> phi;
    Typical() {
        const double scatter[] = {0.0, 1e-4, -2e-4, 1.5e-4, -1e-4};
        for (std::size_t i = 0; i < h.size(); ++i) phi.push_back(1.0 + 0.3 * std::pow(h[i], 1.7) + scatter[i]);
    }
};

// 1 + h^3 on a narrow range: the determined order 3 is rejected, so all twelve fixed-order and two-term
// fits run after the four determined-order fits.
struct AllFallbacks {
    std::vector<double> h{1, 1.25, 1.5, 1.75, 2};
    std::vector<double> phi;
    AllFallbacks() {
        for (double x : h) phi.push_back(1 + x * x * x);
    }
};

template <class Series, auto Procedure, int ExpectedIer>
void run(benchmark::State& state) {
    const Series s;
    const int n = static_cast<int>(s.h.size());
    std::vector<double> uloc(s.h.size());
    double p = 0, alfa = 0, phi0 = 0;
    int ier = 0;
    Procedure(s.h, s.phi, uloc, p, alfa, phi0, n, n, ier, false);
    if (ier != ExpectedIer) state.SkipWithError("unexpected fit kind");
    for (auto _ : state) {
        Procedure(s.h, s.phi, uloc, p, alfa, phi0, n, n, ier, false);
        benchmark::DoNotOptimize(uloc.data());
        benchmark::ClobberMemory();
    }
}

void std_2023(std::span<const double> h, std::span<const double> phi, std::span<double> u, double& p, double& a,
              double& f, int nmax, int n, int& ier, bool rep) {
    ucalc_std_2023(h, phi, u, p, a, f, nmax, n, ier, rep);
}
void std_2016(std::span<const double> h, std::span<const double> phi, std::span<double> u, double& p, double& a,
              double& f, int nmax, int n, int& ier, bool rep) {
    ucalc_std_2016(h, phi, u, p, a, f, nmax, n, ier, rep);
}
void std_2014(std::span<const double> h, std::span<const double> phi, std::span<double> u, double& p, double& a,
              double& f, int nmax, int n, int& ier, bool rep) {
    ucalc_std_2014(h, phi, u, p, a, f, nmax, n, ier, rep);
}

BENCHMARK(run<Typical, std_2023, 0>)->Name("ucalc_std_2023/typical_5_grids_free_fit");
BENCHMARK(run<AllFallbacks, std_2023, 3>)->Name("ucalc_std_2023/all_twelve_fallback_fits");
BENCHMARK(run<Typical, std_2016, 0>)->Name("ucalc_std_2016/typical_5_grids_free_fit");
BENCHMARK(run<AllFallbacks, std_2016, 2>)->Name("ucalc_std_2016/cubic_fallback");
BENCHMARK(run<Typical, std_2014, 0>)->Name("ucalc_std_2014/typical_5_grids_free_fit");

}  // namespace
