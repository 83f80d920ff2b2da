#include "apps/drevane/drevane_estimate.h"

#include "io/io.h"
#include "../../io/capture.h"
#include "../../io/scratch_dir.h"
#include "../../io/work_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::capture_stdout;
using testing_support::read_text;
using testing_support::split_lines;
using testing_support::WorkDir;

// A history in memory: iteration numbers and one column of values per variable, labelled 1, 2, ….
DrevaneRun history(const std::vector<std::int32_t>& it, const std::vector<std::vector<double>>& columns,
                   bool changes = false) {
    DrevaneRun run;
    run.root = "h";
    run.changes = changes;
    run.niter = static_cast<int>(it.size());
    run.nvar = static_cast<int>(columns.size());
    run.IT = it;
    for (std::size_t j = 0; j < columns.size(); ++j) {
        EXPECT_EQ(columns[j].size(), it.size());
        run.PHI.insert(run.PHI.end(), columns[j].begin(), columns[j].end());
        run.VARNAME.push_back(std::to_string(j + 1));
    }
    run.DPHI.assign(run.PHI.size(), 0.0);
    return run;
}

std::vector<std::int32_t> numbers(int n, std::int32_t first = 1, std::int32_t step = 1) {
    std::vector<std::int32_t> it;
    for (int i = 0; i < n; ++i) it.push_back(first + step * i);
    return it;
}

std::vector<double> column_of(const DrevaneRun& run, int j) {
    const auto c = column(run.DPHI, run.niter, j);
    return {c.begin(), c.end()};
}

// The two numbers of a free-format row.
std::pair<double, double> row_values(const std::string& row) {
    std::istringstream s(row);
    double x = 0.0;
    double y = 0.0;
    s >> x >> y;
    EXPECT_FALSE(s.fail()) << row;
    return {x, y};
}

// A geometric decay of the values, phi_i = 1 − r^i with IT = i, has the changes (1 − r)·r^(i−1): on the
// window after the first line (whose change is a copy of the second) their logarithms lie on a straight
// line of slope log10(r) without scatter, so the fit reproduces the last change and the estimate is the
// geometric series from it, DPHI(iend)/(1 − r).
TEST(DrevaneEstimate, GeometricHistoryOracle) {
    struct Case {
        double r;
        int n;
        double tolerance;  // relative deviation from the oracle allowed
    };
    const std::vector<Case> cases = {
        // 1 − 10^−i is not a double: every value carries up to 2^−53 of rounding, that is 1.2e-11 of
        // the last change 9e-6; the scatter it gives the logarithms enters the estimate.
        {0.1, 6, 1e-10},
        // 1 − 2^−i and its changes are exact: only the fit's own arithmetic rounds. Its sums over a dozen
        // logarithms up to 3.3 in magnitude carry a few 1e-16, which the power of ten turns into a few
        // 1e-15 of the estimate.
        {0.5, 12, 5e-15},
    };
    for (const Case& c : cases) {
        std::vector<double> phi;
        for (int i = 1; i <= c.n; ++i) phi.push_back(1.0 - std::pow(c.r, i));
        DrevaneRun run = history(numbers(c.n), {phi});
        run.itbegin = 2;
        run.auto_mode = true;
        run.tolerance = tiny_value;
        drevane_changes(run);
        capture_stdout([&] { EXPECT_EQ(drevane_start_line(run), RunStatus::go_on); });
        EXPECT_EQ(run.nskip, 1);

        const Window w = drevane_window(column(run.DPHI, run.niter, 0), run.nskip, run.tolerance, run.auto_mode);
        EXPECT_EQ(w.kind, WindowKind::ok);
        EXPECT_EQ(w.iend, c.n);
        EXPECT_EQ(w.in1, c.n - 1);
        const double last = at(run.DPHI, run.niter, c.n - 1, 0);

        const Estimate e = drevane_estimate(run, 0, w);
        EXPECT_EQ(e.ier, 0);
        const double oracle = last / (1.0 - c.r);
        EXPECT_LE(std::fabs(e.err_it / oracle - 1.0), c.tolerance) << c.r << ": " << e.err_it << " " << oracle;
        EXPECT_LE(std::fabs(e.dphi_fit / last - 1.0), c.tolerance) << c.r;
        EXPECT_LE(std::fabs(e.p - std::log10(c.r)), c.tolerance) << c.r << ": " << e.p;
    }
}

