#include "io/gnuplot.h"

#include "capture.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using testing_support::capture_stdout;
using testing_support::ScratchDir;
using testing_support::ScopedWorkdir;
using testing_support::slurp;
using testing_support::write_text;

std::string golden(const std::string& name) { return slurp(fs::path(VELKOR_TEST_DATA_DIR) / name); }

// Keeps the process-wide plot settings of a test from leaking into the next one.
class PlotSettingsGuard {
public:
    PlotSettingsGuard() : saved_(plot_settings()) {}
    ~PlotSettingsGuard() { plot_settings() = saved_; }

private:
    PlotSettings saved_;
};

// One steady variable as the analysis leaves it.
struct Variable {
    std::string name;
    int nresults = 4;      // of nphi = 4 solutions
    double p = 2.0;        // observed order, fitpars column 3
    int iconv = 0;         // fit kind
    int iref = 0;          // storage row of the reported solution
    double u_pct = 2.5;    // uncertainty of the reported solution in percent
    double phi_exp = 0.0;  // reference value; 0: none
};

ua_type steady_study(int outformat, const std::vector<Variable>& vars, const std::string& casename = "case") {
    ua_type ua;
    initialize(ua, "2024.11.0");
    ua.CaseName = casename;
    ua.io_option_output = outformat;
    ua.nvar = static_cast<int>(vars.size());
    ua.nphi = 4;
    io_construct(ua);
    for (int i = 0; i < ua.nvar; ++i) {
        const Variable& v = vars[static_cast<std::size_t>(i)];
        const std::size_t s = static_cast<std::size_t>(i);
        ua.VARNAME[s] = v.name;
        ua.nresults[s] = v.nresults;
        ua.iconv[s] = v.iconv;
        ua.iref[s] = v.iref;
        ua.phi_exp[s] = v.phi_exp;
        fitpar(ua, i, 2) = v.p;
        at(ua.uloc_pct, ua.nphi, v.iref, i) = v.u_pct;
    }
    return ua;
}

