// What all five procedures of the steady interface share before any fit: arguments they cannot use,
// n > nmax, counts too small to fit and constant data, with the report on. The iterative procedures refuse
// fewer than two solutions (n <= 0 among them) like any other argument they cannot use; that refusal is tested
// with their selection rules (iter_selection_test, IterEntry).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "procedures/ucalc_iter.h"
#include "procedures/ucalc_std.h"
#include "steady_fakes.h"

namespace velkor {
namespace {

using testing::FakeScript;
using testing::ScratchDir;
using testing::slurp;

using Procedure = void (*)(const SteadyKernelSet&, std::span<const double>, std::span<const double>,
                           std::span<double>, double&, double&, double&, int, int, int&, bool);

// One procedure under test, the report file it writes when the report is on, and the line expected
// at the head of that report.
struct Version {
    const char* name;
    Procedure run;
    const char* file;
    // At the line count below, an empty string adds no line; only ucalc_iter_2014 has none.
    const char* version_line;  // empty: none
    // Marks the two ucalc_iter procedures, which use a different constant-data threshold and
    // outcome.
    bool iterative;
};

const Version versions[] = {
    {"ucalc_std_2014", ucalc_std_2014, "report_std.out", " Version 2014", false},
    {"ucalc_std_2016", ucalc_std_2016, "report_std.out", " Version 2016", false},
    {"ucalc_std_2023", ucalc_std_2023, "report_std.out", " Version 2023", false},
    {"ucalc_iter_2014", ucalc_iter_2014, "report_iterative.out", "", true},
    {"ucalc_iter_2023", ucalc_iter_2023, "report_iterative.out", " Version 2023", true},
};

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(SteadyEntry, ArgumentsThatDoNotAllowTheProcedureToRun) {
    struct Bad {
        const char* what;
        std::vector<double> h, phi;
        int nmax, n;
    };
    // The last three cases put the bad value at or beyond n, so entries up to nmax are checked
    // too. For example, {1, 2, 4, 0} with n = 3 and nmax = 4 is refused for h[3] = 0.
    const std::vector<Bad> bad = {
        {"n > nmax", {1, 2, 4}, {1, 2, 3}, 3, 4},
        {"h_1 = 0", {0, 2, 4}, {1, 2, 3}, 3, 3},
        {"negative step size", {1, -2, 4}, {1, 2, 3}, 3, 3},
        {"NaN step size", {1, nan, 4}, {1, 2, 3}, 3, 3},
        {"infinite step size", {1, 2, inf}, {1, 2, 3}, 3, 3},
        {"NaN solution", {1, 2, 4}, {1, nan, 3}, 3, 3},
        {"infinite solution", {1, 2, 4}, {-inf, 2, 3}, 3, 3},
        {"bad step size beyond n", {1, 2, 4, 0}, {1, 2, 3, 4}, 4, 3},
        {"bad solution beyond n", {1, 2, 4, 8}, {1, 2, 3, nan}, 4, 3},
        {"bad step size with n = 0", {1, 2, -4}, {1, 2, 3}, 3, 0},
    };
    for (const Version& v : versions) {
        for (const Bad& b : bad) {
            SCOPED_TRACE(std::string(v.name) + ": " + b.what);
            // A fresh working directory per case, so the exists check below can only see a report
            // written by this call.
            ScratchDir dir;
            FakeScript script;
            // uloc starts at 7, and p, alfa, phi0 and ier start at values no procedure returns, so
            // zeroing and untouched outputs are both visible.
            std::vector<double> uloc(b.h.size(), 7.0);
            double p = -5, alfa = -6, phi0 = -7;
            int ier = 99;
            v.run(script.set(), b.h, b.phi, uloc, p, alfa, phi0, b.nmax, b.n, ier, true);
            EXPECT_EQ(ier, -1);
            // Every refusal zeroes the first nmax entries of uloc and leaves p, alfa and phi0 as
            // they were. It calls no kernel and writes no report, although the report is on.
            for (int i = 0; i < b.nmax; ++i) EXPECT_EQ(uloc[i], 0.0);
            EXPECT_EQ(p, -5);
            EXPECT_EQ(alfa, -6);
            EXPECT_EQ(phi0, -7);
            EXPECT_TRUE(script.calls.empty());
            EXPECT_FALSE(std::filesystem::exists(v.file));
        }
    }
}

// The fitting procedures refuse a count that leaves nothing to fit (fewer than two solutions, for 2023
// fewer than three) before anything else: no constant-data result with its uncertainty of 3e-20. (The
// iterative procedures' refusal: IterEntry in iter_selection_test.)
TEST(SteadyEntry, CountsTooSmallToFitAreRefused) {
    struct Count {
        const char* what;
        int nmax, n;
    };
    // INT_MIN and negative nmax must be refused like any other count below two, with no wraparound
    // reaching a fit.
    const Count counts[] = {
        {"n = 1", 4, 1},          {"n = 0", 4, 0},           {"n = -1", 4, -1},
        {"n = INT_MIN", 4, std::numeric_limits<int>::min()}, {"nmax = 0, n = 0", 0, 0},
        {"nmax = 1, n = 1", 1, 1}, {"nmax = -2, n = -3", -2, -3},
    };
    // Equal solutions, which the constant-data end would take.
    const std::vector<double> h{1, 2, 4, 8}, phi{2.5, 2.5, 2.5, 2.5};
    for (const Version& v : versions) {
        if (v.iterative) continue;
        for (const Count& c : counts) {
            SCOPED_TRACE(std::string(v.name) + ": " + c.what);
            ScratchDir dir;
            FakeScript script;
            std::vector<double> uloc(4, 7.0);
            double p = -5, alfa = -6, phi0 = -7;
            int ier = 99;
            v.run(script.set(), h, phi, uloc, p, alfa, phi0, c.nmax, c.n, ier, true);
            EXPECT_EQ(ier, -1);
            // Only indices below nmax are zeroed. With nmax = 1 only uloc[0] becomes 0; with nmax
            // = 0 or -2 all four stay 7.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(uloc[i], i < c.nmax ? 0.0 : 7.0) << i;
            EXPECT_EQ(p, -5);
            EXPECT_EQ(alfa, -6);
            EXPECT_EQ(phi0, -7);
            EXPECT_TRUE(script.calls.empty());
            EXPECT_FALSE(std::filesystem::exists(v.file));
        }
    }
}

// Two solutions out of nmax = 3: only ucalc_std_2023 refuses them before any fit; the other four
// call at least one kernel.
TEST(SteadyEntry, TwoPointsOnlyRejectedBy2023) {
    const std::vector<double> h{1, 2, 4}, phi{1, 2, 3};
    for (const Version& v : versions) {
        SCOPED_TRACE(v.name);
        ScratchDir dir;
        FakeScript script;
        std::vector<double> uloc(3, 7.0);
        double p = -5, alfa = -6, phi0 = -7;
        int ier = 99;
        v.run(script.set(), h, phi, uloc, p, alfa, phi0, 3, 2, ier, true);
        // Compared as strings, since v.name is a const char*.
        if (std::string(v.name) == "ucalc_std_2023") {
            EXPECT_EQ(ier, -1);
            EXPECT_TRUE(script.calls.empty());
            EXPECT_EQ(uloc, std::vector<double>(3, 0.0));
            EXPECT_EQ(p, -5);
            EXPECT_EQ(alfa, -6);
            EXPECT_EQ(phi0, -7);
            EXPECT_FALSE(std::filesystem::exists(v.file));
        } else {
            EXPECT_FALSE(script.calls.empty());
        }
    }
}

// Constant data calls no kernel. The steady procedures return ier 0, p = 2 and uloc of 3e-20; the
// iterative ones return ier -1, p = 1 and uloc of 3e-16. Both return alfa = 0.
TEST(SteadyEntry, ConstantDataEndsAfterTheReportHead) {
    struct Constant {
        const char* what;
        std::vector<double> phi;
        int n;
        double phi0;
    };
    // Spread below the threshold (1e-20 steady, 1e-16 iterative).
    for (const Version& v : versions) {
        // 0.9 of each threshold keeps the spread strictly below it.
        const double tiny = v.iterative ? 0.9e-16 : 0.9e-20;
        // The 9.0 sits past n = 3 and must not enter the spread. phi0 is the midpoint of the
        // largest and smallest of the first n, e.g. (1 + (1 + tiny)) / 2, not their mean.
        const std::vector<Constant> cases = {
            {"equal solutions", {2.5, 2.5, 2.5, 9.0}, 3, 2.5},
            {"spread just below the threshold", {1.0, 1.0 + tiny, 1.0, 9.0}, 3, (1.0 + (1.0 + tiny)) * 0.5},
        };
        for (const Constant& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ": " + c.what);
            ScratchDir dir;
            FakeScript script;
            const std::vector<double> h{1, 2, 4, 8};
            std::vector<double> uloc(4, 7.0);
            double p = -5, alfa = -6, phi0 = -7;
            int ier = 99;
            v.run(script.set(), h, c.phi, uloc, p, alfa, phi0, 4, c.n, ier, true);
            EXPECT_TRUE(script.calls.empty());
            EXPECT_EQ(ier, v.iterative ? -1 : 0);
            EXPECT_EQ(p, v.iterative ? 1.0 : 2.0);
            EXPECT_EQ(alfa, 0.0);
            EXPECT_EQ(phi0, c.phi0);
            EXPECT_EQ(uloc, std::vector<double>(4, v.iterative ? 3e-16 : 3e-20));
            // The report holds the head only: version line, two titles, n data lines, largest, smallest.
            const std::string text = slurp(v.file);
            const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
            // For ucalc_std_2016 with n = 3 the report has 1 + 2 + 3 + 2 = 8 lines;
            // ucalc_iter_2014, with no version line, has 7.
            EXPECT_EQ(lines, (v.version_line[0] ? 1 : 0) + 2 + c.n + 2) << text;
            EXPECT_NE(text.find(" Smallest value :"), std::string::npos);
        }
    }
}

// A spread exactly at the threshold is not constant data, so a fit is attempted.
TEST(SteadyEntry, SpreadAtTheThresholdIsFitted) {
    for (const Version& v : versions) {
        SCOPED_TRACE(v.name);
        const double spread = v.iterative ? 1e-16 : 1e-20;
        FakeScript script;
        const std::vector<double> h{1, 2, 4, 8};
        // The largest minus the smallest solution equals the threshold exactly. The report is off
        // here, which is why no ScratchDir is needed.
        const std::vector<double> phi{0.0, spread, 0.0, spread};
        std::vector<double> uloc(4, 7.0);
        double p = -5, alfa = -6, phi0 = -7;
        int ier = 99;
        v.run(script.set(), h, phi, uloc, p, alfa, phi0, 4, 4, ier, false);
        EXPECT_FALSE(script.calls.empty());
    }
}

}  // namespace
}  // namespace velkor
