#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fit/spacetime_robust.h"
#include "fit/unsteady_kernels.h"
#include "tests/fit/spacetime_series.h"

namespace velkor {
namespace {

using namespace testing_series;
using Coef = std::array<double, 5>;
using Kind = FreeExponentStart::Kind;

// A scripted kernel: script(call, coef, sd, ier, w) plays call number 1, 2, ...; the fake records the
// coef and ier it was called with.
struct Fake {
    using Script = std::function<void(int call, std::span<double, 5> coef, double& sd, int& ier, std::span<double> w)>;
    struct State {
        Script script;
        int calls = 0;
        std::vector<Coef> seen;
        std::vector<int> modes;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    explicit Fake(Script s) { state->script = std::move(s); }
    void operator()(std::span<const double>, std::span<const double>, std::span<const double>, std::span<double> w,
                    std::span<double, 5> coef, double& sd, int, int& ier) const {
        ++state->calls;
        state->seen.push_back({coef[0], coef[1], coef[2], coef[3], coef[4]});
        state->modes.push_back(ier);
        state->script(state->calls, coef, sd, ier, w);
    }
    int calls() const { return state->calls; }
    const std::vector<Coef>& seen() const { return state->seen; }
};

// Succeeds with sd 0.25 and a first weight of 1, moving coef(1) by 1 except on the calls listed as
// converging, where coef comes back unchanged.
Fake::Script moving(int converging_call) {
    return [=](int call, std::span<double, 5> c, double& sd, int& ier, std::span<double> w) {
        if (call != converging_call) c[0] += 1.0;
        sd = 0.25;
        ier = 0;
        w[0] = 1.0;
    };
}

Fake failing(int status = 1) {
    return Fake([=](int, std::span<double, 5>, double& sd, int& ier, std::span<double>) {
        sd = 1e30;
        ier = status;
    });
}

struct Set {
    const char* name;
    KernelLimits limits;
};
const Set sets[] = {{"2014", tarsel_2014_limits}, {"2016", tarsel_2016_limits}, {"2023", tarsel_2023_limits}};

const std::vector<double> phi{1.0, 1.1, 1.2, 1.3, 1.4, 1.5};
const std::vector<double> xs{1.0, 1.2, 1.4, 1.6, 1.8, 2.0};
const std::vector<double> ts{1.0, 1.5, 2.0, 2.5, 3.0, 3.5};
const FreeExponentStart plain{Kind::trials, 4, 3, 1.0};

struct Outcome {
    Coef coef;
    double sd;
    int ier;
};

Outcome run_free(const KernelLimits& limits, const FreeExponentStart& start, const Fake& kernel, const Fake& start_fit,
                 int flag, Coef coef = {1, 2, 3, 4, 5}, std::span<const double> p = phi, int n = 6) {
    Outcome o{coef, -1.0, flag};
    robust_free_exponent(limits, start, kernel, start_fit, p, xs, ts, o.coef, o.sd, n, o.ier, 2);
    return o;
}

Outcome run_fixed(const KernelLimits& limits, bool continues, const Fake& kernel, Coef coef = {1, 2, 3, 4, 5},
                  std::span<const double> p = phi, int n = 6) {
    Outcome o{coef, -1.0, 77};
    robust_fixed_exponent(limits, continues, kernel, p, xs, ts, o.coef, o.sd, n, o.ier, 3);
    return o;
}

TEST(SpacetimeRobustDrivers, FreeExponentRefitLimit) {
    for (const auto& set : sets) {
        const int R = set.limits.robust_refits;
        SCOPED_TRACE(set.name);
        // Call 1 is the first pass, call k + 1 the k-th refit.
        {
            Fake k(moving(R));  // the (R−1)-th refit converges
            const auto o = run_free(set.limits, plain, k, failing(), 0);
            EXPECT_EQ(o.ier, 0);
            EXPECT_EQ(o.sd, 0.25);
            EXPECT_EQ(k.calls(), R);
        }
        {
            Fake k(moving(R + 1));  // the R-th refit would converge but is not tested
            const auto o = run_free(set.limits, plain, k, failing(), 0);
            EXPECT_EQ(o.ier, 1);
            EXPECT_EQ(o.sd, 1e30);
            EXPECT_EQ(k.calls(), R + 1);
            EXPECT_EQ(o.coef[0], k.seen().back()[0]);  // the R-th refit
            for (int m : k.state->modes) EXPECT_EQ(m, 2);
        }
    }
}

TEST(SpacetimeRobustDrivers, FixedExponentPassLimit) {
    for (const auto& set : sets) {
        for (bool continues : {false, true}) {
            const int P = set.limits.reweight_passes;
            SCOPED_TRACE(std::string(set.name) + (continues ? " pfitxtpqrob" : ""));
            {
                Fake k(moving(P));  // the (P−1)-th pass converges
                const auto o = run_fixed(set.limits, continues, k);
                EXPECT_EQ(o.ier, 0);
                EXPECT_EQ(k.calls(), P);
            }
            {
                Fake k(moving(P + 1));  // the P-th pass converges and still fails
                const auto o = run_fixed(set.limits, continues, k);
                EXPECT_EQ(o.ier, 1);
                EXPECT_EQ(o.sd, 1e30);
                EXPECT_EQ(k.calls(), P + 1);
                for (int m : k.state->modes) EXPECT_EQ(m, 3);  // the incoming ier is not read
            }
        }
    }
}

TEST(SpacetimeRobustDrivers, MetFirstTestReturnsCoefAsPassed) {
    // The first pass lands within the tolerance of the values passed in: they come back bit for bit,
    // with the deviation of that pass.
    const Coef in{1.0000000001, 2.5, -3.25, 0.7, 1.9};
    for (const auto& set : sets) {
        SCOPED_TRACE(set.name);
        Fake k([](int, std::span<double, 5> c, double& sd, int& ier, std::span<double> w) {
            for (double& v : c) v += 1e-12;
            sd = 0.125;
            ier = 0;
            w[0] = 0.5;
        });
        const auto o = run_free(set.limits, plain, k, failing(), 0, in);
        EXPECT_EQ(o.ier, 0);
        EXPECT_EQ(o.coef, in);
        EXPECT_EQ(o.sd, 0.125);
        EXPECT_EQ(k.calls(), 1);
        EXPECT_EQ(k.seen()[0], in);
    }
}

TEST(SpacetimeRobustDrivers, ExhaustedStartSearchLeavesCoefAsPassed) {
    struct Case {
        const char* what;
        FreeExponentStart start;
        int fits;
    };
    const Case cases[] = {
        {"pt trials, px = 1", {Kind::trials, 4, 3, 1.0}, 33},
        {"px trials, pt = 2", {Kind::trials, 3, 4, 2.0}, 33},
        {"grid", {Kind::grid, 3, 4, 0.0}, 1089},
    };
    const Coef in{1, 2, 3, 4, 5};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fake k = failing();
        Fake start = failing();
        const auto o = run_free(tarsel_2023_limits, c.start, k, start, 1, in);
        EXPECT_EQ(o.ier, 1);
        EXPECT_EQ(o.sd, 1e30);
        EXPECT_EQ(o.coef, in);
        EXPECT_EQ(k.calls(), 0);
        ASSERT_EQ(start.calls(), c.fits);
        for (int m : start.state->modes) EXPECT_EQ(m, 1);  // step-size weights
        const auto& seen = start.seen();
        if (c.start.kind == Kind::grid) {
            EXPECT_EQ(seen[1][3], 0.5);
            EXPECT_EQ(seen[1][4], 0.05 * 2 + 0.45);  // pt runs inside
            EXPECT_EQ(seen[33][3], 0.05 * 2 + 0.45);
            EXPECT_EQ(seen[33][4], 0.5);
            EXPECT_EQ(seen.back()[3], 2.1);
            EXPECT_EQ(seen.back()[4], 2.1);
        } else {
            for (int k2 = 0; k2 < 33; ++k2) {
                EXPECT_EQ(seen[k2][c.start.slot], 0.05 * (k2 + 1) + 0.45) << k2;
                EXPECT_EQ(seen[k2][c.start.imposed_slot], c.start.imposed_value);
            }
            EXPECT_EQ(seen.back()[c.start.slot], 2.1);
        }
    }
}

TEST(SpacetimeRobustDrivers, StartByTheOwnKernel) {
    const Coef in{1, 2, 3, 4, 5};
    for (int slot : {3, 4}) {
        SCOPED_TRACE(slot);
        // A failed start fit returns the kernel's status.
        Fake bad = failing(3);
        auto o = run_free(tarsel_2016_limits, {Kind::own_kernel, slot, -1, 0.0}, bad, failing(), 1, in);
        EXPECT_EQ(o.ier, 3);
        EXPECT_EQ(o.sd, 1e30);
        EXPECT_EQ(o.coef, in);
        ASSERT_EQ(bad.calls(), 1);
        Coef expected = in;
        expected[slot] = 0.5;
        EXPECT_EQ(bad.seen()[0], expected);
        EXPECT_EQ(bad.state->modes[0], 1);

        // Start fit, then the first pass on the start: both on the working set, coef untouched.
        Fake good(moving(2));
        o = run_free(tarsel_2016_limits, {Kind::own_kernel, slot, -1, 0.0}, good, failing(), 1, in);
        EXPECT_EQ(good.state->modes[1], 2);
        Coef start = expected;
        start[0] += 1.0;
        EXPECT_EQ(good.seen()[1], start);
        EXPECT_EQ(good.seen()[2], in);  // the first refit starts again from the values passed in
    }
}

TEST(SpacetimeRobustDrivers, GridStartMakesTheFirstPassOnCoef) {
    const Coef in{1, 2, 3, 4, 5};
    const Coef fit{1.5, 0.25, 0.125, 0.5, 0.5};
    Fake start([&](int, std::span<double, 5> c, double& sd, int& ier, std::span<double>) {
        c[0] = fit[0];
        c[1] = fit[1];
        c[2] = fit[2];
        sd = 0.5;
        ier = 0;
    });
    // The first pass receives the caller's values and returns the start fit: the first test is met and
    // coef holds the first pass.
    Fake k([&](int, std::span<double, 5> c, double& sd, int& ier, std::span<double> w) {
        std::copy(fit.begin(), fit.end(), c.begin());
        sd = 0.75;
        ier = 0;
        w[0] = 1.0;
    });
    const auto o = run_free(tarsel_2023_limits, {Kind::grid, 3, 4, 0.0}, k, start, 1, in);
    EXPECT_EQ(start.calls(), 1);
    ASSERT_EQ(k.calls(), 1);
    EXPECT_EQ(k.seen()[0], in);
    EXPECT_EQ(o.ier, 0);
    EXPECT_EQ(o.coef, fit);
    EXPECT_EQ(o.sd, 0.75);
}

TEST(SpacetimeRobustDrivers, FirstPointWeight) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double w1;
        int ier;
    };
    const Case cases[] = {{0.1, 0}, {0.09999999999999999, 1}, {0.0, 1}, {nan, 1}, {2.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w1);
        const auto script = [&](int call, std::span<double, 5> co, double& sd, int& ier, std::span<double> w) {
            if (call == 1) co[0] += 1.0;
            sd = 0.25;
            ier = 0;
            w[0] = c.w1;
        };
        const auto free = run_free(tarsel_2023_limits, plain, Fake(script), failing(), 0);
        const auto fixed = run_fixed(tarsel_2023_limits, false, Fake(script));
        for (const auto& o : {free, fixed}) {
            EXPECT_EQ(o.ier, c.ier);
            EXPECT_EQ(o.sd, c.ier == 0 ? 0.25 : 1e30);
        }
    }
}

