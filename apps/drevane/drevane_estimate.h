// drevane's estimate: the change per iteration, the start line, the fit window of every variable, the
// iterative error from error_iterative, and the outputs of every variable (screen row, Tecplot file, TeX
// table row, gnuplot commands).
//
// The iterative error of a quantity is the sum of the changes still to come. Over a window of the last
// data lines the changes are taken to decay geometrically: a straight line through log10 of the changes
// gives the decay per data line (the slope p) and the last change (the fitted change), and the remaining
// error is the sum of the geometric series, fitted change / (1 − 10^p). The window starts at the first data
// line whose iteration number reaches it_0 and ends after the last change above the tolerance, or, in
// auto mode, where the changes stop decreasing by at least 1 % per line.
//
// Each variable's Tecplot file tec_<root>_<label>.dat holds the changes of the window's data lines up to
// its end (zone 1) and, for a converging fit, 100 points of the fitted decay (zone 2); the gnuplot commands
// plot both zones from it into gnu_<root>_<label>.png. In these file names every "/" of the label is written
// "div" (drevane_file_root), so that no label names a file outside the working folder.
#pragma once

#include "apps/drevane/drevane_history.h"
#include "io/gnuplot.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The output format of every plot: PNG.
inline constexpr int drevane_output_format = 2;

// The root of variable `name`'s file names (tec_<file root>.dat, gnu_<file root>.png): root + "_" + name,
// trailing blanks of both removed, with every "/" of the name written "div" ("a/../x" → "adiv..divx"), so
// that a name taken from a history's header cannot name a file in another folder (the root, the data
// file's name without its folder, holds no "/"). Nothing else is changed, and only file names use it: the
// labels, table rows, screen lines and Tecplot titles keep the name as it stands. Two names that differ
// only in a "/" against a "div" get the same file root.
std::string drevane_file_root(std::string_view root, std::string_view name);
// The Tecplot file of variable `name`: "tec_" + drevane_file_root(root, name) + ".dat".
std::string drevane_tecplot_file(std::string_view root, std::string_view name);

// DPHI: the values themselves for a changes file; otherwise |PHI(i) − PHI(i−1)| / |IT(i) − IT(i−1)| (a
// difference of 0 divides by 1: restarted or merged histories), and line 0 takes the change of line 1.
void drevane_changes(DrevaneRun& run);

// nskip from itbegin, with its echo line; error (the run ends with status 1) after the not-found message
// when no data line before the last one reaches itbegin.
RunStatus drevane_start_line(DrevaneRun& run);

// The y range of the plots from all changes: 1e-10 … 1 when the mean of the changes above tiny is below
// 10 (or there is no such change), else 10^ceil(log10(min)) … 10^floor(log10(max)) over those changes.
struct PlotRange {
    double lower = 1e-10;
    double upper = 1.0;
};
PlotRange drevane_plot_range(std::span<const double> dphi);

// The fit window of one variable.
enum class WindowKind {
    constant,   // no change above tiny: nothing is written for the variable
    too_small,  // fewer than 3 data lines in the window
    ok,
};
struct Window {
    WindowKind kind = WindowKind::ok;
    int iend = 0;           // 1-based number of the window's last data line
    int in1 = 0;            // data lines in the window: iend − nskip
    double tolused = 0.0;   // the tolerance in effect
    bool switched = false;  // the given tolerance was too high: the automatic rule chose the window
};
// By the tolerance: iend = the data line after the last change above it (1 when there is none, at most
// niter); outside auto mode a window that would end at or before nskip + 3 falls back to the automatic
// rule. Automatic rule, from the last data line i_last whose change is at least tiny: k = the last data
// line up to i_last whose change is at least 1.01 times that of i_last (1 when there is none); iend =
// i_last when k is i_last − 1 or later (the changes still decay), else k (the decay ends in a plateau);
// tolused = the 1.01-fold change. When nskip ≥ i_last: iend = niter, tolused = the last change.
Window drevane_window(std::span<const double> dphi, int nskip, double tolerance, bool auto_mode);

// Per variable: true when a later variable has the same file root (drevane_file_root) and a window with enough
// data lines (WindowKind::ok), so that it writes its Tecplot file over this one's. Its files replace this
// one's: this variable's plot is left out, so that gnuplot writes each plot file once (it opens the next
// output before it closes the last one, so a name set twice would end the later plot with the earlier one's
// last buffered bytes), and the shared plot is the later variable's, or none when the later one gets none (a
// diverging fit, a Tecplot file that could not be written). A later variable that writes no files (constant,
// or too few data lines in its window) replaces nothing.
std::vector<bool> drevane_replaced_plots(const DrevaneRun& run, std::span<const Window> windows);

// A run of small changes takes the last larger one: for data lines 2 … iend (1-based), a change below
// 0.01·tolused is replaced by the change of the line before it (after that line's own replacement).
void drevane_carry_forward(std::span<double> dphi, int iend, double tolused);

// The iterative error of variable j over its window: the carry-forward on its changes (in place), then
// error_iterative. ier: 0 converging, 1 diverging (−1 only for a window outside the data).
struct Estimate {
    double err_it = 0.0;    // remaining iterative error: dphi_fit / (1 − 10^p)
    double p = 0.0;         // decay of log10 of the change per data line
    double dphi_fit = 0.0;  // fitted change at the window's last data line
    int ier = 0;
};
Estimate drevane_estimate(DrevaneRun& run, int j, const Window& w);

// The error in percent of the last value in the window, six characters: "     -" for a changes file,
// " >>100" above 1000 %, else F6.1 above 100, F6.2 above 10, F6.3 below.
std::string drevane_percentage_text(double err_it, double phi_end, bool changes);

// The fit zone of a variable's Tecplot file, from its empty line on: the zone line with the slope and the
// tolerance level, and 100 points of the fitted decay, x = 0.01·k·IT(iend) and y = dphi_fit·10^(p·(0.01·k
// ·iend − iend)), k = 1 … 100: the last point is (IT(iend), dphi_fit).
std::string drevane_fit_zone(double p, double tolused, double dphi_fit, std::int32_t it_end, int iend);

// The steps after the start line: the screen table header, the plot range, the gnuplot script's header and the
// TeX table's opening lines, every variable (window, Tecplot file, fit, screen row, table row, plot commands,
// but none for a variable whose files a later one replaces: drevane_replaced_plots), the closing lines of the
// TeX table. False when an output file could not be written (each such failure is reported where it happens; a
// variable whose Tecplot file cannot be written whole, its close included, is left out: an ERROR line instead
// of its screen row, no table row, no plot commands) or a variable was left out with an ERROR line (too few
// data lines in its window). `script` keeps the first failed write of the gnuplot script, which ends its
// writing.
bool drevane_analyse(DrevaneRun& run, GnuplotScript& script);

// gnuplot on the script: every plot of the run. False when gnuplot ended with an error status or left a plot
// file of the script missing, empty or cut short, or when the script could not be written whole (then
// nothing runs).
bool drevane_plots(const DrevaneRun& run, const GnuplotScript& script);

}  // namespace velkor
