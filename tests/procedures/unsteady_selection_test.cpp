// Selection logic of the unsteady procedures, driven by scripted fake kernels: what every trial receives
// (coefficients and start flag), which kinds are tried, acceptance bounds, ties and the failure outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "fit/tarsel_tools.h"
#include "procedures/ucalc_unstd.h"
#include "tests/procedures/unsteady_fakes.h"

namespace velkor {
namespace {

using namespace testing_unsteady;

enum class Version { v2014, v2016, v2023 };

const char* name_of(Version v) {
    return v == Version::v2014 ? "2014" : v == Version::v2016 ? "2016" : "2023";
}

// A six-point series; its extremes 1.0 and 1.5 give mid 1.25 and range 0.5.
struct Series {
    std::vector<double> x{1.0, 2.0, 4.0, 1.0, 2.0, 4.0};
    std::vector<double> t{1.0, 1.0, 1.0, 2.0, 2.0, 2.0};
    std::vector<double> phi{1.0, 1.1, 1.3, 1.2, 1.5, 1.4};
    std::vector<double> uloc = std::vector<double>(6, -7.0);
    Coef coef{-9, -9, -9, -9, -9};
    int ier = 99;
    int n() const { return static_cast<int>(phi.size()); }
};

constexpr int all_points = std::numeric_limits<int>::min();

void run(Version v, FakeKernels& fk, Series& s, bool report = false, int n = all_points) {
    const UnsteadyKernelSet ks = fk.kernel_set();
    if (n == all_points) n = s.n();
    const std::span<double, 5> coef(s.coef);
    switch (v) {
        case Version::v2014: ucalc_unstd_2014(ks, s.x, s.t, s.phi, s.uloc, coef, n, s.ier, report); break;
        case Version::v2016: ucalc_unstd_2016(ks, s.x, s.t, s.phi, s.uloc, coef, n, s.ier, report); break;
        case Version::v2023: ucalc_unstd_2023(ks, s.x, s.t, s.phi, s.uloc, coef, n, s.ier, report); break;
    }
}

constexpr Version all_versions[] = {Version::v2014, Version::v2016, Version::v2023};

// ---------------------------------------------------------------------------------------------------------
// Outputs that do not come from a fit.

TEST(UnsteadyOutputs, UnusableInputGivesMinusOneAndTouchesNothingElse) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int n;
        int index;  // value to spoil, -1 none
        char array;
        double value;
    };
    const Case cases[] = {
        {"four solutions", 4, -1, ' ', 0.0}, {"no solution", 0, -1, ' ', 0.0},
        {"negative n", -3, -1, ' ', 0.0},    {"x NaN", 6, 2, 'x', nan},
        {"x zero", 6, 0, 'x', 0.0},          {"x negative", 6, 5, 'x', -1.0},
        {"x infinite", 6, 1, 'x', inf},      {"t zero", 6, 3, 't', 0.0},
        {"t NaN", 6, 4, 't', nan},           {"phi infinite", 6, 0, 'p', -inf},
        {"phi NaN", 6, 5, 'p', nan},         {"n beyond the arrays", 7, -1, ' ', 0.0},
    };
    for (Version v : all_versions)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name_of(v)) + " " + c.what);
            TempCwd cwd;
            FakeKernels fk;
            Series s;
            if (c.index >= 0) (c.array == 'x' ? s.x : c.array == 't' ? s.t : s.phi)[c.index] = c.value;
            run(v, fk, s, true, c.n);
            EXPECT_EQ(s.ier, -1);
            for (int i = 0; i < 6; ++i) EXPECT_EQ(s.uloc[i], i < c.n ? 1000.0 : -7.0) << i;
            EXPECT_EQ(s.uloc.size(), 6u);
            EXPECT_EQ(s.coef, (Coef{-9, -9, -9, -9, -9}));
            EXPECT_TRUE(fk.calls.empty());
            EXPECT_FALSE(std::filesystem::exists("report_unstd.out"));
        }
}

TEST(UnsteadyOutputs, EveryTrialOfACallSharesOneStoreOfItsSteps) {
    // No fit is accepted, so every kind and weighting runs; each trial receives the same pair of power
    // stores, bound to the x and t it is given.
    for (Version v : all_versions) {
        SCOPED_TRACE(name_of(v));
        FakeKernels fk;
        Series s;
        run(v, fk, s);
        ASSERT_EQ(fk.stores.size(), fk.calls.size());
        ASSERT_GE(fk.stores.size(), 30u);
        for (std::size_t k = 0; k < fk.stores.size(); ++k) {
            EXPECT_NE(fk.stores[k], nullptr) << k;
            EXPECT_EQ(fk.stores[k], fk.stores[0]) << k;
            EXPECT_TRUE(fk.stores_hold_xt[k]) << k;
        }
    }
}