TEST(SpacetimeRobustDrivers, FailedPasses) {
    // A failed pass ends the fixed-exponent loop with the kernel's status ...
    Fake once([](int call, std::span<double, 5> c, double& sd, int& ier, std::span<double> w) {
        c[0] += 1.0;
        sd = call == 1 ? 0.25 : 1e30;
        ier = call == 1 ? 0 : 4;
        w[0] = 1.0;
    });
    auto o = run_fixed(tarsel_2016_limits, false, once);
    EXPECT_EQ(o.ier, 4);
    EXPECT_EQ(o.sd, 1e30);
    EXPECT_EQ(once.calls(), 2);

    // ... but not pfitxtpqrob's, which runs on to its limit.
    Fake repeated(once.state->script);
    o = run_fixed(tarsel_2016_limits, true, repeated);
    EXPECT_EQ(o.ier, 1);
    EXPECT_EQ(o.sd, 1e30);
    EXPECT_EQ(repeated.calls(), 101);

    // A failed pass never counts as settled, also when phi(1) and the first pass's phi0 are both 0.
    const std::vector<double> zero_first{0.0, 1.1, 1.2, 1.3, 1.4, 1.5};
    Fake to_zero([](int call, std::span<double, 5> c, double& sd, int& ier, std::span<double> w) {
        c[0] = 0.0;
        sd = call == 1 ? 0.25 : 1e30;
        ier = call == 1 ? 0 : 1;
        w[0] = 1.0;
    });
    o = run_fixed(tarsel_2016_limits, true, to_zero, {1, 2, 3, 4, 5}, zero_first);
    EXPECT_EQ(o.ier, 1);
    EXPECT_EQ(o.sd, 1e30);
    EXPECT_EQ(to_zero.calls(), 101);

    // A first pass that fails ends every wrapper at once.
    for (bool continues : {false, true}) {
        Fake bad = failing(2);
        o = run_fixed(tarsel_2023_limits, continues, bad);
        EXPECT_EQ(o.ier, 2);
        EXPECT_EQ(bad.calls(), 1);
    }
    Fake bad = failing(2);
    o = run_free(tarsel_2023_limits, plain, bad, failing(), 0);
    EXPECT_EQ(o.ier, 2);
    EXPECT_EQ(o.sd, 1e30);
    EXPECT_EQ(o.coef, (Coef{1, 2, 3, 4, 5}));  // the pass ran on the working set
}

