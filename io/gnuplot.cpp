/*
 * Builds the text of the gnuplot script and writes it in whole pieces through write_script.
 * io_w_gnuplot_header replaces the script with the terminal, line styles and margins taken from
 * the per-format tables. io_w_gnuplot and io_w_gnuplot_iterr then append one block per variable,
 * and each block selects zones of a Tecplot data file by their block number. Every write checks
 * GnuplotScript::error first, so the first failure silences every later writer. Text taken from
 * data names passes through the escape helpers before it reaches a quoted string.
 */
#include "io/gnuplot.h"

#include "io/labels.h"
#include "io/output_file.h"
#include "io/tecplot.h"

#include "io/io_text.h"
#include "io/platform.h"
#include "util/console.h"
#include "util/file_channels.h"
#include "util/fortran_format.h"
#include "util/stringfunctions.h"
#include "util/text_trim.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace velkor {
namespace {

// Header settings of one output format, written as the texts they are in the script.
struct HeaderStyle {
    std::string_view xlabel_offset;
    std::string_view border_lw;
    std::string_view lw_styles_1_4;
    std::string_view lw_styles_2_3;
    std::string_view ps_style_1;
    std::string_view ps_styles_2_3;
    std::string_view ps_style_4;
    std::string_view samplen;
    std::string_view bmargin;
    double default_font;  // font size used when font_size < 0; TEX writes none
};

// The initializers are positional, so each text goes to the field at the same place: ps_style's
// third text "1.5" is lw_styles_1_4. A new field needs a value at the same place in all four
// tables.
constexpr HeaderStyle ps_style{"0,0.6", "1", "1.5", "2", "0.5", "0.625", "0.31", "3.0", "-1", 9.0};
constexpr HeaderStyle png_style{"0,0.5", "4", "1.65", "2", "2", "2.5", "1.25", "5.0", "-1", 26.0};
constexpr HeaderStyle tex_style{"0,0.6", "2", "3", "2", "1", "1.25", "0.625", "2.5", "-1", 0.0};
constexpr HeaderStyle win_style{"0,0.6", "4", "3", "2", "2", "2.5", "1.25", "3.0", "2.3", 20.0};

// Plot file extension (none for the interactive terminal) and y-label offsets of one output format.
struct PlotStyle {
    std::string_view extension;
    std::string_view ylabel_offset;        // velkor's plots
    std::string_view ylabel_offset_iterr;  // drevane's plots
};

// The returned pointer refers to function-local statics and stays valid for the whole run. PDF
// shares the PS style because its plots are made as PostScript and converted later. A nullptr
// means the code is not a plotting format, and callers treat it as unknown.
const PlotStyle* plot_style(int outformat) {
    static constexpr PlotStyle ps{".ps", "2,0", "2,0"};
    static constexpr PlotStyle png{".png", "1,0", "1,0"};
    static constexpr PlotStyle tex{".tex", "1.5,0", "3.5,0"};
    static constexpr PlotStyle win{"", "1,0", "1,0"};
    switch (outformat) {
        case io_output_ps:
        case io_output_pdf: return &ps;
        case io_output_png: return &png;
        case io_output_tex: return &tex;
        case io_output_win: return &win;
        default: return nullptr;
    }
}

bool writes_no_script(int outformat) { return outformat == io_output_tec || outformat == io_output_files; }

// Writes the script text (replacing or appending); 0, or the error code of the script's first failed write.
// After a failure nothing more is written: the failure is reported once, where it happens. An unknown format
// code leaves the script opened and closed without lines, and is reported after the open.
int write_script(GnuplotScript& script, std::string_view text, bool append, bool known_format) {
    // An earlier failure is returned without opening the file again, which keeps the report to the
    // one place where the failure happened.
    if (gnuplot_script_failed(script)) return script.error;
    const int status = write_file(std::string(gnuplot_script_name), text, append);
    if (status != 0) {
        report_open_error(gnuplot_script_name, status);
        script.error = status;
        return status;
    }
    // The unknown-format message comes only after a successful open. In the header case the script
    // is then left empty (append is false).
    if (!known_format) out_free("*** Unknown gnuplot output option ***");
    return 0;
}

// Appends a variable's plot block; once it is in the script, its plot file (none for WIN) is one that
// gnuplot is asked to make.
int write_plot_block(GnuplotScript& script, std::string_view text, const std::string& plot_file) {
    const int status = write_script(script, text, true, true);
    // The plot file is recorded only once its block is in the script, so the runs afterwards look
    // only at the files gnuplot was actually asked to make.
    if (status == 0 && !plot_file.empty()) script.plot_files.push_back(plot_file);
    return status;
}

// The text between double quotes, escaped for a gnuplot string.
std::string double_quoted(std::string_view text) {
    // Example: a"b`c becomes "a\"b\`c".
    std::string out(1, '"');
    out += gnuplot_escape_double(text);
    out += '"';
    return out;
}

// A plot title: title <prefix><text> as a gnuplot string (the prefix sets TeX's small font size for TEX).
std::string title(std::string_view prefix, std::string_view text) {
    // The prefix is joined before quoting. In a single-quoted gnuplot string a backslash stays
    // literal, so title("\\scriptsize ", "p=2.0") gives title '\scriptsize p=2.0'.
    std::string full(prefix);
    full += text;
    return "title " + gnuplot_single_quoted(full);
}

// A label in TeX's math mode: $<label>$.
std::string math_mode(std::string_view label) {
    std::string out(1, '$');
    out.append(label);
    out.push_back('$');
    return out;
}

void add_line(std::string& text, std::string_view line) {
    text.append(line);
    text.push_back('\n');
}

}  // namespace