TEST(DrevaneEstimate, ChangesPerIteration) {
    struct Case {
        std::vector<std::int32_t> it;
        std::vector<double> phi;
        std::vector<double> dphi;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3, 4}, {1.0, 3.0, 2.0, 2.5}, {2.0, 2.0, 1.0, 0.5}},
        // Written every 10 iterations: the change per iteration.
        {{1000, 1010, 1020}, {0.0, 5.0, 5.5}, {0.5, 0.5, 0.05}},
        // A restart repeats numbers: the change over the distance of the numbers ...
        {{1, 2, 3, 2, 3}, {1.0, 2.0, 4.0, 2.0, 1.0}, {1.0, 1.0, 2.0, 2.0, 1.0}},
        {{10, 20, 30, 10, 20}, {1.0, 2.0, 4.0, 2.0, 1.0}, {0.1, 0.1, 0.2, 0.1, 0.1}},
        // ... over 1 iteration for a repeated number ...
        {{1, 2, 2, 3}, {1.0, 2.0, 4.0, 4.0}, {1.0, 1.0, 2.0, 0.0}},
        // ... and over the distance of numbers more than 2^31 apart.
        {{-2000000000, 2000000000}, {0.0, 4.0}, {1e-9, 1e-9}},
    };
    for (const Case& c : cases) {
        DrevaneRun run = history(c.it, {c.phi});
        drevane_changes(run);
        EXPECT_EQ(column_of(run, 0), c.dphi);
    }

    // A changes file is its own changes; a single data line keeps its change 0 without a copy.
    DrevaneRun changes = history({1, 2, 3}, {{3.0, -2.0, 1.0}, {4.0, 5.0, 6.0}}, true);
    drevane_changes(changes);
    EXPECT_EQ(changes.DPHI, changes.PHI);
    DrevaneRun single = history({5}, {{3.0}});
    drevane_changes(single);
    EXPECT_EQ(single.DPHI, (std::vector<double>{0.0}));
}

TEST(DrevaneEstimate, StartLine) {
    struct Case {
        std::vector<std::int32_t> it;
        std::int32_t itbegin;
        RunStatus status;
        int nskip;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{10, 20, 30, 40}, 5, RunStatus::go_on, 0, "nskip     = 0\n"},
        {{10, 20, 30, 40}, 20, RunStatus::go_on, 1, "nskip     = 1\n"},
        {{10, 20, 30, 40}, 21, RunStatus::go_on, 2, "nskip     = 2\n"},
        // The last line is there, but a window cannot start on it.
        {{10, 20, 30, 40}, 40, RunStatus::error, 0,
         "\nERROR: starting iteration number 40 not found\n       largest iteration number in file: 40\n"},
        {{10, 20, 30, 40}, 41, RunStatus::error, 0,
         "\nERROR: starting iteration number 41 not found\n       largest iteration number in file: 40\n"},
        // The first line that reaches it_0 counts, also in a restarted history.
        {{10, 50, 20, 30}, 40, RunStatus::go_on, 1, "nskip     = 1\n"},
        {{10, 50, 20, 30}, 51, RunStatus::error, 0,
         "\nERROR: starting iteration number 51 not found\n       largest iteration number in file: 50\n"},
        {{7}, 0, RunStatus::error, 0,
         "\nERROR: starting iteration number 0 not found\n       largest iteration number in file: 7\n"},
    };
    for (const Case& c : cases) {
        DrevaneRun run = history(c.it, {std::vector<double>(c.it.size(), 1.0)});
        run.itbegin = c.itbegin;
        RunStatus status = RunStatus::go_on;
        const std::string out = capture_stdout([&] { status = drevane_start_line(run); });
        EXPECT_EQ(status, c.status) << c.itbegin;
        EXPECT_EQ(run.nskip, c.nskip) << c.itbegin;
        EXPECT_EQ(out, c.out);
    }
}