TEST(SpacetimeRobustDrivers, ZeroScaleSkipsTheFixedLoop) {
    // phi(1) = 0 and coef(1) = 0: the first pass is accepted without a loop.
    const std::vector<double> zero_first{0.0, 1.1, 1.2, 1.3, 1.4, 1.5};
    Fake k(moving(0));
    const auto o = run_fixed(tarsel_2014_limits, false, k, {0, 2, 3, 4, 5}, zero_first);
    EXPECT_EQ(o.ier, 0);
    EXPECT_EQ(o.sd, 0.25);
    EXPECT_EQ(k.calls(), 1);
}

TEST(SpacetimeRobustDrivers, NoPointsCallsNothing) {
    const Coef in{1, 2, 3, 4, 5};
    for (int n : {0, -1}) {
        Fake k(moving(0));
        Fake start(moving(0));
        for (int flag : {0, 1}) {
            const auto o = run_free(tarsel_2023_limits, {Kind::grid, 3, 4, 0}, k, start, flag, in, phi, n);
            EXPECT_EQ(o.ier, 1);
            EXPECT_EQ(o.sd, 1e30);
            EXPECT_EQ(o.coef, in);
        }
        const auto o = run_fixed(tarsel_2023_limits, true, k, in, phi, n);
        EXPECT_EQ(o.ier, 1);
        EXPECT_EQ(o.sd, 1e30);
        EXPECT_EQ(o.coef, in);
        EXPECT_EQ(k.calls() + start.calls(), 0);
    }
}

