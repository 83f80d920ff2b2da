#include "apps/velkor/analysis_loops.h"

#include "../../io/capture.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::capture_stdout;

// A steady stand-in: status by the first solution (phi[0] = −2 fails, 3 gives the two-term kind),
// results that name the variable (phi0 = phi[0]); uloc set only where the variable says so.
void fake_steady(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                 double& alfa, double& phi0, int nmax, int n, int& ier, bool report) {
    (void)h;
    (void)nmax;
    (void)report;
    ier = phi[0] < 0 ? static_cast<int>(phi[0]) : (phi[0] == 3.0 ? 3 : 0);
    if (ier < 0) return;
    phi0 = phi[0];
    alfa = 10.0 * phi[0];
    p = 100.0 + n;
    for (int i = 0; i < n; ++i) uloc[static_cast<std::size_t>(i)] = phi[0] + 0.5 * i;
}

// Records the report flags it was called with (single thread use only).
std::vector<bool> report_flags;
void recording_steady(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                      double& alfa, double& phi0, int nmax, int n, int& ier, bool report) {
    report_flags.push_back(report);
    fake_steady(h, phi, uloc, p, alfa, phi0, nmax, n, ier, report);
}

// An unsteady stand-in: −1 leaves coef alone and sets uloc 1000 (as the real procedures do), −2 leaves uloc
// alone, others fill both.
void fake_unsteady(std::span<const double> x, std::span<const double> t, std::span<const double> phi,
                   std::span<double> uloc, std::span<double, 5> coef, int n, int& ier, bool report) {
    (void)x;
    (void)t;
    (void)report;
    ier = static_cast<int>(phi[0]);
    if (ier == -1) {
        for (int i = 0; i < n; ++i) uloc[static_cast<std::size_t>(i)] = 1000.0;
        return;
    }
    for (int c = 0; c < 5; ++c) coef[static_cast<std::size_t>(c)] = phi[0] + c;
    if (ier == -2) return;
    for (int i = 0; i < n; ++i) uloc[static_cast<std::size_t>(i)] = 0.25 * (i + 1);
}