TEST(UnsteadyOutputs, ConstantDataEndsBeforeAnyFit) {
    for (Version v : all_versions) {
        SCOPED_TRACE(name_of(v));
        FakeKernels fk;
        Series s;
        // A spread below 1e-20 counts as constant.
        s.phi = {1e-25, 1e-25, 1.5e-25, 1e-25, 1e-25, 1e-25};
        run(v, fk, s);
        EXPECT_EQ(s.ier, 0);
        EXPECT_EQ(s.coef[0], (1.5e-25 + 1e-25) * 0.5);
        EXPECT_EQ((Coef{s.coef[1], s.coef[2], s.coef[3], s.coef[4], 0}), (Coef{0, 0, 2.0, 2.0, 0}));
        EXPECT_EQ(s.uloc, std::vector<double>(6, 3e-20));
        EXPECT_TRUE(fk.calls.empty());
    }
}

TEST(UnsteadyOutputs, NoAcceptableFitGivesMinusTwoWithStartValues) {
    for (Version v : all_versions) {
        SCOPED_TRACE(name_of(v));
        FakeKernels fk;  // every fit fails
        Series s;
        run(v, fk, s);
        EXPECT_EQ(s.ier, -2);
        EXPECT_EQ(s.coef, (Coef{1.25, 0, 0, 2.0, 2.0}));
        EXPECT_EQ(s.uloc, std::vector<double>(6, -7.0));
        // All kinds were tried: kind 0 fails, so every gate is open and the two-term phase runs.
        EXPECT_EQ(fk.kinds_called(), (std::vector<int>{0, 1, 2, 4, 5, 7, 8, 9, 10, 3, 6, 11, 12, 13, 14, 15}));
        EXPECT_EQ(fk.calls.size(), v == Version::v2014 ? 32u : 64u);
    }
}

