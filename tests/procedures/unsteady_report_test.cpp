// Reports of the unsteady procedures: golden files per version, the oracle of exact form-A data through
// the real kernels, the 2014 fall-back example and stdev_unstd.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>

#include "fit/tarsel_tools.h"
#include "procedures/ucalc_unstd.h"
#include "tests/procedures/unsteady_fakes.h"

namespace velkor {
namespace {

using namespace testing_unsteady;

using Proc = void (*)(const UnsteadyKernelSet&, std::span<const double>, std::span<const double>,
                      std::span<const double>, std::span<double>, std::span<double, 5>, int, int&, bool);
using RealProc = void (*)(std::span<const double>, std::span<const double>, std::span<const double>,
                          std::span<double>, std::span<double, 5>, int, int&, bool);

struct VersionEntry {
    const char* name;
    Proc fake;
    RealProc real;
};

const VersionEntry versions[] = {
    {"2014", &ucalc_unstd_2014, &ucalc_unstd_2014},
    {"2016", &ucalc_unstd_2016, &ucalc_unstd_2016},
    {"2023", &ucalc_unstd_2023, &ucalc_unstd_2023},
};

// A 3 x 3 grid of grid and time steps.
struct Grid {
    std::vector<double> x, t, phi;
    std::vector<double> uloc = std::vector<double>(9, 0.0);
    Coef coef{};
    int ier = 99;
    Grid() {
        for (double xi : {1.0, 2.0, 4.0})
            for (double ti : {1.0, 2.0, 4.0}) {
                x.push_back(xi);
                t.push_back(ti);
            }
        phi.resize(9);
    }
};

// phi = 1 + 0.1 x^1.5 + 0.2 t^1.2, exactly of form A.
Grid exact_form_a() {
    Grid g;
    for (int i = 0; i < 9; ++i) g.phi[i] = 1.0 + 0.1 * std::pow(g.x[i], 1.5) + 0.2 * std::pow(g.t[i], 1.2);
    return g;
}

// ---------------------------------------------------------------------------------------------------------
// Golden reports: four calls appended to one file per version: constant data, kind 0 accepted (with
// step-size weights), every fit failing (some converging outside the bounds), kind 9 chosen with step-size
// weights on noisy data.

std::string golden_run(const VersionEntry& v) {
    TempCwd cwd;
    {
        Grid g;
        std::fill(g.phi.begin(), g.phi.end(), 0.75);
        FakeKernels fk;
        v.fake(fk.kernel_set(), g.x, g.t, g.phi, g.uloc, g.coef, 5, g.ier, true);
    }
    {
        Grid g = exact_form_a();
        for (int i = 0; i < 9; ++i) g.phi[i] += (i % 2 ? 1e-3 : -1e-3);
        FakeKernels fk;
        fk.set(0, 0, ok(1.5e-3, {1.0, 0.1, 0.2, 1.5, 1.2}));
        fk.set(0, 1, ok(1.2e-3, {1.001, 0.0995, 0.2002, 1.49, 1.21}));
        fk.set(0, 3, ok(1.3e-3, {1.002, 0.099, 0.201, 1.48, 1.22}));
        v.fake(fk.kernel_set(), g.x, g.t, g.phi, g.uloc, g.coef, 9, g.ier, true);
    }
    {
        Grid g = exact_form_a();
        FakeKernels fk;
        fk.set(0, 0, ok(2e-2, {1.0, 0.1, 0.2, 2.5, 0.4}));       // converged, below the lower bound
        fk.set(3, 0, ok(4e-2, {1.1, 0.05, 0.2, 0.01, 2.5}));     // converged, pt above the bound
        fk.set(6, 1, ok(3e-2, {1.1, 0.1, 0.05, 0.3, 0.02}));     // px below the bound
        v.fake(fk.kernel_set(), g.x, g.t, g.phi, g.uloc, g.coef, 9, g.ier, true);
    }
    {
        Grid g;
        const Coef c{1.0, 0.1, 0.2, 1.0, 2.0};
        for (int i = 0; i < 9; ++i) g.phi[i] = fit_unstd(9, c, g.x[i], g.t[i]) + (i % 3 == 1 ? 0.4 : -0.2);
        FakeKernels fk;
        fk.set(9, 0, ok(0.6, {1.05, 0.1, 0.19, 1.0, 2.0}));
        fk.set(9, 1, ok(0.5, c));
        fk.set(9, 2, ok(0.55, {0.98, 0.11, 0.2, 1.0, 2.0}));
        v.fake(fk.kernel_set(), g.x, g.t, g.phi, g.uloc, g.coef, 9, g.ier, true);
    }
    return slurp("report_unstd.out");
}

TEST(UnsteadyReport, GoldenReports) {
    for (const VersionEntry& v : versions) {
        SCOPED_TRACE(v.name);
        const std::string got = golden_run(v);
        const std::string path = std::string(VELKOR_TEST_DATA_DIR) + "/unsteady_report_" + v.name + ".out";
        if (std::getenv("VELKOR_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << got;
        const auto want = lines_of(slurp(path));
        const auto have = lines_of(got);
        ASSERT_FALSE(want.empty()) << path;
        for (std::size_t i = 0; i < std::max(want.size(), have.size()); ++i) {
            ASSERT_EQ(i < have.size() ? have[i] : "<missing>", i < want.size() ? want[i] : "<extra>")
                << "line " << i + 1;
        }
        EXPECT_EQ(got.back(), '\n');
    }
}

// The result block of every fit kind: its label, the weighting label of the accepted trial and the four
// coefficient lines (orders in F5.1, constants in 1P,E12.4), for coef = (1.5, 0.25, -0.125, 1.6, 1.3).
TEST(UnsteadyReport, ResultBlockOfEveryKind) {
    const std::string c2 = "  2.5000E-01", c3 = " -1.2500E-01";
    const std::string c4e = "  1.6000E+00", c5e = "  1.3000E+00", c4f = "  1.6", c5f = "  1.3";
    const std::string es = " Error constant in space                    =";
    const std::string et = " Error constant in time                     =";
    const std::string fs1 = " First order error constant in space        =";
    const std::string ft1 = " First order error constant in time         =";
    const std::string ss2 = " Second order error constant in space       =";
    const std::string st2 = " Second order error constant in time        =";
    const std::string opx = " Observed order of grid convergence      px =";
    const std::string opt = " Observed order of time convergence      pt =";
    const std::string ipx = " Imposed order of grid convergence       px =";
    const std::string ipt = " Imposed order of time convergence       pt =";
    const std::string osp = " Observed order of space convergence        =";
    const std::string isp = " Imposed order of space convergence      px =";
    struct Case {
        const char* label;
        std::array<std::string, 4> lines;
    };
    const Case cases[16] = {
        {" p determined in space and time", {es + c2, et + c3, opx + c4f, opt + c5f}},
        {" pt determined in time with px space 1", {es + c2, et + c3, ipx + c4f, opt + c5f}},
        {" pt determined in time with px space 2", {es + c2, et + c3, ipx + c4f, opt + c5f}},
        {" pt determined in time with 2 terms in space", {fs1 + c2, et + c3, ss2 + c4e, opt + c5f}},
        {" px determined in space with pt time 1", {es + c2, et + c3, opx + c4f, ipt + c5f}},
        {" px determined in space with pt time 2", {es + c2, et + c3, opx + c4f, ipt + c5f}},
        {" px determined in space with 2 terms in time", {es + c2, ft1 + c3, osp + c4f, st2 + c5e}},
        {" px space 1 and pt time 1", {es + c2, et + c3, ipx + c4f, ipt + c5f}},
        {" px space 2 and pt time 1", {es + c2, et + c3, ipx + c4f, ipt + c5f}},
        {" px space 1 and pt time 2", {es + c2, et + c3, ipx + c4f, ipt + c5f}},
        {" px space 2 and pt time 2", {es + c2, et + c3, ipx + c4f, ipt + c5f}},
        {" 2 terms in space and pt time 1", {fs1 + c2, et + c3, ss2 + c4e, ipt + c5f}},
        {" 2 terms in space and pt time 2", {fs1 + c2, et + c3, ss2 + c4e, ipt + c5f}},
        {" px space 1 and 2 terms in time", {es + c2, ft1 + c3, isp + c4f, st2 + c5e}},
        {" px space 2 and 2 terms in time", {es + c2, ft1 + c3, isp + c4f, st2 + c5e}},
        {" 2 terms in space and time", {fs1 + c2, ft1 + c3, ss2 + c4e, st2 + c5e}},
    };
    const char* const weight_labels[4] = {" No weights", " Weights from hi and ti", " Huber weights",
                                          " Bisquare weights"};
    for (int ifit = 0; ifit < 16; ++ifit) {
        // Kind 0 bisquare (fit_id 48), kind 12 bisquare (60), kind 15 Huber (47), the others in between.
        const int wm = (ifit + 3) % 4;
        SCOPED_TRACE("kind " + std::to_string(ifit) + " wm " + std::to_string(wm));
        TempCwd cwd;
        Grid g = exact_form_a();
        FakeKernels fk;
        fk.set(ifit, wm, ok(1e-3, {1.5, 0.25, -0.125, 1.6, 1.3}));
        ucalc_unstd_2016(fk.kernel_set(), g.x, g.t, g.phi, g.uloc, g.coef, 9, g.ier, true);
        ASSERT_EQ(g.ier, ifit);
        const auto lines = lines_of(slurp("report_unstd.out"));
        const auto it = std::find(lines.begin(), lines.end(), cases[ifit].label);
        ASSERT_NE(it, lines.end());
        ASSERT_GE(lines.end() - it, 8);
        EXPECT_EQ(it[1], weight_labels[wm]);
        EXPECT_EQ(it[2], " Guess of exact solution                    =  1.5000E+00");
        for (int k = 0; k < 4; ++k) EXPECT_EQ(it[3 + k], cases[ifit].lines[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(it[7], " Factor of safety                           =  1.25");
    }
}

// ---------------------------------------------------------------------------------------------------------
// Oracle: exact form-A data through the real kernels.

// The trial title lines of a report: a label ending in a comma, then a weighting suffix.
std::vector<std::string> title_lines(const std::string& report) {
    static const char* const suffixes[] = {", no weights", ", weights from hi ti", ", weights from hi and ti",
                                           ", Huber weights", ", Bisquare weights"};
    std::vector<std::string> out;
    for (const std::string& l : lines_of(report))
        for (const char* suffix : suffixes)
            if (l.ends_with(suffix)) out.push_back(l);
    return out;
}

TEST(UnsteadyOracle, ExactFormAGivesKindZero) {
    // tanh(3.6) = 0.99850794233232..., so the 2023 factor at rp ~ 0 is 2.125 - 0.875*0.998508 = 1.251306.
    const struct {
        const VersionEntry* v;
        double fs;
        std::size_t trials;
    } cases[] = {{&versions[0], 1.25, 2}, {&versions[1], 1.25, 4}, {&versions[2], 1.2513055504, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v->name);
        TempCwd cwd;
        Grid g = exact_form_a();
        c.v->real(g.x, g.t, g.phi, g.uloc, g.coef, 9, g.ier, true);
        ASSERT_EQ(g.ier, 0);
        const Coef want{1.0, 0.1, 0.2, 1.5, 1.2};
        for (int k = 0; k < 5; ++k) EXPECT_NEAR(g.coef[k], want[k], 1e-9) << k;
        // uloc = Fs*|phi0 - f| + |phi - f| + sd, with f = phi and phi0 = 1: Fs*(0.1 x^1.5 + 0.2 t^1.2).
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(g.uloc[i], c.fs * (g.phi[i] - 1.0), 1e-9) << i;
        const std::string report = slurp("report_unstd.out");
        const auto titles = title_lines(report);
        ASSERT_EQ(titles.size(), c.trials);
        for (const std::string& l : titles) EXPECT_EQ(l.rfind(" Fit px space and pt time,", 0), 0u) << l;
        const auto lines = lines_of(report);
        // Header (5 lines + 9 data lines), one empty line, then the kind-0 section.
        EXPECT_EQ(lines[14], "");
        EXPECT_EQ(lines[15], " Fit px space and pt time, no weights");
        EXPECT_EQ(lines[16].substr(0, 24), "  1.0000E+00  1.0000E-01");
        // With exact data the deviations of the four weightings are rounding noise (about 1e-15), so
        // which weighting wins is not part of the oracle; the kind is.
        EXPECT_NE(report.find(" p determined in space and time\n"), std::string::npos);
    }
}

// On a noisy series no kind-0 fit is accepted: version 2023 writes sixteen sections in its fixed order, the
// values lines of the two-term kinds carrying a seventh number.
TEST(UnsteadyOracle, NoisySeriesRunsEveryKindIn2023) {
    TempCwd cwd;
    Grid g = exact_form_a();
    for (int i = 0; i < 9; ++i) g.phi[i] += (i % 3 == 1 ? 0.05 : -0.03) * (i % 2 ? 1.0 : -1.0);
    ucalc_unstd_2023(g.x, g.t, g.phi, g.uloc, g.coef, 9, g.ier);
    EXPECT_GT(g.ier, 0);
    const auto lines = lines_of(slurp("report_unstd.out"));
    const char* const order[16] = {
        "Fit px space and pt time,",    "px space 1, fit pt time,",      "px space 2, fit pt time,",
        "Fit px space, pt time 1,",     "Fit px space, pt time 2,",      "px space 1, pt time 1,",
        "px space 2, pt time 1,",       "px space 1, pt time 2,",        "px space 2, pt time 2,",
        "2 terms space, fit pt time,",  "2 terms time, fit px space,",   "2 terms space with pt time 1,",
        "2 terms space with pt time 2,", "2 terms time with px space 1,", "2 terms time with px space 2,",
        "2 terms space and time,"};
    std::size_t section = 0, values = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].empty() || lines[i + 1].find(',') == std::string::npos) continue;
        ASSERT_LT(section, 16u);
        const bool two_term = section >= 9;
        // Four fits: title line, then a failure line or the values line.
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string& title = lines[i + 1 + 2 * k];
            const std::string& result = lines[i + 2 + 2 * k];
            EXPECT_EQ(title.rfind(std::string(" ") + order[section], 0), 0u) << title;
            if (result.rfind("  ", 0) == 0 || result.rfind(" -", 0) == 0) {
                EXPECT_EQ(result.size(), two_term ? 84u : 72u) << result;
                ++values;
            }
        }
        ++section;
    }
    EXPECT_EQ(section, 16u);
    EXPECT_GT(values, 0u);
}

// The report is on unless switched off.
TEST(UnsteadyReport, OnByDefault) {
    const char* const names[] = {" Version 2014", " Version 2016", " Version 2023"};
    for (int v = 0; v < 3; ++v) {
        TempCwd cwd;
        Grid g;
        std::fill(g.phi.begin(), g.phi.end(), 3.0);
        if (v == 0) ucalc_unstd_2014(g.x, g.t, g.phi, g.uloc, g.coef, 6, g.ier);
        if (v == 1) ucalc_unstd_2016(g.x, g.t, g.phi, g.uloc, g.coef, 6, g.ier);
        if (v == 2) ucalc_unstd_2023(g.x, g.t, g.phi, g.uloc, g.coef, 6, g.ier);
        const auto lines = lines_of(slurp("report_unstd.out"));
        ASSERT_EQ(lines.size(), 11u);  // the head only: constant data
        EXPECT_EQ(lines[0], names[v]);
        EXPECT_EQ(lines[10], " Smallest value :  3.0000E+00");
    }
}

// Calls with the report off share nothing: several threads at once give the results of serial calls.
TEST(UnsteadyOracle, ConcurrentCallsMatchSerialCalls) {
    Grid g = exact_form_a();
    for (int i = 0; i < 9; ++i) g.phi[i] += (i % 3 == 1 ? 0.05 : -0.03) * (i % 2 ? 1.0 : -1.0);
    for (const VersionEntry& v : versions) {
        SCOPED_TRACE(v.name);
        Grid serial = g;
        v.real(serial.x, serial.t, serial.phi, serial.uloc, serial.coef, 9, serial.ier, false);
        std::vector<Grid> par(4, g);
        std::vector<std::thread> threads;
        for (Grid& p : par)
            threads.emplace_back([&v, &p] { v.real(p.x, p.t, p.phi, p.uloc, p.coef, 9, p.ier, false); });
        for (std::thread& th : threads) th.join();
        for (const Grid& p : par) {
            EXPECT_EQ(p.ier, serial.ier);
            EXPECT_EQ(p.coef, serial.coef);
            EXPECT_EQ(p.uloc, serial.uloc);
        }
    }
}

// The 2014 fall-back example: pfitxt converges unweighted with px = 2.5, pt = 1.0 and fails with
// weights; phase 2 tries kinds 2, 5 and 10 only, phase 3 is skipped, the fall-back fit gets Fs = 3.0.
TEST(UnsteadyReport, Example2014FallBack) {
    TempCwd cwd;
    Grid g = exact_form_a();
    FakeKernels fk;
    fk.set(0, 0, ok(1e-3, {1.0, 0.1, 0.2, 2.5, 1.0}));
    fk.set(5, 0, ok(2e-3, {1.0, 0.1, 0.2, 1.5, 2.0}));
    ucalc_unstd_2014(fk.kernel_set(), g.x, g.t, g.phi, g.uloc, g.coef, 9, g.ier, true);
    EXPECT_EQ(g.ier, 5);
    const std::string report = slurp("report_unstd.out");
    EXPECT_EQ(title_lines(report), (std::vector<std::string>{
                                       " Fit px space and pt time, no weights",
                                       " Fit px space and pt time, weights from hi ti",
                                       " px space 2, fit pt time, no weights",
                                       " px space 2, fit pt time, weights from hi and ti",
                                       " Fit px space, pt time 2, no weights",
                                       " Fit px space, pt time 2, weights from hi and ti",
                                       " px space 2, pt time 2, no weights",
                                       " px space 2, pt time 2, weights from hi and ti",
                                   }));
    EXPECT_NE(report.find(" Factor of safety                           =  3.00\n"), std::string::npos);
    EXPECT_NE(report.find(" Impossible to obtain px for space and pt for time\n"), std::string::npos);
    EXPECT_NE(report.find("\n Singular matrix\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------------------

TEST(StdevUnstd, UnweightedDeviationOverTheFreeDegrees) {
    const std::vector<double> x{1, 2, 4, 1, 2, 4}, t{1, 1, 1, 2, 2, 2};
    const Coef c{1.0, 0.1, 0.2, 1.0, 1.0};  // kind 7: 3 parameters
    std::vector<double> phi(6);
    const double r[6] = {0.1, -0.2, 0.0, 0.3, 0.0, -0.1};
    for (int i = 0; i < 6; ++i) phi[i] = fit_unstd(7, c, x[i], t[i]) + r[i];
    // sum of squares 0.15 over 6 - 3 = 3 degrees of freedom.
    EXPECT_NEAR(stdev_unstd(7, 6, x, t, phi, c), std::sqrt(0.15 / 3.0), 1e-15);
    // Kind 15 has five parameters: one degree of freedom with six points, none with five.
    EXPECT_GT(stdev_unstd(15, 6, x, t, phi, c), 0.0);
    EXPECT_EQ(stdev_unstd(15, 5, x, t, phi, c), 0.0);
    EXPECT_EQ(stdev_unstd(7, 3, x, t, phi, c), 0.0);
    // Fewer points than the kind has parameters (5 for kind 0, 4 for kind 1, 3 for kind 7): no deviation.
    struct TooFew {
        int kind, n;
    };
    for (const TooFew& k : {TooFew{0, 4}, TooFew{15, 1}, TooFew{1, 3}, TooFew{7, 2}, TooFew{7, 0}, TooFew{7, -1},
                            TooFew{0, std::numeric_limits<int>::min()}}) {
        EXPECT_TRUE(std::isnan(stdev_unstd(k.kind, k.n, x, t, phi, c))) << k.kind << " " << k.n;
    }
}

TEST(StdevUnstdDeathTest, KindOutsideRangeStopsWithTheErrorStatus) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::vector<double> v(6, 1.0);
    const Coef c{};
    for (int kind : {16, -1}) {
        SCOPED_TRACE(kind);
        TempCwd cwd;
        const std::string out = (cwd.dir / "stdout.txt").string();
        EXPECT_EXIT(
            {
                if (!std::freopen(out.c_str(), "w", stdout)) std::abort();
                stdev_unstd(kind, 6, v, v, v, c);
            },
            ::testing::ExitedWithCode(1), "");
        const std::string want = kind == 16
            ? " Error in stdev_unstd: ifit value           16  not implemented\n"
            : " Error in stdev_unstd: ifit value           -1  not implemented\n";
        EXPECT_EQ(slurp(out), want);
    }
}

}  // namespace
}  // namespace velkor
