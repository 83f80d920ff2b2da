#include "io/tecplot.h"

#include "fit/tarsel_tools.h"
#include "io/io.h"
#include "io/io_text.h"
#include "io/labels.h"
#include "io/output_file.h"
#include "util/fortran_format.h"
#include "util/text_trim.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace velkor {
namespace {

// Number of points of the fitted curve, and per direction of the fitted surface.
constexpr int fit_points = 100;
// 1/99, the step between the fit points as a fraction of the sampled range.
constexpr double one_99th = 0.010101010101010102;

// The largest value; NaN counts only when every value is NaN. 0 for no values.
double largest(std::span<const double> v) {
    if (v.empty()) return 0.0;
    double m = v[0];
    for (double x : v) m = std::fmax(m, x);
    return m;
}

// Sampling ranges of the fitted curve or surface, computed once per file.
struct FitScales {
    double grid = 0.0;  // 1.1·max h
    double time = 0.0;  // 1.1·max t (unsteady data)
};

FitScales fit_scales(const ua_type& ua) {
    FitScales s;
    s.grid = 1.1 * largest(ua.h);
    if (ua.IsUnsteady) s.time = 1.1 * largest(ua.t);
    return s;
}

FitPoint fit_point(const ua_type& ua, int ivar, int i, int j, const FitScales& s) {
    FitPoint p;
    const double* pars = &ua.fitpars[static_cast<std::size_t>(ivar) * static_cast<std::size_t>(nfit(ua))];
    if (!ua.IsUnsteady) {
        // Steady step sizes are relative to the finest grid's: the curve runs from 0 to H/h(0).
        p.xfit = ((static_cast<double>(i) * s.grid) * one_99th) / ua.h[0];
        p.phifit = fit_std(ua.iconv[ivar] % 10, pars[0], pars[1], pars[2], p.xfit);
    } else {
        p.xfit = (static_cast<double>(i) * s.grid) * one_99th;
        p.tfit = (static_cast<double>(j) * s.time) * one_99th;
        p.phifit = fit_unstd(ua.iconv[ivar], std::span<const double, 5>(pars, 5), p.xfit, p.tfit);
    }
    return p;
}

// True when n fits a field of `width` columns.
bool fits(int n, int width) {
    int digits = n < 0 ? 2 : 1;
    for (long long m = n < 0 ? -static_cast<long long>(n) : n; m >= 10; m /= 10) ++digits;
    return digits <= width;
}

// A header count in Iw (w 3 or 5) when it fits that field, else at its own width (I0): output is unchanged
// for every count that fits, and a larger one stays readable instead of turning into asterisks.
void append_count(std::string& out, int n, int width) {
    static const FortranLayout i0 = fmt_parse("(I0)");
    static const FortranLayout i3 = fmt_parse("(I3)");
    static const FortranLayout i5 = fmt_parse("(I5)");
    if (!fits(n, width)) {
        fmt_append(out, i0, n);
    } else {
        fmt_append(out, width == 3 ? i3 : i5, n);
    }
}

// A connectivity row (2I4); a node number beyond I4 is written at its own width after one blank, so the two
// numbers stay apart.
void append_segment(std::string& out, int a, int b) {
    static const FortranLayout row = fmt_parse("(2I4)");
    static const FortranLayout wide = fmt_parse("(1X,I0)");
    static const FortranLayout one = fmt_parse("(I4)");
    if (fits(b, 4)) {
        fmt_append(out, row, a, b);
    } else {
        fmt_append(out, fits(a, 4) ? one : wide, a);
        fmt_append(out, wide, b);
    }
    out.push_back('\n');
}

}  // namespace

std::string tecplot_file_name(const ua_type& ua, int ivar) { return "tec_" + outfilename(ua, ivar, ".dat"); }

std::string tecplot_macro_file_name(const ua_type& ua, int ivar) {
    return "tec_" + outfilename(ua, ivar, ".mcr");
}

bool has_fitted_form(const ua_type& ua, int ivar) {
    const int code = ua.iconv[static_cast<std::size_t>(ivar)];
    if (left_out(ua, ivar)) return false;
    if (!ua.IsUnsteady) {
        const int ifit = code % 10;  // remainder with the sign of the code
        return ifit >= 0 && ifit <= 3;
    }
    return code >= 0 && code <= 15;
}

FitPoint calcfitpoint(const ua_type& ua, int ivar, int i, int j) {
    return fit_point(ua, ivar, i, j, fit_scales(ua));
}