TEST(UnsteadyOutputs, DataRangeRunsFromFiniteSeeds) {
    // Solutions all above 1e30: the running minimum keeps its seed 1e30, so mid = (1e30 + max)/2.
    for (Version v : all_versions) {
        SCOPED_TRACE(name_of(v));
        FakeKernels fk;
        Series s;
        s.phi = {2e30, 2e30, 2e30, 2e30, 2e30, 2e30};
        run(v, fk, s);
        EXPECT_EQ(s.ier, -2);
        EXPECT_EQ(s.coef[0], (2e30 + 1e30) * 0.5);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Start values and start flags.

// With nothing accepted every trial starts from its kind's start vector, with the fixed slots written.
TEST(UnsteadyStarts, ResetToStartVectorWhileNothingAccepted) {
    const Coef start[16] = {
        {1.25, 0, 0, 2, 2}, {1.25, 0, 0, 1, 2}, {1.25, 0, 0, 2, 2}, {1.25, 0, 0, 2, 2},
        {1.25, 0, 0, 2, 1}, {1.25, 0, 0, 2, 2}, {1.25, 0, 0, 2, 2}, {1.25, 0, 0, 1, 1},
        {1.25, 0, 0, 2, 1}, {1.25, 0, 0, 1, 2}, {1.25, 0, 0, 2, 2}, {1.25, 0, 0, 2, 1},
        {1.25, 0, 0, 2, 2}, {1.25, 0, 0, 1, 2}, {1.25, 0, 0, 2, 2}, {1.25, 0, 0, 2, 2},
    };
    for (Version v : all_versions) {
        SCOPED_TRACE(name_of(v));
        FakeKernels fk;
        // Failing kernels that scribble over the coefficients: the next trial must not see it.
        for (int k = 0; k < 16; ++k)
            for (int wm = 0; wm < 4; ++wm) fk.set(k, wm, {1, 1e30, true, {77, 77, 77, 77, 77}});
        Series s;
        run(v, fk, s);
        for (const FakeCall& c : fk.calls) {
            SCOPED_TRACE("kind " + std::to_string(c.ifit) + " wm " + std::to_string(c.wm));
            EXPECT_EQ(c.cin, start[c.ifit]);
        }
    }
}

// Status going in: the weight kind for plain kernels; for wrappers kind 0 the current ier, kinds 1..6 the
// smallest earlier status of the kind (2016 over wm 0, 1 and Huber; 2023 over wm 0 and Huber), kinds 7..15
// the status just returned. The statuses differ per kind so that each of them is the smallest somewhere.
TEST(UnsteadyStarts, StartFlagsPerVersion) {
    // (wm 0, wm 1, Huber, bisquare) statuses, by ifit % 3.
    const int pattern[3][4] = {{1, 3, 5, 7}, {4, 2, 6, 7}, {5, 6, 3, 7}};
    for (Version v : all_versions) {
        SCOPED_TRACE(name_of(v));
        FakeKernels fk;
        for (int k = 1; k < 16; ++k)
            for (int wm = 0; wm < 4; ++wm) fk.set(k, wm, fail(pattern[k % 3][wm]));
        Series s;
        run(v, fk, s);
        for (const FakeCall& c : fk.calls) {
            SCOPED_TRACE("kind " + std::to_string(c.ifit) + " wm " + std::to_string(c.wm));
            const int* st = pattern[c.ifit % 3];
            int want = c.wm;
            if (c.wm >= 2) {
                if (c.ifit == 0)
                    want = -1;  // no kind-0 fit accepted
                else if (c.ifit > 6)
                    want = st[c.wm - 1];
                else if (c.wm == 2)
                    want = std::min(st[0], st[1]);
                else
                    want = v == Version::v2016 ? std::min({st[0], st[1], st[2]}) : std::min(st[0], st[2]);
            }
            EXPECT_EQ(c.ier_in, want);
        }
    }
}

TEST(UnsteadyStarts, KindZeroWrappersGetZeroOnceKindZeroAccepted) {
    for (Version v : {Version::v2016, Version::v2023}) {
        SCOPED_TRACE(name_of(v));
        FakeKernels fk;
        fk.set(0, 0, fail(1));
        fk.set(0, 1, ok(0.2, {1.1, 0.1, 0.2, 1.5, 1.2}));
        fk.set(0, 2, {1, 1e30, true, {5, 5, 5, 5, 5}});
        Series s;
        run(v, fk, s);
        ASSERT_EQ(fk.calls.size(), 4u);
        EXPECT_EQ(fk.calls[2].ier_in, 0);
        EXPECT_EQ(fk.calls[3].ier_in, 0);
        // The wrappers of kind 0 start from the accepted fit, not from what the trial before left.
        EXPECT_EQ(fk.calls[1].cin, (Coef{1.25, 0, 0, 2, 2}));
        EXPECT_EQ(fk.calls[2].cin, (Coef{1.1, 0.1, 0.2, 1.5, 1.2}));
        EXPECT_EQ(fk.calls[3].cin, (Coef{1.1, 0.1, 0.2, 1.5, 1.2}));
        EXPECT_EQ(s.ier, 0);
        EXPECT_EQ(s.coef, (Coef{1.1, 0.1, 0.2, 1.5, 1.2}));
    }
}

// Once a fit is accepted: plain trials and wrappers of kinds 7..15 keep what the previous trial left (any
// kind, accepted or not), wrappers of kinds 0..6 take the accepted fit; wm 0 writes the fixed slots.
TEST(UnsteadyStarts, CarriedCoefficientsAfterAnAcceptedFit) {
    for (Version v : all_versions) {
        SCOPED_TRACE(name_of(v));
        const bool robust = v != Version::v2014;
        FakeKernels fk;
        const Coef acc{1.1, 0.3, 0.4, 2.0, 1.5};
        fk.set(2, 0, ok(0.05, acc));                                // accepted
        fk.set(2, 1, ok(0.07, {1.2, 0.5, 0.6, 2.0, 1.7}));         // worse: not accepted
        fk.set(2, 2, {1, 1e30, true, {8, 8, 8, 8, 8}});            // fails, scribbles
        fk.set(2, 3, {1, 1e30, true, {9, 9, 9, 9, 9}});
        fk.set(4, 0, {1, 1e30, true, {6, 6, 6, 6, 6}});
        fk.set(6, 1, {1, 1e30, true, {4, 4, 4, 4, 4}});
        fk.set(7, 1, ok(0.09, {1.3, 0.1, 0.1, 1.0, 1.0}));
        Series s;
        run(v, fk, s);
        auto find = [&](int ifit, int wm) -> const FakeCall* {
            for (const FakeCall& c : fk.calls)
                if (c.ifit == ifit && c.wm == wm) return &c;
            return nullptr;
        };
        ASSERT_NE(find(2, 1), nullptr);
        EXPECT_EQ(find(2, 1)->cin, acc);
        const Coef after_kind2 = robust ? Coef{9, 9, 9, 9, 9} : Coef{1.2, 0.5, 0.6, 2.0, 1.7};
        if (robust) {
            EXPECT_EQ(find(2, 2)->cin, acc);
            EXPECT_EQ(find(2, 3)->cin, acc);
        }
        // Kind 4 (wm 0) continues from what kind 2's last trial left, with pt fixed at 1.
        Coef k4 = after_kind2;
        k4[4] = 1.0;
        EXPECT_EQ(find(4, 0)->cin, k4);
        // Kind 4 wm 1 keeps the scribble of its failed wm 0 trial.
        EXPECT_EQ(find(4, 1)->cin, (Coef{6, 6, 6, 6, 6}));
        if (robust) {
            EXPECT_EQ(find(4, 2)->cin, acc);
            EXPECT_EQ(find(6, 2)->cin, acc);
            EXPECT_EQ(find(6, 3)->cin, acc);
            // Kinds 7..15: the wrappers continue from the plain trial before.
            EXPECT_EQ(find(7, 2)->cin, (Coef{1.3, 0.1, 0.1, 1.0, 1.0}));
        }
        EXPECT_EQ(s.ier, 2);
        EXPECT_EQ(s.coef, acc);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Acceptance.

struct BoundCase {
    Version v;
    int ifit;
    double c4, c5;
    bool accepted;
};

TEST(UnsteadyAcceptance, OrderBoundsPerVersionAndKind) {
    const BoundCase cases[] = {
        // Kind 0: 0.5 <= min and max <= 2.0 (2014, 2016), max < 2.05 (2023).
        {Version::v2016, 0, 0.5, 2.0, true},    {Version::v2016, 0, 0.49, 1.0, false},
        {Version::v2016, 0, 1.0, 2.01, false},  {Version::v2014, 0, 2.0, 0.5, true},
        {Version::v2023, 0, 0.5, 2.04, true},   {Version::v2023, 0, 2.05, 1.0, false},
        {Version::v2023, 0, 0.4999, 1.0, false},
        // Kinds 1..6: 0.5 < p <= 2.0 (2014, 2016), 0.5 < p < 2.05 (2023), on the free exponent.
        {Version::v2016, 1, 1.0, 0.5, false},   {Version::v2016, 1, 1.0, 2.0, true},
        {Version::v2016, 1, 1.0, 2.04, false},  {Version::v2014, 2, 2.0, 2.0, true},
        {Version::v2023, 1, 1.0, 0.5, false},   {Version::v2023, 1, 1.0, 2.04, true},
        {Version::v2023, 2, 2.0, 2.05, false},  {Version::v2016, 4, 0.5, 1.0, false},
        {Version::v2016, 5, 2.0, 2.0, true},    {Version::v2023, 4, 2.049, 1.0, true},
        {Version::v2023, 5, 2.05, 2.0, false},  {Version::v2016, 3, 9.0, 1.5, true},
        {Version::v2016, 3, 0.1, 0.5, false},   {Version::v2016, 6, 0.7, -4.0, true},
        {Version::v2016, 6, 2.1, 0.0, false},
        // Kinds without a free exponent take any exponents.
        {Version::v2016, 10, 7.0, 7.0, true},   {Version::v2023, 9, -1.0, 3.0, true},
        {Version::v2014, 12, 0.0, 2.0, true},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(std::string(name_of(c.v)) + " kind " + std::to_string(c.ifit) + " " +
                     std::to_string(c.c4) + " " + std::to_string(c.c5));
        FakeKernels fk;
        // Two-term kinds of 2023 also need a small unweighted deviation: give them exact data below.
        fk.set(c.ifit, 0, ok(1e-3, {1.0, 0.0, 0.0, c.c4, c.c5}));
        Series s;
        s.phi = {1.0, 1.0, 1.0, 1.0, 1.0, 1.5};
        run(c.v, fk, s);
        EXPECT_EQ(s.ier, c.accepted ? c.ifit : -2);
    }
}

// For kinds 1..15 the status is not looked at: a "failed" fit with a small deviation would win; failures
// lose because they carry sd = 1e30. Ties keep the earlier fit.
TEST(UnsteadyAcceptance, DeviationDecidesTiesKeepTheEarlier) {
    for (Version v : all_versions) {
        SCOPED_TRACE(name_of(v));
        {
            FakeKernels fk;
            fk.set(0, 0, ok(0.3, {1.0, 1, 1, 1.5, 1.5}));
            fk.set(0, 1, ok(0.3, {2.0, 1, 1, 1.5, 1.5}));  // equal: the unweighted fit stays
            Series s;
            run(v, fk, s);
            EXPECT_EQ(s.ier, 0);
            EXPECT_EQ(s.coef[0], 1.0);
        }
        {
            FakeKernels fk;
            fk.set(0, 0, ok(0.3, {1.0, 1, 1, 1.5, 1.5}));
            fk.set(0, 1, ok(0.29, {2.0, 1, 1, 1.5, 1.5}));  // strictly smaller: replaces
            Series s;
            run(v, fk, s);
            EXPECT_EQ(s.coef[0], 2.0);
        }
        {
            FakeKernels fk;
            fk.set(2, 1, ok(0.3, {1.0, 1, 1, 2, 1.5}));
            fk.set(10, 0, ok(0.3, {2.0, 1, 1, 2, 2}));       // equal to kind 2's: kind 2 stays
            fk.set(9, 1, {4, 0.31, true, {3.0, 1, 1, 1, 2}}); // status 4 but a larger sd: loses by sd
            Series s;
            run(v, fk, s);
            EXPECT_EQ(s.ier, 2);
            EXPECT_EQ(s.coef[0], 1.0);
        }
        {
            FakeKernels fk;
            fk.set(2, 1, ok(0.3, {1.0, 1, 1, 2, 1.5}));
            fk.set(9, 1, {4, 0.2, true, {3.0, 1, 1, 1, 2}});  // non-zero status, smaller sd: accepted
            Series s;
            run(v, fk, s);
            EXPECT_EQ(s.ier, 9);
            EXPECT_EQ(s.coef[0], 3.0);
        }
    }
}

// A kernel reporting success with a coefficient or deviation that is not finite counts as failed.
TEST(UnsteadyAcceptance, NonFiniteSuccessCountsAsFailure) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Version v : all_versions) {
        SCOPED_TRACE(name_of(v));
        FakeKernels fk;
        // Taken at face value this would make pxmax NaN and close the phase-2 gates of 2014/2016.
        fk.set(0, 0, ok(0.1, {1.0, 1, 1, nan, 1.0}));
        fk.set(0, 1, ok(nan, {1.0, 1, 1, 1.0, 1.0}));
        fk.set(7, 0, ok(std::numeric_limits<double>::infinity(), {1.0, 1, 1, 1, 1}));
        fk.set(9, 0, ok(0.4, {1.0, 1, 1, 1, 2}));
        Series s;
        run(v, fk, s);
        EXPECT_EQ(s.ier, 9);
        const auto kinds = fk.kinds_called();
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), 1), kinds.end());
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), 7), kinds.end());
        for (double u : s.uloc) EXPECT_TRUE(std::isfinite(u));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Phases and gates of 2014/2016.

