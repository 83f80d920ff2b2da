#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fit/fit_numerics.h"
#include "fit/fit_weights.h"
#include "fit/spacetime_newton.h"
#include "fit/unsteady_kernels.h"
#include "tests/fit/spacetime_series.h"

namespace velkor {
namespace {

using namespace testing_series;
using Coef = std::array<double, 5>;

struct Member {
    const char* name;
    const NewtonMember* policy;
    double (*form)(const Coef&, double, double);
    Coef truth;         // non-integer free exponents
    int imposed_slot;   // -1: none
    int params;
    int ifit;           // form under which the incoming coef sets robust weights
};

const Member members[] = {
    {"pfitxt", &newton_pfitxt, form_a, {2.0, 0.3, 0.2, 1.6, 1.3}, -1, 5, 0},
    {"pfitx1t", &newton_pfitx1t, form_a, {2.0, 0.3, 0.2, 1.0, 1.3}, 3, 4, 0},
    {"pfitx2t", &newton_pfitx2t, form_a, {2.0, 0.3, 0.2, 2.0, 1.3}, 3, 4, 0},
    {"pfitx12t", &newton_pfitx12t, form_b, {2.0, 0.3, 0.2, 0.1, 1.3}, -1, 5, 3},
    {"pfitxt1", &newton_pfitxt1, form_a, {2.0, 0.3, 0.2, 1.6, 1.0}, 4, 4, 0},
    {"pfitxt2", &newton_pfitxt2, form_a, {2.0, 0.3, 0.2, 1.6, 2.0}, 4, 4, 0},
    {"pfitxt12", &newton_pfitxt12, form_c, {2.0, 0.3, 0.2, 1.6, 0.05}, -1, 5, 6},
};

struct Set {
    const char* name;
    KernelLimits limits;
};
const Set sets[] = {{"2014", tarsel_2014_limits}, {"2016", tarsel_2016_limits}, {"2023", tarsel_2023_limits}};

const std::vector<double> xs{1.0, 1.25, 1.6, 2.0, 2.5};
const std::vector<double> ts{1.0, 1.5, 2.0, 3.0};

constexpr int all_points = std::numeric_limits<int>::min();

struct Result {
    Coef coef;
    double sd;
    int ier;
    std::vector<double> w;
    NewtonTrace trace;
};

Result run(const Member& m, const KernelLimits& limits, const Series& s, int weight_mode, Coef coef_in,
           int n = all_points) {
    Result r{coef_in, -1.0, weight_mode, std::vector<double>(s.n(), -7.0), {}};
    spacetime_newton(*m.policy, limits, s.phi, s.x, s.t, r.w, r.coef, r.sd, n == all_points ? s.n() : n, r.ier, &r.trace);
    return r;
}

TEST(SpacetimeNewton, ExactDataGiveTheParametersBack) {
    for (const auto& set : sets) {
        for (const auto& m : members) {
            for (int mode : {0, 1}) {
                SCOPED_TRACE(std::string(m.name) + " " + set.name + " mode " + std::to_string(mode));
                const auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(m.truth, x, t); });
                const auto r = run(m, set.limits, s, mode, {-9, -9, -9, -9, -9});
                ASSERT_EQ(r.ier, 0);
                for (int k = 0; k < 5; ++k) EXPECT_NEAR(r.coef[k], m.truth[k], 1e-7) << k;
                if (m.imposed_slot >= 0) {
                    EXPECT_EQ(r.coef[m.imposed_slot], m.truth[m.imposed_slot]);  // bit for bit
                }
                EXPECT_LT(r.sd, 1e-9);
                EXPECT_TRUE(r.trace.restart_exponents.empty());
            }
        }
    }
}