TEST(SpacetimeRobustDrivers, NonFiniteResultIsNoSuccess) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The change of the refit is NaN, which counts as settled: the values must still not pass as a fit.
    const auto script = [&](int call, std::span<double, 5> c, double& sd, int& ier, std::span<double> w) {
        if (call == 1) {
            c[0] += 1.0;
        } else {
            c[2] = nan;
        }
        sd = 0.25;
        ier = 0;
        w[0] = 1.0;
    };
    for (bool fixed : {false, true}) {
        Fake k(script);
        const auto o = fixed ? run_fixed(tarsel_2023_limits, false, k) : run_free(tarsel_2023_limits, plain, k, failing(), 0);
        EXPECT_EQ(o.ier, 1);
        EXPECT_EQ(o.sd, 1e30);
    }
}

// Real kernels.

const std::vector<double> gx{1.0, 1.25, 1.6, 2.0, 2.5};
const std::vector<double> gt{1.0, 1.5, 2.0, 3.0};

TEST(SpacetimeRobustWrappers, OutlierAtACoarsePointIsWeighedOut) {
    const Coef truth{2.0, 0.3, 0.2, 1.0, 2.0};
    auto s = on_grid(gx, gt, [&](double x, double t) { return form_a(truth, x, t); });
    s.phi[s.n() - 2] += 0.5;
    for (const auto& set : sets) {
        SCOPED_TRACE(set.name);
        // Fixed exponents: bisquare drops the outlier and the others are fitted exactly.
        Coef c{0, 0, 0, 1.0, 2.0};
        double sd;
        int ier = 0;
        std::vector<double> w(s.n());
        pfitxtpq(set.limits, s.phi, s.x, s.t, w, c, sd, s.n(), ier);
        ASSERT_EQ(ier, 0);
        pfitxtpqrob(set.limits, s.phi, s.x, s.t, c, sd, s.n(), ier, 3);
        ASSERT_EQ(ier, 0);
        for (int k = 0; k < 5; ++k) EXPECT_NEAR(c[k], truth[k], 1e-9) << k;
        EXPECT_LT(sd, 1e-9);

        // Free time exponent, from a start of the wrapper's own.
        Coef f{};
        ier = 1;
        pfitx1trob(set.limits, s.phi, s.x, s.t, f, sd, s.n(), ier, 3);
        ASSERT_EQ(ier, 0);
        for (int k = 0; k < 5; ++k) EXPECT_NEAR(f[k], truth[k], 1e-6) << k;
        EXPECT_EQ(f[3], 1.0);
    }
}