TEST(UnsteadyPhases, ConvergedKindZeroOutsideBoundsClosesGatesAndPhaseThree) {
    // Kind 0 converges unweighted with px = 2.5 (2014) or 3.0 (2016), pt = 1.0, and fails otherwise:
    // pxmax >= 0.5 and ptmax >= 0.5 close the gates of kinds 1, 4, 7, 8, 9; anyok = 0 skips phase 3.
    for (Version v : {Version::v2014, Version::v2016}) {
        SCOPED_TRACE(name_of(v));
        FakeKernels fk;
        fk.set(0, 0, ok(0.01, {1.0, 1, 1, v == Version::v2014 ? 2.5 : 3.0, 1.0}));
        fk.set(5, 1, ok(0.02, {1.2, 0.1, 0.1, 1.5, 2.0}));
        Series s;
        run(v, fk, s);
        EXPECT_EQ(fk.kinds_called(), (std::vector<int>{0, 2, 5, 10}));
        EXPECT_EQ(s.ier, 5);
        // pbig = 2.5 / 3.0 >= 2.1: factor 3.0 for the fall-back fit.
        const Coef c{1.2, 0.1, 0.1, 1.5, 2.0};
        for (int i = 0; i < 6; ++i) {
            const double f = fit_unstd(5, c, s.x[i], s.t[i]);
            const double e = std::fabs(c[0] - f), d = std::fabs(s.phi[i] - f) + 0.02;
            EXPECT_EQ(s.uloc[i], 3.0 * e + d) << i;
        }
    }
}