// The Jacobian of every member against central differences of its equations; the count n stands in E1,
// so the weights must not sum to n for the check to tell them apart.
TEST(SpacetimeNewton, JacobianIsTheDerivativeOfTheEquations) {
    std::vector<Member> all(std::begin(members), std::end(members));
    all.push_back({"pfitxt5", &newton_pfitxt5, form_a, {2.0, 0.3, 0.2, 1.6, 1.3}, -1, 5, 0});
    for (const auto& m : all) {
        SCOPED_TRACE(m.name);
        auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(m.truth, x, t); });
        for (int i = 0; i < s.n(); ++i) s.phi[i] += 0.05 * noise(i);
        std::vector<double> w(s.n());
        for (int i = 0; i < s.n(); ++i) w[i] = 0.5 + 0.07 * i;
        // A point away from the fit, so that the residual terms of the second derivatives matter.
        Coef c = m.truth;
        c[0] += 0.1;
        c[1] -= 0.05;
        c[2] += 0.04;
        c[3] += m.policy->px_free ? 0.2 : (m.imposed_slot == 3 ? 0.0 : 0.03);
        c[4] += m.policy->pt_free ? -0.15 : (m.imposed_slot == 4 ? 0.0 : 0.02);
        std::array<double, 25> jac;
        std::array<double, 5> e;
        spacetime_newton_system(*m.policy, s.phi, s.x, s.t, w, s.n(), c, jac, e);
        for (int j = 0; j < 5; ++j) {
            if (j == m.imposed_slot) {
                for (int i = 0; i < 5; ++i) EXPECT_EQ(jac[j * 5 + i], i == j ? 1.0 : 0.0);
                EXPECT_EQ(e[j], 0.0);
                continue;
            }
            const double h = 1e-6 * std::max(1.0, std::fabs(c[j]));
            Coef up = c, down = c;
            up[j] += h;
            down[j] -= h;
            std::array<double, 25> ju, jd;
            std::array<double, 5> eu, ed;
            spacetime_newton_system(*m.policy, s.phi, s.x, s.t, w, s.n(), up, ju, eu);
            spacetime_newton_system(*m.policy, s.phi, s.x, s.t, w, s.n(), down, jd, ed);
            for (int i = 0; i < 5; ++i) {
                if (i == m.imposed_slot) continue;
                const double fd = (eu[i] - ed[i]) / (2 * h);
                EXPECT_NEAR(jac[j * 5 + i], fd, 1e-6 * std::max(1.0, std::fabs(fd))) << "row " << i << " col " << j;
            }
        }
    }
}

// The five equations of every member against long-double sums at a point away from the fit: the normal
// equations S[w·r·g] of the linear parameters and of the free exponents (divided by their constant), except
// E1, which has the count n where the weight sum would stand. The weights do not sum to n here.
TEST(SpacetimeNewton, EquationsAreTheWeightedNormalEquationsWithTheCountInTheFirst) {
    for (const auto& m : members) {
        SCOPED_TRACE(m.name);
        auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(m.truth, x, t); });
        for (int i = 0; i < s.n(); ++i) s.phi[i] += 0.05 * noise(i);
        std::vector<double> w(s.n());
        for (int i = 0; i < s.n(); ++i) w[i] = 0.5 + 0.07 * i;
        Coef c = m.truth;
        c[0] += 0.1;
        c[1] -= 0.05;
        c[2] += 0.04;
        if (m.policy->px_free) c[3] += 0.2;
        if (m.policy->pt_free) c[4] -= 0.15;
        std::array<double, 25> jac;
        std::array<double, 5> e;
        spacetime_newton_system(*m.policy, s.phi, s.x, s.t, w, s.n(), c, jac, e);

        // g[k]: the derivative of the model by parameter k, divided by c2 or c3 for a free exponent.
        long double oracle[5] = {};
        for (int i = 0; i < s.n(); ++i) {
            const long double x = s.x[i], t = s.t[i];
            long double f = 0, g[5];
            const long double c1 = c[0], c2 = c[1], c3 = c[2], c4 = c[3], c5 = c[4];
            if (m.form == form_b) {
                const long double T = std::pow(t, c5);
                f = c1 + c2 * x + c3 * T + c4 * x * x;
                g[0] = 1; g[1] = x; g[2] = T; g[3] = x * x; g[4] = T * std::log(t);
            } else if (m.form == form_c) {
                const long double X = std::pow(x, c4);
                f = c1 + c2 * X + c3 * t + c5 * t * t;
                g[0] = 1; g[1] = X; g[2] = t; g[3] = X * std::log(x); g[4] = t * t;
            } else {
                const long double X = std::pow(x, c4), T = std::pow(t, c5);
                f = c1 + c2 * X + c3 * T;
                g[0] = 1; g[1] = X; g[2] = T; g[3] = X * std::log(x); g[4] = T * std::log(t);
            }
            const long double r = f - s.phi[i];
            for (int k = 1; k < 5; ++k) oracle[k] += w[i] * r * g[k];
            // E1: n·c1 + S[model − c1] − S[phi], the count in place of S[1].
            oracle[0] += w[i] * (f - c1 - s.phi[i]);
        }
        oracle[0] += s.n() * (long double)c[0];
        if (m.imposed_slot >= 0) oracle[m.imposed_slot] = 0;
        for (int k = 0; k < 5; ++k) {
            EXPECT_NEAR(e[k], (double)oracle[k], 1e-12 * std::max(1.0L, std::fabs(oracle[k]))) << k;
        }
        EXPECT_EQ(jac[0], static_cast<double>(s.n()));
    }
}

