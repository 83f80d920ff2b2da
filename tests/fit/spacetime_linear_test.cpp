/*
 * Checks the seven unsteady linear fit kernels through one common call signature against a table
 * of their forms and unknown slots. A long-double Householder solve is the reference for weighted
 * least squares, and calc_weights_unstd is the reference for the Huber weights that the
 * weight-forming kernels compute. Further cases require an exact interpolation when points equal
 * unknowns. When counts, steps, weights or results are unusable, they require status 1, deviation
 * 1e30, coefficients as passed and weights left alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fit/fit_weights.h"
#include "fit/unsteady_kernels.h"
#include "tests/fit/spacetime_series.h"

namespace velkor {
namespace {

using namespace testing_series;
using Coef = std::array<double, 5>;
using Kernel = std::function<void(std::span<const double>, std::span<const double>, std::span<const double>,
                                  std::span<double>, std::span<double, 5>, double&, int, int&)>;

constexpr KernelLimits limits = tarsel_2023_limits;

// Each kernel with the common argument list; the w kernels read the weights from w.
Kernel kernel(const std::string& name) {
    if (name == "pfitxtpq")
        return [](auto phi, auto x, auto t, auto w, auto c, double& sd, int n, int& ier) {
            pfitxtpq(limits, phi, x, t, w, c, sd, n, ier);
        };
    if (name == "pfitxtpqw")
        return [](auto phi, auto x, auto t, auto w, auto c, double& sd, int n, int& ier) {
            pfitxtpqw(limits, phi, x, t, w, c, sd, n, ier);
        };
    if (name == "pfitxt12qw")
        return [](auto phi, auto x, auto t, auto w, auto c, double& sd, int n, int& ier) {
            pfitxt12qw(limits, phi, x, t, w, c, sd, n, ier);
        };
    if (name == "pfitxtp12w")
        return [](auto phi, auto x, auto t, auto w, auto c, double& sd, int n, int& ier) {
            pfitxtp12w(limits, phi, x, t, w, c, sd, n, ier);
        };
    if (name == "pfitx12tq")
        return [](auto phi, auto x, auto t, auto w, auto c, double& sd, int n, int& ier) {
            pfitx12tq(limits, phi, x, t, w, c, sd, n, ier);
        };
    if (name == "pfitxpt12")
        return [](auto phi, auto x, auto t, auto w, auto c, double& sd, int n, int& ier) {
            pfitxpt12(limits, phi, x, t, w, c, sd, n, ier);
        };
    // Any name not matched above gets pfitx12t12, not only that exact name.
    return [](auto phi, auto x, auto t, auto w, auto c, double& sd, int n, int& ier) {
        pfitx12t12(limits, phi, x, t, w, c, sd, n, ier);
    };
}

// Kernels whose names end in w read the weights given in w; the others take a weight mode in ier
// and write the weights they form into w.
bool supplied_weights(const std::string& name) { return name.back() == 'w'; }

struct Member {
    std::string name;
    // Reference evaluation of the member's form; the form pointer also tells basis and truth which
    // form a member has.
    double (*form)(const Coef&, double, double);
    std::vector<int> free_slots;  // in the order of the unknowns
    int weight_ifit;              // for the kernels that compute weights
};

// weight_ifit is -1 for the kernels that read supplied weights; the robust-weight test skips
// those, so -1 never reaches calc_weights_unstd.
const Member members[] = {
    {"pfitxtpq", form_a, {0, 1, 2}, 0},     {"pfitxtpqw", form_a, {0, 1, 2}, -1},
    {"pfitxt12qw", form_b, {0, 1, 2, 3}, -1}, {"pfitxtp12w", form_c, {0, 1, 2, 4}, -1},
    {"pfitx12tq", form_b, {0, 1, 2, 3}, 3},   {"pfitxpt12", form_c, {0, 1, 2, 4}, 6},
    {"pfitx12t12", form_d, {0, 1, 2, 3, 4}, 15},
};

// Value of basis function k (an unknown's slot) of the member's form at (x, t) with exponents from c.
long double basis(const Member& m, int slot, const Coef& c, long double x, long double t) {
    // Slot 0 is the constant term. In form_a any slot other than 1 means t^c4. Form_b has x, t^c4
    // and x², form_c has x^c3, t and t², and form_d has x, t, x² and t², with slot 3 or 4 choosing
    // the square.
    if (slot == 0) return 1.0L;
    if (m.form == form_a) return slot == 1 ? std::pow(x, (long double)c[3]) : std::pow(t, (long double)c[4]);
    if (m.form == form_b) {
        if (slot == 1) return x;
        if (slot == 2) return std::pow(t, (long double)c[4]);
        return x * x;
    }
    if (m.form == form_c) {
        if (slot == 1) return std::pow(x, (long double)c[3]);
        if (slot == 2) return t;
        return t * t;
    }
    if (slot == 1) return x;
    if (slot == 2) return t;
    return slot == 3 ? x * x : t * t;
}

// Weighted least squares by Householder QR in long double: minimises Σ w·(phi − Σ c_k·g_k)².
std::vector<long double> qr_solve(std::vector<std::vector<long double>> a, std::vector<long double> b) {
    // Each step reflects columns k onward and b with I − 2vvᵀ/(vᵀv), zeroing column k below the
    // diagonal. The rows arrive scaled by √w, so the plain norm is the weighted one. It needs at
    // least as many rows as columns and independent columns, or vv or a[k][k] is 0.
    const size_t n = a.size(), m = a[0].size();
    for (size_t k = 0; k < m; ++k) {
        long double norm = 0;
        for (size_t i = k; i < n; ++i) norm += a[i][k] * a[i][k];
        norm = std::sqrt(norm);
        // The sign opposite to a[k][k] makes v[k] = a[k][k] − alpha add magnitudes instead of
        // cancelling; for example a[k][k] = 3 with norm 5 gives v[k] = 8.
        const long double alpha = a[k][k] > 0 ? -norm : norm;
        std::vector<long double> v(n, 0.0L);
        for (size_t i = k; i < n; ++i) v[i] = a[i][k];
        v[k] -= alpha;
        long double vv = 0;
        for (size_t i = k; i < n; ++i) vv += v[i] * v[i];
        for (size_t j = k; j < m; ++j) {
            long double s = 0;
            for (size_t i = k; i < n; ++i) s += v[i] * a[i][j];
            for (size_t i = k; i < n; ++i) a[i][j] -= 2 * s / vv * v[i];
        }
        long double s = 0;
        for (size_t i = k; i < n; ++i) s += v[i] * b[i];
        for (size_t i = k; i < n; ++i) b[i] -= 2 * s / vv * v[i];
    }
    std::vector<long double> c(m);
    // Back substitution runs on the upper triangle left in the first m rows, against the first m
    // entries of the reflected b.
    for (size_t k = m; k-- > 0;) {
        long double s = b[k];
        for (size_t j = k + 1; j < m; ++j) s -= a[k][j] * c[j];
        c[k] = s / a[k][k];
    }
    return c;
}

// True coefficients for every form: non-integer exponents where a form has them.
const Coef truth_a{2.0, 0.3, 0.2, 1.6, 1.3};
const Coef truth_b{2.0, 0.3, 0.2, 0.1, 1.3};
const Coef truth_c{2.0, 0.3, 0.2, 1.6, 0.05};
const Coef truth_d{2.0, 0.3, 0.2, 0.1, 0.05};

// Members that share a form share truth values, and the slots a form keeps fixed carry the
// exponents the kernel must leave alone.
Coef truth(const Member& m) {
    if (m.form == form_a) return truth_a;
    if (m.form == form_b) return truth_b;
    if (m.form == form_c) return truth_c;
    return truth_d;
}

// The incoming coef: the given exponents in their slots, junk in the slots the kernel writes.
Coef incoming(const Member& m) {
    // Fixed slots keep the true exponents, which the kernel needs as input. Each written slot gets
    // 99 + slot, for example 102 in slot 3 for form_b, so a slot the kernel never writes stands
    // out.
    Coef c = truth(m);
    for (int s : m.free_slots) c[s] = 99.0 + s;
    return c;
}

const std::vector<double> xs{1.0, 1.25, 1.6, 2.0, 2.5};
const std::vector<double> ts{1.0, 1.5, 2.0, 3.0};

TEST(SpacetimeLinear, ExactDataGiveTheCoefficientsBack) {
    for (const auto& m : members) {
        SCOPED_TRACE(m.name);
        const Coef c0 = truth(m);
        auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(c0, x, t); });
        // ier 0 is weight mode 0 for the kernels that form their own weights.
        std::vector<double> w(s.n(), 1.0);
        Coef c = incoming(m);
        const Coef in = c;
        double sd = -1;
        int ier = 0;
        kernel(m.name)(s.phi, s.x, s.t, w, c, sd, s.n(), ier);
        ASSERT_EQ(ier, 0);
        EXPECT_LT(sd, 1e-12);
        for (int k = 0; k < 5; ++k) {
            const bool written = std::find(m.free_slots.begin(), m.free_slots.end(), k) != m.free_slots.end();
            if (written) {
                EXPECT_NEAR(c[k], c0[k], 1e-10) << k;
            } else {
                // Given exponents, also a fixed row's, come back bit for bit.
                EXPECT_EQ(c[k], in[k]) << k;
            }
        }
    }
}

TEST(SpacetimeLinear, NoisyDataMatchALongDoubleLeastSquaresSolve) {
    for (const auto& m : members) {
        SCOPED_TRACE(m.name);
        const Coef c0 = truth(m);
        auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(c0, x, t); });
        for (int i = 0; i < s.n(); ++i) s.phi[i] += 0.01 * noise(i);
        // Supplied weights that do not sum to n (they are used unchanged); computed ones from mode 1.
        std::vector<double> w(s.n());
        for (int i = 0; i < s.n(); ++i) w[i] = 0.3 + 0.1 * i;
        Coef c = incoming(m);
        double sd = -1;
        int ier = 1;  // step-size weights for the kernels that compute them
        kernel(m.name)(s.phi, s.x, s.t, w, c, sd, s.n(), ier);
        ASSERT_EQ(ier, 0);
        // The reference reads w after the call, so kernels that form their own weights are checked
        // against the weights they wrote. Scaling each row and phi by √w makes qr_solve minimise Σ
        // w·r².
        std::vector<std::vector<long double>> a;
        std::vector<long double> b;
        for (int i = 0; i < s.n(); ++i) {
            const long double r = std::sqrt((long double)w[i]);
            std::vector<long double> row;
            // The columns use the true exponents, which equal the fixed slots passed in, so the
            // reference and the kernel fit the same basis.
            for (int slot : m.free_slots) row.push_back(r * basis(m, slot, c0, s.x[i], s.t[i]));
            a.push_back(row);
            b.push_back(r * s.phi[i]);
        }
        const auto sol = qr_solve(a, b);
        long double ss = 0;
        for (int i = 0; i < s.n(); ++i) {
            long double f = 0;
            for (size_t k = 0; k < sol.size(); ++k) f += sol[k] * basis(m, m.free_slots[k], c0, s.x[i], s.t[i]);
            ss += w[i] * (s.phi[i] - f) * (s.phi[i] - f);
        }
        // Weighted residual sum over n minus the unknowns; a 20-point series with 4 unknowns, for
        // example, divides by 16.
        const double sd_oracle = static_cast<double>(std::sqrt(ss / (s.n() - (int)m.free_slots.size())));
        for (size_t k = 0; k < sol.size(); ++k) {
            EXPECT_NEAR(c[m.free_slots[k]], (double)sol[k], 1e-9 * std::max(1.0L, std::fabs(sol[k]))) << k;
        }
        EXPECT_NEAR(sd, sd_oracle, 1e-9 * sd_oracle);
    }
}

TEST(SpacetimeLinear, RobustWeightsUseTheKernelsOwnForm) {
    // The residuals behind Huber weights are those of the incoming coef under the kernel's form.
    for (const auto& m : members) {
        if (supplied_weights(m.name)) continue;
        SCOPED_TRACE(m.name);
        const Coef c0 = truth(m);
        auto s = on_grid(xs, ts, [&](double x, double t) { return m.form(c0, x, t); });
        for (int i = 0; i < s.n(); ++i) s.phi[i] += 0.01 * noise(i);
        // The shifted constant makes the incoming coefficients differ from the data, so the Huber
        // weights depend on the residual form the kernel evaluates and not only on the noise.
        Coef c = c0;
        c[0] += 0.003;
        const Coef in = c;
        std::vector<double> w(s.n()), expected(s.n());
        // weight_ifit picks the form calc_weights_unstd evaluates. Mode 2 matches the ier 2 given
        // to the kernel, and the two weight vectors must be equal bit for bit.
        calc_weights_unstd(s.x, s.t, s.phi, in, m.weight_ifit, 2, expected);
        double sd;
        int ier = 2;
        kernel(m.name)(s.phi, s.x, s.t, w, c, sd, s.n(), ier);
        EXPECT_EQ(ier, 0);
        EXPECT_EQ(w, expected);
    }
}

TEST(SpacetimeLinear, AsManyPointsAsUnknownsGiveZeroDeviation) {
    // Points on a curve that no member's form fits exactly: the fit interpolates them.
    const std::vector<double> x{1.0, 1.3, 1.9, 2.4, 3.1}, t{1.0, 2.2, 1.4, 3.0, 1.7};
    for (const auto& m : members) {
        SCOPED_TRACE(m.name);
        // With as many points as unknowns the fit passes through every point, and the test
        // requires sd to be exactly 0, not merely small.
        const int n = static_cast<int>(m.free_slots.size());
        std::vector<double> phi(n), w(n, 1.0);
        for (int i = 0; i < n; ++i) phi[i] = std::exp(-x[i]) + std::sin(t[i]);
        Coef c = incoming(m);
        double sd = -1;
        int ier = 0;
        kernel(m.name)(phi, x, t, w, c, sd, n, ier);
        ASSERT_EQ(ier, 0);
        EXPECT_EQ(sd, 0.0);
    }
}

TEST(SpacetimeLinear, FewerPointsThanUnknownsOrUnusableStepsFail) {
    // One point fewer than the form's unknowns, whatever the weighting (their normal equations are
    // singular, which rounding can hide), or a grid or time step of 0, below 0, infinite or not a number:
    // status 1 before any weight is formed, coef as passed.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> x{1.0, 1.3, 1.9, 2.4, 3.1}, t{1.0, 2.2, 1.4, 3.0, 1.7};
    struct Bad {
        const char* what;
        int point;  // -1: one point fewer than the unknowns
        bool time;
        double value;
    };
    const Bad bad[] = {
        {"one point too few", -1, false, 0.0}, {"grid step 0", 0, false, 0.0},
        {"time step 0", 2, true, 0.0},         {"grid step below 0", 1, false, -1.3},
        {"infinite time step", 3, true, HUGE_VAL}, {"grid step not a number", 0, false, nan},
        {"time step not a number", 4, true, nan},
    };
    for (const auto& m : members) {
        for (const Bad& b : bad) {
            for (int mode = 0; mode <= 3; ++mode) {
                SCOPED_TRACE(std::string(m.name) + " " + b.what + " weight_mode " + std::to_string(mode));
                std::vector<double> xb = x, tb = t;
                if (b.point >= 0) (b.time ? tb : xb)[b.point] = b.value;
                const int unknowns = static_cast<int>(m.free_slots.size());
                // One point too few passes unknowns − 1 points, for example 2 for pfitxtpq's 3
                // unknowns; every other case passes all five, and phi is built from the unedited
                // steps.
                const int n = b.point < 0 ? unknowns - 1 : 5;
                // The weights start at −7 so that any weight written before the refusal shows up.
                std::vector<double> phi(5), w(5, -7.0);
                for (int i = 0; i < 5; ++i) phi[i] = std::exp(-x[i]) + std::sin(t[i]);
                const Coef in = incoming(m);
                Coef c = in;
                double sd = -1;
                // ier carries the weight mode in, and all four modes are tried for every kernel.
                int ier = mode;
                kernel(m.name)(phi, xb, tb, w, c, sd, n, ier);
                EXPECT_EQ(ier, 1);
                EXPECT_EQ(sd, 1e30);
                EXPECT_EQ(c, in);
                EXPECT_EQ(w, std::vector<double>(5, -7.0));
            }
        }
    }
}

TEST(SpacetimeLinear, RefusedFitsLeaveCoefUnchanged) {
    const Coef c0 = truth_a;
    const auto good = on_grid(xs, ts, [&](double x, double t) { return form_a(c0, x, t); });
    struct Case {
        const char* what;
        std::string kernel;
        Coef coef;
        std::function<void(Series&, std::vector<double>&)> edit;
        int n;  // -1: all points
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case breaks one thing: a zero exponent repeating the constant column, a count of 0 or
    // below, weights all 0 or with a negative sum, a NaN in phi, a negative step under the
    // exponent 1.5, or a value whose squared residual overflows.
    const Case cases[] = {
        // x^0 repeats the constant column.
        {"singular", "pfitxtpq", {5, 6, 7, 0.0, 1.0}, [](Series&, std::vector<double>&) {}, -1},
        {"no points", "pfitxtpq", {5, 6, 7, 1.0, 1.0}, [](Series&, std::vector<double>&) {}, 0},
        {"negative count", "pfitx12t12", {5, 6, 7, 8, 9}, [](Series&, std::vector<double>&) {}, -3},
        {"zero weights", "pfitxtpqw", {5, 6, 7, 1.0, 1.0},
         [](Series&, std::vector<double>& w) { std::fill(w.begin(), w.end(), 0.0); }, -1},
        {"negative weight sum", "pfitxt12qw", {5, 6, 7, 8, 1.0},
         [](Series&, std::vector<double>& w) { std::fill(w.begin(), w.end(), -1.0); }, -1},
        {"NaN solution", "pfitx12tq", {5, 6, 7, 8, 1.0}, [&](Series& s, std::vector<double>&) { s.phi[3] = nan; },
         -1},
        {"power of a negative step", "pfitxpt12", {5, 6, 7, 1.5, 9},
         [](Series& s, std::vector<double>&) { s.x[2] = -1.0; }, -1},
        // Finite normal equations, but the squared residual overflows.
        {"deviation overflows", "pfitxtpq", {5, 6, 7, 1.0, 1.0},
         [](Series& s, std::vector<double>&) { s.phi[4] = 1e200; }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Series s = good;
        std::vector<double> w(s.n(), 1.0);
        c.edit(s, w);
        const std::vector<double> w_in = w;
        Coef coef = c.coef;
        double sd = 0;
        int ier = 0;
        // −1 means the whole series; other counts, including 0 and −3, are passed as they stand.
        const int n = c.n == -1 ? s.n() : c.n;
        kernel(c.kernel)(s.phi, s.x, s.t, w, coef, sd, n, ier);
        EXPECT_EQ(ier, 1);
        EXPECT_EQ(sd, 1e30);
        EXPECT_EQ(coef, c.coef);
        // w is compared only when the count itself is refused; the other cases check status,
        // deviation and coefficients.
        if (n < 1) {
            EXPECT_EQ(w, w_in);  // arrays not touched
        }
    }
}

}  // namespace
}  // namespace velkor