TEST(UnsteadyPhases, GatesFollowLargestConvergedExponents) {
    struct Case {
        double px, pt;
        std::vector<int> phase2;
    };
    // Kind 0 converges unweighted below the lower bound (adjusted status 1: phase 3 runs).
    const Case cases[] = {
        {0.3, 0.4, {1, 2, 4, 5, 7, 8, 9, 10}},
        {0.7, 0.4, {2, 4, 5, 8, 10}},
        {0.3, 0.6, {1, 2, 5, 9, 10}},
    };
    for (Version v : {Version::v2014, Version::v2016})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name_of(v)) + " " + std::to_string(c.px) + " " + std::to_string(c.pt));
            FakeKernels fk;
            fk.set(0, 0, ok(0.01, {1.0, 1, 1, c.px, c.pt}));
            Series s;
            run(v, fk, s);
            std::vector<int> want{0};
            want.insert(want.end(), c.phase2.begin(), c.phase2.end());
            for (int k : {3, 6, 11, 12, 13, 14, 15}) want.push_back(k);
            EXPECT_EQ(fk.kinds_called(), want);
        }
}

// pxmax, ptmax and anyok also take the later kind-0 trials: here the unweighted trial fails and one later
// trial converges without being accepted.
TEST(UnsteadyPhases, LaterKindZeroTrialsSetGatesAndAnyok) {
    const std::vector<int> two_term{3, 6, 11, 12, 13, 14, 15};
    struct Case {
        Version v;
        int wm;
        double px, pt;
        std::vector<int> phase2;
        bool phase3;
    };
    const Case cases[] = {
        // Below the lower bound with nothing accepted yet: status counts as 1, anyok stays 1.
        {Version::v2014, 1, 0.7, 0.4, {2, 4, 5, 8, 10}, true},
        {Version::v2016, 1, 0.7, 0.4, {2, 4, 5, 8, 10}, true},
        {Version::v2016, 3, 0.3, 3.0, {1, 2, 5, 9, 10}, true},
        // Within the lower bound but above 2.0: not accepted, anyok 0 skips the two-term kinds.
        {Version::v2014, 1, 2.5, 1.0, {2, 5, 10}, false},
        {Version::v2016, 2, 1.0, 2.2, {2, 5, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name_of(c.v)) + " wm " + std::to_string(c.wm) + " " + std::to_string(c.px) +
                     " " + std::to_string(c.pt));
        FakeKernels fk;
        fk.set(0, c.wm, ok(0.01, {1.0, 1, 1, c.px, c.pt}));
        Series s;
        run(c.v, fk, s);
        std::vector<int> want{0};
        want.insert(want.end(), c.phase2.begin(), c.phase2.end());
        if (c.phase3) want.insert(want.end(), two_term.begin(), two_term.end());
        EXPECT_EQ(fk.kinds_called(), want);
    }
}