TEST(SpacetimeNewton, PublicKernelsAreTheMembers) {
    using Fn = void (*)(const KernelLimits&, std::span<const double>, std::span<const double>,
                        std::span<const double>, std::span<double>, std::span<double, 5>, double&, int, int&,
                        SpaceTimePowers*);
    const Fn fns[] = {pfitxt, pfitx1t, pfitx2t, pfitx12t, pfitxt1, pfitxt2, pfitxt12};
    for (int k = 0; k < 7; ++k) {
        const Member& m = members[k];
        SCOPED_TRACE(m.name);
        auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(m.truth, x, t); });
        for (int i = 0; i < s.n(); ++i) s.phi[i] += 1e-3 * noise(i);
        const auto r = run(m, tarsel_2016_limits, s, 1, {});
        Coef c{};
        std::vector<double> w(s.n());
        double sd;
        int ier = 1;
        fns[k](tarsel_2016_limits, s.phi, s.x, s.t, w, c, sd, s.n(), ier, nullptr);
        EXPECT_EQ(ier, r.ier);
        EXPECT_EQ(c, r.coef);
        EXPECT_EQ(sd, r.sd);
    }
}

TEST(SpacetimeNewton, RobustWeightsUseTheMembersForm) {
    for (const auto& m : members) {
        SCOPED_TRACE(m.name);
        auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(m.truth, x, t); });
        for (int i = 0; i < s.n(); ++i) s.phi[i] += 1e-2 * noise(i);
        Coef in = m.truth;
        in[1] += 0.01;
        std::vector<double> expected(s.n());
        calc_weights_unstd(s.x, s.t, s.phi, in, m.ifit, 3, expected);
        const auto r = run(m, tarsel_2023_limits, s, 3, in);
        EXPECT_EQ(r.w, expected);
    }
}

// phi(1) = 0 makes the end tolerance 0: with disturbed data the equations never vanish exactly, so every
// start runs into its pass limit or strays, and the trial exponents run out.
TEST(SpacetimeNewton, ZeroFirstSolutionRunsThroughEveryRestart) {
    for (const auto& set : sets) {
        for (const auto& m : {members[0], members[1], members[6]}) {
            SCOPED_TRACE(std::string(m.name) + " " + set.name);
            auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(m.truth, x, t) - 2.0; });
            for (int i = 0; i < s.n(); ++i) s.phi[i] += 1e-3 * noise(i);
            s.phi[0] = 0.0;
            const auto r = run(m, set.limits, s, 0, {});
            EXPECT_EQ(r.ier, 1);
            EXPECT_EQ(r.sd, 1e30);
            ASSERT_EQ(r.trace.restart_exponents.size(), 70u);
            for (int k = 0; k < 70; ++k) EXPECT_EQ(r.trace.restart_exponents[k], (k + 1) * 0.1 + 1.0) << k;
            EXPECT_EQ(r.trace.restart_exponents.back(), 8.0);
            // pfitxt allows 1000 passes per start in every set, the others the set's limit.
            const int limit = m.policy == &newton_pfitxt ? 1000 : set.limits.newton_passes;
            ASSERT_EQ(r.trace.passes_per_start.size(), 71u);
            EXPECT_EQ(*std::max_element(r.trace.passes_per_start.begin(), r.trace.passes_per_start.end()),
                      limit + 1);
        }
    }
}

// The step of a pass at point c as the member forms it: the solution d of its system and the damping factor
// of the larger free-exponent step.
struct Step {
    Coef d;
    double fac;
    bool solved;
};

Step step_at(const NewtonMember& m, const Series& s, std::span<const double> w, int n, const Coef& c) {
    std::array<double, 25> jac;
    Coef e;
    spacetime_newton_system(m, s.phi, s.x, s.t, w, n, c, jac, e);
    int status = 0;
    gauss(jac, e, 5, 5, status);
    double big = 0.0;
    if (m.px_free) big = std::fabs(e[3]);
    if (m.pt_free) big = std::max(big, std::fabs(e[4]));
    const double fac = big > 1.0 ? 0.1 : big > 0.5 ? 0.25 : big > 0.1 ? 0.5 : 1.0;
    return {e, fac, status == 0};
}

