// Space-and-time fits with both exponents free: the Newton kernel and its robust wrapper with a start
// search, on a converging refinement series of nine (x, t) pairs.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "fit/unsteady_kernels.h"

namespace {

struct Series {
    std::vector<double> phi, x, t;
};

// phi = 2 + 0.3·x^1.6 + 0.2·t^1.3 on three grids times three time steps (ratio 2), slightly disturbed.
Series nine_points() {
    Series s;
    const double steps[] = {1.0, 2.0, 4.0};
    int i = 0;
    for (double x : steps) {
        for (double t : steps) {
            s.x.push_back(x);
            s.t.push_back(t);
            s.phi.push_back(2.0 + 0.3 * std::pow(x, 1.6) + 0.2 * std::pow(t, 1.3) + 1e-4 * std::sin(3.7 * ++i));
        }
    }
    return s;
}

void BM_pfitxt(benchmark::State& state) {
    const Series s = nine_points();
    std::vector<double> w(9);
    for (auto _ : state) {
        std::array<double, 5> coef{};
        double sd = 0.0;
        int ier = 1;
        velkor::pfitxt(velkor::tarsel_2023_limits, s.phi, s.x, s.t, w, coef, sd, 9, ier);
        if (ier != 0) state.SkipWithError("pfitxt failed");
        benchmark::DoNotOptimize(coef);
        benchmark::DoNotOptimize(sd);
    }
}
BENCHMARK(BM_pfitxt);

void BM_pfitxtrob_with_start(benchmark::State& state) {
    const Series s = nine_points();
    for (auto _ : state) {
        std::array<double, 5> coef{};
        double sd = 0.0;
        int ier = 1;  // make a start first
        velkor::pfitxtrob(velkor::tarsel_2023_limits, s.phi, s.x, s.t, coef, sd, 9, ier, 2);
        if (ier != 0) state.SkipWithError("pfitxtrob failed");
        benchmark::DoNotOptimize(coef);
        benchmark::DoNotOptimize(sd);
    }
}
BENCHMARK(BM_pfitxtrob_with_start);

}  // namespace
