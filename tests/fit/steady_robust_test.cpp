#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fit/fit_weights.h"
#include "fit/kernel_limits.h"
#include "fit/steady_kernels.h"
#include "fit/steady_robust_loops.h"

namespace velkor {
namespace {

using Vec = std::vector<double>;
using std::span;

// A scripted stand-in for pfitlw / pfitpw: `script` sees the call number (1-based) and the arguments.
struct FakeFit {
    std::function<void(int call, double& p, double& alfa, double& phi0, double& sd, int& ier, span<double> w)>
        script;
    int calls = 0;
    std::vector<int> modes;    // ier on entry of each call
    std::vector<double> ps;    // p of each call
    void operator()(span<const double>, span<const double>, span<double> w, double& p, double& alfa,
                    double& phi0, double& sd, int, int, int& ier) {
        ++calls;
        modes.push_back(ier);
        ps.push_back(p);
        script(calls, p, alfa, phi0, sd, ier, w);
    }
};

// Fills the weights with one value, so that the first-point test passes (0.5) or is set up.
void fill(span<double> w, double v) {
    for (auto& x : w) x = v;
}

const Vec h4{1, 2, 3, 4};
const Vec phi4{1, 2, 3, 4};  // phi(1) = 1: tolerance 1e-10·max(1, |alfa|)

struct SetCase {
    const char* name;
    KernelLimits limits;
    int passes;
};
const SetCase sets[] = {
    {"tarsel_2014", tarsel_2014_limits, 100},
    {"tarsel_2016", tarsel_2016_limits, 100},
    {"tarsel_2023", tarsel_2023_limits, 200},
};

// A kernel that sets alfa to its call number up to call `moving_calls` (a change of 1 per pass), then
// leaves it (change 0).
FakeFit moving_kernel(int moving_calls) {
    FakeFit f;
    f.script = [moving_calls](int call, double&, double& alfa, double&, double& sd, int& ier, span<double> w) {
        if (call <= moving_calls) alfa = call;
        sd = 0.25;
        ier = 0;
        fill(w, 0.5);
    };
    return f;
}

TEST(PfitrobLoop, PassLimitPerSet) {
    for (const auto& s : sets) {
        // Never converging: the first pass and L loop passes, then sd = 1e30 with status 0.
        {
            FakeFit lw = moving_kernel(1 << 30), pw = moving_kernel(0);
            double p = 1, alfa = 0, phi0 = 0, sd = 0;
            int ier = 0;
            pfitrob_loop(s.limits, lw, pw, h4, phi4, p, alfa, phi0, sd, 4, 4, ier, 3);
            EXPECT_EQ(lw.calls, s.passes + 1) << s.name;
            EXPECT_EQ(sd, 1e30) << s.name;
            EXPECT_EQ(ier, 0) << s.name;
            EXPECT_EQ(pw.calls, 0);
            for (int m : lw.modes) EXPECT_EQ(m, 3);  // every pass gets weight_mode afresh
        }
        // The L-th loop pass meets the test: still sd = 1e30.
        {
            FakeFit lw = moving_kernel(s.passes), pw = moving_kernel(0);
            double p = 1, alfa = 0, phi0 = 0, sd = 0;
            int ier = 0;
            pfitrob_loop(s.limits, lw, pw, h4, phi4, p, alfa, phi0, sd, 4, 4, ier, 2);
            EXPECT_EQ(lw.calls, s.passes + 1) << s.name;
            EXPECT_EQ(sd, 1e30) << s.name;
            EXPECT_EQ(ier, 0);
        }
        // Meeting the test one pass earlier keeps the kernel's deviation.
        {
            FakeFit lw = moving_kernel(s.passes - 1), pw = moving_kernel(0);
            double p = 1, alfa = 0, phi0 = 0, sd = 0;
            int ier = 0;
            pfitrob_loop(s.limits, lw, pw, h4, phi4, p, alfa, phi0, sd, 4, 4, ier, 2);
            EXPECT_EQ(lw.calls, s.passes) << s.name;
            EXPECT_EQ(sd, 0.25) << s.name;
        }
    }
}

TEST(PfitrobLoop, StartFlagZero) {
    const auto& lim = tarsel_2016_limits;
    // Coefficients that the kernel reproduces: exactly one call.
    {
        FakeFit lw = moving_kernel(0), pw = moving_kernel(0);
        double p = 1.5, alfa = 2, phi0 = 1, sd = 0;
        int ier = 0;
        pfitrob_loop(lim, lw, pw, h4, phi4, p, alfa, phi0, sd, 4, 4, ier, 3);
        EXPECT_EQ(lw.calls, 1);
        EXPECT_EQ(ier, 0);
        EXPECT_EQ(sd, 0.25);
    }
    // A failing pass inside the loop ends it with the kernel's status and deviation.
    {
        FakeFit lw;
        lw.script = [](int call, double& p, double& alfa, double&, double& sd, int& ier, span<double> w) {
            fill(w, 0.5);
            alfa += 1;
            if (call == 3) {
                ier = 2;
                sd = 1e10;
                p = -0.01;
            } else {
                ier = 0;
                sd = 0.25;
            }
        };
        FakeFit pw = moving_kernel(0);
        double p = 1, alfa = 0, phi0 = 0, sd = 0;
        int ier = 0;
        pfitrob_loop(lim, lw, pw, h4, phi4, p, alfa, phi0, sd, 4, 4, ier, 3);
        EXPECT_EQ(lw.calls, 3);
        EXPECT_EQ(ier, 2);
        EXPECT_EQ(sd, 1e10);
        EXPECT_EQ(p, -0.01);
        EXPECT_EQ(alfa, 3.0);
    }
}

TEST(PfitrobLoop, StartSearchTriesThirtyThreeOrders) {
    FakeFit lw = moving_kernel(0);
    FakeFit pw;
    pw.script = [](int, double&, double&, double&, double& sd, int& ier, span<double>) {
        sd = 1e30;
        ier = 1;
    };
    double p = 0.7, alfa = 3, phi0 = 4, sd = 0;
    int ier = 1;
    pfitrob_loop(tarsel_2023_limits, lw, pw, h4, phi4, p, alfa, phi0, sd, 4, 4, ier, 3);
    ASSERT_EQ(pw.calls, 33);
    EXPECT_EQ(pw.ps.front(), 0.5);
    EXPECT_EQ(pw.ps.back(), 2.100000000000001);  // accumulated by 0.05, tried before the test
    for (int m : pw.modes) EXPECT_EQ(m, 1);      // start fits use step-size weights
    EXPECT_EQ(lw.calls, 0);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(sd, 1e30);
    EXPECT_EQ(p, 0.7);
    EXPECT_EQ(alfa, 3.0);
    EXPECT_EQ(phi0, 4.0);
}

TEST(PfitrobLoop, StartSearchUsesTheFirstOrderThatEndsWithStatusZero) {
    // The weighted passes fail for the first two orders; each order's first pass starts from the
    // coefficients that the previous order's passes left, and the start fit is only the reference.
    std::vector<double> entry_alfa;
    FakeFit lw, pw;
    lw.script = [&](int call, double& p, double& alfa, double&, double& sd, int& ier, span<double> w) {
        entry_alfa.push_back(alfa);
        p = pw.ps.back();
        fill(w, 0.5);
        alfa = 10.0 * call;
        sd = 0.125;
        ier = call <= 2 ? 1 : 0;
    };
    pw.script = [](int, double&, double& alfa, double& phi0, double& sd, int& ier, span<double>) {
        alfa = 30.0;  // the reference the third order's first pass is compared with: converged
        phi0 = 0.0;
        sd = 0.5;
        ier = 0;
    };
    double p = 1, alfa = -1, phi0 = 0, sd = 0;
    int ier = 7;
    pfitrob_loop(tarsel_2023_limits, lw, pw, h4, phi4, p, alfa, phi0, sd, 4, 4, ier, 2);
    EXPECT_EQ(pw.calls, 3);
    EXPECT_EQ(lw.calls, 3);
    EXPECT_EQ(entry_alfa, (std::vector<double>{-1.0, 10.0, 20.0}));
    EXPECT_EQ(pw.ps, (std::vector<double>{0.5, 0.55, 0.6000000000000001}));
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(alfa, 30.0);
    EXPECT_EQ(sd, 0.125);
}

TEST(PfitrobLoop, StartSearchKeepsTheLastPassAtTheLimit) {
    FakeFit lw = moving_kernel(1 << 30), pw = moving_kernel(0);
    double p = 1, alfa = 0, phi0 = 0, sd = 0;
    int ier = 1;
    pfitrob_loop(tarsel_2014_limits, lw, pw, h4, phi4, p, alfa, phi0, sd, 4, 4, ier, 3);
    EXPECT_EQ(pw.calls, 1);
    EXPECT_EQ(lw.calls, 101);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(sd, 0.25);  // not 1e30 in the start search
}

TEST(RobustLoops, FirstPointRule) {
    struct Case {
        double w1;
        bool accepted;
    };
    const Case cases[] = {
        {0.1, true},                    // ten equal weights
        {0.09999999999999999, false},  // ten equal weights after rounding of the normalisation
        {1.0 / 11.0, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {0.0, false},
    };
    for (const auto& c : cases) {
        FakeFit pw;
        pw.script = [&](int, double&, double&, double&, double& sd, int& ier, span<double> w) {
            fill(w, 0.5);
            w[0] = c.w1;
            sd = 0.25;
            ier = 0;
        };
        double alfa = 0, phi0 = 0, sd = 0;
        int ier = 0;
        pfitprob_loop(tarsel_2016_limits, pw, h4, phi4, 1.0, alfa, phi0, sd, 4, 4, ier, 3);
        EXPECT_EQ(ier, c.accepted ? 0 : 1) << c.w1;
        EXPECT_EQ(sd, c.accepted ? 0.25 : 1e30) << c.w1;

        FakeFit lw = pw, pw2 = moving_kernel(0);
        double p = 1;
        ier = 0;
        pfitrob_loop(tarsel_2016_limits, lw, pw2, h4, phi4, p, alfa, phi0, sd, 4, 4, ier, 3);
        EXPECT_EQ(ier, c.accepted ? 0 : 1) << c.w1;
    }
}

TEST(PfitprobLoop, ReferenceAndLimit) {
    for (const auto& s : sets) {
        FakeFit pw = moving_kernel(1 << 30);
        double alfa = 0, phi0 = 0, sd = 0;
        int ier = 5;
        pfitprob_loop(s.limits, pw, h4, phi4, 2.0, alfa, phi0, sd, 4, 4, ier, 3);
        EXPECT_EQ(pw.calls, s.passes + 2) << s.name;  // unweighted fit, first pass, L loop passes
        EXPECT_EQ(pw.modes.front(), 0);
        EXPECT_EQ(pw.modes.back(), 3);
        EXPECT_EQ(sd, 1e30);
        EXPECT_EQ(ier, 0);
    }
    // A failed unweighted fit is no reference: the loop runs (here one more pass, with change 0).
    FakeFit pw;
    pw.script = [](int call, double&, double& alfa, double&, double& sd, int& ier, span<double> w) {
        fill(w, 0.5);
        if (call == 1) {
            ier = 1;
            sd = 1e30;
            return;
        }
        alfa = 2.0;
        sd = 0.25;
        ier = 0;
    };
    double alfa = 2.0, phi0 = 0, sd = 0;
    int ier = 0;
    pfitprob_loop(tarsel_2016_limits, pw, h4, phi4, 1.0, alfa, phi0, sd, 4, 4, ier, 2);
    EXPECT_EQ(pw.calls, 3);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(sd, 0.25);
}

TEST(PfitprobLoop, ToleranceScalesWithFirstSolution) {
    // phi(1) = 1000 and |alfa| < 1000: tolerance 1e-7. A pass that moves phi0 by less ends the loop.
    const Vec phi{1000, 1001, 1002, 1003};
    struct Case {
        double step;
        int calls;
    };
    for (const Case c : {Case{0.9e-7, 2}, Case{1.1e-7, 102}}) {
        FakeFit pw;
        pw.script = [&](int call, double&, double& alfa, double& phi0, double& sd, int& ier, span<double> w) {
            fill(w, 0.5);
            alfa = 5.0;
            phi0 = call == 1 ? 0.0 : c.step * call;
            sd = 0.25;
            ier = 0;
        };
        double alfa = 5.0, phi0 = 0, sd = 0;
        int ier = 0;
        pfitprob_loop(tarsel_2016_limits, pw, h4, phi, 1.0, alfa, phi0, sd, 4, 4, ier, 3);
        // Reference of the first test is the unweighted fit (phi0 = 0), then each previous pass.
        EXPECT_EQ(pw.calls, c.step < 1e-7 ? 3 : 102) << c.step;
    }
}

// A scripted stand-in for pfit12w.
struct Fake12 {
    std::function<void(int call, double& phi0, double& a1, double& a2, double& sd, int& ier, span<double> w)>
        script;
    int calls = 0;
    void operator()(span<const double>, span<const double>, span<double> w, double& s12, double& sd, double& phi0,
                    double& a1, double& a2, int, int, int& ier) {
        ++calls;
        script(calls, phi0, a1, a2, sd, ier, w);
        if (ier == 0) s12 = a1 + a2;
    }
};

TEST(Pfit12robLoop, FailuresAndLimit) {
    struct Case {
        const char* what;
        int fail_at;  // call that fails (0: none)
        int calls;
    };
    const Case cases[] = {
        {"unweighted fit fails", 1, 1},
        {"first weighted pass fails", 2, 2},
        {"a loop pass fails", 5, 5},
    };
    for (const auto& c : cases) {
        Fake12 f;
        f.script = [&](int call, double& phi0, double&, double&, double& sd, int& ier, span<double> w) {
            fill(w, 0.5);
            if (call == c.fail_at) {
                ier = 1;
                sd = 1e30;
                return;
            }
            phi0 = call;
            sd = 0.25;
            ier = 0;
        };
        double s12 = 0, sd = 0, phi0 = 0, a1 = 0, a2 = 0;
        int ier = 0;
        pfit12rob_loop(tarsel_2023_limits, f, h4, phi4, s12, sd, phi0, a1, a2, 4, 4, ier, 3);
        EXPECT_EQ(f.calls, c.calls) << c.what;
        EXPECT_EQ(ier, 1) << c.what;
        EXPECT_EQ(sd, 1e30) << c.what;
    }
    for (const auto& s : sets) {
        Fake12 f;
        f.script = [](int call, double& phi0, double&, double&, double& sd, int& ier, span<double> w) {
            fill(w, 0.5);
            phi0 = call;
            sd = 0.25;
            ier = 0;
        };
        double s12 = 0, sd = 0, phi0 = 0, a1 = 0, a2 = 0;
        int ier = 0;
        pfit12rob_loop(s.limits, f, h4, phi4, s12, sd, phi0, a1, a2, 4, 4, ier, 3);
        EXPECT_EQ(f.calls, s.passes + 2) << s.name;
        EXPECT_EQ(ier, 0);
        EXPECT_EQ(sd, 1e30);
    }
}

TEST(RobustLoops, NoPointsFailWithoutReading) {
    FakeFit lw = moving_kernel(0), pw = moving_kernel(0);
    Fake12 f;
    double p = 1, alfa = 0, phi0 = 0, sd = 0, s12 = 0, a2 = 0;
    int ier = 0;
    pfitrob_loop(tarsel_2023_limits, lw, pw, {}, {}, p, alfa, phi0, sd, 0, 0, ier, 3);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(sd, 1e30);
    ier = 0;
    sd = 0;
    pfitprob_loop(tarsel_2023_limits, pw, {}, {}, 1.0, alfa, phi0, sd, 0, 0, ier, 3);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(sd, 1e30);
    ier = 0;
    sd = 0;
    pfit12rob_loop(tarsel_2023_limits, f, {}, {}, s12, sd, phi0, alfa, a2, 0, 0, ier, 3);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(sd, 1e30);
    EXPECT_EQ(lw.calls + pw.calls + f.calls, 0);
}

// ---- The real wrappers on data with outliers.

Vec power_law(const Vec& h, double phi0, double alfa, double p) {
    Vec phi(h.size());
    for (std::size_t i = 0; i < h.size(); ++i)
        phi[i] = phi0 + alfa * std::pow(h[i], p) + 1e-6 * std::sin(7.0 * static_cast<double>(i));
    return phi;
}

const Vec h9{1, 1.2, 1.4, 1.7, 2, 2.4, 2.8, 3.3, 4};

TEST(Pfitrob, OutlierAtACoarsePointIsWeighedOut) {
    Vec phi = power_law(h9, 1.0, 2.0, 1.5);
    phi[6] += 5.0;
    for (int mode : {2, 3}) {
        double p = 0, alfa = 0, phi0 = 0, sd = 0;
        int ier = 1;
        pfitrob(tarsel_2023_limits, h9, phi, p, alfa, phi0, sd, 9, 9, ier, mode);
        ASSERT_EQ(ier, 0) << mode;
        EXPECT_NEAR(p, 1.5, 1e-5) << mode;
        EXPECT_NEAR(alfa, 2.0, 1e-4) << mode;
        EXPECT_NEAR(phi0, 1.0, 1e-4) << mode;
        // The weights of one more pass from the result: the outlier's share is about zero.
        Vec w(9);
        double q = p, a = alfa, f = phi0, s = 0;
        int e = mode;
        pfitlw(tarsel_2023_limits, h9, phi, w, q, a, f, s, 9, 9, e);
        EXPECT_LT(w[6], 1e-3) << mode;
        EXPECT_GE(w[0], 0.1) << mode;
    }
    // Started from the result (flag 0), the wrapper stays there.
    double p = 1.5, alfa = 2.0, phi0 = 1.0, sd = 0;
    int ier = 0;
    pfitrob(tarsel_2023_limits, h9, phi, p, alfa, phi0, sd, 9, 9, ier, 3);
    EXPECT_EQ(ier, 0);
    EXPECT_NEAR(p, 1.5, 1e-5);
}

TEST(Pfitrob, OutlierAtTheFirstPointIsRejected) {
    Vec phi = power_law(h9, 1.0, 2.0, 1.5);
    phi[0] += 5.0;
    for (int mode : {2, 3}) {
        double p = 0, alfa = 0, phi0 = 0, sd = 0;
        int ier = 1;
        pfitrob(tarsel_2023_limits, h9, phi, p, alfa, phi0, sd, 9, 9, ier, mode);
        EXPECT_EQ(ier, 1) << mode;
        EXPECT_EQ(sd, 1e30) << mode;
    }
}

TEST(Pfitrob, SingularStartFitsLeaveTheEntryValues) {
    double p = 0.9, alfa = 1.1, phi0 = 1.2, sd = 0;
    int ier = 1;
    pfitrob(tarsel_2023_limits, Vec{1, 1, 1, 1}, Vec{1, 2, 3, 4}, p, alfa, phi0, sd, 4, 4, ier, 3);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(sd, 1e30);
    EXPECT_EQ(p, 0.9);
    EXPECT_EQ(alfa, 1.1);
    EXPECT_EQ(phi0, 1.2);
}

TEST(PfitprobAndPfit12rob, OutliersAndEntryStatus) {
    {
        Vec phi = power_law(h9, 1.0, 0.5, 2.0);
        phi[7] -= 3.0;
        double results[2][3];
        for (int k = 0; k < 2; ++k) {
            double alfa = 0, phi0 = 0, sd = 0;
            int ier = k == 0 ? 0 : 9;  // not read
            pfitprob(tarsel_2016_limits, h9, phi, 2.0, alfa, phi0, sd, 9, 9, ier, 3);
            EXPECT_EQ(ier, 0);
            results[k][0] = alfa;
            results[k][1] = phi0;
            results[k][2] = sd;
        }
        EXPECT_NEAR(results[0][0], 0.5, 1e-5);
        EXPECT_NEAR(results[0][1], 1.0, 1e-5);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(results[0][j], results[1][j]);
    }
    {
        Vec phi(9);
        for (int i = 0; i < 9; ++i) phi[i] = 1 + h9[i] + 0.25 * h9[i] * h9[i] + 1e-6 * std::sin(3.0 * i);
        phi[5] += 2.0;
        double s12 = 0, sd = 0, phi0 = 0, a1 = 0, a2 = 0;
        int ier = 4;
        pfit12rob(tarsel_2016_limits, h9, phi, s12, sd, phi0, a1, a2, 9, 9, ier, 3);
        EXPECT_EQ(ier, 0);
        EXPECT_NEAR(phi0, 1.0, 1e-4);
        EXPECT_NEAR(a1, 1.0, 1e-4);
        EXPECT_NEAR(a2, 0.25, 1e-4);
        EXPECT_EQ(s12, a1 + a2);
        EXPECT_LT(sd, 1e-4);
    }
}

TEST(SteadyRobustWrappers, FewerPointsThanTheKernelsUnknownsFail) {
    // The wrappers fail with their kernel: pfitrob below three points (either start), pfitprob below two
    // (also one point with bisquare weights, a weight of 1 up to rounding, which leaves the determinant of
    // the normal equations a rounding error instead of 0), pfit12rob below three. No coefficient is written.
    const Vec h{1, 1.25, 1.5625, 1.953125, 2.44140625};
    const Vec phi{0.0254351, 0.0255802, 0.0258163, 0.0261528, 0.0266683};
    for (const auto& set : sets) {
        for (int mode : {2, 3}) {
            for (int n = 2; n >= -1; --n) {
                SCOPED_TRACE(std::string(set.name) + " weight_mode " + std::to_string(mode) + " n " +
                             std::to_string(n));
                for (int flag : {0, -1}) {
                    double p = 1.7, alfa = 0.5, phi0 = 0.02, sd = -1;
                    int ier = flag;
                    pfitrob(set.limits, h, phi, p, alfa, phi0, sd, n, n, ier, mode);
                    EXPECT_EQ(ier, 1) << "start flag " << flag;
                    EXPECT_GE(sd, 1e10);
                    EXPECT_EQ(p, 1.7);
                    EXPECT_EQ(alfa, 0.5);
                    EXPECT_EQ(phi0, 0.02);
                }
                if (n < 2) {
                    for (double order : {1.0, 2.0}) {
                        double alfa = 0.5, phi0 = 0.02, sd = -1;
                        int ier = 0;
                        pfitprob(set.limits, h, phi, order, alfa, phi0, sd, n, n, ier, mode);
                        EXPECT_EQ(ier, 1) << "order " << order;
                        EXPECT_EQ(sd, 1e30);
                        EXPECT_EQ(alfa, 0.5);
                        EXPECT_EQ(phi0, 0.02);
                    }
                }
                double s12 = -3, sd = -1, phi0 = 0.02, a1 = 0.5, a2 = 0.25;
                int ier = 0;
                pfit12rob(set.limits, h, phi, s12, sd, phi0, a1, a2, n, n, ier, mode);
                EXPECT_EQ(ier, 1);
                EXPECT_EQ(sd, 1e30);
                EXPECT_EQ(s12, -3);
                EXPECT_EQ(phi0, 0.02);
                EXPECT_EQ(a1, 0.5);
                EXPECT_EQ(a2, 0.25);
            }
        }
    }
}

TEST(Pfitrob, SharedPowerStoreChangesNoBit) {
    // pfitrob makes the powers of all its passes once, in one store; the plain kernels (each with a store
    // of its own) driven by the same loop must give the same bits, on series that take the positive scan,
    // the negative scan and the no-bracket end.
    const Vec h5{1, 1.5, 2, 3, 4};
    Vec outlier = power_law(h9, 1.0, 2.0, 1.5);
    outlier[6] += 5.0;
    struct Case {
        Vec h, phi;
    };
    const Case cases[] = {
        {h9, outlier},
        {h9, power_law(h9, 3.0, -0.2, 0.8)},
        {h5, Vec{1, 2, 1, 2, 1}},
        {h5, power_law(h5, 1, -1, -1)},
        {Vec{1, 2, 4, 8, 16, 32}, power_law(Vec{1, 2, 4, 8, 16, 32}, 0, 1, 2.7)},
    };
    const auto& lim = tarsel_2023_limits;
    auto lw = [&](span<const double> h, span<const double> f, span<double> w, double& p, double& a, double& f0,
                  double& sd, int nd, int n, int& ier) { pfitlw(lim, h, f, w, p, a, f0, sd, nd, n, ier); };
    auto pw = [&](span<const double> h, span<const double> f, span<double> w, double p, double& a, double& f0,
                  double& sd, int nd, int n, int& ier) { pfitpw(lim, h, f, w, p, a, f0, sd, nd, n, ier); };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.h.size());
        for (int mode : {2, 3}) {
            for (int flag : {0, 1}) {
                double p1 = 1.2, a1 = 0.1, f1 = c.phi[0], s1 = 0, p2 = 1.2, a2 = 0.1, f2 = c.phi[0], s2 = 0;
                int e1 = flag, e2 = flag;
                pfitrob(lim, c.h, c.phi, p1, a1, f1, s1, n, n, e1, mode);
                pfitrob_loop(lim, lw, pw, c.h, c.phi, p2, a2, f2, s2, n, n, e2, mode);
                EXPECT_EQ(e1, e2);
                EXPECT_EQ(p1, p2);
                EXPECT_EQ(a1, a2);
                EXPECT_EQ(f1, f2);
                EXPECT_EQ(s1, s2);
            }
        }
    }
}

TEST(SteadyKernelSet, RobustWrappersUseTheSetLimits) {
    // A series that needs many reweighting passes reaches the 100-pass limit of the 2016 set sooner
    // than the 2023 set; either way the result through the set equals the direct call.
    Vec phi = power_law(h9, 1.0, 2.0, 1.5);
    phi[6] += 5.0;
    for (const auto& lim : {tarsel_2016_limits, tarsel_2023_limits}) {
        const auto set = steady_kernel_set(lim);
        double p1 = 0, a1 = 0, f1 = 0, s1 = 0, p2 = 0, a2 = 0, f2 = 0, s2 = 0;
        int e1 = 1, e2 = 1;
        set.pfitrob(h9, phi, p1, a1, f1, s1, 9, 9, e1, 3, nullptr);
        pfitrob(lim, h9, phi, p2, a2, f2, s2, 9, 9, e2, 3);
        EXPECT_EQ(e1, e2);
        EXPECT_EQ(p1, p2);
        EXPECT_EQ(s1, s2);
    }
}

}  // namespace
}  // namespace velkor
