// The procedures on real kernels against independent oracles: exact power laws, exact two-term data, and
// fixed-order and two-term least-squares fits solved in long double; the differences between the versions
// on the same data; stdev_std against hand sums.
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/tarsel_tools.h"
#include "procedures/ucalc_iter.h"
#include "procedures/ucalc_std.h"
#include "steady_fakes.h"

namespace velkor {
namespace {

using testing::ScratchDir;
using testing::slurp;

using Procedure = void (*)(std::span<const double>, std::span<const double>, std::span<double>, double&, double&,
                           double&, int, int, int&, bool);

struct Result {
    int ier = 99;
    double p = 0, alfa = 0, phi0 = 0;
    std::vector<double> uloc;
};

Result run(Procedure proc, const std::vector<double>& h, const std::vector<double>& phi, bool report = false) {
    Result r;
    r.uloc.assign(h.size(), -1.0);
    const int n = static_cast<int>(h.size());
    proc(h, phi, r.uloc, r.p, r.alfa, r.phi0, n, n, r.ier, report);
    return r;
}

// Safety factor of 2023 at rp = 0, written out by hand.
const double fs_2023_at_zero = 2.125 + 0.875 * std::tanh(-3.5999999999999996);

void expect_near_rel(double got, double want, double tol, const char* what) {
    EXPECT_NEAR(got, want, tol * std::max(1.0, std::fabs(want))) << what;
}

TEST(SteadyOracle, ExactPowerLaws) {
    struct Law {
        const char* what;
        std::vector<double> h;
        double phi0, alfa, p;
    };
    const std::vector<Law> laws = {
        {"1 + 2 h^1.5", {1, 2, 4, 8}, 1.0, 2.0, 1.5},
        {"1 + 0.1 h", {1, 2, 4, 8, 16}, 1.0, 0.1, 1.0},
        {"3 - 0.5 h^0.8", {1, 1.5, 2.25, 3.375, 5.0625}, 3.0, -0.5, 0.8},
        {"scaled steps: 1 + 2 (h/0.01)^1.2", {0.01, 0.02, 0.04, 0.08}, 1.0, 2.0, 1.2},
    };
    struct Proc {
        const char* name;
        Procedure run;
        double fs;
        double max_p;  // accepted order window of the procedure
    };
    const std::vector<Proc> procs = {
        {"ucalc_std_2014", ucalc_std_2014, 1.25, 2.0},    {"ucalc_std_2016", ucalc_std_2016, 1.25, 2.0},
        {"ucalc_std_2023", ucalc_std_2023, fs_2023_at_zero, 2.0}, {"ucalc_iter_2014", ucalc_iter_2014, 1.25, 9.0},
        {"ucalc_iter_2023", ucalc_iter_2023, fs_2023_at_zero, 1.4},
    };
    for (const Law& law : laws) {
        std::vector<double> phi;
        for (double h : law.h) phi.push_back(law.phi0 + law.alfa * std::pow(h / law.h[0], law.p));
        for (const Proc& proc : procs) {
            if (law.p > proc.max_p) continue;
            SCOPED_TRACE(std::string(proc.name) + ": " + law.what);
            const Result r = run(proc.run, law.h, phi);
            EXPECT_EQ(r.ier, 0);
            expect_near_rel(r.p, law.p, 1e-9, "p");
            expect_near_rel(r.alfa, law.alfa, 1e-9, "alfa");
            expect_near_rel(r.phi0, law.phi0, 1e-9, "phi0");
            for (std::size_t i = 0; i < law.h.size(); ++i) {
                const double x = law.h[i] / law.h[0];
                expect_near_rel(r.uloc[i], proc.fs * std::fabs(law.alfa) * std::pow(x, law.p), 1e-8, "uloc");
            }
        }
    }
}

// Weighted least squares in long double through the normal equations, basis functions given per point.
struct LdFit {
    std::vector<long double> c;  // coefficients of the basis
    long double sd;              // sqrt(n * sum w r^2 / (n - k)), the kernels' deviation (weights sum to 1)
    long double nw_sd;           // sqrt(sum r^2 / (n - k)), unweighted
};

LdFit ld_fit(const std::vector<std::vector<long double>>& basis, const std::vector<double>& phi,
             const std::vector<long double>& w) {
    const std::size_t n = phi.size(), k = basis.size();
    std::vector<std::vector<long double>> a(k, std::vector<long double>(k + 1, 0.0L));
    for (std::size_t r = 0; r < k; ++r) {
        for (std::size_t c = 0; c < k; ++c)
            for (std::size_t i = 0; i < n; ++i) a[r][c] += w[i] * basis[r][i] * basis[c][i];
        for (std::size_t i = 0; i < n; ++i) a[r][k] += w[i] * basis[r][i] * phi[i];
    }
    for (std::size_t col = 0; col < k; ++col) {
        std::size_t piv = col;
        for (std::size_t r = col + 1; r < k; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[piv][col])) piv = r;
        std::swap(a[col], a[piv]);
        for (std::size_t r = 0; r < k; ++r) {
            if (r == col) continue;
            const long double f = a[r][col] / a[col][col];
            for (std::size_t c = col; c <= k; ++c) a[r][c] -= f * a[col][c];
        }
    }
    LdFit fit;
    for (std::size_t r = 0; r < k; ++r) fit.c.push_back(a[r][k] / a[r][r]);
    long double sw = 0, s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        long double f = 0;
        for (std::size_t r = 0; r < k; ++r) f += fit.c[r] * basis[r][i];
        const long double res = phi[i] - f;
        sw += w[i] * res * res;
        s += res * res;
    }
    fit.sd = std::sqrt(n * sw / (n - k));
    fit.nw_sd = std::sqrt(s / (n - k));
    return fit;
}