bool gnuplot_writes_plots(int outformat, int inputformat) {
    return !writes_no_script(outformat) && inputformat != io_input_field;
}

bool gnuplot_script_failed(const GnuplotScript& script) { return script.error != 0; }

std::string gnuplot_escape_double(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Example: C:\x becomes C:\\x.
        if (c == '\\' || c == '"' || c == '`') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string gnuplot_escape_single(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out.push_back(c);
        // Example: it's becomes it''s.
        if (c == '\'') out.push_back('\'');
    }
    return out;
}

std::string gnuplot_single_quoted(std::string_view text) {
    // This counts the leading quotes. For a text made only of quotes, find_first_not_of gives npos
    // and min clamps it to the size. An empty text gives 0, so its result is ''.
    const std::size_t quotes = std::min(text.find_first_not_of('\''), text.size());
    std::string out;
    if (quotes > 0) {
        // gnuplot reads '' at the start of a single-quoted string as an empty string and the rest as a
        // stray token, which aborts the script: the leading quotes go into a double-quoted string (where a
        // quote needs no escape) joined to the single-quoted rest.
        out.push_back('"');
        out.append(text.substr(0, quotes));
        out.push_back('"');
        // A text of quotes only needs no single-quoted part: ''' becomes "'''".
        if (quotes == text.size()) return out;
        out.append(" . ");
    }
    out.push_back('\'');
    out.append(gnuplot_escape_single(text.substr(quotes)));
    out.push_back('\'');
    return out;
}

