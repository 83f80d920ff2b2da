/*
 * Tests the LaTeX table writer through its call order. io_w_table_header opens
 * table_<CaseName>.tex into a TexTable handle, io_w_table and io_w_table_separator add each
 * variable's rows and rule, and io_w_table_end writes the closing lines and closes it. Whole
 * tables are compared with golden files or literal text, and single order cells by finding the row
 * ending before its rule. Further tests cover suppressed tables, a failed open, lines that cannot
 * be written, flushing before the end, and the separate iterative-error table. Each test runs in
 * its own WorkDir, so the fixed file name does not clash.
 */
#include "io/tex_table.h"

#include "io/io.h"
#include "capture.h"
#include "work_dir.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::capture_stdout;
using testing_support::expect_matches_golden;
using testing_support::read_text;
using testing_support::WorkDir;

// CaseName "run" gives every table here the file name table_run.tex.
ua_type run_object(bool unsteady, int nvar, int nphi) {
    ua_type ua;
    initialize(ua, "2024.11.0");
    ua.CaseName = "run";
    ua.IsUnsteady = unsteady;
    ua.nvar = nvar;
    ua.nphi = nphi;
    io_construct(ua);
    return ua;
}

// Three steady variables: a one-term fit, a two-term fit with an infinite percentage, and a variable whose
// phi0 has a three-digit exponent and whose order overflows its field.
ua_type steady_case() {
    // Three variables with two solutions each; only solution index 0 gets a value and a
    // percentage.
    ua_type ua = run_object(false, 3, 2);
    ua.VARNAME = {"C_D", "C_L", "\\alpha"};
    const double inf = std::numeric_limits<double>::infinity();
    // phi0 1e100 needs a three-digit exponent in its cell, and the order 1e30 in the next array is
    // too wide for its cell.
    const double phi0[3] = {0.0123, -4.5e12, 1e100};
    const double phi[3] = {0.0125, 1.0, 0.0};
    const double pct[3] = {3.4, inf, -0.06};
    const double p[3] = {1.87, 2.0, 1e30};
    // Status 3 makes the second variable the two-term fit.
    const int code[3] = {0, 3, 0};
    for (int v = 0; v < 3; ++v) {
        fitpar(ua, v, 0) = phi0[v];
        fitpar(ua, v, 2) = p[v];
        at(ua.phi, 2, 0, v) = phi[v];
        at(ua.uloc_pct, 2, 0, v) = pct[v];
        ua.iconv[v] = code[v];
    }
    return ua;
}

// Runs the full sequence over every variable. two_term is passed to io_w_table_end, and
// steady_case's golden table uses true; the handle must be closed afterwards.
void write_table(const ua_type& ua, bool two_term) {
    TexTable table;
    io_w_table_header(ua, table);
    for (int v = 0; v < ua.nvar; ++v) {
        io_w_table(ua, table, v);
        io_w_table_separator(ua, table, v);
    }
    io_w_table_end(ua, table, two_term);
    EXPECT_FALSE(tex_table_is_open(table));
}

TEST(TexTable, SteadyRowsWithOrdersAndFootnote) {
    WorkDir dir;
    write_table(steady_case(), true);
    expect_matches_golden("table_run.tex", "table_steady.tex");
}

// Orders of both directions, every solution's step sizes, a rule between the variables' blocks and none
// after the last but the closing one. Kind 15 has two terms in space and time, kind 6 in time only.
TEST(TexTable, UnsteadyWithOrdersAndAllUncertainties) {
    WorkDir dir;
    ua_type ua = run_object(true, 2, 2);
    ua.VARNAME = {"u", "v"};
    ua.ShowAllUncertainties = true;
    ua.h = {1.0, 2.0};
    ua.t = {1.0, 4.0};
    // Statuses 15 and 6 choose which of the two order cells show the two-term mark, as the
    // OrderCells cases list.
    ua.iconv = {15, 6};
    fitpar(ua, 0, 0) = 2.0;
    fitpar(ua, 1, 0) = 0.001;
    // In unsteady runs, index 3 is the order in space and index 4 the order in time.
    fitpar(ua, 1, 3) = 1.95;
    fitpar(ua, 1, 4) = 7.0;  // not shown: the time direction has two terms
    const double phi[2][2] = {{2.1, 2.4}, {0.0011, 0.0013}};
    const double pct[2][2] = {{1.5, 12.0}, {0.1, 0.5}};
    for (int v = 0; v < 2; ++v) {
        for (int k = 0; k < 2; ++k) {
            at(ua.phi, 2, k, v) = phi[v][k];
            at(ua.uloc_pct, 2, k, v) = pct[v][k];
        }
    }
    write_table(ua, false);
    expect_matches_golden("table_run.tex", "table_unsteady.tex");
}