// The whole script after the header and the blocks of every variable.
std::string study_script(const ua_type& ua) {
    GnuplotScript script;
    io_w_gnuplot_header(ua.io_option_output, script);
    for (int i = 0; i < ua.nvar; ++i) io_w_gnuplot(ua, script, i);
    return slurp(gnuplot_script_name);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The header with the default sizes: 8.1 cm by 5.2 cm and the format's own font size.
TEST(GnuplotHeader, PostscriptDefaults) {
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    const PlotSettingsGuard guard;
    plot_settings() = PlotSettings{};
    GnuplotScript script;
    io_w_gnuplot_header(io_output_ps, script);
    EXPECT_EQ(slurp(gnuplot_script_name), golden("gnuplot_header_ps.gplot"));
}

struct TerminalCase {
    int outformat;
    PlotSettings plot;
    std::string first_line;   // the script's first line
    std::string second_line;  // its second line
};

// Sizes in centimetres (PNG: pixels at 300 per inch, nearest integer) and the font size, which only a
// negative value replaces by the format's own.
TEST(GnuplotHeader, TerminalPerFormat) {
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    const PlotSettingsGuard guard;
    const std::string xlabel6 = "set xlabel 'relative step size' offset 0,0.6";
    const std::vector<TerminalCase> cases = {
        {io_output_pdf, {8.1, 5.2, -1.0},
         "set terminal postscript color font \"Times-Roman\" 9.0000 size 8.100cm, 5.200cm enhanced", xlabel6},
        {io_output_ps, {12.25, 7.0, 11.5},
         "set terminal postscript color font \"Times-Roman\" 11.5000 size 12.250cm, 7.000cm enhanced", xlabel6},
        {io_output_png, {8.1, 5.2, -1.0}, "set terminal png enhanced size 957,614 font \"times,26.0000\"",
         "set xlabel 'relative step size' offset 0,0.5"},
        // 10.16 cm is 1199.99... pixels, 0.254 cm 30.000...: nearest integers 1200 and 30.
        {io_output_png, {10.16, 0.254, 0.0}, "set terminal png enhanced size 1200,30 font \"times,0.0000\"",
         "set xlabel 'relative step size' offset 0,0.5"},
        {io_output_win, {8.1, 5.2, -1.0}, "set terminal wxt enhanced font \"times,20.0000\"", xlabel6},
        {io_output_win, {8.1, 5.2, 14.0}, "set terminal wxt enhanced font \"times,14.0000\"", xlabel6},
        {io_output_tex, {8.1, 5.2, 14.0}, "set key width -14",
         "set terminal epslatex size 8.100cm, 5.200cm header \"\\\\footnotesize\""},
    };
    for (const TerminalCase& c : cases) {
        plot_settings() = c.plot;
        GnuplotScript script;
        io_w_gnuplot_header(c.outformat, script);
        const std::vector<std::string> lines = lines_of(slurp(gnuplot_script_name));
        ASSERT_GE(lines.size(), 2u) << c.first_line;
        EXPECT_EQ(lines[0], c.first_line);
        EXPECT_EQ(lines[1], c.second_line);
    }
}

// PNG with the defaults: the documented example block (no unused solutions, U = 2.5 %, blocks 0, 1, 2), a
// variable with unused solutions and a reference value (blocks 0 … 4, p = 0.83 shown with its leading zero),
// and one with a reference value and U = 0 (blocks 0 … 3, the error bar without a title).
TEST(GnuplotScript, PngStudy) {
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    const PlotSettingsGuard guard;
    plot_settings() = PlotSettings{};
    const ua_type ua = steady_study(io_output_png, {
                                                       {.name = "CD"},
                                                       {.name = "CL", .nresults = 3, .p = 0.83, .iref = 1,
                                                        .u_pct = 12.345, .phi_exp = 0.5},
                                                       {.name = "CM", .p = 1.0, .iconv = 1, .u_pct = 0.0,
                                                        .phi_exp = -1.0},
                                                   });
    EXPECT_EQ(study_script(ua), golden("gnuplot_study_png.gplot"));
}

// TEX: key width first, the label in math mode, small titles with "\%"; a two-term fit (kind 13 counts as 3)
// with unused solutions and no reference value (blocks 0 … 3) whose uncertainty above 100000 % gives the long
// title whole; a Greek label, which the file names lose their backslash from, with a reference value.
TEST(GnuplotScript, TexStudy) {
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    const PlotSettingsGuard guard;
    plot_settings() = PlotSettings{};
    const ua_type ua = steady_study(io_output_tex, {
                                                       {.name = "C_D", .nresults = 3, .iconv = 13, .u_pct = 1.2e6},
                                                       {.name = "\\alpha", .phi_exp = 3.0},
                                                   });
    EXPECT_EQ(study_script(ua), golden("gnuplot_study_tex.gplot"));
}

struct BlockCase {
    std::string what;
    int outformat;
    bool showp;
    Variable var;
    std::vector<std::string> lines;  // the block's lines, without its final empty line
};

// The variants of one block: the interactive terminal writes no output file; PDF writes the PostScript
// plot; Showp false drops the order; the uncertainty's title at and around its bounds.
TEST(GnuplotScript, BlockVariants) {
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    const std::string d = "\"tec_case_CD.dat\"";
    const std::vector<BlockCase> cases = {
        {"WIN", io_output_win, true, {.name = "CD"},
         {"set xrange [0:*]", "set ylabel 'CD' offset 1,0", "",
          "plot " + d + " every :::0::0 u 1:2 w p ls 1 notitle, \\",
          "     " + d + " every :::1::1 u 1:2 w l ls 1 title 'p=2.0', \\",
          "     " + d + " every :::2::2 u 1:2:3 with yerrorbars ls 1 title 'U=2.5%'"}},
        {"PDF, Showp false, U exactly 100000", io_output_pdf, false, {.name = "CD", .p = -0.04, .u_pct = 100000.0},
         {"set output \"gnu_case_CD.ps\"", "set xrange [0:*]", "set ylabel 'CD' offset 2,0", "",
          "plot " + d + " every :::0::0 u 1:2 w p ls 1 notitle, \\",
          "     " + d + " every :::1::1 u 1:2 w l ls 1 notitle, \\",
          "     " + d + " every :::2::2 u 1:2:3 with yerrorbars ls 1 title 'U=100000.0%'"}},
        {"PS, negative order, U just above 100000", io_output_ps, true,
         {.name = "CD", .p = -0.04, .u_pct = 100000.05},
         {"set output \"gnu_case_CD.ps\"", "set xrange [0:*]", "set ylabel 'CD' offset 2,0", "",
          "plot " + d + " every :::0::0 u 1:2 w p ls 1 notitle, \\",
          "     " + d + " every :::1::1 u 1:2 w l ls 1 title 'p=-0.0', \\",
          "     " + d + " every :::2::2 u 1:2:3 with yerrorbars ls 1 title 'U=             1.0E+05%'"}},
        // A variable without an estimate claims no order in its key.
        {"PNG, a variable left out of the analysis (count 0), tiny U", io_output_png, true,
         {.name = "CD", .nresults = 0, .p = 0.0, .u_pct = 1e-310},
         {"set output \"gnu_case_CD.png\"", "set xrange [0:*]", "set ylabel 'CD' offset 1,0", "",
          "plot " + d + " every :::0::0 u 1:2 w p ls 1 notitle, \\",
          "     " + d + " every :::1::1 u 1:2 w p ls 4 notitle, \\",
          "     " + d + " every :::2::2 u 1:2 w l ls 1 title 'no estimate', \\",
          "     " + d + " every :::3::3 u 1:2:3 with yerrorbars ls 1 notitle"}},
        {"TEX, no acceptable fit", io_output_tex, true, {.name = "CD", .p = 0.0, .iconv = -2, .u_pct = 0.0},
         {"set output \"gnu_case_CD.tex\"", "set xrange [0:*]", "set ylabel '$CD$' offset 1.5,0", "",
          "plot " + d + " every :::0::0 u 1:2 w p ls 1 notitle, \\",
          "     " + d + " every :::1::1 u 1:2 w l ls 1 title '\\scriptsize no estimate', \\",
          "     " + d + " every :::2::2 u 1:2:3 with yerrorbars ls 1 notitle"}},
        {"PNG, no acceptable fit, Showp false", io_output_png, false, {.name = "CD", .iconv = -2, .u_pct = 0.0},
         {"set output \"gnu_case_CD.png\"", "set xrange [0:*]", "set ylabel 'CD' offset 1,0", "",
          "plot " + d + " every :::0::0 u 1:2 w p ls 1 notitle, \\",
          "     " + d + " every :::1::1 u 1:2 w l ls 1 notitle, \\",
          "     " + d + " every :::2::2 u 1:2:3 with yerrorbars ls 1 notitle"}},
    };
    for (const BlockCase& c : cases) {
        ua_type ua = steady_study(c.outformat, {c.var});
        ua.Showp = c.showp;
        fs::remove(gnuplot_script_name);
        GnuplotScript script;
        io_w_gnuplot(ua, script, 0);
        std::vector<std::string> expected = c.lines;
        expected.emplace_back("");
        EXPECT_EQ(lines_of(slurp(gnuplot_script_name)), expected) << c.what;
    }
}

// Names inside gnuplot strings: an ordinary name passes unchanged; "\", '"' and "`" are escaped in double
// quotes (gnuplot runs backquoted text there), "'" is doubled in single quotes.
TEST(GnuplotEscape, QuotedStrings) {
    struct Case {
        std::string text, in_double, in_single;
    };
    const std::vector<Case> cases = {
        {"C_D", "C_D", "C_D"},
        {"p'", "p'", "p''"},
        {"a\"b", "a\\\"b", "a\"b"},
        {"`rm x`", "\\`rm x\\`", "`rm x`"},
        {"L_\\infty(u)", "L_\\\\infty(u)", "L_\\infty(u)"},
        {"\\\"'", "\\\\\\\"'", "\\\"''"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gnuplot_escape_double(c.text), c.in_double) << c.text;
        EXPECT_EQ(gnuplot_escape_single(c.text), c.in_single) << c.text;
    }
}

// Texts as gnuplot string expressions: in single quotes as before unless the text begins with a quote; then
// the leading quotes stand in a double-quoted string joined to the rest (a doubled quote at the start of a
// single-quoted string would end it there and stop the script).
TEST(GnuplotEscape, SingleQuotedExpressions) {
    struct Case {
        std::string text, expression;
    };
    const std::vector<Case> cases = {
        {"C_D", "'C_D'"},
        {"p'", "'p'''"},
        {"", "''"},
        {" 'CD", "' ''CD'"},
        {"$'CD$", "'$''CD$'"},
        {"'CD", "\"'\" . 'CD'"},
        {"''CD", "\"''\" . 'CD'"},
        {"'''CD", "\"'''\" . 'CD'"},
        {"'C'D'", "\"'\" . 'C''D'''"},
        {"'\\a\"`b`", "\"'\" . '\\a\"`b`'"},
        {"'", "\"'\""},
        {"''", "\"''\""},
        {"''''", "\"''''\""},
    };
    for (const Case& c : cases) EXPECT_EQ(gnuplot_single_quoted(c.text), c.expression) << c.text;
}

// The same through the writer: case names and labels that hold quotes, a backquote or a backslash end
// neither the file names' double-quoted strings nor the label's single-quoted one; a label that begins with
// a quote has its leading quotes in double quotes (in TeX's math mode it begins with "$" instead).
TEST(GnuplotEscape, NamesInTheScript) {
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    struct Case {
        std::string casename, name;
        int outformat;
        std::string output, ylabel, data;
    };
    const std::vector<Case> cases = {
        {"case", "p'", io_output_png, "set output \"gnu_case_pprime.png\"", "set ylabel 'p''' offset 1,0",
         "\"tec_case_pprime.dat\""},
        {"case", "p'", io_output_tex, "set output \"gnu_case_pprime.tex\"", "set ylabel '$p''$' offset 1.5,0",
         "\"tec_case_pprime.dat\""},
        {"a\"b", "C`x`", io_output_png, "set output \"gnu_a\\\"b_C\\`x\\`.png\"", "set ylabel 'C`x`' offset 1,0",
         "\"tec_a\\\"b_C\\`x\\`.dat\""},
        {"it's", "\\Delta p", io_output_png, "set output \"gnu_itprimes_Delta p.png\"",
         "set ylabel '\\Delta p' offset 1,0", "\"tec_itprimes_Delta p.dat\""},
        {"case", "'CD", io_output_png, "set output \"gnu_case_primeCD.png\"", "set ylabel \"'\" . 'CD' offset 1,0",
         "\"tec_case_primeCD.dat\""},
        {"case", "''C'D", io_output_ps, "set output \"gnu_case_primeprimeCprimeD.ps\"",
         "set ylabel \"''\" . 'C''D' offset 2,0", "\"tec_case_primeprimeCprimeD.dat\""},
        {"case", "''", io_output_png, "set output \"gnu_case_primeprime.png\"", "set ylabel \"''\" offset 1,0",
         "\"tec_case_primeprime.dat\""},
        {"case", "'CD", io_output_tex, "set output \"gnu_case_primeCD.tex\"", "set ylabel '$''CD$' offset 1.5,0",
         "\"tec_case_primeCD.dat\""},
    };
    for (const Case& c : cases) {
        const ua_type ua = steady_study(c.outformat, {{.name = c.name}}, c.casename);
        fs::remove(gnuplot_script_name);
        GnuplotScript script;
        io_w_gnuplot(ua, script, 0);
        const std::vector<std::string> lines = lines_of(slurp(gnuplot_script_name));
        ASSERT_GE(lines.size(), 5u) << c.name;
        EXPECT_EQ(lines[0], c.output) << c.casename << " " << c.name;
        EXPECT_EQ(lines[2], c.ylabel) << c.casename << " " << c.name;
        EXPECT_EQ(lines[4], "plot " + c.data + " every :::0::0 u 1:2 w p ls 1 notitle, \\") << c.name;
    }
}

// drevane's script: the iterative header (log y axis over the given range, x label "iteration", right margin
// 2.5) and three blocks: a fit with its uncertainty, a fit whose uncertainty is "-", a fit without one; the
// labels in gnuplot's markup ("\Delta" becomes {d}, "\phi" { f}), escaped where they hold "\" or "'".
TEST(GnuplotIterr, PngScript) {
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    const PlotSettingsGuard guard;
    plot_settings() = PlotSettings{};
    GnuplotScript script;
    io_w_gnuplot_header(io_output_png, script, {.iterative = true, .ystart = 1e-6, .yend = 100.0});
    io_w_gnuplot_iterr(io_output_png, "\\Delta\\phi_{CD}", "hist_CD", "  1.500", script);
    io_w_gnuplot_iterr(io_output_png, "\\DeltaL_\\infty(u)", "hist_L_\\infty(u)", "     -", script);
    io_w_gnuplot_iterr(io_output_png, "\\Deltap'", "hist_p'", "", script);
    EXPECT_EQ(slurp(gnuplot_script_name), golden("gnuplot_iterr_png.gplot"));
}

// The script keeps the plot files that its written blocks ask for, by their names on disk (not as escaped in
// the script's strings), in script order: none for WIN, none after a failed write.
TEST(GnuplotScript, PlotFilesOfTheBlocksWritten) {
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    struct Case {
        std::string what;
        std::function<void(GnuplotScript&)> write;
        std::vector<std::string> plot_files;
    };
    const std::vector<Case> cases = {
        {"velkor PNG",
         [](GnuplotScript& script) {
             const ua_type ua = steady_study(io_output_png, {{.name = "CD"}, {.name = "C\"L`x`"}, {.name = "p'"}});
             for (int i = 0; i < ua.nvar; ++i) io_w_gnuplot(ua, script, i);
         },
         {"gnu_case_CD.png", "gnu_case_C\"L`x`.png", "gnu_case_pprime.png"}},
        {"velkor TEX",
         [](GnuplotScript& script) { io_w_gnuplot(steady_study(io_output_tex, {{.name = "C_D"}}), script, 0); },
         {"gnu_case_C_D.tex"}},
        {"velkor WIN",
         [](GnuplotScript& script) { io_w_gnuplot(steady_study(io_output_win, {{.name = "CD"}}), script, 0); }, {}},
        {"drevane PNG",
         [](GnuplotScript& script) {
             io_w_gnuplot_iterr(io_output_png, "\\Delta\\phi_{CD}", "hist_CD", "", script);
             io_w_gnuplot_iterr(io_output_png, "\\DeltaL_\\infty(u)", "hist_L_\\infty(u)", "", script);
         },
         {"gnu_hist_CD.png", "gnu_hist_L_\\infty(u).png"}},
        {"a write that failed before",
         [](GnuplotScript& script) {
             script.error = 28;
             io_w_gnuplot(steady_study(io_output_png, {{.name = "CD"}}), script, 0);
             io_w_gnuplot_iterr(io_output_png, "\\Delta\\phi_{CD}", "hist_CD", "", script);
         },
         {}},
    };
    for (const Case& c : cases) {
        GnuplotScript script;
        c.write(script);
        EXPECT_EQ(script.plot_files, c.plot_files) << c.what;
    }
}

// TEX: the label unchanged in math mode, its own y-label offset, the small title with "\%".
TEST(GnuplotIterr, TexBlock) {
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    GnuplotScript script;
    io_w_gnuplot_iterr(io_output_tex, "\\Delta\\phi_{p'}", "hist_p", "12.34 ", script);
    const std::vector<std::string> expected = {
        "set output \"gnu_hist_p.tex\"",
        "set xrange [0:*]",
        "set ylabel '$\\Delta\\phi_{p''}$' offset 3.5,0",
        "",
        "plot \"tec_hist_p.dat\" every :::0::0 u 1:2 w l ls 1 title 'Data', \\",
        "  \"tec_hist_p.dat\" every :::1::1 u 1:2 w l ls 3 title '\\scriptsize Fit, U=12.34\\%' ",
        "",
    };
    EXPECT_EQ(lines_of(slurp(gnuplot_script_name)), expected);
}

// TEC, FILES and FIELD input leave an existing script alone and write nothing on the screen.
TEST(GnuplotScript, FormatsWithoutPlots) {
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    write_text(gnuplot_script_name, "old\n");
    ua_type field = steady_study(io_output_png, {{.name = "u"}});
    field.io_option_input = io_input_field;
    GnuplotScript script;
    const std::string out = capture_stdout([&] {
        for (int f : {io_output_tec, io_output_files}) {
            io_w_gnuplot_header(f, script);
            io_w_gnuplot(steady_study(f, {{.name = "CD"}}), script, 0);
            io_w_gnuplot_iterr(f, "x", "r", "1", script);
        }
        io_w_gnuplot_header(io_output_png, script, {.inputformat = io_input_field});
        io_w_gnuplot(field, script, 0);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(slurp(gnuplot_script_name), "old\n");
}

// A format code outside the table: the message, and the script opened without lines (the header empties
// it, a plot block adds nothing).
TEST(GnuplotScript, UnknownFormat) {
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    write_text(gnuplot_script_name, "old\n");
    GnuplotScript script;
    std::string out = capture_stdout([&] { io_w_gnuplot(steady_study(9, {{.name = "CD"}}), script, 0); });
    EXPECT_EQ(out, " *** Unknown gnuplot output option ***\n");
    EXPECT_EQ(slurp(gnuplot_script_name), "old\n");
    out = capture_stdout([&] { io_w_gnuplot_header(0, script); });
    EXPECT_EQ(out, " *** Unknown gnuplot output option ***\n");
    EXPECT_EQ(slurp(gnuplot_script_name), "");
    EXPECT_FALSE(gnuplot_script_failed(script));
}

// A script that cannot be written: a folder of its name (the open fails), or a link to a full device (the
// open succeeds, the text is lost when the file is closed). The first failure is reported with its code
// and ends the writing: every later writer returns that code and writes and reports nothing, so that a
// script found at the name later (an earlier run's) is never appended to.
TEST(GnuplotScript, FirstFailureEndsTheWriting) {
    struct Case {
        std::string what;
        int code;
    };
    std::vector<Case> cases = {{"folder", 21}};
    if (fs::exists("/dev/full")) cases.push_back({"full device", 28});
    const PlotSettingsGuard guard;
    plot_settings() = PlotSettings{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchDir dir("gnuplot");
        const ScopedWorkdir work(dir.path());
        if (c.code == 21) {
            fs::create_directory(gnuplot_script_name);
        } else {
            fs::create_symlink("/dev/full", gnuplot_script_name);
        }
        GnuplotScript script;
        std::string out = capture_stdout([&] { EXPECT_EQ(io_w_gnuplot_header(io_output_png, script), c.code); });
        EXPECT_EQ(out, " Error opening output file plot_kvr.gplot\n Error code =          " + std::to_string(c.code) +
                           "\n");
        EXPECT_TRUE(gnuplot_script_failed(script));

        fs::remove(gnuplot_script_name);
        write_text(gnuplot_script_name, "old\n");
        out = capture_stdout([&] {
            EXPECT_EQ(io_w_gnuplot(steady_study(io_output_png, {{.name = "CD"}}), script, 0), c.code);
            EXPECT_EQ(io_w_gnuplot_iterr(io_output_png, "x", "r", "1", script), c.code);
            EXPECT_EQ(io_w_gnuplot_header(io_output_png, script), c.code);
        });
        EXPECT_EQ(out, "");
        EXPECT_EQ(slurp(gnuplot_script_name), "old\n");
    }

    // A failure in a later block ends the writing as well: the script keeps the header and the first block.
    const ScratchDir dir("gnuplot");
    const ScopedWorkdir work(dir.path());
    GnuplotScript script;
    const ua_type ua = steady_study(io_output_png, {{.name = "CD"}, {.name = "CL"}, {.name = "CM"}});
    io_w_gnuplot_header(io_output_png, script);
    io_w_gnuplot(ua, script, 0);
    const std::string written = slurp(gnuplot_script_name);
    fs::remove(gnuplot_script_name);
    fs::create_directory(gnuplot_script_name);
    std::string out = capture_stdout([&] { io_w_gnuplot(ua, script, 1); });
    EXPECT_EQ(out, " Error opening output file plot_kvr.gplot\n Error code =          21\n");
    fs::remove(gnuplot_script_name);
    write_text(gnuplot_script_name, written);
    out = capture_stdout([&] { io_w_gnuplot(ua, script, 2); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(slurp(gnuplot_script_name), written);
}

}  // namespace
}  // namespace velkor