int io_w_gnuplot_header(int outformat, GnuplotScript& script, const GnuplotHeaderArgs& args) {
    // For TEC, FILES or FIELD input the script is not even created, and the result is 0.
    if (!gnuplot_writes_plots(outformat, args.inputformat)) return 0;
    // The layouts are static and parsed once, on the first call.
    static const FortranLayout size_layout = fmt_parse("(F10.3)");
    static const FortranLayout pixel_layout = fmt_parse("(I0)");
    static const FortranLayout key_width_layout = fmt_parse("('set key width -',I0)");
    static const FortranLayout yrange_layout = fmt_parse("('set yrange [',G0,':',G0,']')");
    const PlotSettings& plot = plot_settings();

    // F10.3 then trimmed: a width of 12.5 becomes "12.500".
    const std::string width(trim(fmt_str(size_layout, plot.plot_width)));
    const std::string height(trim(fmt_str(size_layout, plot.plot_height)));
    auto font_text = [&](const HeaderStyle& style) {
        // A negative font_size takes the format's default: PNG with −1 writes 26.
        return str_doubletostr(plot.font_size < 0.0 ? style.default_font : plot.font_size);
    };

    std::string text;
    std::string terminal;
    const HeaderStyle* style = nullptr;
    switch (outformat) {
        case io_output_ps:
        case io_output_pdf:
            style = &ps_style;
            terminal = "postscript color font \"Times-Roman\" " + font_text(*style) + " size " + width + "cm, " +
                       height + "cm enhanced";
            break;
        case io_output_png: {
            style = &png_style;
            // 300 pixels per inch, the nearest integer (halves away from zero); sizes beyond any screen are
            // held at the integer range so that the text stays a number.
            auto pixels = [](double cm) {
                // The factor is 300/2.54 pixels per cm: 10 cm gives 1181.1, which rounds to 1181.
                // A NaN fails both comparisons and comes out as INT_MIN.
                const double n = std::round(cm * 118.11023622047244);
                if (!(n > static_cast<double>(INT_MIN))) return std::int32_t{INT_MIN};
                if (!(n < static_cast<double>(INT_MAX))) return std::int32_t{INT_MAX};
                return static_cast<std::int32_t>(n);
            };
            terminal = "png enhanced size " + fmt_str(pixel_layout, pixels(plot.plot_width)) + "," +
                       fmt_str(pixel_layout, pixels(plot.plot_height)) + " font \"times," + font_text(*style) +
                       "\"";
            break;
        }
        case io_output_tex:
            style = &tex_style;
            terminal = "epslatex size " + width + "cm, " + height + "cm header \"\\\\footnotesize\"";
            // This line goes into text before the terminal line, so for TEX "set key width -14" is
            // the first line of the script.
            add_line(text, fmt_str(key_width_layout, 14));
            break;
        case io_output_win:
            style = &win_style;
            terminal = "wxt enhanced font \"times," + font_text(*style) + "\"";
            break;
        // An unknown format truncates the script to nothing and prints the unknown-option message,
        // returning 0 unless the open failed.
        default: return write_script(script, "", false, false);
    }

    const std::string xoffset(style->xlabel_offset);
    add_line(text, "set terminal " + terminal);
    add_line(text, "set xlabel 'relative step size' offset " + xoffset);
    add_line(text, "set border lw " + std::string(style->border_lw));
    add_line(text, "set grid");
    add_line(text, "set style line 1 lt 1 lw " + std::string(style->lw_styles_1_4) + " pt 6 ps " +
                       std::string(style->ps_style_1) + " linecolor rgb \"black\"");
    add_line(text, "set style line 2 lt 1 lw " + std::string(style->lw_styles_2_3) + " pt 4 ps " +
                       std::string(style->ps_styles_2_3) + " linecolor rgb \"black\"");
    add_line(text, "set style line 3 lt 1 lw " + std::string(style->lw_styles_2_3) + " pt 4 ps " +
                       std::string(style->ps_styles_2_3) + " linecolor rgb \"dark-blue\"");
    add_line(text, "set style line 4 lt 1 lw " + std::string(style->lw_styles_1_4) + " pt 6 ps " +
                       std::string(style->ps_style_4) + " linecolor rgb \"black\"");
    add_line(text, "set key samplen " + std::string(style->samplen));
    add_line(text, "set bmargin " + std::string(style->bmargin));
    add_line(text, "set tmargin 0.7");

    // These are the defaults for velkor's plots; the iterative header swaps in its own x label and
    // a wider right margin below.
    std::string_view xlabel = "relative step size";
    std::string_view rmargin = "1.5";
    if (args.iterative) {
        add_line(text, "set logscale y");
        // With the default args this writes set yrange [1e-10:1] in G0 form.
        add_line(text, fmt_str(yrange_layout, args.ystart, args.yend));
        // %+T is gnuplot's signed power-of-ten exponent, so ticks read 10^{-5} in enhanced text.
        add_line(text, "set format y \"10^{%+T}\"");
        xlabel = "iteration";
        rmargin = "2.5";
    }
    add_line(text, "set xlabel '" + std::string(xlabel) + "' offset " + xoffset);
    add_line(text, "set rmargin " + std::string(rmargin));
    // Only the header replaces the script (append false); every later block appends to it.
    return write_script(script, text, false, true);
}

