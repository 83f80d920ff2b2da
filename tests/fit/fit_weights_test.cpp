#include "fit/fit_weights.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace velkor {
namespace {

double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

// Steady weights against residuals r set directly: phi = r at h = 1 and the zero fit (phi0 = alfa = 0).
std::vector<double> steady_from_residuals(const std::vector<double>& r, int mode) {
    std::vector<double> h(r.size(), 1.0), w(r.size(), -1.0);
    calc_weights_std(h, r, 0.0, 0.0, 1.0, 0.0, 0.0, mode, w);
    return w;
}

TEST(CalcWeightsStd, FixedKinds) {
    struct Case {
        std::vector<double> h;
        int mode;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{1, 2, 4, 8}, 0, {0.25, 0.25, 0.25, 0.25}},
        {{1, 2, 4}, 1, {1.0 / (1.0 * 1.75), 1.0 / (2.0 * 1.75), 1.0 / (4.0 * 1.75)}},
        {{1, 2}, 7, {0.0, 0.0}},  // unknown kind: every weight 0
    };
    for (const auto& c : cases) {
        std::vector<double> phi(c.h.size(), 3.0), w(c.h.size(), -1.0);
        // The coefficients passed in do not matter for kinds 0 and 1.
        calc_weights_std(c.h, phi, 123.0, -4.0, 0.7, 5.0, 2.0, c.mode, w);
        EXPECT_EQ(w, c.expected) << c.mode;
    }
    std::vector<double> h{1, 2, 4}, phi{0, 0, 0}, w(3);
    calc_weights_std(h, phi, 0, 0, 0, 0, 0, 1, w);
    EXPECT_NEAR(w[0], 4.0 / 7.0, 1e-15);
    EXPECT_NEAR(w[1], 2.0 / 7.0, 1e-15);
    EXPECT_NEAR(w[2], 1.0 / 7.0, 1e-15);
}

TEST(CalcWeightsStd, Huber) {
    // Median 1.5, limit 2.0475: raw weights (1, 1, 1, 2.0475/10).
    const auto w = steady_from_residuals({0, 1, 2, 10}, 2);
    const double c = 1.365 * 1.5;
    const double raw[] = {1, 1, 1, c / 10};
    const double s = ((1.0 + 1.0) + 1.0) + c / 10;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w[i], raw[i] * (1.0 / s)) << i;
    EXPECT_NEAR(sum(w), 1.0, 1e-15);
}

TEST(CalcWeightsStd, BisquareShapeAndLimit) {
    // Median 1; limit 4.685. A residual above the limit gets 0; a point at the median keeps
    // (1 − u²)² with u = r·0.21344717182497333·(1/m).
    const auto w = steady_from_residuals({0, 1, 1, 5}, 3);
    const double u = 1.0 * 0.21344717182497333 * 1.0;
    const double v = (1 - u * u) * (1 - u * u);
    const double s = 1.0 + v + v + 0.0;
    EXPECT_EQ(w[0], 1.0 * (1.0 / s));
    EXPECT_EQ(w[1], v * (1.0 / s));
    EXPECT_EQ(w[3], 0.0);
    EXPECT_NEAR(sum(w), 1.0, 1e-15);
}

TEST(CalcWeightsStd, ResidualExactlyAtTheLimit) {
    // Residuals (1, 1, 1.365): median 1, Huber limit 1.365 exactly -> raw weight 1 (inclusive).
    const auto hw = steady_from_residuals({1, 1, 1.365}, 2);
    EXPECT_EQ(hw[0], hw[2]);
    // Residuals (2, 2, 9.37): median 2, bisquare limit 9.37 -> inside; u rounds to 1, weight 0.
    const auto bw = steady_from_residuals({2, 2, 4.685 * 2}, 3);
    EXPECT_EQ(bw[2], 0.0);
    EXPECT_GT(bw[0], 0.0);
}