TEST(SpacetimeRobustWrappers, ExactlyFittedDataKeepUnitWeights) {
    // Every residual is exactly 0: the robust weights fall back to 1 instead of dividing by a zero median.
    const auto s = on_grid(gx, gt, [](double, double) { return 3.0; });
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        Coef c{3.0, 0.0, 0.0, 1.0, 2.0};
        double sd = -1;
        int ier = 0;
        pfitxtpqrob(tarsel_2023_limits, s.phi, s.x, s.t, c, sd, s.n(), ier, mode);
        EXPECT_EQ(ier, 0);
        EXPECT_NEAR(c[0], 3.0, 1e-12);
        EXPECT_LT(sd, 1e-12);
    }
}

TEST(SpacetimeRobustWrappers, FewerPointsThanTheKernelsCoefficientsFail) {
    // One point fewer than the coefficients the wrapped kernel fits: status 1 and sd 1e30 from either
    // start (a start fit of three coefficients may succeed, the kernel's pass does not), coef as passed.
    using Rob = void (*)(const KernelLimits&, std::span<const double>, std::span<const double>,
                         std::span<const double>, std::span<double, 5>, double&, int, int&, int, SpaceTimePowers*);
    struct Case {
        const char* name;
        Rob wrapper;
        int coefficients;
    };
    const Case cases[] = {
        {"pfitxtrob", pfitxtrob, 5},     {"pfitx1trob", pfitx1trob, 4},       {"pfitx2trob", pfitx2trob, 4},
        {"pfitx12trob", pfitx12trob, 5}, {"pfitxt1rob", pfitxt1rob, 4},       {"pfitxt2rob", pfitxt2rob, 4},
        {"pfitxt12rob", pfitxt12rob, 5}, {"pfitxtpqrob", pfitxtpqrob, 3},     {"pfitx12t12rob", pfitx12t12rob, 5},
        {"pfitx12tqrob", pfitx12tqrob, 4}, {"pfitxpt12rob", pfitxpt12rob, 4},
    };
    const Coef truth{2.0, 0.3, 0.2, 1.0, 2.0};
    const auto s = on_grid(gx, gt, [&](double x, double t) { return form_a(truth, x, t); });
    for (const Case& c : cases) {
        for (int flag : {0, 1}) {
            for (int mode : {2, 3}) {
                SCOPED_TRACE(std::string(c.name) + " start flag " + std::to_string(flag) + " mode " +
                             std::to_string(mode));
                const Coef in{2.0, 0.3, 0.2, 1.0, 2.0};
                Coef coef = in;
                double sd = -1;
                int ier = flag;
                c.wrapper(tarsel_2023_limits, s.phi, s.x, s.t, coef, sd, c.coefficients - 1, ier, mode, nullptr);
                EXPECT_EQ(ier, 1);
                EXPECT_EQ(sd, 1e30);
                EXPECT_EQ(coef, in);
            }
        }
    }
}

