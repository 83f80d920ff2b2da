/*
 * Checks that unsteady_kernel_set(limits) gives a table whose sixteen fit entries and sixteen
 * robust entries give the same results as calling the listed kernels and robust wrappers directly
 * with the same limits. For each of three limit sets and each kind, one noisy grid series is
 * fitted both ways from the same starting coefficients. The in/out int, the coefficients, the
 * returned double and the weights are compared with exact equality. The fitted coefficients then
 * seed both robust routines, whose results are compared the same way.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fit/unsteady_kernels.h"
#include "tests/fit/spacetime_series.h"

namespace velkor {
namespace {

using namespace testing_series;
using Coef = std::array<double, 5>;
using Fit = void (*)(const KernelLimits&, std::span<const double>, std::span<const double>, std::span<const double>,
                     std::span<double>, std::span<double, 5>, double&, int, int&, SpaceTimePowers*);
using Rob = void (*)(const KernelLimits&, std::span<const double>, std::span<const double>, std::span<const double>,
                     std::span<double, 5>, double&, int, int&, int, SpaceTimePowers*);

// Every entry of the set is its kind's kernel and wrapper, bound to the set's limits.
TEST(UnsteadyKernelSet, EntriesAreTheKernelsOfTheirKind) {
    // Kinds 7 to 10, 11 and 12, and 13 and 14 share one kernel each; only the exponents preset in
    // their coef entries below tell them apart.
    const Fit fits[16] = {pfitxt,   pfitx1t,  pfitx2t,  pfitx12t,  pfitxt1,   pfitxt2,   pfitxt12,  pfitxtpq,
                          pfitxtpq, pfitxtpq, pfitxtpq, pfitx12tq, pfitx12tq, pfitxpt12, pfitxpt12, pfitx12t12};
    const Rob robs[16] = {pfitxtrob,   pfitx1trob,  pfitx2trob,   pfitx12trob,  pfitxt1rob,   pfitxt2rob,
                          pfitxt12rob, pfitxtpqrob, pfitxtpqrob,  pfitxtpqrob,  pfitxtpqrob,  pfitx12tqrob,
                          pfitx12tqrob, pfitxpt12rob, pfitxpt12rob, pfitx12t12rob};
    // The exponents the procedures put into coef for the fixed kinds.
    const Coef given[16] = {{}, {}, {}, {}, {}, {}, {}, {0, 0, 0, 1, 1}, {0, 0, 0, 2, 1}, {0, 0, 0, 1, 2},
                            {0, 0, 0, 2, 2}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 2}, {0, 0, 0, 1, 0}, {0, 0, 0, 2, 0}, {}};
    // The data come from a smooth function with non-integer powers of x and t, sampled by on_grid
    // at the listed x and t values.
    auto s = on_grid({1.0, 1.25, 1.6, 2.0, 2.5}, {1.0, 1.5, 2.0, 3.0},
                     [](double x, double t) { return 2.0 + 0.3 * std::pow(x, 1.4) + 0.2 * std::pow(t, 1.2); });
    // A small perturbation of 1e-3 times noise(i) keeps the data off the exact model.
    for (int i = 0; i < s.n(); ++i) s.phi[i] += 1e-3 * noise(i);
    // The set must carry the limits it was built from, checked here through robust_refits.
    for (const KernelLimits& limits : {tarsel_2014_limits, tarsel_2016_limits, tarsel_2023_limits}) {
        const UnsteadyKernelSet set = unsteady_kernel_set(limits);
        EXPECT_EQ(set.limits.robust_refits, limits.robust_refits);
        for (int kind = 0; kind < 16; ++kind) {
            SCOPED_TRACE(kind);
            // Separate weight vectors let each call write its own output, so the two results can
            // be compared element by element.
            std::vector<double> w1(s.n()), w2(s.n());
            // Both calls start from the kind's preset exponents; kinds with an empty entry start
            // from all zeros.
            Coef a = given[kind], b = given[kind];
            double sa, sb;
            int ia = 1, ib = 1;
            set.fit[kind](s.phi, s.x, s.t, w1, a, sa, s.n(), ia, nullptr);
            fits[kind](limits, s.phi, s.x, s.t, w2, b, sb, s.n(), ib, nullptr);
            EXPECT_EQ(ia, ib);
            EXPECT_EQ(a, b);
            EXPECT_EQ(sa, sb);
            EXPECT_EQ(w1, w2);
            // The robust wrappers from the fit just made, with a start where they make one.
            Coef ra = a, rb = a;
            // The in/out ints are reset, because the fit calls above overwrote them.
            ia = 1;
            ib = 1;
            // sa and sb are outputs again here; both calls get the same count argument 3.
            set.rob[kind](s.phi, s.x, s.t, ra, sa, s.n(), ia, 3, nullptr);
            robs[kind](limits, s.phi, s.x, s.t, rb, sb, s.n(), ib, 3, nullptr);
            EXPECT_EQ(ia, ib);
            EXPECT_EQ(ra, rb);
            EXPECT_EQ(sa, sb);
        }
    }
}

}  // namespace
}  // namespace velkor
