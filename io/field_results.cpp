#include "io/field_results.h"

#include "io/io.h"
#include "io/io_text.h"
#include "io/output_file.h"
#include "io/platform.h"
#include "util/console.h"
#include "util/fortran_format.h"
#include "util/text_trim.h"

#include <string>
#include <vector>

namespace velkor {
namespace {

// Coordinate c (0 x, 1 y, 2 z) of point k, from stored solution 0.
double coordinate(const ua_type& ua, int k, int c) { return at(ua.coords, ua.nphi, 0, 3 * k + c); }

// The two order columns of an unsteady fit line: the determined exponent, the fixed one, or "1,2" for a
// two-term expansion, by fit kind. A code outside 0 … 15 (no acceptable fit) writes none.
void append_unsteady_orders(std::string& out, int code, double px, double pt) {
    static const FortranLayout ff = fmt_parse("(2(F10.2))");
    static const FortranLayout af = fmt_parse("(A10,F10.2)");
    static const FortranLayout fi = fmt_parse("(F10.2,I10)");
    static const FortranLayout fa = fmt_parse("(F10.2,A10)");
    static const FortranLayout ii = fmt_parse("(2(I10))");
    static const FortranLayout ai = fmt_parse("(A10,I10)");
    static const FortranLayout ia = fmt_parse("(I10,A10)");
    static const FortranLayout aa = fmt_parse("(2(A10))");
    switch (code) {
        case 0: fmt_append(out, ff, px, pt); break;
        case 1: fmt_append(out, af, "1", pt); break;
        case 2: fmt_append(out, af, "2", pt); break;
        case 3: fmt_append(out, af, "1,2", pt); break;
        case 4: fmt_append(out, fi, px, 1); break;
        case 5: fmt_append(out, fi, px, 2); break;
        case 6: fmt_append(out, fa, px, "1,2"); break;
        case 7: fmt_append(out, ii, 1, 1); break;
        case 8: fmt_append(out, ii, 2, 1); break;
        case 9: fmt_append(out, ii, 1, 2); break;
        case 10: fmt_append(out, ii, 2, 2); break;
        case 11: fmt_append(out, ai, "1,2", 1); break;
        case 12: fmt_append(out, ai, "1,2", 2); break;
        case 13: fmt_append(out, ia, 1, "1,2"); break;
        case 14: fmt_append(out, ia, 2, "1,2"); break;
        case 15: fmt_append(out, aa, "1,2", "1,2"); break;
        default: break;
    }
}

// The fit file of quantity v: one line per point with its coordinates, phi0, the error constants and orders.
std::string fit_file_text(const ua_type& ua, int v) {
    static const FortranLayout two_term = fmt_parse("(1P,6(E15.6E3),A15)");
    static const FortranLayout one_term = fmt_parse("(1P,5(E15.6E3),A15,E15.6E3)");
    static const FortranLayout unsteady = fmt_parse("(1P,6(E15.6E3))");

    const int nv = ua.nVariables;
    std::string out;
    out.reserve(static_cast<std::size_t>(ua.nPoints) * 112 + 256);
    out += "## Header for: ";
    out += trim_right(ua.VARNAME[static_cast<std::size_t>(v)]);
    out += '\n';
    out += ua.IsUnsteady ? "## CoordinateX CoordinateY CoordinateZ phi_0 alpha_s alpha_t p q\n"
                         : "## CoordinateX CoordinateY CoordinateZ phi_0 alpha1 alpha2 p\n";
    out += '\n';
    for (int k = 0; k < ua.nPoints; ++k) {
        const int j = k * nv + v;
        const double x = coordinate(ua, k, 0);
        const double y = coordinate(ua, k, 1);
        const double z = coordinate(ua, k, 2);
        const int code = ua.iconv[static_cast<std::size_t>(j)];
        if (!ua.IsUnsteady) {
            // Remainder with the sign of the code: the two-term kind is 3.
            if (code % 10 == 3) {
                fmt_append(out, two_term, x, y, z, fitpar(ua, j, 0), fitpar(ua, j, 1), fitpar(ua, j, 2), "1,2");
            } else {
                fmt_append(out, one_term, x, y, z, fitpar(ua, j, 0), fitpar(ua, j, 1), "0.00", fitpar(ua, j, 2));
            }
        } else {
            fmt_append(out, unsteady, x, y, z, fitpar(ua, j, 0), fitpar(ua, j, 1), fitpar(ua, j, 2));
            append_unsteady_orders(out, code, fitpar(ua, j, 3), fitpar(ua, j, 4));
        }
        out += '\n';
    }
    return out;
}

// An uncertainty file of solution i: the header lines, then per point its coordinates and the values of
// every quantity (uloc or uloc_pct).
std::string uncertainty_file_text(const ua_type& ua, int i, const std::vector<double>& values, bool percent,
                                  const std::string& tecplot_header, const std::string& plain_header,
                                  const FortranLayout& row_layout, std::vector<FmtItem>& row) {
    static const FortranLayout zone = fmt_parse("(A,I0)");
    const int nv = ua.nVariables;
    const int nphi = ua.nphi;
    std::string out;
    out.reserve(static_cast<std::size_t>(ua.nPoints) * (15 * row.size() + 1) + tecplot_header.size() + 256);
    if (ua.io_option_output == io_output_tec) {
        out += "VARIABLES=";
        out += trim_right(tecplot_header);
        out += '\n';
        fmt_append(out, zone, percent ? "ZONE T=\"U%S\" DATAPACKING=POINT, i=" : "ZONE T=\"U\" DATAPACKING=POINT, i=",
                   ua.nPoints);
        out += '\n';
    } else {
        out += percent ? "## Header for uloc(%): \n" : "## Header for uloc: \n";
        out += "## CoordinateX CoordinateY CoordinateZ ";
        out += trim_right(plain_header);
        out += "\n\n";
    }
    for (int k = 0; k < ua.nPoints; ++k) {
        for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(c)].d = coordinate(ua, k, c);
        for (int v = 0; v < nv; ++v) row[static_cast<std::size_t>(3 + v)].d = at(values, nphi, i, k * nv + v);
        fmt_write(out, row_layout, row);
        out += '\n';
    }
    return out;
}

}  // namespace