TEST(DrevaneEstimate, PlotRange) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> dphi;
        double lower;
        double upper;
    };
    const std::vector<Case> cases = {
        // A mean below 10: the fixed range, whatever the changes.
        {{1e-20, 1e-30, 0.0}, 1e-10, 1.0},
        {{50.0, 1e-3, 1e-3, 1e-3, 1e-3, 1e-3}, 1e-10, 1.0},
        {{9.99, 9.99}, 1e-10, 1.0},
        // Changes from 0.003 to 5000: the powers of ten inside them.
        {{0.003, 5000.0, 20.0}, 0.01, 1000.0},
        // Zero changes do not count in the mean or the minimum.
        {{0.0, 0.0, 0.0, 40.0, 0.5}, 1.0, 10.0},
        // One decade: the lower bound above the upper one.
        {{20.0, 30.0}, 100.0, 10.0},
        {{10.0, 100.0}, 10.0, 100.0},
        // No change above tiny (or none at all): the fixed range.
        {{0.0, tiny_value}, 1e-10, 1.0},
        {{}, 1e-10, 1.0},
        // An infinite change is held at the largest power of ten.
        {{inf, 1.0}, 1.0, 1e308},
    };
    for (const Case& c : cases) {
        const PlotRange r = drevane_plot_range(c.dphi);
        EXPECT_EQ(r.lower, c.lower) << c.dphi.size();
        EXPECT_EQ(r.upper, c.upper) << c.dphi.size();
    }
}

// Changes 2^(40−i)·1.5e-6 are above 1e-6 up to line 40 and below it from line 41 on.
std::vector<double> crossing_at_40(int n) {
    std::vector<double> d;
    for (int i = 1; i <= n; ++i) d.push_back(1.5e-6 * std::pow(2.0, 40 - i));
    return d;
}

std::vector<double> decay(int n, double first, double r) {
    std::vector<double> d;
    for (int i = 0; i < n; ++i) d.push_back(first * std::pow(r, i));
    return d;
}

TEST(DrevaneEstimate, Window) {
    const double tiny = tiny_value;
    std::vector<double> plateau = decay(20, 1.0, 0.5);  // down to line 20, then within 1 % of the last change
    for (int i = 0; i < 10; ++i) plateau.push_back(plateau[19] * (i % 2 == 0 ? 1.004 : 0.998));
    std::vector<double> zero_tail = decay(8, 1.0, 0.5);  // exactly 0 from line 9 on
    zero_tail.resize(15, 0.0);
    std::vector<double> linear(12, 1e-8);
    std::vector<double> flat_then_drop = {4.0, 4.0, 4.0, 4.0, 2.0, 1.0, 0.5, 0.25};

    struct Case {
        std::string what;
        std::vector<double> dphi;
        int nskip;
        double tolerance;
        bool auto_mode;
        WindowKind kind;
        int iend;
        double tolused;
        bool switched;
    };
    const std::vector<Case> cases = {
        {"tolerance example", crossing_at_40(60), 0, 1e-6, false, WindowKind::ok, 41, 1e-6, false},
        {"tolerance below every change", crossing_at_40(60), 5, 1e-30, false, WindowKind::ok, 60, 1e-30, false},
        {"decreasing, auto", decay(30, 1.0, 0.5), 3, tiny, true, WindowKind::ok, 30, 1.01 * std::pow(0.5, 29), false},
        {"final plateau, auto", plateau, 0, tiny, true, WindowKind::ok, 19, 1.01 * plateau[29], false},
        {"exact zeros at the end, auto", zero_tail, 2, tiny, true, WindowKind::ok, 8, 1.01 * zero_tail[7], false},
        {"zeros from nskip + 1 on, auto", zero_tail, 8, tiny, true, WindowKind::ok, 15, 0.0, false},
        {"zeros from nskip + 1 on, tolerance", zero_tail, 8, 1e-3, false, WindowKind::ok, 15, 0.0, true},
        {"tolerance too high", decay(30, 1.0, 0.5), 3, 0.2, false, WindowKind::ok, 30, 1.01 * std::pow(0.5, 29),
         true},
        {"window just long enough", decay(30, 1.0, 0.5), 3, std::pow(0.5, 5.5), false, WindowKind::ok, 7,
         std::pow(0.5, 5.5), false},
        {"flat start, auto", flat_then_drop, 0, tiny, true, WindowKind::ok, 8, 1.01 * 0.25, false},
        {"no decay, auto", linear, 0, tiny, true, WindowKind::too_small, 1, 1.01 * 1e-8, false},
        {"no decay below the tolerance", linear, 0, 1e-6, false, WindowKind::too_small, 1, 1.01 * 1e-8, true},
        {"window of 2 lines", decay(10, 1.0, 0.5), 8, tiny, true, WindowKind::too_small, 10, 1.01 * std::pow(0.5, 9),
         false},
        {"constant", {0.0, tiny, 0.0}, 0, 1e-6, false, WindowKind::constant, 0, 0.0, false},
    };
    for (const Case& c : cases) {
        const Window w = drevane_window(c.dphi, c.nskip, c.tolerance, c.auto_mode);
        EXPECT_EQ(w.kind, c.kind) << c.what;
        if (c.kind == WindowKind::constant) continue;
        EXPECT_EQ(w.iend, c.iend) << c.what;
        EXPECT_EQ(w.in1, c.iend - c.nskip) << c.what;
        EXPECT_EQ(w.tolused, c.tolused) << c.what;
        EXPECT_EQ(w.switched, c.switched) << c.what;
    }
}