int io_w_gnuplot(const ua_type& ua, GnuplotScript& script, int ivar) {
    const int outformat = ua.io_option_output;
    if (!gnuplot_writes_plots(outformat, ua.io_option_input)) return 0;
    const PlotStyle* style = plot_style(outformat);
    // TEC and FILES have already returned, so a null style here is an unknown code. An empty
    // append only reports it.
    if (style == nullptr) return write_script(script, "", true, false);
    static const FortranLayout data_layout =
        fmt_parse("('plot ',A,' every :::0::0 u 1:2 w p ls ',I1,' notitle, \\')");
    static const FortranLayout unused_layout =
        fmt_parse("('     ',A,' every :::1::1 u 1:2 w p ls ',I1,' notitle, \\')");
    static const FortranLayout fit_layout =
        fmt_parse("('     ',A,' every :::',I0,'::',I0,' u 1:2 w l ls ',I1,' ',A,', \\')");
    static const FortranLayout bar_layout =
        fmt_parse("('     ',A,' every :::',I0,'::',I0,' u 1:2:3 with yerrorbars ls ',I1,' ',A)");
    static const FortranLayout exp_layout =
        fmt_parse("('     ',A,' every :::',I0,'::',I0,' u 1:2 w p ls ',I1,' ',A)");
    static const FortranLayout order_layout = fmt_parse("('p=',F0.1)");
    static const FortranLayout big_u_layout = fmt_parse("('U=',1P,E20.1)");
    static const FortranLayout u_layout = fmt_parse("(F20.1)");

    const bool tex = outformat == io_output_tex;
    const std::string_view small = tex ? "\\scriptsize " : "";
    const std::string_view percent = tex ? "\\%" : "%";
    const std::size_t v = static_cast<std::size_t>(ivar);
    const std::string data = double_quoted(tecplot_file_name(ua, ivar));
    const std::string_view name = ua.VARNAME[v];
    // A reference value counts only above tiny_value in magnitude, and then the Exp zone follows
    // the error bar.
    const bool has_exp = std::fabs(ua.phi_exp[v]) > tiny_value;

    std::string text;
    // For WIN the extension is empty, so there is no set output line and nothing is recorded for
    // checking.
    const std::string plot_file = style->extension.empty() ? "" : "gnu_" + outfilename(ua, ivar, style->extension);
    if (!plot_file.empty()) add_line(text, "set output " + double_quoted(plot_file));
    add_line(text, "set xrange [0:*]");
    const std::string offset(style->ylabel_offset);
    const std::string label = tex ? math_mode(name) : std::string(name);
    add_line(text, "set ylabel " + gnuplot_single_quoted(label) + " offset " + offset);
    add_line(text, "");

    // Block 0, the Data zone, is drawn with line style 1.
    add_line(text, fmt_str(data_layout, data, 1));
    int k = 1;  // block of the Fit zone
    // Unused solutions occupy block 1 and push everything after one block on. With nphi 5 and
    // nresults 4, Fit is block 2, the error bar 3 and Exp 4; otherwise they are 1, 2 and 3.
    if (ua.nphi > ua.nresults[v]) {
        add_line(text, fmt_str(unused_layout, data, 4));
        k = 2;
    }

    // A variable without an estimate (no acceptable fit, or left out of the analysis) has no order: its key
    // says so rather than show the p=0.0 of its unset fit.
    std::string order;
    if (ua.iconv[v] < 0 || left_out(ua, ivar)) {
        order = "no estimate";
    } else if (ua.iconv[v] % 10 == 3) {
        // A convergence code whose last digit is 3 gets this fixed text in place of a fitted
        // order.
        order = "p={*1,2}";
    } else {
        // The third fit parameter is written with F0.1: 2.04 gives p=2.0.
        order = fmt_str(order_layout, fitpar(ua, ivar, 2));
    }
    // With Showp off the fitted curve has no key entry.
    const std::string fit_title = ua.Showp ? title(small, order) : std::string("notitle");
    add_line(text, fmt_str(fit_layout, data, k, k, 1, fit_title));

    // The uncertainty shown is the percent value at the reference solution iref[v].
    const double u = at(ua.uloc_pct, ua.nphi, ua.iref[v], ivar);
    std::string bar_title = "notitle";
    if (std::fabs(u) > tiny_value) {
        const std::string number =
            u > 100000.0 ? fmt_str(big_u_layout, u) : "U=" + std::string(trim(fmt_str(u_layout, u)));
        bar_title = title(small, number + std::string(percent));
    }
    // The trailing ", \" carries the plot command on to the Exp line. Without a reference value
    // the bar line ends the command.
    if (has_exp) bar_title += ", \\";
    add_line(text, fmt_str(bar_layout, data, k + 1, k + 1, 1, bar_title));
    // The reference point uses line style 2 so it stands apart from the solutions.
    if (has_exp) add_line(text, fmt_str(exp_layout, data, k + 2, k + 2, 2, title(small, "exp")));
    add_line(text, "");
    return write_plot_block(script, text, plot_file);
}