// The status to set and the expected end of the variable's row.
struct OrderCase {
    int code;
    std::string cell;  // the end of the row
};

TEST(TexTable, OrderCells) {
    WorkDir dir;
    // Steady rows end in one order cell. Statuses 3 and 13 give the two-term mark, and 2 prints
    // fitpar index 2 with two decimals.
    const std::vector<OrderCase> steady = {
        {3, " & $^{*~1, 2}$ \\\\"},
        {13, " & $^{*~1, 2}$ \\\\"},
        {-3, " & -- \\\\"},  // a negative code: no acceptable fit, never the two-term kind
        {2, " & $1.50$ \\\\"},
    };
    for (const OrderCase& c : steady) {
        ua_type ua = run_object(false, 1, 1);
        ua.VARNAME = {"x"};
        ua.iconv[0] = c.code;
        fitpar(ua, 0, 2) = 1.5;
        write_table(ua, false);
        const std::string text = read_text("table_run.tex");
        // The cell must be followed by the row's rule, so it is the last cell of the row.
        EXPECT_NE(text.find(c.cell + "\n      \\hline\n"), std::string::npos) << c.code << "\n" << text;
    }
    // Unsteady rows end in a space cell (fitpar 3) and a time cell (fitpar 4). Statuses 3, 11 and
    // 12 mark the space cell, 6, 13 and 14 the time cell, 15 marks both, 0 neither, and -2 gives
    // two dashes.
    const std::vector<OrderCase> unsteady = {
        {0, " & $1.50$ & $0.75$ \\\\"},
        {3, " & $^{*~1, 2}$ & $0.75$ \\\\"},
        {11, " & $^{*~1, 2}$ & $0.75$ \\\\"},
        {12, " & $^{*~1, 2}$ & $0.75$ \\\\"},
        {6, " & $1.50$ & $^{*~1, 2}$ \\\\"},
        {13, " & $1.50$ & $^{*~1, 2}$ \\\\"},
        {14, " & $1.50$ & $^{*~1, 2}$ \\\\"},
        {15, " & $^{*~1, 2}$ & $^{*~1, 2}$ \\\\"},
        {-2, " & -- & -- \\\\"},
    };
    for (const OrderCase& c : unsteady) {
        ua_type ua = run_object(true, 1, 1);
        ua.VARNAME = {"x"};
        ua.iconv[0] = c.code;
        fitpar(ua, 0, 3) = 1.5;
        fitpar(ua, 0, 4) = 0.75;
        write_table(ua, false);
        const std::string text = read_text("table_run.tex");
        EXPECT_NE(text.find(c.cell + "\n      \\hline\n"), std::string::npos) << c.code << "\n" << text;
    }
}

// iconv defaults to 0, so cases that leave it out have an acceptable fit.
struct RowsCase {
    std::string what;
    bool unsteady;
    bool show_p;
    bool show_all;
    int iref;
    int nresults;
    std::string text;
    int iconv = 0;
};

