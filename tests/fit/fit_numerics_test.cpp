#include "fit/fit_numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velkor {
namespace {

// Column-major storage of a row-major written matrix.
std::vector<double> by_columns(const std::vector<std::vector<double>>& rows) {
    const std::size_t n = rows.size();
    std::vector<double> a(n * n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) a[j * n + i] = rows[i][j];
    return a;
}

TEST(Gauss, WorkedSystemBitExact) {
    // The second row becomes the pivot row; the rounding of the reduction shows in the last bits.
    auto a = by_columns({{1, 2}, {3, 4}});
    std::vector<double> b{5, 6};
    int ier = 7;
    gauss(a, b, 2, 2, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(b[0], -3.9999999999999987);
    EXPECT_EQ(b[1], 4.499999999999999);
}

TEST(Gauss, SingularSystems) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<std::vector<double>> rows;
    };
    const Case cases[] = {
        {"dependent rows leave a zero pivot", {{1, 2}, {2, 4}}},
        {"all-zero diagonal gives tolerance 0", {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
        {"zero matrix", {{0, 0}, {0, 0}}},
        {"NaN pivot", {{nan, 1}, {1, 1}}},
        {"infinite pivot", {{1, 0}, {0, inf}}},
        {"pivot below the relative tolerance", {{1, 0}, {0, 1e-17}}},
        {"no equations", {}},
    };
    for (const auto& c : cases) {
        auto a = by_columns(c.rows);
        std::vector<double> b(c.rows.size(), 1.0);
        int ier = 0;
        gauss(a, b, static_cast<int>(c.rows.size()), static_cast<int>(c.rows.size()), ier);
        EXPECT_EQ(ier, 1) << c.what;
    }
}

TEST(Gauss, PivotEqualToToleranceIsAccepted) {
    // tol = 1e-16·1 = 1e-16; the second pivot is exactly the tolerance.
    auto a = by_columns({{1, 0}, {0, 1e-16}});
    std::vector<double> b{1, 1e-16};
    int ier = 1;
    gauss(a, b, 2, 2, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(b[1], 1.0);
}

TEST(Gauss, EqualMagnitudeKeepsUpperRowAndLargerLowerRowDisplacesIt) {
    {
        auto a = by_columns({{1, 1}, {-1, 1}});
        std::vector<double> b{2, 0};
        int ier = 0;
        gauss(a, b, 2, 2, ier);
        EXPECT_EQ(a[0], 1.0);  // no interchange
        EXPECT_EQ(b[0], 1.0);
        EXPECT_EQ(b[1], 1.0);
    }
    {
        // Rows are compared one after another: row 2 (|2| > |1|) and then row 3 (|3| > |2|) each displace
        // the current pivot row; row 3 ends on top, row 1 in the row it came from last.
        auto a = by_columns({{1, 0, 0}, {2, 1, 0}, {3, 0, 1}});
        std::vector<double> b{1, 2, 3};
        int ier = 0;
        gauss(a, b, 3, 3, ier);
        EXPECT_EQ(ier, 0);
        EXPECT_EQ(a[0], 3.0);
        EXPECT_DOUBLE_EQ(b[0], 1.0);
        EXPECT_DOUBLE_EQ(b[1], 0.0);
        EXPECT_DOUBLE_EQ(b[2], 0.0);
    }
}

TEST(Gauss, LeadingDimensionLargerThanOrder) {
    // 2x2 system stored with lda = 3: the third row of each column is padding and is never touched.
    std::vector<double> a{2, 1, 99, 1, 3, 99};
    std::vector<double> b{3, 4};
    int ier = 0;
    gauss(a, b, 2, 3, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_DOUBLE_EQ(b[0], 1.0);
    EXPECT_DOUBLE_EQ(b[1], 1.0);
    EXPECT_EQ(a[2], 99.0);
    EXPECT_EQ(a[5], 99.0);
}

TEST(Gauss, CountsThatDoNotFitTheArraysAreRefused) {
    // No system (neq 0 or below), columns shorter than the system (lda < neq), or arrays shorter than
    // lda·neq and neq values: status 1, nothing read beyond the arrays or written.
    struct Case {
        const char* what;
        int neq, lda;
        std::size_t a_size, b_size;
    };
    const Case cases[] = {
        {"neq 0", 0, 2, 4, 2},           {"negative neq", -2, 2, 4, 2},    {"lda below neq", 2, 1, 4, 2},
        {"matrix array short", 2, 2, 3, 2}, {"right-hand side short", 2, 2, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> a(c.a_size, 5.0), b(c.b_size, 6.0);
        int ier = 0;
        gauss(a, b, c.neq, c.lda, ier);
        EXPECT_EQ(ier, 1);
        EXPECT_EQ(a, std::vector<double>(c.a_size, 5.0));
        EXPECT_EQ(b, std::vector<double>(c.b_size, 6.0));
    }
}

TEST(Gauss, MatchesLongDoubleSolveOnNormalEquations) {
    // Normal equations of a cubic through five points: the kind of system the kernels solve.
    const double h[] = {1.0, 1.3, 1.7, 2.2, 3.1};
    const double f[] = {0.3, -1.2, 2.5, 0.7, 1.9};
    constexpr int ne = 4;
    long double al[ne][ne] = {}, bl[ne] = {};
    std::vector<double> a(ne * ne), b(ne);
    for (int i = 0; i < ne; ++i) {
        for (int j = 0; j < ne; ++j) {
            long double s = 0;
            for (double x : h) s += std::pow(static_cast<long double>(x), i + j);
            al[i][j] = s;
            a[j * ne + i] = static_cast<double>(s);
        }
        long double s = 0;
        for (int k = 0; k < 5; ++k) s += f[k] * std::pow(static_cast<long double>(h[k]), i);
        bl[i] = s;
        b[i] = static_cast<double>(s);
    }
    // Independent reference: Gauss-Jordan with full long-double arithmetic.
    for (int c = 0; c < ne; ++c) {
        int piv = c;
        for (int r = c + 1; r < ne; ++r)
            if (std::fabs(al[r][c]) > std::fabs(al[piv][c])) piv = r;
        for (int k = 0; k < ne; ++k) std::swap(al[c][k], al[piv][k]);
        std::swap(bl[c], bl[piv]);
        for (int r = 0; r < ne; ++r) {
            if (r == c) continue;
            const long double g = al[r][c] / al[c][c];
            for (int k = 0; k < ne; ++k) al[r][k] -= g * al[c][k];
            bl[r] -= g * bl[c];
        }
    }
    int ier = 1;
    gauss(a, b, ne, ne, ier);
    ASSERT_EQ(ier, 0);
    for (int i = 0; i < ne; ++i) {
        const double ref = static_cast<double>(bl[i] / al[i][i]);
        EXPECT_NEAR(b[i], ref, 1e-8 * std::max(1.0, std::fabs(ref))) << i;
    }
}

TEST(Rmedian, Values) {
    struct Case {
        std::vector<double> v;
        double med;
    };
    const Case cases[] = {
        {{3, 1, 2}, 2.0},
        {{4, 1, 3, 2}, 2.5},
        {{7.5}, 7.5},
        {{2, 2, 1, 2}, 2.0},
        {{-1, -3}, -2.0},
    };
    for (const auto& c : cases) {
        const auto copy = c.v;
        double med = -99;
        rmedian(med, c.v, static_cast<int>(c.v.size()));
        EXPECT_EQ(med, c.med);
        EXPECT_EQ(c.v, copy);  // the input keeps its order
    }
}

TEST(Rmedian, ReadsOnlyNValuesAndHandlesLongSeries) {
    std::vector<double> v{5, 1, 3, 1000, -1000};
    double med = 0;
    rmedian(med, v, 3);
    EXPECT_EQ(med, 3.0);

    std::vector<double> longer(101);
    for (int i = 0; i < 101; ++i) longer[i] = static_cast<double>((i * 37) % 101);
    rmedian(med, longer, 101);
    EXPECT_EQ(med, 50.0);
    rmedian(med, longer, 100);
    std::vector<double> sorted(longer.begin(), longer.begin() + 100);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(med, (sorted[49] + sorted[50]) * 0.5);
}

TEST(Rmedian, EmptyIsZero) {
    double med = 5;
    rmedian(med, {}, 0);
    EXPECT_EQ(med, 0.0);
    med = 5;
    rmedian(med, {}, -3);
    EXPECT_EQ(med, 0.0);
}

}  // namespace
}  // namespace velkor
