// Time per call of the 2023 unsteady procedure (report off) on a 3 x 3 grid-and-time-step series:
// exact form-A data (kind 0 accepted, four fits) and a noisy series on which no kind-0 fit is accepted,
// so all sixty-four fits and the two-term deviations run.
#include "procedures/ucalc_unstd.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

struct Series {
    std::vector<double> x, t, phi;
};

Series grid_series(bool noisy) {
    Series s;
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

void ucalc_unstd_2023_call(benchmark::State& state, bool noisy) {
    const Series s = grid_series(noisy);
    std::vector<double> uloc(s.phi.size());
    std::array<double, 5> coef{};
    int ier = 0;
    for (auto _ : state) {
        velkor::ucalc_unstd_2023(s.x, s.t, s.phi, uloc, coef, static_cast<int>(s.phi.size()), ier, false);
        benchmark::DoNotOptimize(uloc.data());
        benchmark::DoNotOptimize(ier);
    }
    state.SetLabel(noisy ? "noisy: all sixteen kinds" : "exact form A: kind 0");
}

BENCHMARK_CAPTURE(ucalc_unstd_2023_call, exact_3x3, false);
BENCHMARK_CAPTURE(ucalc_unstd_2023_call, noisy_3x3, true);

}  // namespace