int io_w_gnuplot_iterr(int outformat, std::string_view label, std::string_view root, std::string_view utext,
                       GnuplotScript& script) {
    // Only the output format is tested here; drevane's plots have no input-format exception.
    if (writes_no_script(outformat)) return 0;
    const PlotStyle* style = plot_style(outformat);
    if (style == nullptr) return write_script(script, "", true, false);
    static const FortranLayout data_layout =
        fmt_parse("('plot \"tec_',A,'.dat\" every :::0::0 u 1:2 w l ls ',I1,' title ''Data'', \\')");
    static const FortranLayout fit_layout =
        fmt_parse("('  \"tec_',A,'.dat\" every :::',I0,'::',I0,' u 1:2 w l ls ',I1,' ',A,' ')");

    const bool tex = outformat == io_output_tex;
    // The script gets the escaped root. The recorded plot_file keeps the raw trimmed root, because
    // it names the file on disk.
    const std::string file_root = gnuplot_escape_double(trim_right(root));
    std::string text;
    std::string plot_file;
    if (!style->extension.empty()) {
        plot_file = "gnu_" + std::string(trim_right(root)) + std::string(style->extension);
        add_line(text, "set output \"gnu_" + file_root + std::string(style->extension) + "\"");
    }
    add_line(text, "set xrange [0:*]");
    const std::string offset(style->ylabel_offset_iterr);
    // TEX wraps the trimmed label in $…$; the other formats convert the TeX label to gnuplot's
    // enhanced markup.
    const std::string ylabel = tex ? math_mode(trim_right(label)) : tex2gnuplot(label);
    add_line(text, "set ylabel " + gnuplot_single_quoted(ylabel) + " offset " + offset);
    add_line(text, "");
    // The doubled quote in the Fortran literal writes one quote, so the data line is titled
    // 'Data'.
    add_line(text, fmt_str(data_layout, file_root, 1));

    std::string fit = "Fit";
    const std::string_view u = trim(utext);
    // A blank or "-" utext leaves the title "Fit". A utext of " 3.2 " gives Fit, U=3.2%, with \%
    // for TEX.
    if (!u.empty() && u != "-") fit += ", U=" + std::string(u) + (tex ? "\\%" : "%");
    // The fitted decay is block 1, drawn with line style 3, the dark-blue one.
    add_line(text, fmt_str(fit_layout, file_root, 1, 1, 3, title(tex ? "\\scriptsize " : "", fit)));
    add_line(text, "");
    return write_plot_block(script, text, plot_file);
}

}  // namespace velkor
