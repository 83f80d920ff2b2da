#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fit/kernel_limits.h"
#include "fit/steady_kernels.h"

namespace velkor {
namespace {

using Vec = std::vector<double>;
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string golden(const char* name) { return slurp(fs::path(VELKOR_TEST_DATA_DIR) / name); }

// Runs the test inside a fresh directory, since the report goes to the working directory.
struct InTempDir {
    fs::path old, dir;
    InTempDir() {
        old = fs::current_path();
        dir = fs::temp_directory_path() / ("velkor_ordp_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    ~InTempDir() {
        fs::current_path(old);
        fs::remove_all(dir);
    }
};

struct Result {
    double p = -7, alfa = -7, phi0 = -7;
    int ier = -7;
};

Result run(const Vec& h, const Vec& phi, int nmax, bool report = true, const KernelLimits& lim = tarsel_2023_limits) {
    Result r;
    calc_ordp(lim, h, phi, r.p, r.alfa, r.phi0, nmax, static_cast<int>(h.size()), r.ier, report);
    return r;
}

const Vec h_fail{2, 3, 4, 6, 8}, phi_fail{1, 2, 1, 2, 1};
const Vec h_const{0.5, 1.0, 1.5}, phi_const{2.5, 2.5, 2.5};

TEST(CalcOrdp, FailedFreeFitReportsEveryLineKind) {
    InTempDir t;
    const auto r = run(h_fail, phi_fail, 10);
    EXPECT_EQ(r.ier, 2);
    EXPECT_EQ(r.p, 2.0);
    EXPECT_NEAR(r.phi0, 1.4705, 1e-4);
    EXPECT_NEAR(r.alfa, -0.010924, 1e-6);
    EXPECT_EQ(slurp("report_std.out"), golden("calc_ordp_failed_free_fit.out"));
}

TEST(CalcOrdp, ConstantDataReportsOnlyTheHead) {
    InTempDir t;
    const auto r = run(h_const, phi_const, 3);
    EXPECT_EQ(r.ier, 0);
    EXPECT_EQ(r.p, 2.0);
    EXPECT_EQ(r.alfa, 0.0);
    EXPECT_EQ(r.phi0, 2.5);
    EXPECT_EQ(slurp("report_std.out"), golden("calc_ordp_constant.out"));
}

TEST(CalcOrdp, SeriesItCannotUseAreRefused) {
    // Fewer than the two points of a fixed-order fit; a step that the scaling by the first one (each step
    // times the inverse of the first) leaves 0, below 0, infinite or not a number: a step of 0 or not a
    // number (also every step 0, which scales to NaN), steps of both signs, an infinite step, a first step
    // whose inverse overflows; a solution that is not finite: ier -1, outputs untouched, no report.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Vec h, phi;
        int n;
    };
    const Case cases[] = {
        {"no points", {}, {}, 0},
        {"negative count", {1, 2}, {1, 2}, -2},
        {"one point", {1}, {2.5}, 1},
        {"every step 0", {0, 0, 0, 0}, {1, 2, 1, 2}, 4},
        {"first step 0", {0, 2, 3}, {1, 2, 4}, 3},
        {"a later step 0", {1, 0, 3}, {1, 2, 4}, 3},
        {"a step that is not a number", {1, 2, nan, 4}, {1, 2, 4, 8}, 4},
        {"steps of both signs, a later one below 0", {1, -2, 3}, {1, 2, 4}, 3},
        {"steps of both signs, the first below 0", {-1, 2, 3}, {1, 2, 4}, 3},
        {"a first step whose inverse overflows", {1e-310, 2e-310, 4e-310}, {1, 2, 4}, 3},
        {"an infinite step", {1, 2, HUGE_VAL}, {1, 2, 4}, 3},
        {"a solution that is not a number", {1, 2, 4}, {1, nan, 4}, 3},
        {"an infinite solution", {1, 2, 4}, {1, 2, -HUGE_VAL}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InTempDir t;
        Result r;
        calc_ordp(tarsel_2023_limits, c.h, c.phi, r.p, r.alfa, r.phi0, 10, c.n, r.ier, true);
        EXPECT_EQ(r.ier, -1);
        EXPECT_EQ(r.p, -7.0);
        EXPECT_EQ(r.alfa, -7.0);
        EXPECT_EQ(r.phi0, -7.0);
        EXPECT_FALSE(fs::exists("report_std.out"));
    }
}

TEST(CalcOrdp, StepsAllBelowZeroAreFittedAsThePositiveSeries) {
    // Scaled by the first step, steps that are all below 0 give the positive ratios of the positive series,
    // bit for bit: the same fit and outputs.
    InTempDir t;
    const Vec h{1, 1.25, 1.5625, 1.953125, 2.44140625};
    const Vec phi{0.0254351, 0.0255802, 0.0258163, 0.0261528, 0.0266683};
    Vec negative;
    for (const double x : h) negative.push_back(-x);
    const Result positive_run = run(h, phi, 10, false);
    const Result negative_run = run(negative, phi, 10, false);
    EXPECT_EQ(positive_run.ier, 0);
    EXPECT_EQ(negative_run.ier, positive_run.ier);
    EXPECT_EQ(negative_run.p, positive_run.p);
    EXPECT_EQ(negative_run.alfa, positive_run.alfa);
    EXPECT_EQ(negative_run.phi0, positive_run.phi0);
}

TEST(CalcOrdp, TwoPointsTakeAFixedOrder) {
    // Two points are fewer than the free-order fit needs: the better of p = 1 and p = 2, each through both
    // points, never an order "found" from them.
    InTempDir t;
    const Vec h{1, 1.25}, phi{0.0254351, 0.0255802};
    const auto r = run(h, phi, 2);
    ASSERT_TRUE(r.ier == 1 || r.ier == 2) << r.ier;
    EXPECT_EQ(r.p, static_cast<double>(r.ier));
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(r.phi0 + r.alfa * std::pow(h[i], r.p), phi[i], 1e-15) << i;
    const std::string rep = slurp("report_std.out");
    EXPECT_NE(rep.find(" Fit p, no weights\n Impossible to obtain p\n Fit p=1, No weights\n"), std::string::npos)
        << rep;
    EXPECT_NE(rep.find(" Fit p=2, No weights\n"), std::string::npos) << rep;
}

TEST(CalcOrdp, TooManyPointsTouchNothing) {
    InTempDir t;
    const auto r = run(h_fail, phi_fail, 4);
    EXPECT_EQ(r.ier, -1);
    EXPECT_EQ(r.p, -7.0);
    EXPECT_EQ(r.alfa, -7.0);
    EXPECT_EQ(r.phi0, -7.0);
    EXPECT_FALSE(fs::exists("report_std.out"));
}

TEST(CalcOrdp, ResultsDoNotDependOnTheReport) {
    InTempDir t;
    const auto on = run(h_fail, phi_fail, 10, true);
    const auto off = run(h_fail, phi_fail, 10, false);
    EXPECT_EQ(on.ier, off.ier);
    EXPECT_EQ(on.p, off.p);
    EXPECT_EQ(on.alfa, off.alfa);
    EXPECT_EQ(on.phi0, off.phi0);
    fs::remove("report_std.out");
    run(h_fail, phi_fail, 10, false);
    EXPECT_FALSE(fs::exists("report_std.out"));
}

TEST(CalcOrdp, FreeFitAndTies) {
    InTempDir t;
    // Exact power law: the free fit, divided by h(1) inside.
    Vec h{2, 4, 8, 16}, phi(4);
    for (int i = 0; i < 4; ++i) phi[i] = 1 + 2 * std::pow(h[i] / 2, 1.5);
    const auto r = run(h, phi, 4);
    EXPECT_EQ(r.ier, 0);
    EXPECT_NEAR(r.p, 1.5, 1e-9);
    EXPECT_NEAR(r.alfa, 2.0, 1e-9);
    EXPECT_NEAR(r.phi0, 1.0, 1e-9);
    const std::string rep = slurp("report_std.out");
    EXPECT_NE(rep.find(" Fit p, no weights\n  1.0000E+00  2.0000E+00  1.5000E+00"), std::string::npos) << rep;
    EXPECT_NE(rep.find(" p determined\n"), std::string::npos);
    EXPECT_EQ(rep.find("Impossible"), std::string::npos);
    EXPECT_NE(rep.find(" Observed order of grid convergence=  1.5\n"), std::string::npos);

    // Equal step sizes: both fixed-order fits are singular (sd 1e30 each); the tie keeps p = 1 and the
    // defined start values (alfa 0, the mid-range value) instead of leftovers of the failed free fit.
    const auto s = run({1, 1, 1, 1}, {1, 3, 2, 5}, 4, false);
    EXPECT_EQ(s.ier, 1);
    EXPECT_EQ(s.p, 1.0);
    EXPECT_EQ(s.alfa, 0.0);
    EXPECT_EQ(s.phi0, 3.0);
}

TEST(CalcOrdp, OverlappingReportsStayWhole) {
    InTempDir t;
    const std::string a = golden("calc_ordp_failed_free_fit.out"), b = golden("calc_ordp_constant.out");
    for (int round = 0; round < 20; ++round) {
        fs::remove("report_std.out");
        std::thread t1([] { run(h_fail, phi_fail, 10); });
        std::thread t2([] { run(h_const, phi_const, 3); });
        t1.join();
        t2.join();
        const std::string rep = slurp("report_std.out");
        EXPECT_TRUE(rep == a + b || rep == b + a) << rep;
    }
}

}  // namespace
}  // namespace velkor