std::vector<long double> uniform_weights(std::size_t n) { return std::vector<long double>(n, 1.0L / n); }
std::vector<long double> step_weights(const std::vector<double>& x) {
    std::vector<long double> w;
    long double s = 0;
    for (double xi : x) s += 1.0L / xi;
    for (double xi : x) w.push_back((1.0L / xi) / s);
    return w;
}

TEST(SteadyOracle, FixedOrderAndTwoTermFitsAgainstLongDouble) {
    // 1 + h^3 on a narrow range: the determined order 3 is rejected everywhere.
    const std::vector<double> h{1, 1.25, 1.5, 1.75, 2};
    std::vector<double> phi;
    for (double x : h) phi.push_back(1 + x * x * x);
    std::vector<long double> one(h.size(), 1.0L), sq, lin;
    for (double x : h) {
        lin.push_back(x);
        sq.push_back(static_cast<long double>(x) * x);
    }
    const LdFit p2_plain = ld_fit({one, sq}, phi, uniform_weights(h.size()));
    const LdFit p2_hi = ld_fit({one, sq}, phi, step_weights(h));
    const LdFit& p2 = p2_plain.sd < p2_hi.sd ? p2_plain : p2_hi;
    const long double range = phi.back() - phi.front();

    // 2014 and 2016: the p = 2 fit with the smaller weighted deviation (no robust p = 2 fit does better
    // here); factor 3.0 since the only order above 2 was 3.
    for (Procedure proc : {Procedure(ucalc_std_2014), Procedure(ucalc_std_2016)}) {
        const Result r = run(proc, h, phi);
        ASSERT_EQ(r.ier, 2);
        EXPECT_EQ(r.p, 2.0);
        expect_near_rel(r.phi0, static_cast<double>(p2.c[0]), 1e-9, "phi0");
        expect_near_rel(r.alfa, static_cast<double>(p2.c[1]), 1e-9, "alfa");
        const long double rp = (h.size() - 1) * p2.sd / range;
        ASSERT_LE(rp, 1.0L);
        for (std::size_t i = 0; i < h.size(); ++i) {
            const long double f = p2.c[0] + p2.c[1] * sq[i];
            const long double u = 3.0L * std::fabs(p2.c[0] - f) + (std::fabs(phi[i] - f) + p2.sd);
            expect_near_rel(r.uloc[i], static_cast<double>(u), 1e-9, "uloc");
        }
    }

    // 2023 runs the robust two-term fits too: bisquare reweighting drops the 2nd and 4th points and
    // interpolates the others, 4 - 6.5 x + 4.5 x^2, with residuals +-0.046875 at x = 1.25 and 1.75.
    const Result r = run(ucalc_std_2023, h, phi);
    ASSERT_EQ(r.ier, 3);
    expect_near_rel(r.phi0, 4.0, 1e-9, "phi0");
    expect_near_rel(r.alfa, -6.5, 1e-9, "alfa_1");
    expect_near_rel(r.p, 4.5, 1e-9, "alfa_2");
    const double nw_std = std::sqrt(2 * 0.046875 * 0.046875 / 2);
    const double rp = nw_std / (7.0 / 4);  // range 9 - 2 over n - 1
    const double fs = 2.125 + 0.875 * std::tanh(6.0 * rp - 3.6);
    for (std::size_t i = 0; i < h.size(); ++i) {
        const double f = 4.0 - 6.5 * h[i] + 4.5 * h[i] * h[i];
        expect_near_rel(r.uloc[i], fs * std::fabs(4.0 - f) + std::fabs(phi[i] - f), 1e-9, "uloc");
    }

    // ucalc_iter_2023 fits without weights: with the determined order outside 0.7..1.5 the unweighted
    // two-term fit beats p = 1.
    const LdFit t_plain = ld_fit({one, lin, sq}, phi, uniform_weights(h.size()));
    const Result it = run(ucalc_iter_2023, h, phi);
    ASSERT_EQ(it.ier, 2);
    expect_near_rel(it.phi0, static_cast<double>(t_plain.c[0]), 1e-9, "phi0");
    expect_near_rel(it.alfa, static_cast<double>(t_plain.c[1]), 1e-9, "alfa_1");
    expect_near_rel(it.p, static_cast<double>(t_plain.c[2]), 1e-9, "alfa_2");
}

