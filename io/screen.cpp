/*
 * Builds the whole screen report of one variable in one string and prints it with a single
 * out_text call, so the block appears as a unit. Layouts are parsed once into function statics,
 * and the line lambda appends one formatted record plus a newline. A variable with a negative
 * status or left out of the analysis stops after its reported solution and a message line. Any
 * other variable shows parameters picked by the steady kind or unsteady code, then the uncertainty
 * rows from reported_rows.
 */
#include "io/screen.h"

#include "io/io.h"
#include "util/console.h"
#include "util/fortran_format.h"

#include <array>
#include <string_view>

namespace velkor {
namespace {

// The fitted form of each steady fit kind 0 … 3.
constexpr std::array<std::string_view, 4> conv_str_std = {
    "phi=phi0+alfa*h^p",
    "phi=phi0+alfa*h",
    "phi=phi0+alfa*h^2",
    "phi=phi0+alfa_1*h+alfa_2*h^2",
};

}  // namespace

void io_w_screen(const ua_type& ua, int ivar) {
    static const FortranLayout var_line = fmt_parse("('var      = ',A,' (',I0,')')");
    static const FortranLayout itgrd_line = fmt_parse("('itgrd    = ',I0)");
    static const FortranLayout iconv_line = fmt_parse("('iconv    = ',I0)");
    static const FortranLayout phi0_line = fmt_parse("('phi0     = ',1P,E12.4)");
    static const FortranLayout phiref_line = fmt_parse("('phiref   = ',1P,E12.4)");
    static const FortranLayout fit_line = fmt_parse("('Fit      = ',A)");
    static const FortranLayout alfa1_line = fmt_parse("('alfa_1   = ',1P,E12.4)");
    static const FortranLayout alfa2_line = fmt_parse("('alfa_2   = ',1P,E12.4)");
    static const FortranLayout alfa_line = fmt_parse("('alfa     = ',1P,E12.4)");
    static const FortranLayout p_line = fmt_parse("('p        = ',F6.2)");
    static const FortranLayout p_unsteady_text = fmt_parse("('p = ',A6)");
    static const FortranLayout p_unsteady = fmt_parse("('p = ',F6.2)");
    static const FortranLayout uloc_row = fmt_parse("(I3,1P,E12.4,0P,F12.2)");

    const std::size_t v = static_cast<std::size_t>(ivar);
    const int nphi = ua.nphi;
    const int iref = ua.iref[v];
    // For example iconv 13 gives kind 3, and -13 gives -3, which the range check below maps to an
    // empty form.
    const int ifit = ua.iconv[v] % 10;  // remainder with the sign of the code

    std::string out;
    auto line = [&](const FortranLayout& layout, const auto&... items) {
        fmt_append(out, layout, items...);
        out.push_back('\n');
    };

    line(var_line, ua.VARNAME[v], ivar + 1);
    for (int i = 0; i < nphi; ++i) {
        // Free-format row of the one-based index, the step size and the solution.
        const FmtItem items[] = {i + 1, ua.h[i], at(ua.phi, nphi, i, ivar)};
        fmt_write_free(out, items);
        out.push_back('\n');
    }
    line(itgrd_line, ua.nresults[v]);
    line(iconv_line, ua.iconv[v]);
    // The early return still prints the block and its trailing empty line, so every variable
    // yields one.
    if (ua.iconv[v] < 0 || left_out(ua, ivar)) {
        line(phiref_line, at(ua.phi, nphi, iref, ivar));
        out += ua.iconv[v] < 0 ? no_fit_line : left_out_line;
        out += "\n\n";
        out_text(out);
        return;
    }
    line(phi0_line, fitpar(ua, ivar, 0));
    line(phiref_line, at(ua.phi, nphi, iref, ivar));
    if (!ua.IsUnsteady) {
        // A kind outside 0 … 3 (no caller stores one) names no form.
        line(fit_line, ifit >= 0 && ifit <= 3 ? conv_str_std[static_cast<std::size_t>(ifit)] : std::string_view{});
        if (ifit == 3) {
            line(alfa1_line, fitpar(ua, ivar, 1));
            line(alfa2_line, fitpar(ua, ivar, 2));
        } else {
            line(alfa_line, fitpar(ua, ivar, 1));
            line(p_line, fitpar(ua, ivar, 2));
        }
    } else if (ifit == 9) {
        line(p_unsteady_text, "-");
    } else {
        line(p_unsteady, fitpar(ua, ivar, 2));
    }
    out += fmt_free(" i        uloc     uloc(%)");
    out.push_back('\n');
    // The reported solution, or with all uncertainties every fitted solution from it on (the reported one
    // alone when it lies outside the fit).
    const ReportedRows rows = reported_rows(ua, ivar);
    // The row range is inclusive on both ends.
    for (int j = rows.first; j <= rows.last; ++j) {
        line(uloc_row, j + 1, at(ua.uloc, nphi, j, ivar), at(ua.uloc_pct, nphi, j, ivar));
    }
    out.push_back('\n');
    out_text(out);
}

}  // namespace velkor