// The first pass after every restart: its step is formed at the refitted point but applied to the base that
// the restart left, that is the point after the step of the restart pass (pfitxt5: its start fit) in the
// linear parameters, and the trial (or imposed) exponent in the exponent slots.
void expect_restart_steps(const NewtonMember& m, const Series& s, std::span<const double> w, int n,
                          const NewtonTrace& tr, bool back_to_start_fit) {
    ASSERT_EQ(tr.pass_begin.size(), tr.pass_stepped.size());
    size_t restart_pass = 0;
    int checked = 0;
    for (size_t k = 0; k + 1 < tr.passes_per_start.size(); ++k) {
        restart_pass += tr.passes_per_start[k];
        const size_t next = restart_pass;  // passes are counted from 1 in passes_per_start
        if (next >= tr.pass_begin.size()) break;
        const Coef& refit = tr.pass_begin[next];
        EXPECT_EQ(m.px_free ? refit[3] : refit[4], tr.restart_exponents[k]);
        const Step st = step_at(m, s, w, n, refit);
        if (!st.solved) continue;
        Coef base = back_to_start_fit ? tr.pass_begin[0] : tr.pass_stepped[restart_pass - 1];
        for (int slot : {3, 4}) {
            const bool exponent = (slot == 3 && m.px_free) || (slot == 4 && m.pt_free) || slot == m.imposed_slot;
            if (exponent) base[slot] = refit[slot];
        }
        Coef expected;
        for (int j = 0; j < 5; ++j) expected[j] = base[j] - st.fac * st.d[j];
        EXPECT_EQ(tr.pass_stepped[next], expected) << "after restart " << k + 1;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(SpacetimeNewton, FirstStepAfterARestartStartsFromTheKeptBase) {
    const Member five{"pfitxt5", &newton_pfitxt5, form_a, {2.0, 0.3, 0.2, 1.6, 1.3}, -1, 5, 0};
    for (const auto& m : members) {
        SCOPED_TRACE(m.name);
        auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(m.truth, x, t) - 2.0; });
        for (int i = 0; i < s.n(); ++i) s.phi[i] += 1e-3 * noise(i);
        s.phi[0] = 0.0;
        const auto r = run(m, tarsel_2016_limits, s, 0, {});
        ASSERT_EQ(r.ier, 1);
        expect_restart_steps(*m.policy, s, r.w, s.n(), r.trace, false);
    }
    SCOPED_TRACE(five.name);
    Series s;
    s.x = {1.0, 1.5, 1.2, 2.0, 2.6};
    s.t = {1.0, 1.3, 2.0, 1.7, 2.4};
    s.phi = {0.0, 0.31, 0.17, 0.52, 0.83};
    std::vector<double> w(5);
    Coef c{};
    int ier = 0;
    NewtonTrace trace;
    spacetime_newton5(tarsel_2023_limits, s.phi, s.x, s.t, w, c, ier, &trace);
    ASSERT_EQ(ier, 1);
    expect_restart_steps(newton_pfitxt5, s, w, 5, trace, true);
}

// The iteration goes on while the largest |E| at the beginning of the previous pass, before its step,
// exceeds 1e-11·|phi(1)|, and stops after the first pass whose equations meet it. Scaled step sizes make
// the equations and the step differ in size, so that measuring the step instead would end elsewhere.
TEST(SpacetimeNewton, EndTestUsesTheEquationsBeforeTheStep) {
    const double scales[][2] = {{1.0, 1.0}, {1.0, 10.0}, {100.0, 10.0}};
    for (const auto& scale : scales) {
        for (const auto& m : members) {
            SCOPED_TRACE(std::string(m.name) + " x·" + std::to_string(scale[0]) + " t·" + std::to_string(scale[1]));
            auto s = on_grid(xs, ts, [](double x, double t) {
                return 2.0 + 0.3 * std::pow(x, 1.6) + 0.2 * std::pow(t, 1.3);
            });
            for (int i = 0; i < s.n(); ++i) {
                s.phi[i] += 1e-3 * noise(i);
                s.x[i] *= scale[0];
                s.t[i] *= scale[1];
            }
            const auto r = run(m, tarsel_2023_limits, s, 1, {});
            ASSERT_EQ(r.ier, 0);
            const double tol = 1e-11 * std::fabs(s.phi[0]);
            const size_t passes = r.trace.pass_begin.size();
            ASSERT_GT(passes, 2u);
            for (size_t p = 0; p < passes; ++p) {
                std::array<double, 25> jac;
                Coef e;
                spacetime_newton_system(*m.policy, s.phi, s.x, s.t, r.w, s.n(), r.trace.pass_begin[p], jac, e);
                double measure = 0.0;
                for (double v : e) measure = std::max(measure, std::fabs(v));
                if (p + 1 < passes) {
                    EXPECT_GT(measure, tol) << p;
                } else {
                    EXPECT_LE(measure, tol);
                }
            }
        }
    }
}

