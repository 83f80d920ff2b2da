// Per-call cost of the steady kernels on a 5-point series, one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "fit/kernel_limits.h"
#include "fit/steady_kernels.h"

namespace {

using namespace velkor;

const std::vector<double> h{1.0, 1.25, 1.6, 2.0, 2.5};

std::vector<double> series(double p) {
    std::vector<double> phi(h.size());
    for (std::size_t i = 0; i < h.size(); ++i)
        phi[i] = 1.0 + 0.3 * std::pow(h[i], p) + 1e-4 * std::sin(3.7 * static_cast<double>(i));
    return phi;
}

// Free-order fit of a series of order about 1.7: a positive scan of ~170 orders and the bisection.
void BM_pfitlw(benchmark::State& state) {
    const auto phi = series(1.7);
    std::vector<double> w(h.size());
    for (auto _ : state) {
        double p = 0, alfa = 0, phi0 = 0, sd = 0;
        int ier = static_cast<int>(state.range(0));
        pfitlw(tarsel_2023_limits, h, phi, w, p, alfa, phi0, sd, 5, 5, ier);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_pfitlw)->Arg(0)->Arg(1);

// No bracket at all: both scans of 800 orders each (the slowest path of pfitlw).
void BM_pfitlw_no_bracket(benchmark::State& state) {
    const std::vector<double> phi{1, 2, 1, 2, 1};
    std::vector<double> w(h.size());
    for (auto _ : state) {
        double p = 0, alfa = 0, phi0 = 0, sd = 0;
        int ier = 0;
        pfitlw(tarsel_2023_limits, h, phi, w, p, alfa, phi0, sd, 5, 5, ier);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_pfitlw_no_bracket);

// Robust fit with start search (bisquare), as the procedures call it when no fit has been accepted yet.
void BM_pfitrob_start_search(benchmark::State& state) {
    const auto phi = series(1.7);
    for (auto _ : state) {
        double p = 0, alfa = 0, phi0 = 0, sd = 0;
        int ier = 1;
        pfitrob(tarsel_2023_limits, h, phi, p, alfa, phi0, sd, 5, 5, ier, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_pfitrob_start_search)->Arg(2)->Arg(3);

void BM_pfitpw(benchmark::State& state) {
    const auto phi = series(1.7);
    std::vector<double> w(h.size());
    for (auto _ : state) {
        double alfa = 0, phi0 = 0, sd = 0;
        int ier = 1;
        pfitpw(tarsel_2023_limits, h, phi, w, 2.0, alfa, phi0, sd, 5, 5, ier);
        benchmark::DoNotOptimize(alfa);
    }
}
BENCHMARK(BM_pfitpw);

void BM_pfit12rob(benchmark::State& state) {
    const auto phi = series(1.7);
    for (auto _ : state) {
        double s12 = 0, sd = 0, phi0 = 0, a1 = 0, a2 = 0;
        int ier = 0;
        pfit12rob(tarsel_2023_limits, h, phi, s12, sd, phi0, a1, a2, 5, 5, ier, 3);
        benchmark::DoNotOptimize(phi0);
    }
}
BENCHMARK(BM_pfit12rob);

}  // namespace