TEST(TexTable, ColumnsAndRowsShown) {
    // Each case names its settings; the expected text is the whole file.
    const std::vector<RowsCase> cases = {
        {"steady, all from the reported solution", false, false, true, 1, 3,
         "    \\begin{tabular}{|l|r|r|r|r|}\n"
         "      \\hline\n"
         "      Item & $h_i$ & $\\phi_0$ & $\\phi_1$ & $U_\\phi$ \\\\\n"
         "      \\hline\n"
         "      \\ensuremath{x} & $2.00$ & $0.00 \\times 10^{+0}$ & $2.00 \\times 10^{+0}$ & $20.0\\%$ \\\\\n"
         "      \\ensuremath{x} & $3.00$ & $0.00 \\times 10^{+0}$ & $3.00 \\times 10^{+0}$ & $30.0\\%$ \\\\\n"
         "      \\hline\n"
         "    \\end{tabular}\n"},
        // All uncertainties never hide the reported solution: outside the fit its row stands alone.
        {"steady, reported solution outside the fit", false, false, true, 2, 2,
         "    \\begin{tabular}{|l|r|r|r|r|}\n"
         "      \\hline\n"
         "      Item & $h_i$ & $\\phi_0$ & $\\phi_1$ & $U_\\phi$ \\\\\n"
         "      \\hline\n"
         "      \\ensuremath{x} & $3.00$ & $0.00 \\times 10^{+0}$ & $3.00 \\times 10^{+0}$ & $30.0\\%$ \\\\\n"
         "      \\hline\n"
         "    \\end{tabular}\n"},
        {"steady without a fit, reported solution outside the fit", false, true, true, 2, 2,
         "    \\begin{tabular}{|l|r|r|r|r|r|}\n"
         "      \\hline\n"
         "      Item & $h_i$ & $\\phi_0$ & $\\phi_1$ & $U_\\phi$ & $p$ \\\\\n"
         "      \\hline\n"
         "      \\ensuremath{x} & $3.00$ & -- & $3.00 \\times 10^{+0}$ & -- & -- \\\\\n"
         "      \\hline\n"
         "    \\end{tabular}\n",
         -2},
        {"unsteady, all solutions around the reported one", true, false, true, 1, 3,
         "    \\begin{tabular}{|l|r|r|r|r|r|}\n"
         "      \\hline\n"
         "      Item & $h_i$ & $t_i$ & $\\phi_0$ & $\\phi_1$ & $U_\\phi$ \\\\\n"
         "      \\hline\n"
         "      \\ensuremath{x} & $1.00$ & $1.00$ & $0.00 \\times 10^{+0}$ & $1.00 \\times 10^{+0}$ & $10.0\\%$ \\\\\n"
         "      \\ensuremath{x} & $2.00$ & $1.00$ & $0.00 \\times 10^{+0}$ & $2.00 \\times 10^{+0}$ & $20.0\\%$ \\\\\n"
         "      \\ensuremath{x} & $3.00$ & $1.00$ & $0.00 \\times 10^{+0}$ & $3.00 \\times 10^{+0}$ & $30.0\\%$ \\\\\n"
         "      \\hline\n"
         "    \\end{tabular}\n"},
        {"unsteady without orders", true, false, false, 1, 3,
         "    \\begin{tabular}{|l|r|r|r|}\n"
         "      \\hline\n"
         "      Item & $\\phi_0$ & $\\phi_1$ & $U_\\phi$ \\\\\n"
         "      \\hline\n"
         "      \\ensuremath{x} & $0.00 \\times 10^{+0}$ & $2.00 \\times 10^{+0}$ & $20.0\\%$ \\\\\n"
         "      \\hline\n"
         "    \\end{tabular}\n"},
        // No acceptable fit: the solutions and step sizes stay, phi0, uncertainties and orders are missing.
        {"steady without a fit, all uncertainties and orders", false, true, true, 1, 3,
         "    \\begin{tabular}{|l|r|r|r|r|r|}\n"
         "      \\hline\n"
         "      Item & $h_i$ & $\\phi_0$ & $\\phi_1$ & $U_\\phi$ & $p$ \\\\\n"
         "      \\hline\n"
         "      \\ensuremath{x} & $2.00$ & -- & $2.00 \\times 10^{+0}$ & -- & -- \\\\\n"
         "      \\ensuremath{x} & $3.00$ & -- & $3.00 \\times 10^{+0}$ & -- & -- \\\\\n"
         "      \\hline\n"
         "    \\end{tabular}\n",
         -2},
        // Left out of the analysis (count 0): the same rows as without a fit, every solution from the
        // reported one on.
        {"steady left out, all uncertainties and orders", false, true, true, 1, 0,
         "    \\begin{tabular}{|l|r|r|r|r|r|}\n"
         "      \\hline\n"
         "      Item & $h_i$ & $\\phi_0$ & $\\phi_1$ & $U_\\phi$ & $p$ \\\\\n"
         "      \\hline\n"
         "      \\ensuremath{x} & $2.00$ & -- & $2.00 \\times 10^{+0}$ & -- & -- \\\\\n"
         "      \\ensuremath{x} & $3.00$ & -- & $3.00 \\times 10^{+0}$ & -- & -- \\\\\n"
         "      \\hline\n"
         "    \\end{tabular}\n"},
        {"unsteady without a fit or orders", true, false, false, 1, 3,
         "    \\begin{tabular}{|l|r|r|r|}\n"
         "      \\hline\n"
         "      Item & $\\phi_0$ & $\\phi_1$ & $U_\\phi$ \\\\\n"
         "      \\hline\n"
         "      \\ensuremath{x} & -- & $2.00 \\times 10^{+0}$ & -- \\\\\n"
         "      \\hline\n"
         "    \\end{tabular}\n",
         -2},
    };
    for (const RowsCase& c : cases) {
        WorkDir dir;
        ua_type ua = run_object(c.unsteady, 1, 3);
        ua.VARNAME = {"x"};
        // Showp adds the $p$ column. In the unsteady cases ShowAllUncertainties adds the h and t
        // columns and lists every solution around the reported one.
        ua.Showp = c.show_p;
        ua.ShowAllUncertainties = c.show_all;
        ua.iref[0] = c.iref;
        ua.nresults[0] = c.nresults;
        // fitpar is never set, so with a fit phi0 prints as 0.00 × 10^{+0}.
        ua.iconv[0] = c.iconv;
        // Three solutions with h = k+1, phi = k+1 and a percentage of 10(k+1). Solution index 1
        // gives the cells $2.00$, 2.00 × 10^{+0} and 20.0%.
        for (int k = 0; k < 3; ++k) {
            ua.h[k] = k + 1.0;
            // Unsteady rows show a t column of 1.00 when step sizes are listed.
            if (c.unsteady) ua.t[k] = 1.0;
            at(ua.phi, 3, k, 0) = k + 1.0;
            at(ua.uloc_pct, 3, k, 0) = 10.0 * (k + 1);
        }
        write_table(ua, false);
        // The whole file is compared, so no extra line may appear.
        EXPECT_EQ(read_text("table_run.tex"), c.text) << c.what;
    }
}