TEST(SpacetimeRobustWrappers, OutlierAtTheFirstPointIsRejected) {
    const Coef truth{2.0, 0.3, 0.2, 1.0, 2.0};
    auto s = on_grid(gx, gt, [&](double x, double t) { return form_a(truth, x, t); });
    s.phi[0] += 0.5;
    Coef c{2.0, 0.3, 0.2, 1.0, 2.0};
    double sd;
    int ier = 0;
    pfitxtpqrob(tarsel_2023_limits, s.phi, s.x, s.t, c, sd, s.n(), ier, 3);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(sd, 1e30);
}

// With a start, a free-exponent wrapper makes its first pass from its own start: the first trial exponent
// 0.5 in the searched slot and the imposed exponent in the other (start fit by pfitxtpq with step-size
// weights), or the start fit of its own kernel. Passing in exactly that first pass meets the first test, so
// the wrapper hands it back bit for bit with the deviation of that pass; any other start gives another
// first pass, and the reweighting loop runs instead.
TEST(SpacetimeRobustWrappers, FirstPassRunsFromTheWrappersOwnStart) {
    using Fit = void (*)(const KernelLimits&, std::span<const double>, std::span<const double>,
                         std::span<const double>, std::span<double>, std::span<double, 5>, double&, int, int&,
                         SpaceTimePowers*);
    using Rob = void (*)(const KernelLimits&, std::span<const double>, std::span<const double>,
                         std::span<const double>, std::span<double, 5>, double&, int, int&, int, SpaceTimePowers*);
    struct Case {
        const char* name;
        Rob wrapper;
        Fit kernel;
        bool own_start;     // start fit by the kernel itself, else pfitxtpq
        int trial_slot;     // pfitxtpq starts: slot of the trial exponent 0.5
        int imposed_slot;   // and of the imposed exponent
        double imposed;
    };
    const Case cases[] = {
        {"pfitx1trob", pfitx1trob, pfitx1t, false, 4, 3, 1.0},
        {"pfitx2trob", pfitx2trob, pfitx2t, false, 4, 3, 2.0},
        {"pfitxt1rob", pfitxt1rob, pfitxt1, false, 3, 4, 1.0},
        {"pfitxt2rob", pfitxt2rob, pfitxt2, false, 3, 4, 2.0},
        {"pfitx12trob", pfitx12trob, pfitx12t, true, -1, -1, 0.0},
        {"pfitxt12rob", pfitxt12rob, pfitxt12, true, -1, -1, 0.0},
    };
    const Coef truth{2.0, 0.3, 0.2, 1.4, 1.2};
    auto s = on_grid(gx, gt, [&](double x, double t) { return form_a(truth, x, t); });
    for (int i = 0; i < s.n(); ++i) s.phi[i] += 1e-3 * noise(i);
    for (const auto& set : sets) {
        for (const auto& c : cases) {
            for (int mode : {2, 3}) {
                SCOPED_TRACE(std::string(c.name) + " " + set.name + " mode " + std::to_string(mode));
                std::vector<double> w(s.n());
                Coef first{};
                double sd = -1;
                int ier = 1;
                if (c.own_start) {
                    c.kernel(set.limits, s.phi, s.x, s.t, w, first, sd, s.n(), ier, nullptr);
                } else {
                    first[c.trial_slot] = 0.5;
                    first[c.imposed_slot] = c.imposed;
                    pfitxtpq(set.limits, s.phi, s.x, s.t, w, first, sd, s.n(), ier);
                }
                ASSERT_EQ(ier, 0);
                ier = mode;
                c.kernel(set.limits, s.phi, s.x, s.t, w, first, sd, s.n(), ier, nullptr);
                ASSERT_EQ(ier, 0);
                const double first_sd = sd;

                Coef coef = first;
                sd = -1;
                ier = 1;
                c.wrapper(set.limits, s.phi, s.x, s.t, coef, sd, s.n(), ier, mode, nullptr);
                EXPECT_EQ(ier, 0);
                EXPECT_EQ(coef, first);
                EXPECT_EQ(sd, first_sd);
            }
        }
    }
}

