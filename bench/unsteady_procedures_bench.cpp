// Time per call of the unsteady procedures (report off) on a 3 x 3 grid-and-time-step series: exact
// form-A data (kind 0 accepted, four fits) and a noisy series on which no kind-0 fit is accepted, so every
// kind of the version is tried.
#include "procedures/ucalc_unstd.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/bench_series.h"

namespace {

using Procedure = void (*)(std::span<const double>, std::span<const double>, std::span<const double>,
                           std::span<double>, std::span<double, 5>, int, int&, bool);

void call(benchmark::State& state, Procedure procedure, bool noisy) {
    const velkor::bench::UnsteadySeries s = velkor::bench::grid_3x3(noisy);
    std::vector<double> uloc(s.phi.size());
    std::array<double, 5> coef{};
    int ier = 0;
    for (auto _ : state) {
        procedure(s.x, s.t, s.phi, uloc, coef, s.n(), ier, false);
        benchmark::DoNotOptimize(uloc.data());
        benchmark::DoNotOptimize(ier);
    }
    state.SetLabel(noisy ? "noisy: every kind" : "exact form A: kind 0");
}

void ucalc_unstd_2023_call(benchmark::State& state, bool noisy) { call(state, velkor::ucalc_unstd_2023, noisy); }
void ucalc_unstd_2016_call(benchmark::State& state, bool noisy) { call(state, velkor::ucalc_unstd_2016, noisy); }
void ucalc_unstd_2014_call(benchmark::State& state, bool noisy) { call(state, velkor::ucalc_unstd_2014, noisy); }

BENCHMARK_CAPTURE(ucalc_unstd_2023_call, exact_3x3, false);
BENCHMARK_CAPTURE(ucalc_unstd_2023_call, noisy_3x3, true);
BENCHMARK_CAPTURE(ucalc_unstd_2016_call, noisy_3x3, true);
BENCHMARK_CAPTURE(ucalc_unstd_2014_call, noisy_3x3, true);

}  // namespace
