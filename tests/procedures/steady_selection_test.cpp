// Fit selection of the steady procedures driven by scripted fake kernels: acceptance bounds, ties, start
// flags, gates and the chaining of working coefficients, which real data cannot hit exactly.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/tarsel_tools.h"
#include "procedures/ucalc_std.h"
#include "steady_fakes.h"

namespace velkor {
namespace {

using testing::FakeFit;
using testing::FakeScript;

enum class Version { v2014, v2016, v2023 };

const char* name(Version v) { return v == Version::v2014 ? "2014" : v == Version::v2016 ? "2016" : "2023"; }

struct Outputs {
    int ier = 99;
    double p = -99.0, alfa = -99.0, phi0 = -99.0;  // the caller's values before the call
    std::vector<double> uloc;
};

// h = phi = 1..5: x = h, range 4, data_range 1, and for 2014/2016 rp equals the chosen deviation.
const std::vector<double> h5{1, 2, 3, 4, 5};
const std::vector<double> phi5{1, 2, 3, 4, 5};

Outputs run(Version v, FakeScript& script, const std::vector<double>& h = h5,
            const std::vector<double>& phi = phi5, int n = -1) {
    Outputs o;
    const int nmax = static_cast<int>(h.size());
    if (n < 0) n = nmax;
    o.uloc.assign(h.size(), -1.0);
    const SteadyKernelSet k = script.set();
    switch (v) {
        case Version::v2014: ucalc_std_2014(k, h, phi, o.uloc, o.p, o.alfa, o.phi0, nmax, n, o.ier, false); break;
        case Version::v2016: ucalc_std_2016(k, h, phi, o.uloc, o.p, o.alfa, o.phi0, nmax, n, o.ier, false); break;
        case Version::v2023: ucalc_std_2023(k, h, phi, o.uloc, o.p, o.alfa, o.phi0, nmax, n, o.ier, false); break;
    }
    return o;
}

FakeFit ok(double p, double alfa, double sd) { return {0, p, alfa, 0.0, sd}; }
FakeFit fixed_ok(double alfa, double sd) { return {0, 0.0, alfa, 0.0, sd}; }
// A failed call that still reports a (finite) deviation and writes its coefficients: only the status
// tells it from a fit.
FakeFit failed_with(double sd, double alfa, double alfa2 = 0.0) { return {1, 0.0, alfa, 0.0, sd, alfa2, true}; }

// ------------------------------------------------------------------------------------------------------
// Versions 2014 and 2016.

struct Case2016 {
    const char* what;
    Version version;
    std::map<std::string, FakeFit> fits;
    int ier;
    double alfa;         // identifies the accepted trial
    double fs = 0.0;     // expected safety factor (0: not checked)
    double best = 0.0;   // deviation of the accepted trial
};

TEST(SteadySelection2016, AcceptanceBoundsTiesGatesAndSafetyFactor) {
    const std::vector<Case2016> cases = {
        {"p exactly 0.5 accepted", Version::v2016, {{"lw0", ok(0.5, 1, 0.2)}}, 0, 1, 1.25, 0.2},
        {"p exactly 2.0 accepted", Version::v2016, {{"lw0", ok(2.0, 1, 0.2)}}, 0, 1, 1.25, 0.2},
        {"p exactly 2.0 accepted (2014)", Version::v2014, {{"lw0", ok(2.0, 1, 0.2)}}, 0, 1, 1.25, 0.2},
        {"p just above 2 rejected, pbig < 2.1 gives 1.25", Version::v2016,
         {{"lw0", ok(2.0000001, 1, 0.2)}, {"pw0@2", fixed_ok(9, 0.3)}}, 2, 9, 1.25, 0.3},
        {"pbig 2.2 gives 3.0", Version::v2016, {{"lw0", ok(2.2, 1, 0.2)}, {"pw0@2", fixed_ok(9, 0.3)}}, 2, 9, 3.0, 0.3},
        {"rp < 0.01 clamps to 1.25 (2016)", Version::v2016,
         {{"lw0", ok(2.2, 1, 0.2)}, {"pw0@2", fixed_ok(9, 0.005)}}, 2, 9, 1.25, 0.005},
        {"no small-rp clamp (2014)", Version::v2014,
         {{"lw0", ok(2.2, 1, 0.2)}, {"pw0@2", fixed_ok(9, 0.005)}}, 2, 9, 3.0, 0.005},
        // rp = 4 * 0.01 / 4 is exactly 0.01: the clamp needs rp strictly below it.
        {"rp exactly 0.01 is not clamped (2016)", Version::v2016,
         {{"lw0", ok(2.2, 1, 0.2)}, {"pw0@2", fixed_ok(9, 0.01)}}, 2, 9, 3.0, 0.01},
        {"pbig exactly 2.1 gives 3.0", Version::v2016, {{"lw0", ok(2.1, 1, 0.2)}, {"pw0@2", fixed_ok(9, 0.3)}}, 2, 9,
         3.0, 0.3},
        {"equal deviation keeps the earlier trial", Version::v2016,
         {{"lw0", ok(1.5, 1, 0.2)}, {"lw1", ok(1.2, 2, 0.2)}}, 0, 1, 1.25, 0.2},
        {"smaller deviation replaces it", Version::v2016,
         {{"lw0", ok(1.5, 1, 0.2)}, {"lw1", ok(1.2, 2, 0.1999)}}, 0, 2, 1.25, 0.1999},
        {"weighted trial above 2 rejected but sets pbig", Version::v2016,
         {{"lw1", ok(2.05, 2, 0.2)}, {"pw0@2", fixed_ok(9, 0.3)}}, 2, 9, 1.25, 0.3},
        {"robust free-order fit accepted (2016)", Version::v2016, {{"rob2", ok(1.3, 3, 0.2)}}, 0, 3, 1.25, 0.2},
        // Trial 5 ran and failed: its working alfa (0) is copied out although the call fails.
        {"no robust trials: same script fails (2014)", Version::v2014, {{"rob2", ok(1.3, 3, 0.2)}}, -2, 0},
        {"robust p < 0.5 opens the p = 1 group", Version::v2016,
         {{"rob2", ok(0.4, 3, 0.2)}, {"pw0@1", fixed_ok(5, 0.3)}}, 1, 5, 3.0, 0.3},
        {"unweighted p < 0.5 opens the p = 1 group", Version::v2016,
         {{"lw0", ok(0.3, 1, 0.2)}, {"pw0@1", fixed_ok(5, 0.3)}}, 1, 5, 3.0, 0.3},
        {"p = 2 trials 9/10 accepted on the deviation alone", Version::v2016,
         {{"lw0", ok(3.0, 1, 0.2)}, {"pw1@2", failed_with(0.4, 9)}}, 2, 9, 3.0, 0.4},
        {"robust p = 2 trial needs status 0", Version::v2016,
         {{"lw0", ok(3.0, 1, 0.2)}, {"prob2@2", failed_with(0.1, 9)}}, -2, -99},
        {"two-term trials 13/14 accepted on the deviation alone", Version::v2014,
         {{"12w1", failed_with(0.1, 4, 0.5)}}, 3, 4, 3.0, 0.1},
        {"robust two-term trial needs status 0", Version::v2016, {{"12rob3", failed_with(0.1, 4, 0.5)}}, -2, 0},
        {"two terms skipped once a free order converged with p >= 0.5", Version::v2016,
         {{"lw0", ok(3.0, 1, 0.2)}, {"12w0", {0, 0, 4, 0, 0.1, 0.5}}}, -2, -99},
        {"failed trial 5 still sets the bar", Version::v2016,
         {{"pw0@1", failed_with(0.3, 5)}, {"pw1@1", fixed_ok(6, 0.35)}, {"pw0@2", fixed_ok(9, 0.25)}}, 2, 9, 3.0,
         0.25},
        {"p = 1 trial 6 beats trial 5", Version::v2014,
         {{"pw0@1", fixed_ok(5, 0.3)}, {"pw1@1", fixed_ok(6, 0.29)}}, 1, 6, 3.0, 0.29},
        {"robust p = 1 trials (2016)", Version::v2016,
         {{"pw0@1", fixed_ok(5, 0.3)}, {"prob3@1", fixed_ok(7, 0.28)}}, 1, 7, 3.0, 0.28},
    };
    for (const Case2016& c : cases) {
        SCOPED_TRACE(std::string(name(c.version)) + ": " + c.what);
        FakeScript script;
        script.fits = c.fits;
        const Outputs o = run(c.version, script);
        EXPECT_EQ(o.ier, c.ier);
        EXPECT_EQ(o.alfa, c.alfa);
        if (o.ier < 0) {
            for (double u : o.uloc) EXPECT_EQ(u, 0.0);
        }
        if (c.fs > 0.0) {
            // At x = 1 every form gives phi0 + alfa (+ alfa_2): err = |alfa + alfa_2|; rp = best <= 1 here.
            const double f1 = fit_std(o.ier, o.phi0, o.alfa, o.p, 1.0);
            const double expected = c.fs * std::fabs(o.phi0 - f1) + (std::fabs(phi5[0] - f1) + c.best);
            EXPECT_EQ(o.uloc[0], expected);
        }
    }
}

TEST(SteadySelection2016, NoFitLeavesOutputsAsTheRulesSay) {
    // The p = 1 group ran: p = 1 and alfa, phi0 as trial 5 left the working values (here: from trial 2,
    // which failed but wrote its coefficients).
    FakeScript ran;
    ran.fits = {{"lw1", {2, -0.01, 7, 8, 1e10, 0, true}}};
    Outputs o = run(Version::v2016, ran);
    EXPECT_EQ(o.ier, -2);
    EXPECT_EQ(o.p, 1.0);
    EXPECT_EQ(o.alfa, 7);
    EXPECT_EQ(o.phi0, 8);
    // The p = 1 group skipped: the caller's values stay.
    FakeScript skipped;
    skipped.fits = {{"lw0", ok(3.0, 1, 0.2)}};
    o = run(Version::v2016, skipped);
    EXPECT_EQ(o.ier, -2);
    EXPECT_EQ(o.p, -99.0);
    EXPECT_EQ(o.alfa, -99.0);
    EXPECT_EQ(o.phi0, -99.0);
}

TEST(SteadySelection2016, StartFlagsAndChainedCoefficients) {
    // Trial 1 accepted: both robust trials start from the shared values (flag 0), which trial 2 left
    // although it was rejected.
    FakeScript a;
    a.fits = {{"lw0", ok(1.5, 1, 0.2)}, {"lw1", ok(1.2, 2, 0.3)}};
    run(Version::v2016, a);
    ASSERT_NE(a.first("rob2"), nullptr);
    EXPECT_EQ(a.first("rob2")->ier_in, 0);
    EXPECT_EQ(a.first("rob2")->p_in, 1.2);
    EXPECT_EQ(a.first("rob2")->a_in, 2);
    EXPECT_EQ(a.first("rob3")->ier_in, 0);

    // Nothing accepted before trial 3: it searches its own start (-1); once it is accepted, trial 4
    // starts from its values (0).
    FakeScript b;
    b.fits = {{"rob2", ok(1.3, 3, 0.2)}};
    run(Version::v2016, b);
    EXPECT_EQ(b.first("rob2")->ier_in, -1);
    EXPECT_EQ(b.first("rob3")->ier_in, 0);
    EXPECT_EQ(b.first("rob3")->a_in, 3);

    // Robust fixed-order trials start from what the trial before them left; the p = 2 group continues on
    // the same working values.
    FakeScript c;
    c.fits = {{"pw1@1", fixed_ok(6, 0.35)}};
    run(Version::v2016, c);
    EXPECT_EQ(c.first("prob2@1")->a_in, 6);
    EXPECT_EQ(c.first("pw0@2")->a_in, 6);

    // 2014 never calls a robust kernel; 2016 runs all sixteen trials when every one fails.
    FakeScript d;
    run(Version::v2014, d);
    EXPECT_EQ(d.calls.size(), 8u);
    for (const auto& call : d.calls) EXPECT_EQ(call.key.find("rob"), std::string::npos) << call.key;
    FakeScript e;
    run(Version::v2016, e);
    EXPECT_EQ(e.calls.size(), 16u);
}

TEST(SteadySelection, EveryTrialOfACallSharesOneStoreOfItsScaledSteps) {
    // Every fit fails, so every trial of the version runs; each receives the same power store, bound to
    // the step sizes it is given (h scaled by 1/h_1).
    const std::vector<double> h{0.5, 1.0, 2.0, 4.0, 8.0};
    for (Version v : {Version::v2014, Version::v2016, Version::v2023}) {
        SCOPED_TRACE(name(v));
        FakeScript script;
        run(v, script, h);
        ASSERT_EQ(script.stores.size(), script.calls.size());
        ASSERT_GE(script.stores.size(), 8u);
        for (std::size_t k = 0; k < script.stores.size(); ++k) {
            EXPECT_NE(script.stores[k], nullptr) << script.calls[k].key;
            EXPECT_EQ(script.stores[k], script.stores[0]) << script.calls[k].key;
            EXPECT_TRUE(script.stores_hold_h[k]) << script.calls[k].key;
        }
    }
}

TEST(SteadySelection2016, NoisyDataRules) {
    // Trial 1 accepted with sd 2: rp = 4 * 2 / 4 = 2 > 1.
    FakeScript s;
    s.fits = {{"lw0", ok(1.0, 1, 2.0)}};
    const Outputs v14 = run(Version::v2014, s);
    const Outputs v16 = run(Version::v2016, s);
    ASSERT_EQ(v14.ier, 0);
    ASSERT_EQ(v16.ier, 0);
    const double range = 4.0;
    bool exceeds = false;
    for (std::size_t i = 0; i < h5.size(); ++i) {
        const double f = 1.0 * h5[i];
        const double err = std::fabs(0.0 - f);
        const double noise = std::fabs(phi5[i] - f) + 2.0;
        EXPECT_EQ(v14.uloc[i], ((err + noise) * 1.25) * 2.0);
        EXPECT_EQ(v16.uloc[i], 1.25 * std::min(2.0 * (err + noise), range));
        EXPECT_LE(v16.uloc[i], 1.25 * range);
        exceeds = exceeds || v14.uloc[i] > 1.25 * range;
    }
    EXPECT_TRUE(exceeds);

    // rp exactly 1 is not noisy in 2014/2016.
    FakeScript one;
    one.fits = {{"lw0", ok(1.0, 1, 1.0)}};
    const Outputs o = run(Version::v2016, one);
    EXPECT_EQ(o.uloc[0], 1.25 * 1.0 + (0.0 + 1.0));
}

// ------------------------------------------------------------------------------------------------------
// Version 2023.

struct Case2023 {
    const char* what;
    std::map<std::string, FakeFit> fits;
    int ier;
    double alfa;
    double p = 0.0;  // checked for ier 1..3
};

TEST(SteadySelection2023, AcceptanceBoundsTiesAndStatusBlindFits) {
    const std::vector<Case2023> cases = {
        {"p exactly 0.5 accepted", {{"lw0", ok(0.5, 1, 0.2)}}, 0, 1},
        {"p 2.0499 accepted", {{"lw0", ok(2.0499, 1, 0.2)}}, 0, 1},
        {"p exactly 2.05 rejected", {{"lw0", ok(2.05, 1, 0.2)}, {"pw0@1", fixed_ok(5, 0.3)}}, 1, 5, 1.0},
        {"p just below 0.5 rejected", {{"lw0", ok(0.4999, 1, 0.2)}, {"pw0@1", fixed_ok(5, 0.3)}}, 1, 5, 1.0},
        {"D1 accepted whatever its deviation", {{"lw0", ok(1.5, 1, 1e20)}}, 0, 1},
        {"D2 with D1's deviation does not replace it", {{"lw0", ok(1.5, 1, 0.2)}, {"lw1", ok(1.2, 2, 0.2)}}, 0, 1},
        {"D2 with a smaller deviation does", {{"lw0", ok(1.5, 1, 0.2)}, {"lw1", ok(1.2, 2, 0.19)}}, 0, 2},
        {"bisquare accepted", {{"rob3", ok(1.1, 4, 0.2)}}, 0, 4},
        {"F1 failed: its deviation is still the bar",
         {{"pw0@1", failed_with(0.3, 5)}, {"pw1@1", fixed_ok(6, 0.35)}, {"pw0@2", fixed_ok(9, 0.25)}}, 2, 9, 2.0},
        {"F2 needs status 0", {{"pw0@1", fixed_ok(5, 0.3)}, {"pw1@1", failed_with(0.1, 6)}}, 1, 5, 1.0},
        {"F4 bisquare p = 1", {{"pw0@1", fixed_ok(5, 0.3)}, {"prob3@1", fixed_ok(7, 0.2)}}, 1, 7, 1.0},
        {"F5 accepted on the deviation alone", {{"pw0@2", failed_with(0.25, 9)}}, 2, 9, 2.0},
        {"F6 accepted on the deviation alone", {{"pw1@2", failed_with(0.25, 9)}}, 2, 9, 2.0},
        {"F7 needs status 0", {{"prob2@2", failed_with(0.25, 9)}}, -2, 0},
        {"F9 accepted on the deviation alone", {{"12w0", failed_with(0.04, 4, 0.5)}}, 3, 4, 0.5},
        {"F9 with sd >= 0.05 * data_range rejected", {{"12w0", {0, 0, 4, 0, 0.05, 0.5}}}, -2, 0},
        {"F10: exact unweighted fit accepted", {{"12w1", {0, 0, 1, 0, 0.3, 0}}}, 3, 1, 0.0},
        {"F10: unweighted deviation too large", {{"12w1", {0, 0, 1, 0.5, 0.01, 0}}}, -2, 1},
        {"F12 needs status 0", {{"12rob3", failed_with(0.01, 1, 0)}}, -2, 0},
        {"F12 accepted", {{"12rob3", {0, 0, 1, 0, 0.01, 0}}}, 3, 1, 0.0},
        {"all twelve run even after a converged order >= 2.05",
         {{"lw0", ok(3.0, 1, 0.2)}, {"12w0", {0, 0, 1, 0, 0.01, 0}}}, 3, 1, 0.0},
    };
    for (const Case2023& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScript script;
        script.fits = c.fits;
        const Outputs o = run(Version::v2023, script);
        EXPECT_EQ(o.ier, c.ier);
        if (o.ier >= 0) {
            EXPECT_EQ(o.alfa, c.alfa);
        }
        if (o.ier > 0) {
            EXPECT_EQ(o.p, c.p);
        }
        if (o.ier < 0) {
            for (double u : o.uloc) EXPECT_EQ(u, 0.0);
        }
    }
}

TEST(SteadySelection2023, StartFlagsAndSeparateWorkingSets) {
    FakeScript a;
    a.fits = {{"lw0", ok(1.5, 1, 0.2)}};
    run(Version::v2023, a);
    EXPECT_EQ(a.first("rob2")->ier_in, 0);
    EXPECT_EQ(a.first("rob2")->p_in, -8.0);  // D2 failed and left its own order
    FakeScript b;
    b.fits = {{"lw1", ok(1.0, 2, 0.2)}, {"pw1@1", fixed_ok(6, 0.3)}, {"pw1@2", fixed_ok(9, 0.4)},
              {"12w1", {0, 0, 1, 2, 0.5, 3}}};
    b.fits["lw1"].sd = 0.2;
    b.fits["lw1"].p = 2.5;  // converged, rejected: nothing accepted before D3
    run(Version::v2023, b);
    EXPECT_EQ(b.first("rob2")->ier_in, -1);
    EXPECT_EQ(b.first("rob2")->p_in, 2.5);
    // p = 1 fits continue on the determined-order working set; p = 2 and two-term fits start at zero and
    // chain within their own set.
    EXPECT_EQ(b.first("pw0@1")->a_in, 2);
    EXPECT_EQ(b.first("prob2@1")->a_in, 6);
    EXPECT_EQ(b.first("pw0@2")->a_in, 0);
    EXPECT_EQ(b.first("pw0@2")->phi0_in, 0);
    EXPECT_EQ(b.first("prob2@2")->a_in, 9);
    EXPECT_EQ(b.first("12w0")->a_in, 0);
    EXPECT_EQ(b.first("12w0")->phi0_in, 0);
    EXPECT_EQ(b.first("12rob2")->a_in, 1);
    EXPECT_EQ(b.first("12rob2")->a2_in, 3);
    EXPECT_EQ(b.first("12rob2")->phi0_in, 2);
    EXPECT_EQ(b.calls.size(), 16u);
}

TEST(SteadySelection2023, SafetyFactor) {
    // p = 1 fit phi = x with residuals (0.75, 0.75, 0.75, 0, 0): nw_std = sqrt(3 * 0.5625 / 3) = 0.75,
    // data_range = 5 / 4 = 1.25, rp = 0.6 exactly, where the factor is exactly 2.125.
    {
        FakeScript s;
        s.fits = {{"pw0@1", fixed_ok(1, 0.5)}};
        const std::vector<double> h{1, 2, 3, 4, 6.75};
        const std::vector<double> phi{1.75, 2.75, 3.75, 4, 6.75};
        const Outputs o = run(Version::v2023, s, h, phi);
        ASSERT_EQ(o.ier, 1);
        EXPECT_EQ(o.uloc[0], 2.125 * 1.0 + (0.75 + 0.5));
    }
    // rp exactly 1 (nw_std 1, data_range 1): the capped formula, Fs * min(rp * (eps + noise), range).
    {
        FakeScript s;
        s.fits = {{"pw0@1", fixed_ok(1, 0.5)}};
        const std::vector<double> h{1, 2, 3, 4, 6};
        const std::vector<double> phi{2, 3, 4, 4, 6};
        const Outputs o = run(Version::v2023, s, h, phi);
        ASSERT_EQ(o.ier, 1);
        const double fs = 2.125 + 0.875 * std::tanh(6.0 * 1.0 + -3.5999999999999996);
        EXPECT_EQ(o.uloc[0], fs * std::min(1.0 * (1.0 + 1.5), 4.0));
        EXPECT_EQ(o.uloc[4], fs * std::min(1.0 * (6.0 + 0.5), 4.0));  // capped at the range
    }
    // Three points: nw_std = rp = 0; a determined order gets 1.25, a two-term fit 1.25 or 3.0 by pbig.
    struct Few {
        const char* what;
        std::map<std::string, FakeFit> fits;
        double fs;
        double best;
    };
    const std::vector<Few> few = {
        {"determined order", {{"lw0", ok(1.0, 1, 0.2)}}, 1.25, 0.2},
        {"two terms, no order above 2", {{"12w0", {0, 0, 1, 0, 0.01, 0}}}, 3.0, 0.01},
        {"two terms, pbig 2.08", {{"lw0", ok(2.08, 1, 0.2)}, {"12w0", {0, 0, 1, 0, 0.01, 0}}}, 1.25, 0.01},
        {"two terms, pbig 2.1", {{"lw0", ok(2.1, 1, 0.2)}, {"12w0", {0, 0, 1, 0, 0.01, 0}}}, 3.0, 0.01},
    };
    const std::vector<double> h3{1, 2, 3};
    const std::vector<double> phi3{1, 2, 3};
    for (const Few& c : few) {
        SCOPED_TRACE(c.what);
        FakeScript s;
        s.fits = c.fits;
        const Outputs o = run(Version::v2023, s, h3, phi3);
        ASSERT_GE(o.ier, 0);
        const double f1 = fit_std(o.ier, o.phi0, o.alfa, o.p, 1.0);
        EXPECT_EQ(o.uloc[0], c.fs * std::fabs(o.phi0 - f1) + (std::fabs(1.0 - f1) + c.best));
    }
}

}  // namespace
}  // namespace velkor
