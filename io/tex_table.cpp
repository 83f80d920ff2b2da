#include "io/tex_table.h"

#include "io/io.h"
#include "io/labels.h"
#include "io/output_file.h"
#include "util/file_channels.h"
#include "util/fortran_format.h"
#include "util/text_trim.h"

#include <string>
#include <utility>

namespace velkor {
namespace {

// A cell without a value: the en dash of a variable that has no estimate.
constexpr std::string_view missing_cell = "--";

// The marker of a two-term fit, referring to the footnote of the closing lines.
constexpr std::string_view two_term_marker = "^{*~1, 2}";

// The footnote of the marker; it always spans four columns.
constexpr std::string_view footnote =
    R"(  \multicolumn{4}{l}{\scriptsize $^{*~1, 2}$ Fit was made using first and second order exponents})";

// A number of a cell: written in a field of 20 columns, then left-adjusted and without trailing blanks
// (20 asterisks when it does not fit).
void append_cell_number(std::string& out, const FortranLayout& layout, double x) {
    std::string text;
    fmt_append(text, layout, x);
    out += trim(text);
}

void append_f20_2(std::string& out, double x) {
    static const FortranLayout f20_2 = fmt_parse("(F20.2)");
    append_cell_number(out, f20_2, x);
}

// One line (TR4,A).
void append_tr4(std::string& out, std::string_view text) {
    static const FortranLayout tr4 = fmt_parse("(TR4,A)");
    fmt_append(out, tr4, text);
    out.push_back('\n');
}

std::string table_file_name(std::string_view name) { return "table_" + std::string(trim_right(name)) + ".tex"; }

// Opens the table file into the handle (closing a table the handle still held), or reports the failure.
bool open_table(const std::string& name, TexTable& table) {
    if (table.unit >= 0) channel_close(std::exchange(table.unit, -1));
    table.name = name;
    table.error = 0;
    int unit = -1;
    const int code = channel_open_new(name, ChannelMode::write, unit);
    if (code != 0) {
        report_open_error(name, code);
        table.error = code;
        return false;
    }
    table.unit = unit;
    return true;
}

// Appends to the open table, keeping the first error of its writes.
void table_write(TexTable& table, std::string_view text) {
    const int code = channel_write(table.unit, text);
    if (code != 0 && table.error == 0) table.error = code;
}

bool unsteady_two_space_terms(int code) { return code == 3 || code == 11 || code == 12 || code == 15; }
bool unsteady_two_time_terms(int code) { return code == 6 || code == 13 || code == 14 || code == 15; }

}  // namespace

TexTable::TexTable(TexTable&& other) noexcept
    : unit(std::exchange(other.unit, -1)), error(std::exchange(other.error, 0)), name(std::move(other.name)) {}

TexTable& TexTable::operator=(TexTable&& other) noexcept {
    if (this != &other) {
        if (unit >= 0) channel_close(unit);
        unit = std::exchange(other.unit, -1);
        error = std::exchange(other.error, 0);
        name = std::move(other.name);
    }
    return *this;
}

TexTable::~TexTable() {
    if (unit >= 0) channel_close(unit);
}

bool tex_table_is_open(const TexTable& table) { return table.unit >= 0; }

int tex_table_flush(TexTable& table) {
    if (table.unit < 0) return 0;
    const int code = channel_flush(table.unit);
    if (code != 0 && table.error == 0) table.error = code;
    return code;
}

bool tex_table_failed(const TexTable& table) { return table.error != 0; }

void io_w_table_header(const ua_type& ua, TexTable& table) {
    if (ua.SuppressTables) return;
    if (!open_table(table_file_name(ua.CaseName), table)) return;

    std::string columns = "|l|r|r|r|";
    std::string heading = "  Item";
    if (ua.ShowAllUncertainties) {
        columns += "r|";
        heading += " & $h_i$";
        if (ua.IsUnsteady) {
            columns += "r|";
            heading += " & $t_i$";
        }
    }
    heading += " & $\\phi_0$ & $\\phi_1$ & $U_\\phi$";
    if (ua.Showp) {
        columns += "r|";
        heading += " & $p$";
        if (ua.IsUnsteady) {
            columns += "r|";
            heading += " & $q$";
        }
    }
    std::string out;
    append_tr4(out, "\\begin{tabular}{" + columns + "}");
    append_tr4(out, "  \\hline");
    append_tr4(out, heading + " \\\\");
    append_tr4(out, "  \\hline");
    table_write(table, out);
}

void io_w_table(const ua_type& ua, TexTable& table, int ivar) {
    if (ua.SuppressTables || !tex_table_is_open(table)) return;
    static const FortranLayout all_row =
        fmt_parse(R"fmt((TR6,'\ensuremath{',A,'} & ',A,3(' & ',A),A,' \\'))fmt");
    static const FortranLayout one_row = fmt_parse(R"fmt((TR6,'\ensuremath{',A,'}',3(' & ',A),A,' \\'))fmt");
    static const FortranLayout f20_1 = fmt_parse("(F20.1)");

    const std::size_t v = static_cast<std::size_t>(ivar);
    const int nphi = ua.nphi;
    const int code = ua.iconv[v];
    // No acceptable fit (a negative status), or left out of the analysis: the extrapolated value, the
    // uncertainties and the orders are shown as missing, never as numbers a reader would take for a perfect
    // result.
    const bool no_fit = code < 0 || left_out(ua, ivar);
    const std::string phi0_cell = no_fit ? std::string(missing_cell) : nicetex(fitpar(ua, ivar, 0));

    std::string order_cell;
    if (ua.Showp && no_fit) {
        order_cell = " & ";
        order_cell += missing_cell;
        if (ua.IsUnsteady) {
            order_cell += " & ";
            order_cell += missing_cell;
        }
    } else if (ua.Showp) {
        order_cell = " & $";
        if (!ua.IsUnsteady) {
            // Remainder with the sign of the code: a negative code never names the two-term kind.
            if (code % 10 == 3) {
                order_cell += two_term_marker;
            } else {
                append_f20_2(order_cell, fitpar(ua, ivar, 2));
            }
        } else {
            if (unsteady_two_space_terms(code)) {
                order_cell += two_term_marker;
            } else {
                append_f20_2(order_cell, fitpar(ua, ivar, 3));
            }
            order_cell += "$ & $";
            if (unsteady_two_time_terms(code)) {
                order_cell += two_term_marker;
            } else {
                append_f20_2(order_cell, fitpar(ua, ivar, 4));
            }
        }
        order_cell += "$";
    }

    // The reported solution, or with all uncertainties more rows, the reported one always among them (a
    // variable without an estimate shows "--" in each).
    const ReportedRows rows = reported_rows(ua, ivar);

    std::string out;
    std::string uncertainty_cell;
    std::string step_cell;
    for (int w = rows.first; w <= rows.last; ++w) {
        uncertainty_cell.clear();
        if (no_fit) {
            uncertainty_cell += missing_cell;
        } else {
            uncertainty_cell.push_back('$');
            append_cell_number(uncertainty_cell, f20_1, at(ua.uloc_pct, nphi, w, ivar));
            uncertainty_cell += "\\%$";
        }
        const std::string phi_cell = nicetex(at(ua.phi, nphi, w, ivar));
        if (ua.ShowAllUncertainties) {
            step_cell.clear();
            step_cell.push_back('$');
            append_f20_2(step_cell, ua.h[w]);
            step_cell += "$";
            if (ua.IsUnsteady) {
                step_cell += " & $";
                append_f20_2(step_cell, ua.t[w]);
                step_cell += "$";
            }
            fmt_append(out, all_row, ua.VARNAME[v], step_cell, phi0_cell, phi_cell, uncertainty_cell, order_cell);
        } else {
            fmt_append(out, one_row, ua.VARNAME[v], phi0_cell, phi_cell, uncertainty_cell, order_cell);
        }
        out.push_back('\n');
    }
    table_write(table, out);
}

void io_w_table_separator(const ua_type& ua, TexTable& table, int ivar) {
    if (ua.SuppressTables || !tex_table_is_open(table)) return;
    if (!ua.ShowAllUncertainties || ivar >= ua.nvar - 1) return;
    std::string out;
    append_tr4(out, "  \\hline");
    table_write(table, out);
}

void io_w_table_end(const ua_type& ua, TexTable& table, bool two_term) {
    if (ua.SuppressTables || !tex_table_is_open(table)) return;
    std::string out;
    append_tr4(out, "  \\hline");
    if (two_term) {
        append_tr4(out, footnote);
    }
    append_tr4(out, "\\end{tabular}");
    table_write(table, out);
    const int closed = channel_close(std::exchange(table.unit, -1));
    if (closed != 0 && table.error == 0) table.error = closed;
    // The open reported its own failure; a table that was opened but lost rows is reported here.
    if (table.error != 0) report_open_error(table.name, table.error);
}

void io_w_table_header_iterr(std::string_view name, bool changes, TexTable& table) {
    if (!open_table(table_file_name(name), table)) return;
    std::string out;
    append_tr4(out, "\\begin{tabular}{|l|r|r|}");
    append_tr4(out, "  \\hline");
    std::string heading = "  Item & $";
    if (changes) heading += "\\Delta";
    heading += "\\phi_{i}$ & $\\delta$";
    heading += " \\\\";
    append_tr4(out, heading);
    append_tr4(out, "  \\hline");
    table_write(table, out);
}

void io_w_table_iterr(std::string_view name, double value, std::string_view percentage, TexTable& table) {
    if (!tex_table_is_open(table)) return;
    static const FortranLayout row = fmt_parse(R"fmt((TR6,'\ensuremath{',A,'} & ',A,' & ',A,' \\'))fmt");
    std::string out;
    fmt_append(out, row, trim_right(name), nicetex(value), trim(percentage));
    out.push_back('\n');
    table_write(table, out);
}

}  // namespace velkor
