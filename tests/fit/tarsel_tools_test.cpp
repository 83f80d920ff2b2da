#include "fit/tarsel_tools.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace velkor {
namespace {

TEST(FitStd, Forms) {
    struct Case {
        int ifit;
        double phi0, alfa, p, h, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0, 1.0, 2.0, 1.5, 4.0, 1.0 + 2.0 * 8.0},
        {0, 0.5, -1.0, 0.3, 1.0, -0.5},
        {1, 1.0, 2.0, nan, 3.0, 7.0},   // p not read
        {2, 1.0, 2.0, nan, 3.0, 19.0},  // p not read
        {3, 1.0, 2.0, 3.0, 2.0, 1.0 + 4.0 + 12.0},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_std(c.ifit, c.phi0, c.alfa, c.p, c.h), c.expected) << c.ifit;
}

TEST(FitStd, EvaluationOrderIsFixed) {
    // Kind 3 sums (phi0 + alfa·h) + p·(h·h); the other grouping rounds differently for these values.
    const double phi0 = 1.0, a1 = 1e-16, a2 = 1e-16, h = 1.0;
    EXPECT_EQ(fit_std(3, phi0, a1, a2, h), (phi0 + a1 * h) + a2 * (h * h));
    EXPECT_NE(fit_std(3, phi0, a1, a2, h), phi0 + (a1 * h + a2 * (h * h)));
    // Kind 2 squares by a product: 0.1·0.1 and pow(0.1, 2) differ in the last bit.
    const double x = 0.1;
    EXPECT_EQ(fit_std(2, 0.0, 1.0, 0.0, x), x * x);
}

TEST(FitUnstd, Forms) {
    struct Case {
        int ifit;
        std::array<double, 5> coef;
        double x, t, expected;
    };
    const Case cases[] = {
        {7, {1, 2, 3, 1, 1}, 2, 3, 14},
        {15, {1, 1, 1, 1, 1}, 2, 3, 19},
        {0, {1, 2, 3, 0.5, 2}, 4, 3, 1 + 2 * 2 + 3 * 9},
        {10, {0, 1, 1, 2, 2}, 2, 3, 13},
        {3, {1, 2, 3, 4, 1}, 2, 3, 1 + 4 + 16 + 9},   // B: c4 is the x² constant
        {12, {1, 2, 3, 4, 2}, 2, 3, 1 + 4 + 16 + 27},
        {6, {1, 2, 3, 2, 5}, 2, 3, 1 + 8 + 9 + 45},   // C: c5 is the t² constant
        {14, {1, 2, 3, 2, 5}, 2, 3, 1 + 8 + 9 + 45},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_unstd(c.ifit, c.coef, c.x, c.t), c.expected) << c.ifit;
}

TEST(FitUnstd, FormDGroupingIsFixed) {
    // ((c4·x·x + c3·t) + (c1 + c2·x)) + c5·t·t: a large phi0 with small terms exposes the grouping.
    const std::array<double, 5> c{1.0, 1e-16, 1e-16, 1e-16, 1e-16};
    const double x = 1.0, t = 1.0;
    const double expected = ((c[3] * x * x + c[2] * t) + (c[0] + c[1] * x)) + c[4] * t * t;
    EXPECT_EQ(fit_unstd(15, c, x, t), expected);
    EXPECT_NE(fit_unstd(15, c, x, t), (((c[0] + c[1] * x) + c[3] * x * x) + c[2] * t) + c[4] * t * t);
}

// The guard prints its line on standard output; the child sends standard output to standard error for the
// matcher. The line must be the last output, followed by nothing.
TEST(FitFormsDeathTest, KindOutOfRangeStopsWithTheErrorStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::array<double, 5> c{1, 1, 1, 1, 1};
    EXPECT_EXIT((dup2(2, 1), fit_std(4, 1, 1, 1, 1)), ::testing::ExitedWithCode(1),
                "(^|\n) Error in fit_std: ifit value            4  not implemented\n$");
    EXPECT_EXIT((dup2(2, 1), fit_std(-1, 1, 1, 1, 1)), ::testing::ExitedWithCode(1),
                "(^|\n) Error in fit_std: ifit value           -1  not implemented\n$");
    EXPECT_EXIT((dup2(2, 1), fit_unstd(16, c, 1, 1)), ::testing::ExitedWithCode(1),
                "(^|\n) Error in fit_unstd: ifit value           16  not implemented\n$");
    EXPECT_EXIT((dup2(2, 1), fit_unstd(-1, c, 1, 1)), ::testing::ExitedWithCode(1),
                "(^|\n) Error in fit_unstd: ifit value           -1  not implemented\n$");
}

}  // namespace
}  // namespace velkor
