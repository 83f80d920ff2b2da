// Fit selection and safety factor of the iterative extrapolation procedures, driven by scripted kernels.
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "procedures/ucalc_iter.h"
#include "steady_fakes.h"

namespace velkor {
namespace {

using testing::FakeFit;
using testing::FakeScript;

// Outputs of one procedure call. Each field starts at a value the procedures are not expected to
// produce, so the refusal test can check that p, alfa and phi0 stay at -99.
struct Outputs {
    int ier = 99;
    double p = -99.0, alfa = -99.0, phi0 = -99.0;
    std::vector<double> uloc;
};

// h = phi = 1..5: range 4, so rp = (n - 1) * sd / range = sd.
const std::vector<double> h5{1, 2, 3, 4, 5};
const std::vector<double> phi5{1, 2, 3, 4, 5};

// Runs one version on h5 and phi5 with all five points and the report flag off. The kernels come
// from the script's set, so every fit result is the one the case scripted and every kernel call
// lands in script.calls.
Outputs run(bool v2023, FakeScript& script) {
    Outputs o;
    // Every uloc entry starts at -1, so an entry the procedure leaves unwritten fails the exact
    // comparisons below.
    o.uloc.assign(5, -1.0);
    const SteadyKernelSet k = script.set();
    if (v2023)
        ucalc_iter_2023(k, h5, phi5, o.uloc, o.p, o.alfa, o.phi0, 5, 5, o.ier, false);
    else
        ucalc_iter_2014(k, h5, phi5, o.uloc, o.p, o.alfa, o.phi0, 5, 5, o.ier, false);
    return o;
}

// A scripted fit carrying the given p, alfa and sd. The first and fourth fields are set to 0.
FakeFit ok(double p, double alfa, double sd) { return {0, p, alfa, 0.0, sd}; }

// The key of the fixed-order fit with order k * 0.1. The product is computed here just as the
// expected p is, so "q = 0.3" expects 3 * 0.1, which is 0.30000000000000004 in double.
std::string fixed_key(int k) { return "pw0" + FakeScript::order_tag(k * 0.1); }

// One 2014 case. The cases fix kernel_calls at 1 for a direct fit, 31 for a transformed fit (the
// direct fit plus thirty transformed) and 61 for a fixed-order fit (all thirty fixed orders as
// well).
struct Case2014 {
    const char* what;
    std::map<std::string, FakeFit> fits;
    int ier;
    double p;
    double alfa;
    double fs;       // expected safety factor
    double best;     // deviation of the chosen fit (= rp)
    int kernel_calls;
};

TEST(IterSelection2014, FamiliesTiesAndSafetyFactor) {
    // The factor expected at rp 0.5: 6 * 0.5 - 4.5 = -1.5. At rp 0.75 the argument is 0, so tanh
    // gives 0 and the factor is exactly 2.125.
    const double tanh_fs_05 = 2.125 + 0.875 * std::tanh(6 * 0.5 - 4.5);
    const std::vector<Case2014> cases = {
        {"direct fit taken whatever its order", {{"lw0#1", ok(5.0, 2, 0.2)}}, 0, 5.0, 2, 1.25, 0.2, 1},
        {"direct fit with rp exactly 1", {{"lw0#1", ok(1.0, 2, 1.0)}}, 0, 1.0, 2,
         2.125 + 0.875 * std::tanh(1.5), 1.0, 1},
        {"transformed fit k = 12", {{"lw0#13", ok(0.8, 3, 0.1)}}, 12, 0.8, 3, 1.25, 0.1, 31},
        {"equal deviations keep the smaller q", {{"lw0#6", ok(0.7, 4, 0.1)}, {"lw0#13", ok(0.8, 3, 0.1)}}, 5, 0.7, 4,
         1.25, 0.1, 31},
        {"fixed order q = 0.3 with rp 0.5", {{fixed_key(3), {0, 0, 6, 0, 0.5}}, {fixed_key(7), {0, 0, 7, 0, 0.6}}}, -1,
         0.30000000000000004, 6, tanh_fs_05, 0.5, 61},
        {"fixed order with rp 0.75: factor exactly 2.125", {{fixed_key(20), {0, 0, 6, 0, 0.75}}}, -1, 2.0, 6, 2.125,
         0.75, 61},
        {"fixed order with rp below 0.05", {{fixed_key(10), {0, 0, 6, 0, 0.04}}}, -1, 1.0, 6, 1.25, 0.04, 61},
        {"fixed order with rp exactly 0.05", {{fixed_key(10), {0, 0, 6, 0, 0.05}}}, -1, 1.0, 6,
         2.125 + 0.875 * std::tanh(6 * 0.05 - 4.5), 0.05, 61},
    };
    // Each case starts from a fresh script holding only its fits, so any key it does not name is a
    // failing kernel.
    for (const Case2014& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScript script;
        script.fits = c.fits;
        const Outputs o = run(false, script);
        EXPECT_EQ(o.ier, c.ier);
        EXPECT_EQ(o.p, c.p);
        EXPECT_EQ(o.alfa, c.alfa);
        EXPECT_EQ(static_cast<int>(script.calls.size()), c.kernel_calls);
        // At x = 1: g = 1 for the power law, exp(-p) for the transformed abscissa.
        const double g = o.ier > 0 ? std::exp(-std::pow(1.0, o.ier * (-0.1)) * o.p) : std::exp(std::log(1.0) * o.p);
        const double f = o.phi0 + o.alfa * g;
        // Expected bound at the first point: fs times the magnitude of the extrapolated term, plus
        // the residual and the chosen deviation. It is grouped the same way as the bound in the
        // 2023 test, because EXPECT_EQ compares the doubles bit for bit.
        EXPECT_EQ(o.uloc[0], c.fs * std::fabs(o.alfa * g) + (std::fabs(phi5[0] - f) + c.best));
    }
}

// With every fit failing, the call order is visible: call 0 is the direct fit on x, calls 1 to 30
// are the transformed fits, and calls 31 to 60 are the fixed orders 0.1 to 3.0.
TEST(IterSelection2014, TransformedFitsSeeTheTransformedAbscissa) {
    FakeScript script;
    run(false, script);
    ASSERT_EQ(script.calls.size(), 61u);
    EXPECT_EQ(script.calls[0].h0, 1.0);                 // direct fit on x
    EXPECT_EQ(script.calls[1].h0, std::exp(-1.0));      // z_1 = exp(-(1^-q))
    EXPECT_EQ(script.calls[31].key, fixed_key(1));      // fixed orders after the thirty transformed fits
    EXPECT_EQ(script.calls[60].key, fixed_key(30));
}

// Without any fit, p is 1, alfa is 0 and phi0 is 3, the middle of phi = 1..5. Each bound is at
// least 1e30 but must stay finite.
TEST(IterSelection2014, NoFitAtAllGivesNoEstimate) {
    FakeScript script;  // every kernel fails
    const Outputs o = run(false, script);
    EXPECT_EQ(o.ier, -1);
    EXPECT_EQ(o.p, 1.0);
    EXPECT_EQ(o.alfa, 0.0);
    EXPECT_EQ(o.phi0, 3.0);
    for (double u : o.uloc) {
        EXPECT_GE(u, 1e30);
        EXPECT_TRUE(std::isfinite(u));
    }
}

// One 2023 case. The best field is both the scripted sd of the chosen fit and, with range 4 and n
// - 1 = 4, its rp.
struct Case2023 {
    const char* what;
    std::map<std::string, FakeFit> fits;
    int ier;
    double p;
    double alfa;
    double best;
};

// Version 2023 accepts the determined order only for p in [0.7, 1.5], ends included. Otherwise it
// falls back to the fixed p = 1 fit ("pw0@1") or the two-term fit ("12w0"). A tie keeps p = 1;
// only a strictly smaller two-term deviation gives ier 2.
TEST(IterSelection2023, OrderWindowAndComparison) {
    const std::vector<Case2023> cases = {
        {"p exactly 0.7 accepted", {{"lw0", ok(0.7, 2, 0.2)}}, 0, 0.7, 2, 0.2},
        {"p exactly 1.5 accepted", {{"lw0", ok(1.5, 2, 0.2)}}, 0, 1.5, 2, 0.2},
        {"p 0.69 rejected", {{"lw0", ok(0.69, 2, 0.2)}, {"pw0@1", {0, 0, 3, 0, 0.3}}}, 1, 1.0, 3, 0.3},
        {"p 1.51 rejected", {{"lw0", ok(1.51, 2, 0.2)}, {"pw0@1", {0, 0, 3, 0, 0.3}}}, 1, 1.0, 3, 0.3},
        {"equal deviations keep p = 1", {{"pw0@1", {0, 0, 3, 0, 0.3}}, {"12w0", {0, 0, 4, 0, 0.3, 0.5}}}, 1, 1.0, 3,
         0.3},
        {"smaller two-term deviation", {{"pw0@1", {0, 0, 3, 0, 0.3}}, {"12w0", {0, 0, 4, 0, 0.29, 0.5}}}, 2, 0.5, 4,
         0.29},
        {"singular p = 1 fit loses to two terms", {{"12w0", {0, 0, 4, 0, 0.29, 0.5}}}, 2, 0.5, 4, 0.29},
        {"noisy data keep the plain formula", {{"lw0", ok(1.0, 2, 3.0)}}, 0, 1.0, 2, 3.0},
        {"rp = 0.6: factor exactly 2.125", {{"lw0", ok(1.0, 2, 0.6)}}, 0, 1.0, 2, 0.6},
    };
    for (const Case2023& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScript script;
        script.fits = c.fits;
        const Outputs o = run(true, script);
        EXPECT_EQ(o.ier, c.ier);
        EXPECT_EQ(o.p, c.p);
        EXPECT_EQ(o.alfa, c.alfa);
        // rp = (n - 1) * sd / range, written out with n - 1 = 4 and range 4, so rp equals best.
        const double rp = 4.0 * c.best / 4.0;
        // The constant is the double value of 6.0 * 0.6. At rp 0.6 the argument is therefore
        // exactly 0, which the check below asserts.
        const double fs = 2.125 + 0.875 * std::tanh(6.0 * rp + -3.5999999999999996);
        if (rp == 0.6) {
            EXPECT_EQ(fs, 2.125);
        }
        for (int i = 0; i < 5; ++i) {
            const double x = h5[i];
            // For ier 2 the outputs hold a quadratic: phi0 + alfa * x + p * x^2, where p is the
            // coefficient of x^2. Otherwise they hold the power law alfa * x^p + phi0.
            const double f = o.ier == 2 ? (o.phi0 + o.alfa * x) + o.p * (x * x) : o.alfa * std::pow(x, o.p) + o.phi0;
            // In 2023 the extrapolation term is |phi0 - f| at each of the five points, not the
            // alfa * g term used by the 2014 check.
            EXPECT_EQ(o.uloc[i], fs * std::fabs(o.phi0 - f) + (std::fabs(phi5[i] - f) + c.best)) << i;
        }
    }
}

TEST(IterSelection2023, BothFallBackFitsFailing) {
    // The determined order failed and left its coefficients; neither p = 1 nor two terms exist: a flat
    // curve through the mid-range with the failure deviation, never leftover coefficients.
    FakeScript script;
    // The only scripted entry is the determined-order key, with a huge deviation. The p = 1 and
    // two-term keys are absent, so both fallbacks fail.
    script.fits = {{"lw0", {1, -8.0, 5, 6, 1e10, 0, true}}};
    const Outputs o = run(true, script);
    EXPECT_EQ(o.ier, 1);
    EXPECT_EQ(o.p, 1.0);
    EXPECT_EQ(o.alfa, 0.0);
    EXPECT_EQ(o.phi0, 3.0);
    for (double u : o.uloc) EXPECT_GE(u, 1e30);
}

// Checks both versions for n = 1, 0 and -3, with the report flag on, so the missing report file
// shows that nothing was written.
TEST(IterEntry, FewerThanTwoPointsAreRefused) {
    // Nothing to extrapolate from: ier -1 with uloc all 0, the other outputs untouched, no kernel called and
    // no report, as for every other argument the procedures cannot use.
    for (bool v2023 : {false, true}) {
        for (int n : {1, 0, -3}) {
            SCOPED_TRACE(std::string(v2023 ? "2023" : "2014") + " n " + std::to_string(n));
            // The scratch directory lives across the call and the file check, so each case checks
            // only its own output.
            testing::ScratchDir dir;
            FakeScript script;
            Outputs o;
            o.uloc.assign(5, -1.0);
            const SteadyKernelSet k = script.set();
            if (v2023)
                ucalc_iter_2023(k, h5, phi5, o.uloc, o.p, o.alfa, o.phi0, 5, n, o.ier, true);
            else
                ucalc_iter_2014(k, h5, phi5, o.uloc, o.p, o.alfa, o.phi0, 5, n, o.ier, true);
            EXPECT_EQ(o.ier, -1);
            EXPECT_EQ(o.uloc, std::vector<double>(5, 0.0));
            EXPECT_EQ(o.p, -99.0);
            EXPECT_EQ(o.alfa, -99.0);
            EXPECT_EQ(o.phi0, -99.0);
            EXPECT_TRUE(script.calls.empty());
            EXPECT_FALSE(std::filesystem::exists("report_iterative.out"));
        }
    }
}

// This test calls the overloads without a kernel set. Only the first two of the five points are
// used (n = 2).
TEST(IterSelection, TwoPointsTakeAFixedOrderWithTheRealKernels) {
    // Two points are fewer than the determined-order, transformed and two-term fits need: version 2014 ends
    // with its fixed-order fits (ier -1), version 2023 with p = 1 (ier 1), each curve through both points.
    const std::vector<double> h{1, 1.25, 1.5625, 1.953125, 2.44140625};
    const std::vector<double> phi{0.0254351, 0.0255802, 0.0258163, 0.0261528, 0.0266683};
    for (bool v2023 : {false, true}) {
        SCOPED_TRACE(v2023 ? "2023" : "2014");
        testing::ScratchDir dir;
        Outputs o;
        o.uloc.assign(5, -1.0);
        if (v2023)
            ucalc_iter_2023(h, phi, o.uloc, o.p, o.alfa, o.phi0, 5, 2, o.ier, true);
        else
            ucalc_iter_2014(h, phi, o.uloc, o.p, o.alfa, o.phi0, 5, 2, o.ier, true);
        EXPECT_EQ(o.ier, v2023 ? 1 : -1);
        if (v2023) {
            EXPECT_EQ(o.p, 1.0);
        }
        // The fitted curve must pass through both used points to within 1e-15.
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(o.phi0 + o.alfa * std::pow(h[i], o.p), phi[i], 1e-15) << i;
        for (double u : o.uloc) {
            EXPECT_TRUE(std::isfinite(u));
            EXPECT_GT(u, 0.0);
        }
        const std::string report = testing::slurp("report_iterative.out");
        // The report must record both the failed fit and the fixed-order line that replaced it,
        // each in its version's wording.
        EXPECT_NE(report.find(v2023 ? " Fit 1 term expansion\n Impossible to obtain fit\n"
                                    : " Fit ln(hi)\n Impossible to obtain fit\n"),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find(v2023 ? " one term expansion fixed p=1\n" : " ln(hi) imposed with fixed p\n"),
                  std::string::npos)
            << report;
    }
}

// Every call records the store it was given, so the two lists have equal length. Calls whose first
// abscissa is not 1 are the transformed fits; all the others must share the first call's store and
// have stores_hold_h set.
TEST(IterSelection, FitsOnTheScaledStepsShareOneStore) {
    // Every fit fails, so both versions run all their fits. The fits on the scaled steps share one store;
    // version 2014's fits on the transformed abscissas exp(-x^(-q)) are given none (their steps differ from
    // fit to fit).
    for (bool v2023 : {false, true}) {
        SCOPED_TRACE(v2023 ? "2023" : "2014");
        FakeScript script;
        run(v2023, script);
        ASSERT_EQ(script.stores.size(), script.calls.size());
        const PowerStore* shared = script.stores[0];
        EXPECT_NE(shared, nullptr);
        int transformed = 0;
        for (std::size_t k = 0; k < script.calls.size(); ++k) {
            if (script.calls[k].h0 != 1.0) {
                ++transformed;
                EXPECT_EQ(script.stores[k], nullptr);
                continue;
            }
            EXPECT_EQ(script.stores[k], shared) << script.calls[k].key;
            EXPECT_TRUE(script.stores_hold_h[k]) << script.calls[k].key;
        }
        // Only version 2014 makes transformed fits, thirty of them. Version 2023 makes none.
        EXPECT_EQ(transformed, v2023 ? 0 : 30);
    }
}

}  // namespace
}  // namespace velkor
