// pow calls per procedure call, and the distinct (base, exponent) pairs among them, on the series of the
// procedure benchmarks. This program, and only it, puts its own pow in front of the C library's: every
// pow the procedures make comes here, is counted and is passed on. The times it reports include the
// counting and are not the procedures' times (see steady_procedures_bench and unsteady_procedures_bench).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <array>
#include <bit>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "bench/bench_series.h"
#include "procedures/ucalc_std.h"
#include "procedures/ucalc_unstd.h"

namespace {

struct PairHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const {
        return std::hash<std::uint64_t>()(p.first * 0x9e3779b97f4a7c15ULL ^ p.second);
    }
};

// The count of the running benchmark; benchmarks run one at a time on one thread.
struct PowCount {
    long calls = 0;
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, PairHash> pairs;
};
thread_local PowCount* counting = nullptr;

using PowFn = double (*)(double, double);

PowFn library_pow() {
    static const PowFn f = reinterpret_cast<PowFn>(dlsym(RTLD_NEXT, "pow"));
    return f;
}

}  // namespace

extern "C" double pow(double x, double y) noexcept {
    if (counting) {
        ++counting->calls;
        counting->pairs.insert({std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)});
    }
    return library_pow()(x, y);
}

namespace {

using namespace velkor;

// Runs `call` once per iteration with the count on and reports the calls and distinct pairs of one call.
template <class Call>
void count(benchmark::State& state, const Call& call) {
    PowCount c;
    counting = &c;
    call();
    counting = nullptr;
    state.counters["pow_calls"] = static_cast<double>(c.calls);
    state.counters["distinct_pairs"] = static_cast<double>(c.pairs.size());
    for (auto _ : state) call();
}

void steady(benchmark::State& state, int version, int grids) {
    const bench::SteadySeries s = grids > 0 ? bench::typical(grids) : bench::all_fallbacks();
    std::vector<double> uloc(s.h.size());
    double p = 0, alfa = 0, phi0 = 0;
    int ier = 0;
    const int n = s.n();
    count(state, [&] {
        if (version == 2014) ucalc_std_2014(s.h, s.phi, uloc, p, alfa, phi0, n, n, ier, false);
        if (version == 2016) ucalc_std_2016(s.h, s.phi, uloc, p, alfa, phi0, n, n, ier, false);
        if (version == 2023) ucalc_std_2023(s.h, s.phi, uloc, p, alfa, phi0, n, n, ier, false);
    });
}

void unsteady(benchmark::State& state, int version, bool noisy) {
    const bench::UnsteadySeries s = bench::grid_3x3(noisy);
    std::vector<double> uloc(s.phi.size());
    std::array<double, 5> coef{};
    int ier = 0;
    count(state, [&] {
        if (version == 2014) ucalc_unstd_2014(s.x, s.t, s.phi, uloc, coef, s.n(), ier, false);
        if (version == 2016) ucalc_unstd_2016(s.x, s.t, s.phi, uloc, coef, s.n(), ier, false);
        if (version == 2023) ucalc_unstd_2023(s.x, s.t, s.phi, uloc, coef, s.n(), ier, false);
    });
}

BENCHMARK_CAPTURE(steady, ucalc_std_2023/typical_5_grids, 2023, 5);
BENCHMARK_CAPTURE(steady, ucalc_std_2023/typical_6_grids, 2023, 6);
BENCHMARK_CAPTURE(steady, ucalc_std_2023/all_twelve_fallback_fits, 2023, 0);
BENCHMARK_CAPTURE(steady, ucalc_std_2016/typical_5_grids, 2016, 5);
BENCHMARK_CAPTURE(steady, ucalc_std_2014/typical_5_grids, 2014, 5);
BENCHMARK_CAPTURE(steady, ucalc_std_2014/typical_6_grids, 2014, 6);
BENCHMARK_CAPTURE(unsteady, ucalc_unstd_2023/exact_3x3, 2023, false);
BENCHMARK_CAPTURE(unsteady, ucalc_unstd_2023/noisy_3x3, 2023, true);
BENCHMARK_CAPTURE(unsteady, ucalc_unstd_2016/noisy_3x3, 2016, true);
BENCHMARK_CAPTURE(unsteady, ucalc_unstd_2014/noisy_3x3, 2014, true);

}  // namespace