TEST(TexTable, SuppressedTablesWriteNothing) {
    WorkDir dir;
    ua_type ua = steady_case();
    ua.SuppressTables = true;
    ua.ShowAllUncertainties = true;
    // Suppressed tables create no file and print nothing, even with the two-term flag set.
    const std::string out = capture_stdout([&] { write_table(ua, true); });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(dir.files().empty());
}

// A failed open is reported once; every later call of the table writes nothing and fails nowhere.
TEST(TexTable, FailedOpenMakesLaterCallsNoOps) {
    WorkDir dir;
    // A directory under the table's name makes the open fail; EISDIR is printed as code 21.
    std::filesystem::create_directory("table_run.tex");
    ua_type ua = steady_case();
    ua.ShowAllUncertainties = true;
    const std::string out = capture_stdout([&] {
        TexTable table;
        io_w_table_header(ua, table);
        EXPECT_FALSE(tex_table_is_open(table));
        io_w_table(ua, table, 0);
        io_w_table_separator(ua, table, 0);
        // Flushing a table that never opened reports success.
        EXPECT_EQ(tex_table_flush(table), 0);
        io_w_table_end(ua, table, true);
        // The iterative-error row goes to the same failed handle and writes nothing either.
        io_w_table_iterr("x", 1.0, "1%", table);
        EXPECT_TRUE(tex_table_failed(table));
    });
    EXPECT_EQ(out, " Error opening output file table_run.tex\n Error code =          21\n");
    // Only the blocking directory is left in the working directory.
    EXPECT_EQ(dir.files(), std::vector<std::string>{"table_run.tex"});
}