TEST(DrevaneEstimate, CarryForward) {
    struct Case {
        std::vector<double> dphi;
        int iend;
        double tolused;
        std::vector<double> result;
    };
    const std::vector<Case> cases = {
        {{3e-4, 5e-7, 2e-7, 1e-4}, 4, 1e-4, {3e-4, 3e-4, 3e-4, 1e-4}},
        // The first line is never replaced; lines after iend are left alone; 0.01·tolused itself stays.
        {{5.0, 0.2, 1.0, 0.2, 0.2}, 4, 100.0, {5.0, 5.0, 1.0, 1.0, 0.2}},
        {{1.0, 0.0, 0.0}, 3, 0.0, {1.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        std::vector<double> d = c.dphi;
        drevane_carry_forward(d, c.iend, c.tolused);
        EXPECT_EQ(d, c.result);
    }
}

TEST(DrevaneEstimate, PercentageTexts) {
    struct Case {
        double err;
        double phi;
        bool changes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {1000.5, 100.0, false, " >>100"}, {1000.0, 100.0, false, "1000.0"}, {999.0, 100.0, false, " 999.0"},
        {100.5, -100.0, false, " 100.5"}, {100.0, 100.0, false, "100.00"}, {12.346, 100.0, false, " 12.35"},
        {10.0, 100.0, false, "10.000"},   {0.5, 100.0, false, " 0.500"},  {-0.5, 100.0, false, " 0.500"},
        {1e-9, 100.0, false, " 0.000"},   {1.0, 0.0, false, " >>100"},   {5.0, 100.0, true, "     -"},
    };
    for (const Case& c : cases) EXPECT_EQ(drevane_percentage_text(c.err, c.phi, c.changes), c.text) << c.err;
}

// The fit zone runs over 0.01·IT(iend) … IT(iend) in x while its exponent counts data lines.
TEST(DrevaneEstimate, FitZone) {
    struct Case {
        double p;
        double tolused;
        double fit;
        std::int32_t it_end;
        int iend;
        std::string zone;
    };
    const std::vector<Case> cases = {
        // A history from iteration 1000 written every 10 iterations: data line 5 is iteration 1040.
        {-1.0, 1.01e-6, 1e-3, 1040, 5, R"( ZONE T="Fit p=-1.000, level 10<sup>-6</sup> " F=POINT, I= 100)"},
        {-0.0126, 3.2e-5, 2.5e-7, 300, 300, R"( ZONE T="Fit p=-0.013, level 10<sup>-4</sup> " F=POINT, I= 100)"},
        // A tolerance of 0 has the level of tiny; numbers near 2^31 are no overflow.
        {-2.0, 0.0, 1.0, 2147483647, 3, R"( ZONE T="Fit p=-2.000, level 10<sup>-308</sup> " F=POINT, I= 100)"},
    };
    for (const Case& c : cases) {
        const std::string text = drevane_fit_zone(c.p, c.tolused, c.fit, c.it_end, c.iend);
        const std::vector<std::string> lines = split_lines(text);
        ASSERT_EQ(lines.size(), 102u);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], c.zone);
        for (const int k : {1, 50, 100}) {
            const auto [x, y] = row_values(lines[static_cast<std::size_t>(k + 1)]);
            const double n = c.iend;
            const double x_want = 0.01 * k * static_cast<double>(c.it_end);
            const double y_want = c.fit * std::pow(10.0, c.p * (0.01 * k * n - n));
            EXPECT_NEAR(x, x_want, 1e-14 * x_want) << k;
            EXPECT_NEAR(y, y_want, 1e-14 * y_want) << k;
        }
        // The last point is the fitted change on the last data line.
        EXPECT_EQ(row_values(lines[101]), std::make_pair(static_cast<double>(c.it_end), c.fit));
    }
    // A slope too wide for its field.
    EXPECT_EQ(split_lines(drevane_fit_zone(-1234567.0, 0.5, 1.0, 3, 3))[1],
              R"( ZONE T="Fit p=**********, level 10<sup>0</sup> " F=POINT, I= 100)");
}

