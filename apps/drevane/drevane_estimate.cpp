#include "apps/drevane/drevane_estimate.h"

#include "fit/tarsel_tools.h"
#include "io/gnuplot.h"
#include "io/gnuplot_run.h"
#include "io/io.h"
#include "io/labels.h"
#include "io/tex_table.h"
#include "util/console.h"
#include "util/file_channels.h"
#include "util/fortran_format.h"
#include "util/text_trim.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace velkor {
namespace {

// The data zone of a variable's Tecplot file after its first line: the zone line and the changes of data
// lines 1 … iend, each at least tiny so that the logarithmic plot shows every point.
std::string tecplot_data_zone(const DrevaneRun& run, int j, std::span<const double> dphi, int iend) {
    static const FortranLayout zone = fmt_parse(R"fmt((' ZONE T="Variable',I0,' " F=POINT, I=',I0))fmt");
    std::string text = fmt_str(zone, j + 1, iend);
    text.push_back('\n');
    for (int i = 0; i < iend; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        text += fmt_free(run.IT[k], std::max(tiny_value, dphi[k]));
        text.push_back('\n');
    }
    return text;
}

// Window, Tecplot file, fit and reports of variable j. False when one of its output files could not be
// written (a variable whose Tecplot file could not be written whole is left out), or when its window is too
// short for a fit (the variable is left out with an ERROR line). A variable whose files a later one replaces
// (`replaced`) writes no plot commands.
//
// The whole Tecplot file is written and closed before anything of the estimate is reported: a write that
// fails late (a disk that fills up shows only when the file's buffer is written out at its close) must not
// leave a screen row, a table row and plot commands behind for a file that is cut short.
bool drevane_variable(DrevaneRun& run, int j, const Window& w, bool replaced, TexTable& table,
                      GnuplotScript& script) {
    static const FortranLayout constant_line = fmt_parse("(1P,I3,A)");
    static const FortranLayout warning_line = fmt_parse("(/,A)");
    static const FortranLayout switch_line = fmt_parse("(A,/)");
    static const FortranLayout int_line = fmt_parse("(A,I0)");
    static const FortranLayout first_line = fmt_parse(R"fmt((1X,'variables= "iteration" "',A,'"'))fmt");
    static const FortranLayout divergence_line = fmt_parse("(' Divergence for Variable ',I0)");
    static const FortranLayout screen_row = fmt_parse("(1P,I3,2I6,E10.2,TR2,E10.2,E9.1,A6,0P,F8.3)");

    const std::string name(trim_right(run.VARNAME[static_cast<std::size_t>(j)]));
    const std::span<double> dphi = column(run.DPHI, run.niter, j);

    if (w.kind == WindowKind::constant) {
        out_fmt(constant_line, j + 1, "  Variable " + name + " is constant");
        return true;
    }
    if (w.switched) {
        out_fmt(warning_line, "WARNING: tolerance level too high for current changes in variable " + name);
        out_fmt(switch_line, "         Switching to Auto tolerance level...");
    }
    if (w.kind == WindowKind::too_small) {
        out_free("ERROR: number of iterations is too small for variable " + name);
        out_fmt(int_line, "nskip      = ", run.nskip);
        out_fmt(int_line, "iend       = ", w.iend);
        out_fmt(int_line, "iend-nskip = ", w.in1);
        return false;  // an output the run should have made
    }

    const std::string file_root = drevane_file_root(run.root, name);
    const std::string tecplot_file = drevane_tecplot_file(run.root, name);
    int unit = -1;
    if (channel_open_new(tecplot_file, ChannelMode::write, unit) != 0) {
        out_free("ERROR: Cannot open " + tecplot_file + " for output");
        return false;
    }
    const std::string label = run.varnames ? "\\Delta" + name : "\\Delta\\phi_{" + name + "}";
    // The estimate's carry-forward replaces small changes in place: the data zone shows them as fitted.
    const Estimate e = drevane_estimate(run, j, w);
    std::string text = fmt_str(first_line, tex2tec(label));
    text.push_back('\n');
    text += tecplot_data_zone(run, j, dphi, w.iend);
    // Status −1 (a window outside the data) cannot arise from a window chosen above; it is reported as
    // the divergence is, so that no estimate is shown for it. A diverging fit has no fit zone.
    const std::size_t last = static_cast<std::size_t>(w.iend - 1);
    if (e.ier == 0) text += drevane_fit_zone(e.p, w.tolused, e.dphi_fit, run.IT[last], w.iend);
    const int written = channel_write(unit, text);
    const int closed = channel_close(unit);
    if (written != 0 || closed != 0) {
        // The file keeps what reached it; the variable is left out whole.
        out_free("ERROR: Cannot write to " + tecplot_file);
        return false;
    }
    if (e.ier != 0) {
        out_fmt(divergence_line, j + 1);
        return true;
    }

    const double phi_end = at(run.PHI, run.niter, w.iend - 1, j);
    const std::string percentage = drevane_percentage_text(e.err_it, phi_end, run.changes);
    out_fmt(screen_row, j + 1, run.IT[last], w.in1, dphi[last], e.dphi_fit, e.err_it, percentage, e.p);

    std::string cell = "$";
    cell += trim_right(percentage);
    cell += "\\%$";
    if (run.changes) cell = nicetex(e.err_it);
    io_w_table_iterr(name, phi_end, cell, table);
    if (replaced) return true;
    return io_w_gnuplot_iterr(drevane_output_format, label, file_root, percentage, script) == 0;
}

}  // namespace