void io_w_tecplot(const ua_type& ua, int ivar, int& ierr) {
    if (ua.io_option_output == io_output_files || ua.io_option_input == io_input_field) return;

    static const FortranLayout title =
        fmt_parse(R"(('TITLE="Uncertainty Analysis, version ',A,'. Variable ',A,' "'))");
    static const FortranLayout row3 = fmt_parse("(3(1X,G23.15))");
    static const FortranLayout row4 = fmt_parse("(4(1X,G23.15))");
    static const FortranLayout fit_header = fmt_parse(R"((' ZONE T="Fit" DATAPACKING=POINT, I= ',I0,A))");

    const std::size_t v = static_cast<std::size_t>(ivar);
    const bool unsteady = ua.IsUnsteady;
    const int nphi = ua.nphi;
    const int iref = ua.iref[v];
    const std::string label(trim_right(tex2tec(ua.VARNAME[v])));
    auto phi = [&](int k) { return at(ua.phi, nphi, k, ivar); };
    auto uloc = [&](int k) { return at(ua.uloc, nphi, k, ivar); };

    std::string out;
    // An unsteady file is dominated by the 100 × 100 fit rows of 97 characters.
    out.reserve(unsteady ? 98 * fit_points * fit_points + 4096 : 8192);

    fmt_append(out, title, trim_right(ua.version), label);
    out.push_back('\n');
    out += "VARIABLES= \"";
    out += trim_right(tex2tec("h_i/h_1"));
    out += '"';
    if (unsteady) {
        out += " \"";
        out += trim_right(tex2tec("t_i/t_1"));
        out += '"';
    }
    out += " \"";
    out += label;
    out += "\" \"U\"\n";

    // Data: the solutions used in the fit (steady), all solutions (unsteady).
    const int ndata = unsteady ? nphi : std::min(ua.nresults[v], nphi);
    out += "ZONE T=\"Data\" DATAPACKING=POINT, I=";
    append_count(out, unsteady ? nphi : ua.nresults[v], 5);
    out.push_back('\n');
    for (int k = 0; k < ndata; ++k) {
        if (unsteady) {
            fmt_append(out, row4, ua.h[k], ua.t[k], phi(k), 0.0);
        } else {
            fmt_append(out, row3, ua.h[k], phi(k), 0.0);
        }
        out.push_back('\n');
    }
    out.push_back('\n');

    if (!unsteady && nphi > ua.nresults[v]) {
        out += "ZONE T=\"Unused data\" DATAPACKING=POINT, I=";
        append_count(out, nphi - ua.nresults[v], 5);
        out.push_back('\n');
        for (int k = std::max(ua.nresults[v], 0); k < nphi; ++k) {
            fmt_append(out, row3, ua.h[k], phi(k), 0.0);
            out.push_back('\n');
        }
        out.push_back('\n');
    }

    // Fit. A variable without a fitted form (no acceptable fit: a negative status; or left out of the
    // analysis) keeps its zone, as one point at step size 0 with the reported solution, so the zone numbers
    // of the plot and macro hold and the plot keeps the range of the data.
    if (!has_fitted_form(ua, ivar)) {
        fmt_append(out, fit_header, 1, unsteady ? ", J=1" : "");
        out.push_back('\n');
        if (unsteady) {
            fmt_append(out, row4, 0, 0, phi(iref), 0.0);
        } else {
            fmt_append(out, row3, 0, phi(iref), 0.0);
        }
        out.push_back('\n');
    } else if (!unsteady) {
        fmt_append(out, fit_header, fit_points, "");
        out.push_back('\n');
        const FitScales scales = fit_scales(ua);
        for (int i = 0; i < fit_points; ++i) {
            const FitPoint p = fit_point(ua, ivar, i, 0, scales);
            fmt_append(out, row3, p.xfit, p.phifit, 0.0);
            out.push_back('\n');
        }
    } else {
        fmt_append(out, fit_header, fit_points, ", J=100");
        out.push_back('\n');
        const FitScales scales = fit_scales(ua);
        // The time index runs fastest: the first 100 rows share the first grid point.
        for (int i = 0; i < fit_points; ++i) {
            for (int j = 0; j < fit_points; ++j) {
                const FitPoint p = fit_point(ua, ivar, i, j, scales);
                fmt_append(out, row4, p.xfit, p.tfit, p.phifit, 0.0);
                out.push_back('\n');
            }
        }
    }
    out.push_back('\n');

    // Error bar.
    if (!unsteady) {
        int n = 1;
        // From the reported solution to the last fitted one; a reported solution outside the fit still shows
        // its own bar.
        if (ua.ShowAllUncertainties) n = std::max(ua.nresults[v] - iref, 1);
        out += " ZONE T=\"Error bar\" DATAPACKING=POINT, I=";
        append_count(out, n, 3);
        out.push_back('\n');
        for (int k = iref; k < iref + n; ++k) {
            fmt_append(out, row3, ua.h[k], phi(k), uloc(k));
            out.push_back('\n');
        }
    } else {
        const int first = ua.ShowAllUncertainties ? 0 : iref;
        const int last = ua.ShowAllUncertainties ? nphi - 1 : iref;
        const int n = last - first + 1;
        out += " ZONE T=\"Error bar\" DATAPACKING=POINT, NODES=";
        append_count(out, 2 * n, 3);
        out += ", ELEMENTS=";
        append_count(out, n, 3);
        out += ", ZONETYPE=FELINESEG\n";
        for (int k = first; k <= last; ++k) {
            fmt_append(out, row4, ua.h[k], ua.t[k], phi(k) - uloc(k), uloc(k));
            out.push_back('\n');
            fmt_append(out, row4, ua.h[k], ua.t[k], phi(k) + uloc(k), uloc(k));
            out.push_back('\n');
        }
        for (int e = 1; e <= n; ++e) append_segment(out, 2 * e - 1, 2 * e);
    }

    // Exp: the reference value of the data file, at step size 0.
    const double exp_value = ua.phi_exp[v];
    if (std::abs(exp_value) > tiny_value) {
        out += "\n ZONE T=\"Exp\" DATAPACKING=POINT, I= 1\n";
        if (unsteady) {
            fmt_append(out, row4, 0, 0, exp_value, 0.0);
        } else {
            fmt_append(out, row3, 0, exp_value, 0.0);
        }
        out.push_back('\n');
    }

    ierr = write_output_file(tecplot_file_name(ua, ivar), out);
}

}  // namespace velkor