// File roots: root + "_" + name without trailing blanks, every "/" written "div" and nothing else changed
// (quotes, backslashes, "<sub>" and blanks inside stay as they are).
TEST(DrevaneEstimate, FileRoots) {
    struct Case {
        std::string root, name, file_root;
    };
    const std::vector<Case> cases = {
        {"hull_force", "X", "hull_force_X"},
        {"hull_force  ", "C_m  ", "hull_force_C_m"},
        {"hull_force", "a/../../x", "hull_force_adiv..div..divx"},
        {"h", "//", "h_divdiv"},
        {"h", "L_\\infty(u)", "h_L_\\infty(u)"},
        {"h", "p'", "h_p'"},
        {"h", "<sub>a</sub>", "h_<sub>a<divsub>"},
        {"h", "a\\/b c", "h_a\\divb c"},
    };
    for (const Case& c : cases) EXPECT_EQ(drevane_file_root(c.root, c.name), c.file_root) << c.name;
}

// A variable's plot is left out when a later variable with the same file root writes its files (its window
// has enough data lines), so that gnuplot writes each plot file once. The roots are compared as file names: a "/"
// against a "div" and trailing blanks match, letter case does not. A later variable without a fit window
// (constant, too few data lines) writes nothing and replaces nothing, so an earlier one keeps its plot; of
// three with one root, each is replaced by the last one after it that writes.
TEST(DrevaneEstimate, ReplacedPlots) {
    const WindowKind ok = WindowKind::ok;
    const WindowKind constant = WindowKind::constant;
    const WindowKind too_small = WindowKind::too_small;
    struct Case {
        std::string what;
        std::vector<std::string> names;
        std::vector<WindowKind> kinds;
        std::vector<bool> replaced;
    };
    const std::vector<Case> cases = {
        {"no variable", {}, {}, {}},
        {"no shared root", {"X", "Z", "M"}, {ok, ok, ok}, {false, false, false}},
        {"a name twice, the later one with a fit", {"C_D", "C_D"}, {ok, ok}, {true, false}},
        {"a slash against div", {"a/b", "adivb"}, {ok, ok}, {true, false}},
        {"div against a slash", {"adivb", "a/b"}, {ok, ok}, {true, false}},
        {"trailing blanks", {"C_D  ", "C_D"}, {ok, ok}, {true, false}},
        {"letter case", {"C_D", "c_d"}, {ok, ok}, {false, false}},
        {"three of one root", {"//", "/div", "divdiv"}, {ok, ok, ok}, {true, true, false}},
        {"pairs interleaved", {"A", "B", "A", "B"}, {ok, ok, ok, ok}, {true, true, false, false}},
        {"the later one constant", {"C_D", "C_D"}, {ok, constant}, {false, false}},
        {"the later one too small", {"C_D", "C_D"}, {ok, too_small}, {false, false}},
        {"the earlier one constant", {"C_D", "C_D"}, {constant, ok}, {true, false}},
        {"the earlier one too small", {"C_D", "C_D"}, {too_small, ok}, {true, false}},
        {"three, the last one constant", {"C_D", "C_D", "C_D"}, {ok, ok, constant}, {true, false, false}},
        {"three, the middle one constant", {"C_D", "C_D", "C_D"}, {ok, constant, ok}, {true, true, false}},
        {"three, none after the first with a fit", {"C_D", "C_D", "C_D"}, {ok, too_small, constant},
         {false, false, false}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.names.size(), c.kinds.size()) << c.what;
        DrevaneRun run;
        run.root = "h";
        run.VARNAME = c.names;
        run.nvar = static_cast<int>(c.names.size());
        std::vector<Window> windows;
        for (const WindowKind kind : c.kinds) windows.push_back({.kind = kind});
        EXPECT_EQ(drevane_replaced_plots(run, windows), c.replaced) << c.what;
    }
}