// A table that opens but cannot take its lines (here a device that is always full) is reported when it is
// closed, with the code of the first failure, and counts as failed.
TEST(TexTable, LinesThatCannotBeWrittenAreReported) {
    WorkDir dir;
    // Opening through this link succeeds, but the lines cannot be stored. Code 28 is that write
    // failure, printed under the same opening message.
    std::filesystem::create_symlink("/dev/full", "table_run.tex");
    const ua_type ua = steady_case();
    bool failed = false;
    const std::string out = capture_stdout([&] {
        TexTable table;
        io_w_table_header(ua, table);
        io_w_table(ua, table, 0);
        // Flushing brings the write failure to light before the table is closed.
        EXPECT_NE(tex_table_flush(table), 0);
        io_w_table_end(ua, table, false);
        failed = tex_table_failed(table);
    });
    EXPECT_TRUE(failed);
    // Exactly one message, printed at closing, not one per failed line.
    EXPECT_EQ(out, " Error opening output file table_run.tex\n Error code =          28\n");
}

// Rows written before an external program runs or a stop are in the file once the table is flushed.
TEST(TexTable, FlushPutsTheRowsInTheFile) {
    WorkDir dir;
    const ua_type ua = steady_case();
    TexTable table;
    io_w_table_header(ua, table);
    io_w_table(ua, table, 0);
    // After a flush, the header and first row are in the file but the closing lines are not.
    EXPECT_EQ(tex_table_flush(table), 0);
    EXPECT_FALSE(tex_table_failed(table));
    const std::string text = read_text("table_run.tex");
    EXPECT_NE(text.find("\\ensuremath{C_D}"), std::string::npos);
    EXPECT_EQ(text.find("\\end{tabular}"), std::string::npos);
    // The handle closes the table when it ends without closing lines.
    TexTable moved = std::move(table);
    // Moving the handle passes the open table on and leaves the source closed.
    EXPECT_FALSE(tex_table_is_open(table));
    EXPECT_TRUE(tex_table_is_open(moved));
}

// drevane's table: its own heading and rows, closed through a run object that was never initialised.
TEST(TexTable, IterativeErrorTable) {
    // changes chooses the heading of the value column: Δφ_i when true, φ_i otherwise.
    for (const bool changes : {true, false}) {
        WorkDir dir;
        TexTable table;
        // The tag's trailing blanks are dropped, giving table_hist.tex.
        io_w_table_header_iterr("hist  ", changes, table);
        // Name and percentage are trimmed, and the value prints with three significant digits, as
        // 1.23 × 10^{-5}.
        io_w_table_iterr("C_D ", 1.234e-5, "  0.5% ", table);
        io_w_table_iterr("L_2(p)", std::numeric_limits<double>::infinity(), "", table);
        const ua_type never_initialised;
        // A default-constructed run object is enough to close this table.
        io_w_table_end(never_initialised, table, false);
        EXPECT_EQ(read_text("table_hist.tex"),
                  std::string("    \\begin{tabular}{|l|r|r|}\n"
                              "      \\hline\n") +
                      (changes ? "      Item & $\\Delta\\phi_{i}$ & $\\delta$ \\\\\n"
                               : "      Item & $\\phi_{i}$ & $\\delta$ \\\\\n") +
                      "      \\hline\n"
                      "      \\ensuremath{C_D} & $1.23 \\times 10^{-5}$ & 0.5% \\\\\n"
                      "      \\ensuremath{L_2(p)} & ?? &  \\\\\n"
                      "      \\hline\n"
                      "    \\end{tabular}\n")
            << changes;
    }
}

}  // namespace
}  // namespace velkor