TEST(SpacetimeNewton, LoopCanEndOnARestartPoint) {
    // Data without a space term: the start fit meets the tolerance already, but its Newton system has no
    // usable px column, so the first pass restarts. The measure of that pass ends the loop, and the
    // refitted restart point comes back as the fit.
    const auto s = on_grid(xs, ts, [](double, double t) { return 2.0 + 0.25 * t; });
    const auto r = run(members[0], tarsel_2023_limits, s, 0, {});
    EXPECT_EQ(r.ier, 0);
    EXPECT_EQ(r.trace.restart_exponents, std::vector<double>{1.1000000000000001});
    EXPECT_EQ(r.trace.passes_per_start, (std::vector<int>{1, 0}));
    EXPECT_EQ(r.coef[3], 1.1000000000000001);
    EXPECT_EQ(r.coef[4], 1.1000000000000001);
    EXPECT_GT(r.sd, 1e-3);  // t^1.1 does not fit a line in t
}

TEST(SpacetimeNewton, LargeFirstSolutionReturnsTheStartFit) {
    // tol = 1e-11·|phi(1)| ≥ 1.0 = the initial measure: no pass is made.
    for (const auto& m : members) {
        SCOPED_TRACE(m.name);
        const auto s = on_grid(xs, ts, [&](double x, double t) { return 1e11 + 1e4 * m.form(m.truth, x, t); });
        const auto r = run(m, tarsel_2023_limits, s, 0, {});
        ASSERT_EQ(r.ier, 0);
        EXPECT_EQ(r.trace.passes_per_start, std::vector<int>{0});
        if (m.policy->px_free) {
            EXPECT_EQ(r.coef[3], 1.0);
        }
        if (m.policy->pt_free) {
            EXPECT_EQ(r.coef[4], 1.0);
        }
        EXPECT_GT(r.sd, 0.0);
    }
}

TEST(SpacetimeNewton, AsManyPointsAsParametersGiveZeroDeviation) {
    const std::vector<double> x{1.0, 1.5, 1.2, 2.0, 2.6}, t{1.0, 1.3, 2.0, 1.7, 2.4};
    for (const auto& m : members) {
        SCOPED_TRACE(m.name);
        Series s;
        for (int i = 0; i < m.params; ++i) {
            s.x.push_back(x[i]);
            s.t.push_back(t[i]);
            s.phi.push_back(m.form(m.truth, x[i], t[i]));
        }
        const auto r = run(m, tarsel_2014_limits, s, 0, {});
        ASSERT_EQ(r.ier, 0);
        EXPECT_EQ(r.sd, 0.0);
        for (int k = 0; k < 5; ++k) EXPECT_NEAR(r.coef[k], m.truth[k], 1e-7) << k;
    }
}

TEST(SpacetimeNewton, RefusedInputLeavesCoefUnchanged) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        int point;      // point whose step size is changed; -1 none
        double x, t;    // its new step sizes
        int n;          // -1: all points
    };
    const Case cases[] = {
        {"no points", -1, 0, 0, 0},   {"negative count", -1, 0, 0, -2}, {"zero grid step", 3, 0.0, 1.5, -1},
        {"negative time step", 5, 2.0, -1.0, -1}, {"NaN grid step", 0, nan, 1.0, -1},
    };
    for (const auto& m : members) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(m.name) + " " + c.what);
            auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(m.truth, x, t); });
            if (c.point >= 0) {
                s.x[c.point] = c.x;
                s.t[c.point] = c.t;
            }
            const Coef in{1, 2, 3, 4, 5};
            const auto r = run(m, tarsel_2016_limits, s, 0, in, c.n == -1 ? all_points : c.n);
            EXPECT_EQ(r.ier, 1);
            EXPECT_EQ(r.sd, 1e30);
            EXPECT_EQ(r.coef, in);
            // Weights are computed before the step sizes are checked; with no points nothing is touched.
            EXPECT_EQ(r.w, std::vector<double>(s.n(), c.n == -1 ? 1.0 : -7.0));
        }
    }
}