// The analysis of a history of five variables: a converging one, a constant one, one whose changes all lie
// below the tolerance (the automatic rule takes over), one whose changes grow, one without any decay.
TEST(DrevaneEstimate, AnalysisOfEveryVariable) {
    const WorkDir dir;
    const int n = 12;
    std::vector<double> converging;
    std::vector<double> below;
    std::vector<double> growing;
    std::vector<double> level;
    for (int i = 1; i <= n; ++i) {
        converging.push_back(2.0 - std::pow(0.1, i));
        below.push_back(1e-7 * (1.0 - std::pow(0.5, i)));
        growing.push_back(std::pow(2.0, i));
        level.push_back(1e-8 * i);
    }
    DrevaneRun run = history(numbers(n), {converging, std::vector<double>(n, 3.0), below, growing, level});
    run.tolerance = 1e-6;
    drevane_changes(run);
    run.nskip = 1;  // the window starts after the first line, whose change is a copy of the second
    GnuplotScript gnuplot_script;
    const std::string out = capture_stdout([&] { drevane_analyse(run, gnuplot_script); });
    const std::vector<std::string> lines = split_lines(out);
    ASSERT_EQ(lines.size(), 18u) << out;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Var It_no  n_it   dPhi_no dPhi_no_fit Error_it     %       p");
    EXPECT_EQ(lines[2].substr(0, 19), "  1     7     6  9.");  // iend 7: the line after 9e-6 at line 6
    EXPECT_EQ(lines[2].size(), 60u);
    EXPECT_EQ(lines[3], "  2  Variable 2 is constant");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "WARNING: tolerance level too high for current changes in variable 3");
    EXPECT_EQ(lines[6], "         Switching to Auto tolerance level...");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8].substr(0, 19), "  3    12    11  2.");
    EXPECT_EQ(lines[9], " Divergence for Variable 4");
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11], "WARNING: tolerance level too high for current changes in variable 5");
    EXPECT_EQ(lines[12], "         Switching to Auto tolerance level...");
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], " ERROR: number of iterations is too small for variable 5");
    EXPECT_EQ(lines[15], "nskip      = 1");
    EXPECT_EQ(lines[16], "iend       = 1");
    EXPECT_EQ(lines[17], "iend-nskip = 0");

    // Tecplot files for the variables with a window; the diverging one holds its data zone only.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"plot_kvr.gplot", "table_h.tex", "tec_h_1.dat", "tec_h_3.dat",
                                                     "tec_h_4.dat"}));
    const std::vector<std::string> tec1 = split_lines(read_text("tec_h_1.dat"));
    ASSERT_EQ(tec1.size(), 1u + 1u + 7u + 1u + 1u + 100u);
    EXPECT_EQ(tec1[0], R"( variables= "iteration" "<greek>D</greek><greek>f</greek><sub>1</sub>")");
    EXPECT_EQ(tec1[1], R"( ZONE T="Variable1 " F=POINT, I=7)");
    EXPECT_EQ(tec1[9], "");
    EXPECT_EQ(tec1[10].substr(0, 32), R"( ZONE T="Fit p=-1.000, level 10<)");
    const std::vector<std::string> tec4 = split_lines(read_text("tec_h_4.dat"));
    ASSERT_EQ(tec4.size(), 1u + 1u + 12u);
    EXPECT_EQ(tec4[1], R"( ZONE T="Variable4 " F=POINT, I=12)");

    // One table row and one plot block per reported variable.
    const std::string table = read_text("table_h.tex");
    EXPECT_NE(table.find("\\ensuremath{1} & "), std::string::npos);
    EXPECT_NE(table.find("\\ensuremath{3} & "), std::string::npos);
    EXPECT_EQ(table.find("\\ensuremath{4}"), std::string::npos);
    const std::string script = read_text("plot_kvr.gplot");
    EXPECT_NE(script.find("set output \"gnu_h_1.png\""), std::string::npos);
    EXPECT_NE(script.find("set output \"gnu_h_3.png\""), std::string::npos);
    EXPECT_EQ(script.find("gnu_h_4"), std::string::npos);
    EXPECT_EQ(script.find("gnu_h_5"), std::string::npos);
}

}  // namespace
}  // namespace velkor