TEST(SteadyOracle, VersionDifferencesOnTheSameData) {
    // Exact two-term data 1 + x - 0.2 x^2: every steady version finds it (rp about 0); the factor is 3.0
    // in 2014 (no order above 2 seen, no clamp), 1.25 in 2016 (rp < 0.01), the tanh rule in 2023.
    {
        const std::vector<double> h{1, 1.5, 2, 2.5};
        std::vector<double> phi;
        for (double x : h) phi.push_back(1 + x - 0.2 * x * x);
        struct Row {
            Procedure proc;
            const char* name;
            double fs;
        };
        for (const Row& row : {Row{ucalc_std_2014, "2014", 3.0}, Row{ucalc_std_2016, "2016", 1.25},
                               Row{ucalc_std_2023, "2023", fs_2023_at_zero}}) {
            SCOPED_TRACE(row.name);
            const Result r = run(row.proc, h, phi);
            ASSERT_EQ(r.ier, 3);
            expect_near_rel(r.phi0, 1.0, 1e-9, "phi0");
            expect_near_rel(r.alfa, 1.0, 1e-9, "alfa_1");
            expect_near_rel(r.p, -0.2, 1e-9, "alfa_2");
            for (std::size_t i = 0; i < h.size(); ++i)
                expect_near_rel(r.uloc[i], row.fs * std::fabs(h[i] - 0.2 * h[i] * h[i]), 1e-9, "uloc");
        }
    }
    // Noisy zigzag (rp > 1): 2014's uncertainty is uncapped and exceeds Fs * range; 2016 caps every
    // uncertainty at exactly 1.25 * range; 2023 caps at Fs * range.
    {
        const std::vector<double> h{1, 2, 3, 4}, phi{1, 3, 1, 3};
        const double range = 2.0;
        const Result a = run(ucalc_std_2014, h, phi);
        const Result b = run(ucalc_std_2016, h, phi);
        const Result c = run(ucalc_std_2023, h, phi);
        ASSERT_EQ(a.ier, 0);
        ASSERT_EQ(b.ier, 0);
        for (std::size_t i = 0; i < h.size(); ++i) {
            EXPECT_GT(a.uloc[i], 1.25 * range);
            EXPECT_EQ(b.uloc[i], 1.25 * range);
            EXPECT_LE(c.uloc[i], 3.0 * range);
        }
    }
    // A series that only the robust fits of 2016 accept with a free order: 2014 goes on to p = 1.
    {
        const std::vector<double> h{1, 2, 3, 4, 5}, phi{1.0, 1.3, 1.2, 1.5, 1.4};
        const Result a = run(ucalc_std_2014, h, phi);
        const Result b = run(ucalc_std_2016, h, phi);
        const Result c = run(ucalc_std_2023, h, phi);
        EXPECT_EQ(a.ier, 1);
        EXPECT_EQ(b.ier, 1);
        EXPECT_EQ(c.ier, 1);
        // 2014 takes the step-size weighted p = 1 fit; 2016 and 2023 a robust one through 1, 1.2, 1.4.
        const LdFit hi = ld_fit({std::vector<long double>(5, 1.0L), {1, 2, 3, 4, 5}}, phi, step_weights(h));
        expect_near_rel(a.alfa, static_cast<double>(hi.c[1]), 1e-9, "2014 alfa");
        expect_near_rel(b.alfa, 0.1, 1e-6, "2016 alfa");
        expect_near_rel(c.alfa, 0.1, 1e-6, "2023 alfa");
    }
}