TEST(CalcWeightsStd, TenEqualResidualsRoundBelowATenth) {
    // Ten equal residuals: Huber weights are exactly 0.1, bisquare weights round to 0.09999999999999999,
    // which the robust fits' first-point test (w(1) < 0.1) rejects.
    std::vector<double> r(10);
    for (int i = 0; i < 10; ++i) r[i] = i % 2 ? 0.5 : -0.5;
    EXPECT_EQ(steady_from_residuals(r, 2)[0], 0.1);
    EXPECT_EQ(steady_from_residuals(r, 3)[0], 0.09999999999999999);
}

TEST(CalcWeightsStd, ExactFitGivesUniformWeights) {
    // phi = 1 + 2h^1.5 fitted exactly by the coefficients passed in: every residual about 0.
    std::vector<double> h{1, 2, 4, 8}, phi(4), w(4);
    for (int i = 0; i < 4; ++i) phi[i] = 1.0 + 2.0 * std::pow(h[i], 1.5);
    for (int mode : {2, 3}) {
        calc_weights_std(h, phi, 1.0, 2.0, 1.5, 0.0, 0.0, mode, w);
        for (double wi : w) EXPECT_EQ(wi, 0.25) << mode;
    }
    // Second term: alfa2·h^p2 takes part in the residual (two-term form with exponents 1 and 2).
    for (int i = 0; i < 4; ++i) phi[i] = 1.0 + h[i] + 3.0 * h[i] * h[i];
    calc_weights_std(h, phi, 1.0, 1.0, 1.0, 3.0, 2.0, 3, w);
    for (double wi : w) EXPECT_EQ(wi, 0.25);
}

TEST(CalcWeightsStd, EmptyWritesNothing) {
    std::vector<double> none;
    calc_weights_std(none, none, 0, 0, 0, 0, 0, 3, std::span<double>());
}

TEST(CalcWeightsUnstd, Kinds) {
    const std::array<double, 5> coef{0, 0, 0, 1, 1};  // fit_unstd kind 0 evaluates to 0 here
    {
        std::vector<double> x{1, 2}, t{1, 1}, phi{5, 6}, w(2);
        calc_weights_unstd(x, t, phi, coef, 0, 0, w);
        EXPECT_EQ(w, (std::vector<double>{1, 1}));
        calc_weights_unstd(x, t, phi, coef, 0, 1, w);
        EXPECT_NEAR(w[0], 8.0 / 7.0, 1e-15);
        EXPECT_NEAR(w[1], 6.0 / 7.0, 1e-15);
        calc_weights_unstd(x, t, phi, coef, 0, 9, w);
        EXPECT_EQ(w, (std::vector<double>{0, 0}));
    }
    {
        // Residuals (0, 1, 2, 10) against the zero fit: the steady Huber weights scaled to sum n = 4.
        std::vector<double> x{1, 1, 1, 1}, t{1, 1, 1, 1}, phi{0, 1, 2, 10}, w(4);
        calc_weights_unstd(x, t, phi, coef, 0, 2, w);
        const double c = 1.365 * 1.5;
        const double s = ((1.0 + 1.0) + 1.0) + c / 10;
        EXPECT_EQ(w[0], 1.0 * 4.0 * (1.0 / s));
        EXPECT_EQ(w[3], c / 10 * 4.0 * (1.0 / s));
        EXPECT_NEAR(sum(w), 4.0, 1e-14);
        calc_weights_unstd(x, t, phi, coef, 0, 3, w);
        EXPECT_EQ(w[3], 0.0);
        EXPECT_NEAR(sum(w), 4.0, 1e-14);
    }
}

TEST(CalcWeightsUnstd, ExactFitGivesUnitWeights) {
    // phi = 2 + x + 3t fitted exactly (form A with exponents 1): a zero median gives 1 everywhere
    // instead of weights divided by zero.
    const std::array<double, 5> coef{2, 1, 3, 1, 1};
    std::vector<double> x{1, 2, 4, 1, 2}, t{1, 1, 1, 2, 2}, phi(5), w(5);
    for (int i = 0; i < 5; ++i) phi[i] = 2 + x[i] + 3 * t[i];
    for (int mode : {2, 3}) {
        calc_weights_unstd(x, t, phi, coef, 7, mode, w);
        for (double wi : w) EXPECT_EQ(wi, 1.0) << mode;
    }
}

}  // namespace
}  // namespace velkor