namespace velkor {
namespace {

namespace fs = std::filesystem;
using testing_support::run_in_child;
using testing_support::ScratchDir;
using testing_support::slurp;

// A Tecplot file that the disk cuts short: the first bytes reach it and a later write, or the write of the
// buffer at its close, fails (here: a file-size limit of 8192 bytes, with the signal it raises ignored, so
// that the write fails instead). Its variable is left out whole: an ERROR line instead of the screen row, no
// table row, no plot commands; the variable whose file stays below the limit is reported as always.
TEST(DrevaneEstimate, TecplotFileCutShortLeavesTheVariableOut) {
    const ScratchDir base("drevane_cut");
    const fs::path work = base / "work";
    fs::create_directory(work);
    const int n = 160;
    std::vector<double> quick;  // window of 7 lines: its file holds some 5300 bytes
    std::vector<double> slow;   // window of some 110 lines: its file needs some 9500 bytes
    for (int i = 1; i <= n; ++i) {
        quick.push_back(2.0 - std::pow(0.1, i));
        slow.push_back(1.0 - std::pow(0.9, i));
    }
    DrevaneRun run = history(numbers(n), {quick, slow});
    run.tolerance = 1e-6;
    drevane_changes(run);
    run.nskip = 1;
    const int status = run_in_child(work, "/usr/bin:/bin", base / "out.txt", base / "err.txt", [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8192, 8192};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
        GnuplotScript script;
        if (drevane_analyse(run, script)) ::_exit(0);
        console_flush();
        ::_exit(7);
    });
    EXPECT_EQ(status, 7);
    const std::vector<std::string> lines = split_lines(slurp(base / "out.txt"));
    ASSERT_EQ(lines.size(), 4u) << slurp(base / "out.txt");
    EXPECT_EQ(lines[2].substr(0, 19), "  1     7     6  9.");
    EXPECT_EQ(lines[3], " ERROR: Cannot write to tec_h_2.dat");
    EXPECT_EQ(slurp(base / "err.txt"), "");

    const std::string whole = slurp(work / "tec_h_1.dat");
    EXPECT_LT(whole.size(), 8192u);
    EXPECT_EQ(split_lines(whole).size(), 1u + 1u + 7u + 1u + 1u + 100u);
    EXPECT_EQ(fs::file_size(work / "tec_h_2.dat"), 8192u);  // what reached the file stays
    const std::string table = slurp(work / "table_h.tex");
    EXPECT_NE(table.find("\\ensuremath{1} & "), std::string::npos);
    EXPECT_EQ(table.find("\\ensuremath{2}"), std::string::npos);
    const std::string script = slurp(work / "plot_kvr.gplot");
    EXPECT_NE(script.find("tec_h_1.dat"), std::string::npos);
    EXPECT_EQ(script.find("tec_h_2.dat"), std::string::npos);
}

}  // namespace
}  // namespace velkor