TEST(SpacetimeNewton, FewerPointsThanParametersFailBeforeAnything) {
    // As many points as the member fits parameters are the fewest it takes; one fewer fails at once: no
    // weights, no start fit, coef as passed.
    for (const auto& m : members) {
        for (int mode : {0, 1}) {
            SCOPED_TRACE(std::string(m.name) + " mode " + std::to_string(mode));
            const auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(m.truth, x, t); });
            const Coef in{1, 2, 3, 4, 5};
            const auto r = run(m, tarsel_2023_limits, s, mode, in, m.params - 1);
            EXPECT_EQ(r.ier, 1);
            EXPECT_EQ(r.sd, 1e30);
            EXPECT_EQ(r.coef, in);
            EXPECT_EQ(r.w, std::vector<double>(s.n(), -7.0));
            EXPECT_TRUE(r.trace.passes_per_start.empty());
            EXPECT_EQ(m.policy->params, m.params);
        }
    }
}

TEST(SpacetimeNewton, FivePointsExactly) {
    const std::vector<double> x{1.0, 1.5, 1.2, 2.0, 2.6, 9.0}, t{1.0, 1.3, 2.0, 1.7, 2.4, 9.0};
    const Coef truth{2.0, 0.3, 0.2, 1.6, 1.3};
    std::vector<double> phi;
    for (int i = 0; i < 6; ++i) phi.push_back(form_a(truth, x[i], t[i]));
    phi[5] = 1e6;  // beyond the five points: never read
    std::vector<double> w(6, -1.0);
    Coef c{};
    int ier = 7;
    pfitxt5(tarsel_2014_limits, phi, x, t, w, c, ier);
    ASSERT_EQ(ier, 0);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(c[k], truth[k], 1e-7) << k;
    EXPECT_EQ(w, (std::vector<double>{1, 1, 1, 1, 1, -1}));

    // Its own failure form: coef all zero.
    struct Case {
        const char* what;
        std::vector<double> x;
        size_t size;
    };
    const Case cases[] = {
        {"zero step", {1.0, 1.5, 0.0, 2.0, 2.6}, 5},
        {"arrays shorter than five", {1.0, 1.5, 1.2, 2.0}, 4},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        std::vector<double> w5(cs.size);
        Coef c5{9, 9, 9, 9, 9};
        int ier5 = 0;
        pfitxt5(tarsel_2023_limits, std::span(phi).first(cs.size), cs.x, std::span(t).first(cs.size), w5, c5, ier5);
        EXPECT_EQ(ier5, 1);
        EXPECT_EQ(c5, (Coef{0, 0, 0, 0, 0}));
    }
}

TEST(SpacetimeNewton, FivePointsWithZeroFirstSolutionRunOutOfRestarts) {
    const std::vector<double> x{1.0, 1.5, 1.2, 2.0, 2.6}, t{1.0, 1.3, 2.0, 1.7, 2.4};
    struct Case {
        std::vector<double> phi;
        bool reaches_pass_limit;  // some start runs 1000 passes and restarts on the 1001st
    };
    const Case cases[] = {{{0.0, 0.31, 0.17, 0.52, 0.83}, false}, {{0.0, 0.11, 0.07, 0.2, 0.31}, true}};
    for (const auto& cs : cases) {
        std::vector<double> w(5);
        Coef c{};
        int ier = 0;
        NewtonTrace trace;
        // The 2023 limits: pfitxt5 still allows 1000 passes per start.
        spacetime_newton5(tarsel_2023_limits, cs.phi, x, t, w, c, ier, &trace);
        EXPECT_EQ(ier, 1);
        ASSERT_EQ(trace.restart_exponents.size(), 70u);
        EXPECT_EQ(trace.restart_exponents.back(), 8.0);
        const int most = *std::max_element(trace.passes_per_start.begin(), trace.passes_per_start.end());
        if (cs.reaches_pass_limit) {
            EXPECT_EQ(most, 1001);
        } else {
            EXPECT_LE(most, 1001);
        }
    }
}

}  // namespace
}  // namespace velkor