std::string fielddata_fit_file_name(const ua_type& ua, int v) {
    return fixfilename("fit_data_" + std::string(trim_right(ua.CaseName)) + "_" +
                       std::string(trim_right(ua.VARNAME[static_cast<std::size_t>(v)])) + ".dat");
}

std::string fielddata_uncertainty_file_name(const ua_type& ua, int i, bool percent) {
    return (percent ? "u_Percentage_" : "u_") + std::string(trim_right(ua.CaseName)) + "_file_" +
           std::string(trim_right(strrep(ua.fieldfile[static_cast<std::size_t>(i)], "/", "_")));
}

int io_w_fielddata_files(const ua_type& ua) {
    if (ua.io_option_input != io_input_field) return 0;
    static const FortranLayout i0 = fmt_parse("(I0)");
    static const FortranLayout progress = fmt_parse("(TR1,A,I0,A,I0)");

    const int nv = ua.nVariables;

    // The quantity names as a Tecplot variables list and as free-format output of 20-character texts (one
    // leading blank, no separator). A name that fills its column or is longer is written whole with one
    // blank after it, so that names never run together. Neither header is cut, whatever the number of
    // quantities.
    std::string tecplot_header = "\"CoordinateX\" \"CoordinateY\" \"CoordinateZ\"";
    std::string plain_header = " ";
    for (int v = 0; v < nv; ++v) {
        const std::string_view name = trim_right(ua.VARNAME[static_cast<std::size_t>(v)]);
        tecplot_header += " \"";
        tecplot_header += name;
        tecplot_header += '"';
        plain_header += name;
        plain_header.append(name.size() < 20 ? 20 - name.size() : 1, ' ');
    }

    for (int v = 0; v < nv; ++v) {
        if (const int code = write_output_file(fielddata_fit_file_name(ua, v), fit_file_text(ua, v)); code != 0) {
            return code;
        }
    }

    // (1P,3(E15.5E3),nE15.5E3) with n the number of quantities; the items of a row are reused for every point.
    const FortranLayout row_layout =
        nv > 0 ? fmt_parse("(1P,3(E15.5E3)," + fmt_str(i0, nv) + "E15.5E3)") : fmt_parse("(1P,3(E15.5E3))");
    std::vector<FmtItem> row(static_cast<std::size_t>(3 + std::max(nv, 0)), FmtItem(0.0));

    for (int i = 0; i < ua.nphi; ++i) {
        out_fmt(progress, "Writing file ", i + 1, " of ", ua.nphi);
        int code = write_output_file(fielddata_uncertainty_file_name(ua, i, false),
                                     uncertainty_file_text(ua, i, ua.uloc, false, tecplot_header, plain_header,
                                                           row_layout, row));
        if (code != 0) return code;
        code = write_output_file(fielddata_uncertainty_file_name(ua, i, true),
                                 uncertainty_file_text(ua, i, ua.uloc_pct, true, tecplot_header, plain_header,
                                                       row_layout, row));
        if (code != 0) return code;
    }
    return 0;
}

}  // namespace velkor
