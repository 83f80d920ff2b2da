// Time per call of the steady procedures (report off), one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_series.h"
#include "procedures/ucalc_std.h"

namespace {

using namespace velkor;
using bench::SteadySeries;

// Runs one steady procedure on one series: Make builds the series, Procedure is the call that gets
// timed, and ExpectedIer is the fit kind its result must report.
template <SteadySeries (*Make)(), auto Procedure, int ExpectedIer>
void run(benchmark::State& state) {
    const SteadySeries s = Make();
    const int n = s.n();
    std::vector<double> uloc(s.h.size());
    double p = 0, alfa = 0, phi0 = 0;
    int ier = 0;
    // One untimed call first checks that the series takes the intended path, so a changed
    // procedure that ends in another kind is reported as an error instead of being timed.
    Procedure(s.h, s.phi, uloc, p, alfa, phi0, n, n, ier, false);
    if (ier != ExpectedIer) state.SkipWithError("unexpected fit kind");
    for (auto _ : state) {
        // n is passed as both nmax and n, so the whole series is fitted on every call.
        Procedure(s.h, s.phi, uloc, p, alfa, phi0, n, n, ier, false);
        // Marking uloc as used and clobbering memory keeps the computed uncertainties from being
        // optimized away.
        benchmark::DoNotOptimize(uloc.data());
        benchmark::ClobberMemory();
    }
}

SteadySeries typical_5() { return bench::typical(5); }
SteadySeries typical_6() { return bench::typical(6); }

// Wrappers with one plain signature, passed as the template's Procedure argument.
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

BENCHMARK(run<typical_5, std_2023, 0>)->Name("ucalc_std_2023/typical_5_grids_free_fit");
BENCHMARK(run<typical_6, std_2023, 0>)->Name("ucalc_std_2023/typical_6_grids_free_fit");
// The same all_fallbacks series is checked against a different final kind per version: 3 here, 2
// under 2016.
BENCHMARK(run<bench::all_fallbacks, std_2023, 3>)->Name("ucalc_std_2023/all_twelve_fallback_fits");
BENCHMARK(run<typical_5, std_2016, 0>)->Name("ucalc_std_2016/typical_5_grids_free_fit");
BENCHMARK(run<bench::all_fallbacks, std_2016, 2>)->Name("ucalc_std_2016/cubic_fallback");
BENCHMARK(run<typical_5, std_2014, 0>)->Name("ucalc_std_2014/typical_5_grids_free_fit");
BENCHMARK(run<typical_6, std_2014, 0>)->Name("ucalc_std_2014/typical_6_grids_free_fit");

}  // namespace