ua_type study(bool unsteady, const std::vector<double>& first_values, int nphi, int threads) {
    ua_type ua;
    initialize(ua, "x");
    ua.IsUnsteady = unsteady;
    ua.nvar = static_cast<int>(first_values.size());
    ua.nphi = nphi;
    ua.OMPthreads = threads;
    io_construct(ua);
    for (int k = 0; k < nphi; ++k) {
        ua.h[static_cast<std::size_t>(k)] = 1.0 + k;
        if (unsteady) ua.t[static_cast<std::size_t>(k)] = 1.0 + k;
    }
    for (int v = 0; v < ua.nvar; ++v) {
        for (int k = 0; k < nphi; ++k) at(ua.phi, nphi, k, v) = first_values[static_cast<std::size_t>(v)] + k;
    }
    return ua;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(ProgressInterval, RoundsHalvesUpAndClamps) {
    const std::vector<std::pair<int, int>> cases = {{0, 1}, {1, 1}, {14, 1}, {15, 2}, {24, 2}, {25, 3},
                                                    {30, 3}, {100, 10}, {1994, 199}, {1995, 200}, {100000, 200}};
    for (auto [nvar, interval] : cases) EXPECT_EQ(progress_interval(nvar), interval) << nvar;
}

// One thread, fewer than 100 variables: no progress lines, reports on; skipped and failed variables keep
// their zeros, a failed one its negative status; the two-term kind sets twoterm.
TEST(SteadyLoop, StoresResultsSkipsAndReportsFailures) {
    omp_set_num_threads(1);
    ua_type ua = study(false, {1.0, -2.0, 3.0, 5.0}, 3, 1);
    ua.nresults[3] = 0;
    LoopFlags flags;
    report_flags.clear();
    const std::string out = capture_stdout([&] { steady_loop(ua, recording_steady, 1, true, flags); });
    EXPECT_EQ(out, " Error in ucalc_std: return code =           -2\n"
                   " WARNING: no acceptable fit for variable ivar=           2\n");
    EXPECT_EQ(report_flags, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(flags.twoterm);
    EXPECT_FALSE(flags.procerror);
    EXPECT_EQ(ua.iconv, (std::vector<int>{0, -2, 3, 0}));
    EXPECT_EQ(fitpar(ua, 0, 0), 1.0);
    EXPECT_EQ(fitpar(ua, 0, 1), 10.0);
    EXPECT_EQ(fitpar(ua, 0, 2), 103.0);
    EXPECT_EQ(at(ua.uloc, 3, 2, 0), 2.0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(fitpar(ua, 1, c), 0.0);
        EXPECT_EQ(fitpar(ua, 3, c), 0.0);
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(at(ua.uloc, 3, k, 1), 0.0);
        EXPECT_EQ(at(ua.uloc_pct, 3, k, 3), 0.0);
    }
}

// Progress lines name the variables that are multiples of the interval; a skipped variable has none.
TEST(SteadyLoop, ProgressLinesWithoutScreenReport) {
    omp_set_num_threads(1);
    std::vector<double> first(30, 1.0);
    ua_type ua = study(false, first, 3, 1);
    ua.nresults[5] = 0;  // variable 6
    LoopFlags flags;
    report_flags.clear();
    const std::string out = capture_stdout([&] { steady_loop(ua, recording_steady, 3, false, flags); });
    std::vector<std::string> expected;
    for (int v = 3; v <= 30; v += 3) {
        if (v != 6) expected.push_back("Analysing " + std::to_string(v) + " of 30");
    }
    EXPECT_EQ(lines_of(out), expected);
    EXPECT_TRUE(std::none_of(report_flags.begin(), report_flags.end(), [](bool b) { return b; }));
}

TEST(SteadyLoop, UnknownVersionReportsOnceAndStoresNothing) {
    omp_set_num_threads(1);
    ua_type ua = study(false, {1.0, 2.0, 3.0}, 3, 1);
    ua.Procedure = 2020;
    LoopFlags flags;
    const std::string out = capture_stdout([&] { steady_loop(ua, steady_procedure(2020), 1, true, flags); });
    EXPECT_EQ(out, " \n ERROR: procedure 2020 not implemented!\n \n");
    EXPECT_TRUE(flags.procerror);
    EXPECT_EQ(ua.iconv, (std::vector<int>{0, 0, 0}));
}

// Several threads: exactly one thread-count line, first; every variable stored as on one thread; no reports.
TEST(SteadyLoop, ThreadsGiveTheSameResultsAndOneThreadLine) {
    std::vector<double> first;
    for (int v = 0; v < 40; ++v) first.push_back(v % 7 == 3 ? 3.0 : 1.0 + v);
    ua_type one = study(false, first, 4, 1);
    LoopFlags flags1;
    omp_set_num_threads(1);
    capture_stdout([&] { steady_loop(one, fake_steady, progress_interval(40), true, flags1); });

    ua_type four = study(false, first, 4, 4);
    LoopFlags flags4;
    omp_set_num_threads(4);
    const std::string out = capture_stdout([&] { steady_loop(four, fake_steady, progress_interval(40), true, flags4); });
    omp_set_num_threads(1);
    const std::vector<std::string> lines = lines_of(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Using 4 parallel threads");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Using 4 parallel threads"), 1);
    std::set<std::string> progress(lines.begin() + 1, lines.end());
    std::set<std::string> expected;
    for (int v = 4; v <= 40; v += 4) expected.insert("Analysing " + std::to_string(v) + " of 40");
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(one.iconv, four.iconv);
    EXPECT_EQ(one.fitpars, four.fitpars);
    EXPECT_EQ(one.uloc, four.uloc);
    EXPECT_EQ(one.uloc_pct, four.uloc_pct);
    EXPECT_EQ(flags1.twoterm.load(), flags4.twoterm.load());
}

// Unsteady: every status is stored; −1 and −2 warn with their own variable numbers; a −2 variable gets the
// cleared buffer (0), never the previous variable's uncertainties.
TEST(UnsteadyLoop, StoresEveryStatusWithClearedBuffers) {
    omp_set_num_threads(1);
    ua_type ua = study(true, {4.0, -1.0, -2.0, 7.0}, 5, 1);
    LoopFlags flags;
    const std::string out = capture_stdout([&] { unsteady_loop(ua, fake_unsteady, 1, true, flags); });
    EXPECT_EQ(out, " WARNING: Error in the determination of upsi! ivar=           2\n"
                   " WARNING: no acceptable fit for variable ivar=           3\n");
    EXPECT_EQ(ua.iconv, (std::vector<int>{4, -1, -2, 7}));
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(fitpar(ua, 0, c), 4.0 + c);
        EXPECT_EQ(fitpar(ua, 1, c), 0.0);  // the procedure left coef unset
        EXPECT_EQ(fitpar(ua, 2, c), -2.0 + c);
    }
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(at(ua.uloc, 5, k, 0), 0.25 * (k + 1));
        EXPECT_EQ(at(ua.uloc, 5, k, 1), 1000.0);
        EXPECT_EQ(at(ua.uloc, 5, k, 2), 0.0);
    }
    EXPECT_FALSE(flags.twoterm);
}

}  // namespace
}  // namespace velkor