// pfitxtrob makes its first pass on the caller's coef and compares it with its start fit (px = pt = 0.5,
// step-size weights). Data of exactly that form: the first pass lands on the start within the tolerance,
// and the first pass itself comes back.
TEST(SpacetimeRobustWrappers, GridStartIsTheReferenceOfTheFirstPassOnCoef) {
    const Coef truth{2.0, 0.3, 0.2, 0.5, 0.5};
    const auto s = on_grid(gx, gt, [&](double x, double t) { return form_a(truth, x, t); });
    for (const auto& set : sets) {
        for (int mode : {2, 3}) {
            SCOPED_TRACE(std::string(set.name) + " mode " + std::to_string(mode));
            const Coef in{1.0, 0.1, 0.1, 1.0, 1.0};
            Coef first = in;
            std::vector<double> w(s.n());
            double first_sd = -1;
            int ier = mode;
            pfitxt(set.limits, s.phi, s.x, s.t, w, first, first_sd, s.n(), ier);
            ASSERT_EQ(ier, 0);

            Coef coef = in;
            double sd = -1;
            ier = 1;
            pfitxtrob(set.limits, s.phi, s.x, s.t, coef, sd, s.n(), ier, mode);
            EXPECT_EQ(ier, 0);
            EXPECT_EQ(coef, first);
            EXPECT_EQ(sd, first_sd);
        }
    }
}

TEST(SpacetimeRobustWrappers, ReproducedCoefComesBackAsPassed) {
    const Coef truth{2.0, 0.3, 0.2, 1.0, 1.3};
    const auto s = on_grid(gx, gt, [&](double x, double t) { return form_a(truth, x, t); });
    Coef c{};
    std::vector<double> w(s.n());
    double sd;
    int ier = 0;
    pfitx1t(tarsel_2023_limits, s.phi, s.x, s.t, w, c, sd, s.n(), ier);
    ASSERT_EQ(ier, 0);
    c[0] += 1e-12;  // within the tolerance, but not what the kernel returns
    const Coef in = c;
    ier = 0;
    pfitx1trob(tarsel_2023_limits, s.phi, s.x, s.t, c, sd, s.n(), ier, 2);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(c, in);
}

}  // namespace
}  // namespace velkor