std::string drevane_file_root(std::string_view root, std::string_view name) {
    std::string out(trim_right(root));
    out.push_back('_');
    // Character by character rather than with strrep, which cuts its result at twice the text's length.
    for (const char c : trim_right(name)) {
        if (c == '/') {
            out.append("div");
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string drevane_tecplot_file(std::string_view root, std::string_view name) {
    return "tec_" + drevane_file_root(root, name) + ".dat";
}

std::vector<bool> drevane_replaced_plots(const DrevaneRun& run, std::span<const Window> windows) {
    std::vector<bool> replaced(windows.size(), false);
    // Walking back from the last variable: the file roots that a later variable writes.
    std::unordered_set<std::string> written_later;
    for (std::size_t j = windows.size(); j-- > 0;) {
        const std::string file_root = drevane_file_root(run.root, run.VARNAME[j]);
        replaced[j] = written_later.contains(file_root);
        if (windows[j].kind == WindowKind::ok) written_later.insert(file_root);
    }
    return replaced;
}

void drevane_changes(DrevaneRun& run) {
    if (run.changes) {
        run.DPHI = run.PHI;
        return;
    }
    const int n = run.niter;
    for (int j = 0; j < run.nvar; ++j) {
        for (int i = 1; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            // Restarted or merged histories repeat or decrease their iteration numbers: the change per
            // iteration is taken over the distance of the numbers, and over 1 iteration when they are equal.
            // The difference is formed in 64 bits: two 32-bit numbers can lie more than 2^31 apart.
            const std::int64_t step = static_cast<std::int64_t>(run.IT[k]) - static_cast<std::int64_t>(run.IT[k - 1]);
            const double divisor = step == 0 ? 1.0 : static_cast<double>(step < 0 ? -step : step);
            at(run.DPHI, n, i, j) = std::fabs(at(run.PHI, n, i, j) - at(run.PHI, n, i - 1, j)) / divisor;
        }
        if (n >= 2) at(run.DPHI, n, 0, j) = at(run.DPHI, n, 1, j);
    }
}

RunStatus drevane_start_line(DrevaneRun& run) {
    static const FortranLayout not_found = fmt_parse("(/,A,I0,A)");
    static const FortranLayout int_line = fmt_parse("(A,I0)");
    const auto first = std::find_if(run.IT.begin(), run.IT.end(), [&](std::int32_t it) { return it >= run.itbegin; });
    // The window needs data lines after its first one: a start on the last line is no start.
    if (first == run.IT.end() || first + 1 == run.IT.end()) {
        out_fmt(not_found, "ERROR: starting iteration number ", run.itbegin, " not found");
        out_fmt(int_line, "       largest iteration number in file: ", *std::max_element(run.IT.begin(), run.IT.end()));
        return RunStatus::error;
    }
    run.nskip = static_cast<int>(first - run.IT.begin());
    out_fmt(int_line, "nskip     = ", run.nskip);
    return RunStatus::go_on;
}

PlotRange drevane_plot_range(std::span<const double> dphi) {
    double dmax = 0.0;
    double dmin = DBL_MAX;
    double sum = 0.0;
    std::size_t count = 0;
    for (const double d : dphi) {
        dmax = std::max(dmax, d);
        if (d > tiny_value) {
            sum = sum + d;
            ++count;
            dmin = std::min(dmin, d);
        }
    }
    PlotRange range;
    // Without a change above tiny there is nothing to plot: the range of small changes serves.
    if (count == 0) return range;
    const double mean = sum / static_cast<double>(count);
    if (mean < 10.0) return range;
    // Powers of ten inside [dmin, dmax]: the floor for the upper bound, the ceiling for the lower one, so
    // both stay on the data (the lower bound lies above the upper one when both fall in one decade). An
    // infinite change is held at the largest power of ten a double holds.
    range.upper = std::pow(10.0, std::min(std::floor(std::log10(dmax)), 308.0));
    range.lower = std::pow(10.0, std::min(std::ceil(std::log10(dmin)), 308.0));
    return range;
}

Window drevane_window(std::span<const double> dphi, int nskip, double tolerance, bool auto_mode) {
    const int niter = static_cast<int>(dphi.size());
    auto d = [&](int i) { return dphi[static_cast<std::size_t>(i - 1)]; };  // 1-based data line
    Window w;
    if (!(*std::max_element(dphi.begin(), dphi.end()) > tiny_value)) {
        w.kind = WindowKind::constant;
        return w;
    }

    int iend = 1;
    for (int i = niter; i >= 1; --i) {
        if (d(i) > tolerance) {
            iend = std::min(i + 1, niter);
            break;
        }
    }
    bool automatic = auto_mode;
    if (!auto_mode) {
        if (iend <= nskip + 3) {
            w.switched = true;
            automatic = true;
        } else {
            w.tolused = tolerance;
        }
    }
    if (automatic) {
        int i_last = niter;
        while (i_last > 1 && !(d(i_last) >= tiny_value)) --i_last;
        if (nskip >= i_last) {
            iend = niter;
            w.tolused = d(niter);
        } else {
            const double threshold = 1.01 * d(i_last);
            int k = 1;
            for (int i = i_last; i >= 1; --i) {
                if (d(i) >= threshold) {
                    k = i;
                    break;
                }
            }
            iend = k >= i_last - 1 ? i_last : k;
            w.tolused = threshold;
        }
    }
    w.iend = iend;
    w.in1 = iend - nskip;
    if (w.in1 <= 2) w.kind = WindowKind::too_small;
    return w;
}

Estimate drevane_estimate(DrevaneRun& run, int j, const Window& w) {
    const std::span<double> dphi = column(run.DPHI, run.niter, j);
    drevane_carry_forward(dphi, w.iend, w.tolused);
    Estimate e;
    error_iterative(e.err_it, dphi, e.p, e.dphi_fit, w.iend, w.in1, run.niter, e.ier);
    return e;
}

void drevane_carry_forward(std::span<double> dphi, int iend, double tolused) {
    for (int i = 1; i < iend; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (dphi[k] < 0.01 * tolused) dphi[k] = dphi[k - 1];
    }
}

std::string drevane_percentage_text(double err_it, double phi_end, bool changes) {
    static const FortranLayout f6_1 = fmt_parse("(F6.1)");
    static const FortranLayout f6_2 = fmt_parse("(F6.2)");
    static const FortranLayout f6_3 = fmt_parse("(F6.3)");
    if (changes) return "     -";
    const double pct = std::fabs(100.0 * err_it / phi_end);
    if (pct > 1000.0) return " >>100";
    if (pct > 100.0) return fmt_str(f6_1, pct);
    if (pct > 10.0) return fmt_str(f6_2, pct);
    return fmt_str(f6_3, pct);
}

std::string drevane_fit_zone(double p, double tolused, double dphi_fit, std::int32_t it_end, int iend) {
    static const FortranLayout zone =
        fmt_parse(R"fmt((' ZONE T="Fit p=',A,', level 10<sup>',I0,'</sup> " F=POINT, I= 100'))fmt");
    static const FortranLayout f10_3 = fmt_parse("(F10.3)");
    // The level of a tolerance of 0 (or below) is that of tiny; an infinite one that of the largest double.
    const double level = std::round(std::log10(std::min(std::max(tolused, tiny_value), DBL_MAX)));

    std::string text = "\n";
    text += fmt_str(zone, trim(fmt_str(f10_3, p)), static_cast<std::int32_t>(level));
    text.push_back('\n');
    const double n = static_cast<double>(iend);
    for (int k = 1; k <= 100; ++k) {
        // k·IT(iend) in 64 bits: long histories pass 2^31 / 100.
        const double x = 0.01 * static_cast<double>(static_cast<std::int64_t>(k) * it_end);
        // Evaluated as written: k·0.01, times iend, minus iend, times p; at k = 100 the exponent is 0.
        const double exponent = std::max(-307.0, (static_cast<double>(k) * 0.01 * n - n) * p);
        const double y = dphi_fit * std::pow(10.0, exponent);
        text += fmt_free(x, y);
        text.push_back('\n');
    }
    return text;
}

bool drevane_analyse(DrevaneRun& run, GnuplotScript& script) {
    static const FortranLayout header = fmt_parse("(/,A)");
    out_fmt(header, "Var It_no  n_it   dPhi_no dPhi_no_fit Error_it     %       p");

    const PlotRange range = drevane_plot_range(run.DPHI);
    bool complete = io_w_gnuplot_header(drevane_output_format, script,
                                        {.iterative = true, .ystart = range.lower, .yend = range.upper}) == 0;
    TexTable table;
    io_w_table_header_iterr(run.root, run.changes, table);

    // Each window depends on its own variable's changes alone, which no earlier variable's estimate touches:
    // all of them are known before the first variable's outputs.
    std::vector<Window> windows;
    windows.reserve(static_cast<std::size_t>(run.nvar));
    for (int j = 0; j < run.nvar; ++j) {
        windows.push_back(drevane_window(column(run.DPHI, run.niter, j), run.nskip, run.tolerance, run.auto_mode));
    }
    const std::vector<bool> replaced = drevane_replaced_plots(run, windows);
    for (int j = 0; j < run.nvar; ++j) {
        const std::size_t k = static_cast<std::size_t>(j);
        if (!drevane_variable(run, j, windows[k], replaced[k], table, script)) complete = false;
    }

    // drevane has no study options: a run object that was never set up closes the table.
    const ua_type ua{};
    io_w_table_end(ua, table, false);
    return complete && !tex_table_failed(table);
}

bool drevane_plots(const DrevaneRun& run, const GnuplotScript& script) {
    std::vector<IterrPlot> plots;
    plots.reserve(run.VARNAME.size());
    for (const std::string& name : run.VARNAME) plots.push_back({name, drevane_file_root(run.root, name)});
    return io_do_gnuplot_iterr(drevane_output_format, script, plots);
}

}  // namespace velkor