// Where 2016 takes the unweighted or step-size weighted free-order fit and the data are not noisy, 2014
// gives the same result bit for bit (same kernels, same limits, same rules for these trials).
TEST(SteadyOracle, Version2014Matches2016OnItsOwnTrials) {
    ScratchDir dir;
    const std::vector<double> h{1, 1.3, 1.7, 2.2, 2.9, 3.8};
    unsigned state = 2024;
    auto noise = [&] {
        state = state * 1664525u + 1013904223u;
        return ((state >> 9) % 2001 - 1000.0) * 1e-3;
    };
    int compared = 0;
    for (double p = 0.55; p < 2.0; p += 0.15) {
        for (double amp : {0.0, 0.001, 0.01, 0.05}) {
            std::vector<double> phi;
            for (double x : h) phi.push_back(2.0 - 0.7 * std::pow(x, p) + amp * noise());
            std::filesystem::remove("report_std.out");
            const Result b = run(ucalc_std_2016, h, phi, true);
            const std::string report = slurp("report_std.out");
            const bool plain_or_hi = report.find("\n No weights\n") != std::string::npos ||
                                     report.find("\n Weights hi\n") != std::string::npos;
            if (b.ier != 0 || !plain_or_hi || report.find(" Noisy Data") != std::string::npos) continue;
            const Result a = run(ucalc_std_2014, h, phi);
            ++compared;
            EXPECT_EQ(a.ier, b.ier);
            EXPECT_EQ(a.p, b.p);
            EXPECT_EQ(a.alfa, b.alfa);
            EXPECT_EQ(a.phi0, b.phi0);
            EXPECT_EQ(a.uloc, b.uloc);
        }
    }
    EXPECT_GE(compared, 10);
}

// The unweighted deviation over the free degrees, from residuals whose sums of squares are known: 0.14 over
// the first three points, 0.15 over four, 0.19 over five. Fewer points than the form has parameters (two
// for forms 1 and 2, three for the others) give NaN, and so does any count below 1, where nothing is read.
TEST(StdevStd, UnweightedDeviationOverTheFreeDegrees) {
    const std::vector<double> x{1, 1.5, 2.25, 3.375, 5.0625};
    const double r[5] = {0.1, -0.2, 0.3, -0.1, 0.2};
    const double phi0 = 1.0, alfa = 0.2, p = 1.5;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int ifit, n;
        double want;  // NaN: none
    };
    const Case cases[] = {
        {0, 5, std::sqrt(0.19 / 2)}, {3, 4, std::sqrt(0.15 / 1)}, {1, 5, std::sqrt(0.19 / 3)},
        {2, 3, std::sqrt(0.14 / 1)}, {0, 3, 0.0},                 {3, 3, 0.0},
        {0, 2, nan},                 {3, 1, nan},                 {1, 1, nan},
        {2, 0, nan},                 {0, -1, nan},                {1, std::numeric_limits<int>::min(), nan},
        // A kind outside 0..3 does not reach fit_std with three points or fewer.
        {7, 3, 0.0},                 {7, 2, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ifit " + std::to_string(c.ifit) + " n " + std::to_string(c.n));
        std::vector<double> phi(5);
        const int form = c.ifit <= 3 ? c.ifit : 0;
        for (int i = 0; i < 5; ++i) phi[i] = fit_std(form, phi0, alfa, p, x[i]) + r[i];
        const std::size_t m = c.n > 0 ? static_cast<std::size_t>(c.n) : 0;
        const double got = stdev_std(c.ifit, c.n, std::span(x).first(m), std::span(phi).first(m), phi0, alfa, p);
        if (std::isnan(c.want)) {
            EXPECT_TRUE(std::isnan(got)) << got;
        } else {
            EXPECT_NEAR(got, c.want, 1e-15);
        }
    }
    // Forms 1 and 2 with two points: no degree of freedom, a division by zero that gives no finite value.
    std::vector<double> phi2{1.0, 2.5};
    EXPECT_FALSE(std::isfinite(stdev_std(1, 2, x, phi2, phi0, alfa, p)));
}

}  // namespace
}  // namespace velkor