TEST(UnsteadyPhases, PbigThresholdsAndSafetyFactor) {
    // A fall-back fit of kind 10; the factor is 1.25 when pbig < 2.1 and rp <= 1, else 3.0 (2014, 2016);
    // 2016 clamps to 1.25 when rp <= 0.01.
    struct Case {
        Version v;
        bool first;     // the kind-0 result comes from the unweighted trial (else from the weighted one)
        double pmax;    // max(px, pt) of the converged kind-0 trial
        double sd10;    // deviation of the kind-10 fit: rp = 5*sd/0.5
        double fs;
    };
    const Case cases[] = {
        {Version::v2016, true, 2.05, 0.05, 1.25},   // pbig = 2.05 (threshold 2.0), rp = 0.5
        {Version::v2016, false, 2.05, 0.05, 3.0},   // weighted: threshold 2.1, pbig stays 3.0
        {Version::v2016, true, 2.1, 0.05, 3.0},     // pbig = 2.1 exactly: not below 2.1
        {Version::v2016, true, 2.05, 0.1, 1.25},    // rp = 1.0 exactly
        {Version::v2016, true, 2.1, 0.001, 1.25},   // rp = 0.01 exactly: clamp (<=)
        {Version::v2014, true, 2.1, 0.001, 3.0},    // 2014: no clamp
        {Version::v2014, false, 2.05, 0.05, 3.0},
        {Version::v2014, true, 2.05, 0.05, 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name_of(c.v)) + " " + std::to_string(c.pmax) + " " + std::to_string(c.sd10));
        FakeKernels fk;
        if (!c.first) fk.set(0, 0, fail(1));
        fk.set(0, c.first ? 0 : 1, ok(0.01, {1.0, 1, 1, c.pmax, 1.0}));
        fk.set(10, 0, ok(c.sd10, {1.25, 0.01, 0.01, 2.0, 2.0}));
        TempCwd cwd;
        Series s;
        run(c.v, fk, s, true);
        ASSERT_EQ(s.ier, 10);
        const double rp = 5.0 * c.sd10 / 0.5;
        // rp of 1.0 or below, 1.0 itself included: no noisy-data line.
        EXPECT_EQ(slurp("report_unstd.out").find(" Noisy Data"), std::string::npos);
        for (int i = 0; i < 6; ++i) {
            const double f = fit_unstd(10, s.coef, s.x[i], s.t[i]);
            const double e = std::fabs(s.coef[0] - f), d = std::fabs(s.phi[i] - f) + c.sd10;
            EXPECT_EQ(s.uloc[i], c.fs * e + d) << i << " rp " << rp;
        }
    }
}

