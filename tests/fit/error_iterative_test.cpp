#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "fit/tarsel_tools.h"

namespace velkor {
namespace {

using Vec = std::vector<double>;

struct Out {
    double err = -5, p = -5, fit = -5;
    int ier = -5;
};

Out run(const Vec& dphi, int iend, int in1) {
    Out o;
    error_iterative(o.err, dphi, o.p, o.fit, iend, in1, static_cast<int>(dphi.size()), o.ier);
    return o;
}

TEST(ErrorIterative, WorkedLines) {
    const auto c = run({1e-2, 1e-3, 1e-4}, 3, 3);
    EXPECT_EQ(c.ier, 0);
    EXPECT_NEAR(c.p, -1.0, 1e-14);
    EXPECT_NEAR(c.fit, 1e-4, 1e-17);
    EXPECT_NEAR(c.err, 1e-4 / 0.9, 1e-17);

    const auto d = run({1e-4, 1e-3, 1e-2}, 3, 3);
    EXPECT_EQ(d.ier, 1);
    EXPECT_EQ(d.err, 1e20);
    EXPECT_NEAR(d.p, 1.0, 1e-14);
    EXPECT_NEAR(d.fit, 1e-2, 1e-15);
}

TEST(ErrorIterative, GeometricDecaySumsToLastOverOneMinusRatio) {
    for (double r : {0.1, 0.5, 0.9, 0.99}) {
        Vec dphi(40);
        for (int k = 0; k < 40; ++k) dphi[k] = 3.0 * std::pow(r, k);
        for (int in1 : {3, 10, 25}) {
            const auto o = run(dphi, 40, in1);
            ASSERT_EQ(o.ier, 0);
            const double last = dphi.back();
            EXPECT_NEAR(o.p, std::log10(r), 1e-12) << r;
            EXPECT_NEAR(o.fit, last, 1e-10 * last) << r;
            EXPECT_NEAR(o.err, last / (1 - r), 1e-9 * last / (1 - r)) << r << " " << in1;
        }
    }
    // A window inside the history uses only its own points.
    Vec dphi{9, 9, 1e-1, 1e-2, 1e-3, 7, 7};
    const auto o = run(dphi, 5, 3);
    EXPECT_NEAR(o.err, 1e-3 / 0.9, 1e-15);
}

TEST(ErrorIterative, ScatterCorrections) {
    // Window y = (0, e, −2) in log10: fitted slope −1, scatter s = |e + 1|·sqrt(2/3) over in1 − 1 = 2.
    struct Case {
        const char* what;
        double e;
        double slope;
    };
    const double k = std::sqrt(2.0 / 3.0);
    const Case cases[] = {
        {"small scatter: slope + 2s/2", -0.7, -1.0 + 0.3 * k},
        {"b + s > 0 > b + s/2: slope + s/2", 0.8, -1.0 + 1.8 * k / 2},
        {"both corrections non-negative: fitted slope kept", 2.0, -1.0},
    };
    for (const auto& c : cases) {
        const auto o = run({1.0, std::pow(10.0, c.e), 1e-2}, 3, 3);
        EXPECT_EQ(o.ier, 0) << c.what;
        EXPECT_NEAR(o.p, c.slope, 1e-12) << c.what;
        // The line is raised by s in every case: a = mean − slope·1 + s, at the last point + 2·slope.
        const double s = std::fabs(c.e + 1.0) * k;
        const double a = (0.0 + c.e - 2.0) / 3.0 - (-1.0) + s;
        EXPECT_NEAR(std::log10(o.fit), a + 2 * c.slope, 1e-12) << c.what;
        EXPECT_NEAR(o.err, o.fit / (1 - std::pow(10.0, c.slope)), 1e-12 * o.err) << c.what;
    }
}

TEST(ErrorIterative, WindowOutsideTheData) {
    const Vec dphi{1e-1, 1e-2, 1e-3, 1e-4};
    struct Case {
        int iend, in1;
        int ier;
    };
    const Case cases[] = {
        {3, 3, 0},   // window starting at the first point
        {2, 3, -1},  // would start before it
        {5, 3, -1},  // ends after the last point
        {4, 2, -1},  // too short for a scatter
        {4, 1, -1},
        {4, 0, -1},
    };
    for (const auto& c : cases) {
        const auto o = run(dphi, c.iend, c.in1);
        EXPECT_EQ(o.ier, c.ier) << c.iend << " " << c.in1;
        if (c.ier == -1) {
            EXPECT_EQ(o.err, -1e10);
            EXPECT_EQ(o.p, -5.0);  // not written
            EXPECT_EQ(o.fit, -5.0);
        }
    }
}

TEST(ErrorIterative, ChangesAtOrBelowMachineZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero, negative, subnormal and NaN changes all enter as log10 of the smallest normal double.
    const auto zero = run({1e-2, 0.0, 1e-4}, 3, 3);
    for (double v : {-3.0, 1e-310, nan}) {
        const auto o = run({1e-2, v, 1e-4}, 3, 3);
        EXPECT_EQ(o.p, zero.p) << v;
        EXPECT_EQ(o.err, zero.err) << v;
        EXPECT_EQ(o.ier, zero.ier) << v;
    }
    const double y = std::log10(2.2250738585072014e-308);  // about −307.65
    const double ym = (-2.0 + y - 4.0) / 3.0;
    EXPECT_NEAR(zero.p, -1.0, 1e-12);  // the middle point does not change the slope of three points
    EXPECT_GT(zero.fit, std::pow(10.0, ym));

    // Every change at machine zero: converged to zero.
    for (const Vec& w : {Vec{0, 0, 0}, Vec{-1, nan, 1e-310, 0}}) {
        const auto o = run(w, static_cast<int>(w.size()), 3);
        EXPECT_EQ(o.ier, 0);
        EXPECT_EQ(o.err, 0.0);
    }
}

TEST(ErrorIterative, FlatAndInfiniteChanges) {
    // Equal changes: slope exactly 0, no finite sum: divergence, never an infinite error with status 0.
    const auto flat = run({1e-3, 1e-3, 1e-3, 1e-3}, 4, 4);
    EXPECT_EQ(flat.ier, 1);
    EXPECT_EQ(flat.err, 1e20);
    EXPECT_EQ(flat.p, 0.0);

    // An infinite change enters as log10 of the largest double: the fit stays finite.
    const auto inf = run({1e-2, HUGE_VAL, 1e-4}, 3, 3);
    const auto big = run({1e-2, DBL_MAX, 1e-4}, 3, 3);
    EXPECT_EQ(inf.p, big.p);
    EXPECT_EQ(inf.ier, big.ier);
    EXPECT_EQ(inf.err, big.err);
    EXPECT_TRUE(std::isfinite(inf.p));
}

}  // namespace
}  // namespace velkor