TEST(UnsteadyPhases, NoisyDataFormulas) {
    // rp = 5*0.24/0.5 = 2.4 > 1. 2016: Fs*min(rp*(e + d), range); 2014: (e + d)*Fs*rp, uncapped.
    for (Version v : {Version::v2014, Version::v2016}) {
        SCOPED_TRACE(name_of(v));
        FakeKernels fk;
        fk.set(7, 0, ok(0.24, {1.0, 0.5, 0.5, 1.0, 1.0}));
        TempCwd cwd;
        Series s;
        run(v, fk, s, true);
        ASSERT_EQ(s.ier, 7);
        const double rp = 5.0 * 0.24 / 0.5;
        EXPECT_NE(slurp("report_unstd.out").find("\n Noisy Data, rp=    2.40E+00\n px space 1 and pt time 1\n"),
                  std::string::npos);
        bool some_capped = false;
        for (int i = 0; i < 6; ++i) {
            const double f = fit_unstd(7, s.coef, s.x[i], s.t[i]);
            const double e = std::fabs(s.coef[0] - f), d = std::fabs(s.phi[i] - f) + 0.24;
            if (v == Version::v2014) {
                EXPECT_EQ(s.uloc[i], (e + d) * 3.0 * rp) << i;
            } else {
                const double spread = rp * (e + d);
                some_capped = some_capped || spread > 0.5;
                EXPECT_EQ(s.uloc[i], 3.0 * std::min(spread, 0.5)) << i;
            }
        }
        if (v == Version::v2016) {
            EXPECT_TRUE(some_capped);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Version 2023.

TEST(Unsteady2023, KindZeroAcceptedEndsTheSearch) {
    FakeKernels fk;
    fk.set(0, 0, ok(0.1, {1.0, 1, 1, 1.5, 1.5}));
    Series s;
    run(Version::v2023, fk, s);
    EXPECT_EQ(fk.calls.size(), 4u);
    EXPECT_EQ(s.ier, 0);
}

TEST(Unsteady2023, AllSixtyFitsRunAndTheSmallestDeviationWins) {
    FakeKernels fk;
    fk.set(1, 0, ok(0.3, {1.0, 1, 1, 1, 1.5}));
    fk.set(8, 2, ok(0.2, {1.1, 1, 1, 2, 1}));
    fk.set(10, 3, ok(0.25, {1.2, 1, 1, 2, 2}));   // larger than kind 8's: loses
    fk.set(14, 1, ok(0.19, {1.3, 1, 1, 2, 0.0})); // two-term, but its unweighted deviation is large
    Series s;
    run(Version::v2023, fk, s);
    EXPECT_EQ(fk.calls.size(), 64u);
    EXPECT_EQ(s.ier, 8);
    EXPECT_EQ(s.coef[0], 1.1);
}

// Kinds 3, 6, 11..15 need nw_std < 0.05*data_range: for wm 0 nw_std is the fit's own sd, for the other
// weightings the unweighted deviation of the returned coefficients.
TEST(Unsteady2023, TwoTermDeviationRule) {
    // Exact form-D data: phi = 1 + 0.1 x + 0.01 x^2 + 0.2 t + 0.02 t^2 on 6 points (npar 5, dof 1).
    Series base;
    const Coef exact{1.0, 0.1, 0.2, 0.01, 0.02};
    for (int i = 0; i < 6; ++i) base.phi[i] = fit_unstd(15, exact, base.x[i], base.t[i]);
    const double lo = *std::min_element(base.phi.begin(), base.phi.end());
    const double hi = *std::max_element(base.phi.begin(), base.phi.end());
    const double limit = 0.05 * ((hi - lo) / 5.0);
    struct Case {
        int wm;
        double sd;
        Coef c;
        bool accepted;
    };
    const Coef off{1.0 + 20 * limit, 0.1, 0.2, 0.01, 0.02};  // unweighted deviation 20*limit*sqrt(6)
    const Case cases[] = {
        {0, limit * 0.99, off, true},     // wm 0: the sd itself is the deviation
        {0, limit, exact, false},         // equal to the limit: strict
        {1, limit * 10, exact, true},     // weighted sd large, unweighted deviation 0
        {2, 1e-9, off, false},            // weighted sd tiny, unweighted deviation large
        {3, 1e-9, exact, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("wm " + std::to_string(c.wm) + " sd " + std::to_string(c.sd));
        FakeKernels fk;
        fk.set(15, c.wm, ok(c.sd, c.c));
        Series s = base;
        run(Version::v2023, fk, s);
        EXPECT_EQ(s.ier, c.accepted ? 15 : -2);
    }
}

TEST(Unsteady2023, KindZeroPbigAndFirstTrialRules) {
    struct Case {
        std::vector<std::pair<int, FakeOutcome>> kind0;  // (wm, outcome)
        int ier;
        double fs_kind3;  // factor when kind 3 is chosen with five solutions
    };
    // With n = 5 a chosen kind 3 (five parameters) gets 1.25 when pbig < 2.1, else 3.0.
    const Case cases[] = {
        {{{0, ok(0.1, {1, 1, 1, 2.08, 1.0})}}, 3, 1.25},                      // W0: pbig 2.08 (> 2.0)
        {{{0, fail(1)}, {1, ok(0.1, {1, 1, 1, 2.08, 1.0})}}, 3, 3.0},         // W1: > 2.1 needed
        {{{0, fail(1)}, {2, ok(0.1, {1, 1, 1, 2.2, 1.0})}}, 3, 3.0},          // pbig 2.2
        {{{0, ok(0.1, {1, 1, 1, 2.08, 0.45})}}, 3, 3.0},                      // min < 0.5: pbig stays 3
        {{{0, ok(0.1, {1, 1, 1, 2.1, 1.0})}}, 3, 3.0},                        // pbig 2.1: not below 2.1
        {{{0, ok(0.1, {1, 1, 1, 2.0, 0.5})}}, 0, 0.0},                        // W0 accepted
    };
    for (const Case& c : cases) {
        FakeKernels fk;
        for (const auto& [wm, o] : c.kind0) fk.set(0, wm, o);
        Series s;
        s.x.resize(5);
        s.t.resize(5);
        s.phi = {1.0, 1.0, 1.0, 1.0, 2.0};
        s.uloc.resize(5);
        // With five points the unweighted deviation of kind 3 is 0 (no degree of freedom), so it passes the
        // two-term test whatever its coefficients; a space term makes the factor show in uloc.
        fk.set(3, 1, ok(0.05, {1.2, 0.1, 0.0, 0.01, 1.0}));
        run(Version::v2023, fk, s);
        ASSERT_EQ(s.ier, c.ier);
        if (c.ier != 3) continue;
        for (int i = 0; i < 5; ++i) {
            const double f = fit_unstd(3, s.coef, s.x[i], s.t[i]);
            const double e = std::fabs(s.coef[0] - f), d = std::fabs(s.phi[i] - f) + 0.05;
            EXPECT_EQ(s.uloc[i], c.fs_kind3 * e + d) << i;
        }
    }
}

TEST(Unsteady2023, SafetyFactorRamp) {
    // Kinds with fewer than five parameters, and every kind with six solutions or more, use
    // Fs = 2.125 + 0.875 tanh(6 rp - 3.5999999999999996), rp = stdev_unstd/data_range.
    struct Case {
        int kind, n;
        double sd;
        Coef c;
    };
    const Case cases[] = {
        {7, 5, 0.05, {1.0, 0.1, 0.2, 1.0, 1.0}},
        {7, 6, 0.05, {1.0, 0.1, 0.2, 1.0, 1.0}},
        // Five parameters but six solutions: the ramp, not the factor of the kind.
        {15, 6, 1e-3, {1.0, 0.1, 0.2, 0.01, 0.02}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("kind " + std::to_string(k.kind) + " n " + std::to_string(k.n));
        const int n = k.n;
        const Coef& c = k.c;
        FakeKernels fk;
        fk.set(k.kind, 0, ok(k.sd, c));
        Series s;
        for (int i = 0; i < 6; ++i) s.phi[i] = fit_unstd(k.kind, c, s.x[i], s.t[i]) + (i % 2 ? 0.01 : -0.01);
        run(Version::v2023, fk, s, false, n);
        ASSERT_EQ(s.ier, k.kind);
        const std::span<const double> x(s.x.data(), n), t(s.t.data(), n), phi(s.phi.data(), n);
        double lo = 1e30, hi = -1e30;
        for (double p : phi) lo = std::min(lo, p), hi = std::max(hi, p);
        const double rp = stdev_unstd(k.kind, n, x, t, phi, c) / ((hi - lo) / (n - 1));
        ASSERT_GT(rp, 0.01);
        ASSERT_LE(rp, 1.0);
        const double fs = 2.125 + 0.875 * std::tanh(6.0 * rp + -3.5999999999999996);
        for (int i = 0; i < n; ++i) {
            const double f = fit_unstd(k.kind, c, s.x[i], s.t[i]);
            EXPECT_EQ(s.uloc[i], fs * std::fabs(c[0] - f) + (std::fabs(s.phi[i] - f) + k.sd)) << i;
        }
    }
}

TEST(Unsteady2023, FiveSolutionsFiveParameterKinds) {
    // n = 5: kind 0 gets 1.25; kinds 3, 6, 15 get 1.25 or 3.0 by pbig; rp = 0.
    for (int kind : {0, 3, 6, 15}) {
        SCOPED_TRACE(kind);
        FakeKernels fk;
        const Coef c{1.25, 0.01, 0.01, kind == 6 ? 1.5 : 0.01, kind == 3 ? 1.5 : 0.01};
        if (kind == 0)
            fk.set(0, 0, ok(0.5, {1.25, 0.01, 0.01, 1.5, 1.5}));
        else
            fk.set(kind, 0, ok(1e-6, c));
        Series s;
        run(Version::v2023, fk, s, false, 5);
        ASSERT_EQ(s.ier, kind);
        const double sd = kind == 0 ? 0.5 : 1e-6;
        for (int i = 0; i < 5; ++i) {
            const double f = fit_unstd(kind, s.coef, s.x[i], s.t[i]);
            const double fs = kind == 0 ? 1.25 : 3.0;  // pbig stays 3.0: kind 0 never converged
            EXPECT_EQ(s.uloc[i], fs * std::fabs(s.coef[0] - f) + (std::fabs(s.phi[i] - f) + sd)) << i;
        }
    }
}

TEST(Unsteady2023, NoisyDataIsCappedByTheRange) {
    FakeKernels fk;
    fk.set(7, 0, ok(0.01, {1.0, 0.5, -0.5, 1.0, 1.0}));  // far from the data: rp > 1
    Series s;
    run(Version::v2023, fk, s);
    ASSERT_EQ(s.ier, 7);
    // rp is about 9.5: the factor is 3.0 and the coarse points are capped at 3.0*range.
    for (double u : s.uloc) EXPECT_LE(u, 3.0 * 0.5);
    EXPECT_EQ(*std::max_element(s.uloc.begin(), s.uloc.end()), 3.0 * 0.5);
}

// ---------------------------------------------------------------------------------------------------------

TEST(UnsteadyReportSwitch, ResultsDoNotDependOnTheReport) {
    for (Version v : all_versions) {
        SCOPED_TRACE(name_of(v));
        TempCwd cwd;
        FakeKernels a, b;
        for (FakeKernels* fk : {&a, &b}) {
            fk->set(4, 1, ok(0.03, {1.1, 0.2, 0.1, 1.7, 1.0}));
            fk->set(13, 0, ok(0.01, {1.2, 0.1, 0.1, 1.0, 0.01}));
        }
        Series on, off;
        run(v, a, on, true);
        EXPECT_TRUE(std::filesystem::exists("report_unstd.out"));
        std::filesystem::remove("report_unstd.out");
        run(v, b, off, false);
        EXPECT_FALSE(std::filesystem::exists("report_unstd.out"));
        EXPECT_EQ(on.ier, off.ier);
        EXPECT_EQ(on.coef, off.coef);
        EXPECT_EQ(on.uloc, off.uloc);
    }
}

}  // namespace
}  // namespace velkor
