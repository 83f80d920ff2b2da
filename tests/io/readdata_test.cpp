#include "io/readdata.h"

#include "io/io.h"
#include "readdata_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace velkor {
namespace {

using testing_support::read_text;
using testing_support::ReadOptions;
using testing_support::ReadResult;
using testing_support::run_readdata;
using testing_support::TempDir;

// A number written so that the reader gets the same double back.
std::string exact(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

struct OrderCase {
    int method;                 // GridStepsizeMethod
    std::vector<double> x;      // grid column in file order
    bool descending;            // coarsest solution first
    std::vector<double> h;      // relative step sizes, storage order
};

// Storage order from the first two solutions, and the relative step sizes of both grid-column kinds.
// Row i of the file holds a = 10 + i and b = 20 + i, so the stored rows show where each file row went.
TEST(ReadIntegral, OrderStorageAndStepSizes) {
    const double cube_root_64 = std::pow(64000.0 / 1000.0, 1.0 / 3);
    const std::vector<OrderCase> cases = {
        {3, {1000, 8000, 64000}, true, {1, 2, cube_root_64}},
        {3, {64000, 8000, 1000}, false, {1, 2, cube_root_64}},
        {-1, {0.25, 0.5, 1}, false, {1, 2, 4}},
        {-2, {0.25, 0.5, 1}, false, {1, 2, 4}},
        {-1, {1, 0.5, 0.25}, true, {1, 2, 4}},
        // Equal first values count as a growing column.
        {3, {1000, 1000, 64000}, true, {1, cube_root_64, cube_root_64}},
        {-1, {0.5, 0.5, 1}, false, {1, 1, 2}},
    };
    for (const OrderCase& c : cases) {
        TempDir dir;
        std::string text = "x a b\n0 3 3\n";
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            text += exact(c.x[i]) + " " + std::to_string(10 + i) + " " + std::to_string(20 + i) + "\n";
        }
        const ReadResult r = read_text(dir, text, {.grid_method = c.method});
        SCOPED_TRACE(text);
        ASSERT_TRUE(r.ua.dataok) << r.out;
        EXPECT_EQ(r.out, std::string("nvar = 2\nnphi = 3\nsolution data given in ") +
                             (c.descending ? "descending" : "ascending") + " step size order\n");
        EXPECT_EQ(r.ua.nvar, 2);
        EXPECT_EQ(r.ua.nphi, 3);
        EXPECT_EQ(r.ua.h, c.h);
        EXPECT_EQ(r.ua.stepnames, (std::vector<std::string>{"x"}));
        EXPECT_EQ(r.ua.VARNAME, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(r.ua.nresults, (std::vector<int>{3, 3}));
        EXPECT_EQ(r.ua.phi_exp, (std::vector<double>{0, 0}));
        EXPECT_EQ(r.ua.descending, c.descending);
        for (int k = 0; k < 3; ++k) {
            const int file_row = c.descending ? 2 - k : k;
            EXPECT_EQ(at(r.ua.phi, 3, k, 0), 10 + file_row);
            EXPECT_EQ(at(r.ua.phi, 3, k, 1), 20 + file_row);
            EXPECT_EQ(velkor::file_row(r.ua, k), file_row + 1);
        }
        // UncertaintySolution 1: the first row of the file.
        EXPECT_EQ(r.ua.UncertaintySolution, 1);
        EXPECT_EQ(r.ua.iref, (std::vector<int>(2, c.descending ? 2 : 0)));
    }
}

// Unsteady data take the order from the first solution against the last row of the file, so a trailing
// row with grid value 0 turns cell counts that grow into "ascending". That row is never read.
TEST(ReadIntegral, UnsteadyOrderAgainstTheLastRow) {
    const std::vector<double> x = {1000, 1331, 1771.561, 2357.947691, 3138.428376721};  // 1000·1.1^(3j)
    const std::vector<double> ts = {0.8, 0.4, 0.2, 0.1, 0.05};
    std::string rows;
    for (int j = 0; j < 5; ++j) rows += exact(x[j]) + " " + exact(ts[j]) + " " + std::to_string(j) + "\n";
    for (const bool trailing_zero : {false, true}) {
        TempDir dir;
        const ReadResult r = read_text(dir, "x t a\n" + rows + (trailing_zero ? "0 0 0\n" : ""),
                                       {.unsteady = true, .grid_method = 3, .time_method = -1});
        ASSERT_TRUE(r.ua.dataok) << r.out;
        const bool descending = !trailing_zero;
        EXPECT_EQ(r.out, std::string("nvar = 1\nnphi = 5\nsolution data given in ") +
                             (descending ? "descending" : "ascending") + " step size order\n");
        EXPECT_EQ(r.ua.stepnames, (std::vector<std::string>{"x", "t"}));
        EXPECT_EQ(r.ua.VARNAME, (std::vector<std::string>{"a"}));
        for (int k = 0; k < 5; ++k) {
            const int j = descending ? 4 - k : k;
            EXPECT_EQ(at(r.ua.phi, 5, k, 0), j);
            EXPECT_EQ(r.ua.h[k], std::pow(x[4] / x[j], 1.0 / 3));
            EXPECT_EQ(r.ua.t[k], ts[j] / 0.05);
        }
    }
}

// A first data row with grid value 0 is the reference row: its values go to phi_exp and the rows after it
// are the solutions. The same row at the end of the file is read nowhere.
TEST(ReadIntegral, ReferenceRow) {
    const std::string solutions = "1000 1 2\n8000 3 4\n64000 5 6\n";
    {
        TempDir dir;
        const ReadResult r = read_text(dir, "x a b\n0 3 3\n0 7.5 8.5\n" + solutions, {});
        ASSERT_TRUE(r.ua.dataok) << r.out;
        EXPECT_EQ(r.ua.nphi, 3);
        EXPECT_EQ(r.ua.phi_exp, (std::vector<double>{7.5, 8.5}));
        EXPECT_EQ(r.ua.phi, (std::vector<double>{5, 3, 1, 6, 4, 2}));
    }
    {
        TempDir dir;
        const ReadResult r = read_text(dir, "x a b\n0 3 3\n" + solutions + "0 7.5 8.5\n", {});
        ASSERT_TRUE(r.ua.dataok) << r.out;
        EXPECT_EQ(r.ua.nphi, 3);
        EXPECT_EQ(r.ua.phi_exp, (std::vector<double>{0, 0}));
        EXPECT_EQ(r.ua.phi, (std::vector<double>{5, 3, 1, 6, 4, 2}));
    }
}

// Rows with more values than columns are read as before (the values beyond the columns are ignored), and
// the first such row of the file is named in one warning: a decimal comma splits a number in two.
TEST(ReadIntegral, RowsWithMoreValuesThanColumns) {
    const std::string warning_tail =
        ", the extra values are ignored (a decimal comma splits a number; write a decimal point)\n";
    struct Case {
        std::string what;
        std::string text;
        ReadOptions options;
        std::vector<double> phi;
        std::string warning;  // the whole line, or empty
    };
    const std::vector<Case> cases = {
        {"decimal commas", "cells A B\n0 3 3\n8000 1,0 2,0\n1000 1.1 2.1\n125 1.3 2.3\n", {},
         {1, 1.1, 1.3, 0, 2.1, 2.3}, " WARNING: @/data.dat, line 3: 5 values for 3 columns" + warning_tail},
        {"an unnamed column, from the reference row on", "x a\n# c\n0 3\n0 7 99\n1000 1 98\n8000 2\n64000 3 97\n",
         {}, {3, 2, 1}, " WARNING: @/data.dat, line 3: 3 values for 2 columns" + warning_tail},
        {"unsteady, the last row", "x t a\n1 1 1\n1.5 1.5 2\n2 2 4\n3 3 8\n4 4 16 1,5\n",
         {.unsteady = true, .grid_method = -1, .time_method = -1}, {1, 2, 4, 8, 16},
         " WARNING: @/data.dat, line 6: 5 values for 3 columns" + warning_tail},
        {"a comment after the values", "x a\n0 3\n1000 1 ! 5,5\n8000 2 // 6\n64000 3 # 7\n", {}, {3, 2, 1}, ""},
        {"a slash after the values", "x a\n0 3\n1000 1 / 5,5\n8000 2\n64000 3\n", {}, {3, 2, 1}, ""},
        // A row after the last solution whose grid value reads as 0 is not read, but a decimal comma that made
        // it 0 is named, unless an earlier row is.
        {"a last row written 0,5", "x a\n0 3\n8 1\n4 2\n2 3\n0,5 4\n", {.grid_method = -1}, {3, 2, 1},
         " WARNING: @/data.dat, line 6: 3 values for 2 columns" + warning_tail},
        {"a last row written 0,5 after another comma", "x a\n0 3\n8 1\n4 2,5\n2 3\n0,5 4\n", {.grid_method = -1},
         {3, 2, 1}, " WARNING: @/data.dat, line 4: 3 values for 2 columns" + warning_tail},
        // The nresults line too: the file's first row with more values than columns.
        {"the nresults line", "x a b\n0 3 3,5\n8 1 4\n4 2 5,5\n2 3 6\n", {.grid_method = -1}, {3, 2, 1, 6, 5, 4},
         " WARNING: @/data.dat, line 2: 4 values for 3 columns" + warning_tail},
        {"rows after the last solution with grid value 0", "x a\n0 3\n8 1\n4 2\n2 3\n0 4\n0\n", {.grid_method = -1},
         {3, 2, 1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const ReadResult r = read_text(dir, c.text, c.options);
        ASSERT_TRUE(r.ua.dataok) << r.out;
        EXPECT_EQ(r.ua.phi, c.phi);
        const std::string start = dir.expand(" WARNING: @/data.dat");
        const std::size_t at = r.out.find(start);
        if (c.warning.empty()) {
            EXPECT_EQ(at, std::string::npos) << r.out;
        } else {
            ASSERT_NE(at, std::string::npos) << r.out;
            EXPECT_EQ(r.out.substr(at, dir.expand(c.warning).size()), dir.expand(c.warning));
            EXPECT_EQ(r.out.find(start, at + 1), std::string::npos) << "a second warning: " << r.out;
        }
    }
}

struct ReportedCase {
    int u;            // UncertaintySolution as given
    bool descending;  // the file lists the coarsest solution first
    int clipped;      // UncertaintySolution afterwards
    int iref;         // storage row (0-based)
};

// UncertaintySolution outside 1 … nphi becomes nphi; iref is the storage row of that file row.
TEST(ReadIntegral, ReportedSolution) {
    const std::vector<ReportedCase> cases = {
        {0, true, 4, 0},  {-3, true, 4, 0},  {5, true, 4, 0},  {2, true, 2, 2},  {1, true, 1, 3},
        {0, false, 4, 3}, {-3, false, 4, 3}, {5, false, 4, 3}, {2, false, 2, 1}, {1, false, 1, 0},
    };
    for (const ReportedCase& c : cases) {
        TempDir dir;
        const std::string rows = c.descending ? "1 1 1\n2 2 2\n4 3 3\n8 4 4\n" : "8 1 1\n4 2 2\n2 3 3\n1 4 4\n";
        const ReadResult r = read_text(dir, "x a b\n0 4 0\n" + rows, {.grid_method = 1, .uncertainty_solution = c.u});
        ASSERT_TRUE(r.ua.dataok) << r.out;
        EXPECT_EQ(r.ua.UncertaintySolution, c.clipped) << c.u;
        EXPECT_EQ(r.ua.iref, (std::vector<int>{c.iref, c.iref})) << c.u;
        // "0 4 0": the second variable is left out; that is no error.
        EXPECT_EQ(r.ua.nresults, (std::vector<int>{4, 0}));
    }
}

// The plausibility warnings: a grid step-size range above 10, a time step-size range above 50, and time
// step sizes above 10 with TimeStepsizeMethod < 0. The numbers are G24.15E3 fields.
TEST(ReadIntegral, StepSizeWarnings) {
    {
        TempDir dir;
        const ReadResult r = read_text(dir, "x a\n0 3\n1000 1\n8000 2\n2000000 3\n", {.grid_method = 3});
        ASSERT_TRUE(r.ua.dataok);
        EXPECT_EQ(r.ua.h[2], std::pow(2000.0, 1.0 / 3));
        EXPECT_EQ(r.out,
                  "nvar = 1\nnphi = 3\nsolution data given in descending step size order\n"
                  " \n"
                  " WARNING: relative grid step size range appears to be too large.\n"
                  "          Please check your setting of GridStepSizeMethod.\n"
                  "          Minimum value:   1.00000000000000     \n"
                  "          Maximum value:   12.5992104989487     \n"
                  " \n");
    }
    {
        TempDir dir;
        const ReadResult r = read_text(dir, "x t a\n1 20 1\n1.1 40 2\n1.2 80 3\n1.3 160 4\n1.4 320 5\n",
                                       {.unsteady = true, .grid_method = -1, .time_method = -1});
        ASSERT_TRUE(r.ua.dataok);
        EXPECT_EQ(r.out,
                  "nvar = 1\nnphi = 5\nsolution data given in ascending step size order\n"
                  " \n"
                  " WARNING: time values and TimeStepSizeMethod do not appear to correspond.\n"
                  "          Please check your setting of TimeStepSizeMethod or your time values.\n"
                  "          Minimum time value:   20.0000000000000     \n"
                  "          TimeStepSizeMethod:          -1\n"
                  " \n");
    }
    {
        TempDir dir;
        const ReadResult r = read_text(dir, "x t a\n1 1 1\n1.1 2 2\n1.2 4 3\n1.3 8 4\n1.4 64 5\n",
                                       {.unsteady = true, .grid_method = -1, .time_method = -1});
        ASSERT_TRUE(r.ua.dataok);
        EXPECT_EQ(r.out,
                  "nvar = 1\nnphi = 5\nsolution data given in ascending step size order\n"
                  " \n"
                  " WARNING: relative time step size range appears to be too large.\n"
                  "          Please check your setting of TimeStepSizeMethod.\n"
                  "          Minimum value:   1.00000000000000     \n"
                  "          Maximum value:   64.0000000000000     \n"
                  " \n");
    }
}

// Oracle: a refinement series with grid ratio r, h_j = r^j, written as cell counts N1·r^(m·j) (or as step
// sizes h0·r^j) finest or coarsest first, with comments, tabs and commas in between, reads back to the
// same h; every value of the solution with step size h_j is f(h_j), so the stored rows show the order.
TEST(ReadIntegral, RefinementSeriesReadsBackItsStepSizes) {
    const auto f = [](double h, int v) { return 1.0 + (0.25 + v) * h * h - 0.125 * h * h * h; };
    for (const double r : {1.1, 1.25, std::sqrt(2.0), 1.5, 2.0}) {
        for (const int m : {-1, 1, 2, 3}) {
            for (const bool coarse_first : {false, true}) {
                const int n = 6;
                std::vector<double> h(n);
                for (int j = 0; j < n; ++j) h[j] = std::pow(r, j);
                std::string text = "# a refinement series\nN\tu v w\n0 6, 5 4 // nresults\n";
                for (int i = 0; i < n; ++i) {
                    const int j = coarse_first ? n - 1 - i : i;
                    const double x = m > 0 ? 1.0e6 / std::pow(r, m * j) : 0.001 * h[j];
                    text += exact(x) + "  " + exact(f(h[j], 0)) + ", " + exact(f(h[j], 1)) + "\t" + exact(f(h[j], 2));
                    text += i == 2 ? "  ! note\n\n" : "\n";
                }
                TempDir dir;
                const ReadResult res = read_text(dir, text, {.grid_method = m});
                SCOPED_TRACE(text);
                ASSERT_TRUE(res.ua.dataok) << res.out;
                EXPECT_EQ(res.ua.nresults, (std::vector<int>{6, 5, 4}));
                for (int k = 0; k < n; ++k) {
                    EXPECT_NEAR(res.ua.h[k], h[k], 1e-14 * h[k]) << k;
                    for (int v = 0; v < 3; ++v) EXPECT_EQ(at(res.ua.phi, n, k, v), f(h[k], v)) << k << " " << v;
                }
                EXPECT_EQ(res.ua.iref[0], coarse_first ? n - 1 : 0);
            }
        }
    }
}

// Rows far longer than 512 characters (80 variables, CR LF line ends) are read whole: the last variable
// gets its own values.
TEST(ReadIntegral, WideRowsAreReadWhole) {
    const int nvar = 80;
    std::string text = "h";
    for (int v = 0; v < nvar; ++v) {
        text += " variable_";
        text += std::to_string(v);
    }
    text += "\r\n0";
    for (int v = 0; v < nvar; ++v) text += " 3";
    text += "\r\n";
    for (int k = 0; k < 3; ++k) {
        text += std::to_string(1 << k);
        for (int v = 0; v < nvar; ++v) {
            text += ' ';
            text += exact(v + k / 3.0);
        }
        text += "\r\n";
    }
    ASSERT_GT(text.size(), 3 * 80 * 17u);
    TempDir dir;
    const ReadResult r = read_text(dir, text, {.grid_method = -1});
    ASSERT_TRUE(r.ua.dataok) << r.out;
    ASSERT_EQ(r.ua.nvar, nvar);
    EXPECT_EQ(r.ua.VARNAME[nvar - 1], "variable_79");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(at(r.ua.phi, 3, k, nvar - 1), nvar - 1 + k / 3.0);
}

// A file that cannot be opened, and a read error on the first line (reading /proc/self/mem from its
// start fails with EIO).
TEST(ReadIntegral, OpenAndReadFailures) {
    TempDir dir;
    ReadResult r = run_readdata(dir.path() + "/missing.dat", {});
    EXPECT_FALSE(r.ua.dataok);
    EXPECT_EQ(r.out, " Error opening data file " + dir.path() + "/missing.dat\n Error code =           2\n");
    r = run_readdata(dir.path(), {});
    EXPECT_EQ(r.out, " Error opening data file " + dir.path() + "\n Error code =          21\n");
    r = run_readdata("/proc/self/mem", {});
    EXPECT_FALSE(r.ua.dataok);
    EXPECT_EQ(r.out, " Error reading /proc/self/mem: error code 5 while reading line 1\n");
}

struct BadInput {
    const char* what;
    ReadOptions options;
    std::vector<std::pair<std::string, std::string>> files;  // the data file first; "@" is the folder
    std::string tail;  // how the output ends ("@" is the folder, "$" the data file's path)
};

// Every malformed input ends in its message and dataok false, whichever reader meets it.
TEST(ReadData, BadInputs) {
    const ReadOptions steady_cells{};
    const ReadOptions steps{.grid_method = -1};
    const ReadOptions unsteady{.unsteady = true, .grid_method = -1, .time_method = -1};
    const ReadOptions field{.input = io_input_field, .grid_method = -1};
    const ReadOptions field_unsteady{.input = io_input_field, .unsteady = true, .grid_method = -1};
    // FIELD: one variable at two points, three solutions, layout-2 point files.
    const std::string master = "title\n1 2\n1 @/p1.dat\n2 @/p2.dat\n4 @/p3.dat\n";
    const std::string point = "# exported\n# n x y z p\n1 0 0 0 1.5\n2 1 0 0 2.5\n";
    const std::string titled = "TITLE = \"t\"\nVARIABLES = \"x\" \"y\" \"z\" \"p\"\nZONE I=2\n0 0 0 1\n1 0 0 2\n";
    const auto field_files = [&](const std::string& m, const std::string& p2) {
        return std::vector<std::pair<std::string, std::string>>{
            {"master.dat", m}, {"p1.dat", point}, {"p2.dat", p2}, {"p3.dat", point}};
    };
    const std::string read_p2 = " Reading file 1 of 3\n Reading file 2 of 3\n Error reading data file @/p2.dat\n";

    const std::vector<BadInput> cases = {
        // INTEGRAL: the frame.
        {"empty file", steady_cells, {{"d", "# only a comment\n\n"}}, " Error in $: cannot read from file\n"},
        {"no variable", steady_cells, {{"d", "x\n0\n1\n2\n3\n"}}, "nvar = 0\n Error in $: no values found\n"},
        {"two solutions", steady_cells, {{"d", "x a\n0 2\n1000 1\n8000 2\n"}},
         " Error in $: not enough datapoints (min=3)\n"},
        {"four unsteady solutions", unsteady, {{"d", "x t a\n1 1 1\n2 2 2\n3 3 3\n4 4 4\n"}},
         " Error in $: not enough datapoints (min=5)\n"},
        // Line 2 of a steady file.
        {"nresults missing", steady_cells, {{"d", "x a b\n0 3\n1 1 1\n2 2 2\n4 4 4\n"}},
         " Error in $, line 2: nresults not specified for each variable\n"},
        {"nresults above nphi", steady_cells, {{"d", "x a\n0 5\n1 1\n2 2\n4 4\n8 8\n"}},
         " Error in $, line 2: illegal nresults value specified (larger than nphi)\n"},
        {"nresults 1", steady_cells, {{"d", "x a b\n0 3 1\n1 1 1\n2 2 2\n4 4 4\n"}},
         " Error in $, line 2: illegal nresults value specified (less than 2)\n"},
        {"nresults negative", steady_cells, {{"d", "x a\n0 -3\n1 1\n2 2\n4 4\n"}},
         " Error in $, line 2: illegal nresults value specified (less than 2)\n"},
        {"nresults not an integer", steady_cells, {{"d", "x a\n0 2.5\n1 1\n2 2\n4 4\n"}},
         " Error in $, line 2: illegal nresults value specified (not an integer)\n"},
        {"nresults a word", steady_cells, {{"d", "x a b\n0 3 all\n1 1 1\n2 2 2\n4 4 4\n"}},
         " Error in $, line 2: illegal nresults value specified (not an integer)\n"},
        {"nresults empty item", steady_cells, {{"d", "x a b\n0 3,, 3\n1 1 1\n2 2 2\n4 4 4\n"}},
         " Error in $, line 2: illegal nresults value specified (not an integer)\n"},
        // The first data row.
        {"short first row", steady_cells, {{"d", "x a b\n0 3 3\n1000 1\n8000 2 2\n64000 3 3\n"}},
         " Error in $, line 3: insufficient number of values specified\n"},
        {"short first unsteady row", unsteady, {{"d", "x t a b\n1 1 1\n2 2 2 2\n3 3 3 3\n4 4 4 4\n5 5 5 5\n"}},
         " Error in $, line 2: insufficient number of values specified\n"},
        {"units row", steady_cells, {{"d", "x a\n0 3\nm kg\n1000 1\n8000 2\n64000 3\n"}},
         " Error reading $: illegal format in line 3\n"},
        // Later rows; comment and blank lines do not count.
        {"short row", steps, {{"d", "x a b\n0 3 3\n1 1 1\n2 2\n4 4 4\n"}}, " Error reading $: end of file encountered\n"},
        {"word after comments", steps,
         {{"d", "# head\nx a\n\n0 3\n! c\n1 1\n  // c\n\t\n2 two\n4 4\n"}},
         " Error reading $: illegal format in line 4\n"},
        {"slash", steps, {{"d", "x a b\n0 3 3\n1 1 1\n2 2 / 2\n4 4 4\n"}}, " Error reading $: illegal format in line 4\n"},
        {"empty item", steps, {{"d", "x a b\n0 3 3\n1 1 1\n2 2,,2\n4 4 4\n"}},
         " Error reading $: illegal format in line 4\n"},
        {"repeat count", steps, {{"d", "x a b\n0 3 3\n1 1 1\n2 2*2\n4 4 4\n"}},
         " Error reading $: illegal format in line 4\n"},
        // Grid value 0 (or no number) between solutions.
        {"zero row between solutions", steps, {{"d", "x a\n0 3\n1 1\n0 9\n2 2\n4 4\n"}},
         " Error in $: grid value 0 in line 4 (only the first data row can be a reference row)\n"},
        {"zero row after a reference row", steps, {{"d", "x a\n0 3\n0 7\n1 1\n0 9\n2 2\n4 4\n"}},
         " Error in $: grid value 0 in line 5 (only the first data row can be a reference row)\n"},
        {"unsteady zero row", unsteady, {{"d", "x t a\n1 1 1\n2 1 1\n0 1 1\n3 1 1\n4 1 1\n5 1 1\n"}},
         " Error in $: grid value 0 in line 4 (only the first data row can be a reference row)\n"},
        {"word for a grid value", steps, {{"d", "x a\n0 3\n1 1\nn/a 9\n2 2\n4 4\n"}},
         " Error reading $: illegal format in line 4\n"},
        // Step sizes.
        {"negative grid values", steps, {{"d", "x a\n0 3\n-1 1\n-2 2\n-4 4\n"}},
         " Error in $: grid and time values must give positive step sizes\n"},
        {"mixed signs", steady_cells, {{"d", "x a\n0 3\n1000 1\n8000 2\n-64000 4\n"}},
         " Error in $: grid and time values must give positive step sizes\n"},
        {"time value 0", unsteady, {{"d", "x t a\n1 1 1\n2 2 2\n3 0 3\n4 4 4\n5 5 5\n"}},
         " Error in $: grid and time values must give positive step sizes\n"},
        {"step sizes overflow", steady_cells, {{"d", "x a\n0 3\n1e-300 1\n1e-100 2\n1e300 4\n"}},
         " Error in $: grid and time values must give positive step sizes\n"},
        {"GridStepsizeMethod 0", {.grid_method = 0}, {{"d", "x a\n0 3\n1000 1\n8000 2\n64000 4\n"}},
         " Error in $: GridStepsizeMethod 0 gives no step sizes (cell counts need the number of space "
         "dimensions, step sizes a negative value)\n"},
        {"unsorted", steps, {{"d", "x a\n0 3\n1 1\n2 2\n0.5 4\n"}}, " Error in $: solutions are not sorted by grid size\n"},
        {"unsorted cell counts", steady_cells, {{"d", "x a\n0 3\n1000 1\n8000 2\n4000 4\n"}},
         " Error in $: solutions are not sorted by grid size\n"},
        {"arrays too large", {.memory_limit = 100}, {{"d", "x a\n0 3\n1000 1\n8000 2\n64000 4\n"}},
         " Error in $: arrays for 3 solutions of 1 variables cannot be allocated\n"},

        // FIELD: the master file.
        {"master without line 2", field, {{"master.dat", "title\n"}}, " Error reading $: end of file encountered\n"},
        {"one size", field, field_files("title\n1\n1 @/p1.dat\n2 @/p2.dat\n4 @/p3.dat\n", point),
         " Error in $, line 2: illegal nVariables or nPoints value specified (not two integers)\n"},
        {"sizes not integers", field, field_files("title\n1.5 2\n1 @/p1.dat\n2 @/p2.dat\n4 @/p3.dat\n", point),
         " Error in $, line 2: illegal nVariables or nPoints value specified (not two integers)\n"},
        {"no points", field, field_files("title\n1 0\n1 @/p1.dat\n2 @/p2.dat\n4 @/p3.dat\n", point),
         "nVariables = 1\nnPoints = 0\n Error in $, line 2: illegal nVariables or nPoints value specified (less than 1)\n"},
        {"negative variables", field, field_files("title\n-1 2\n1 @/p1.dat\n", point),
         " Error in $, line 2: illegal nVariables or nPoints value specified (less than 1)\n"},
        {"product above 32 bits", field, field_files("title\n65536 32768\n1 @/p1.dat\n", point),
         " Error in $, line 2: illegal nVariables or nPoints value specified (nVariables*nPoints larger than "
         "2147483647)\n"},
        {"arrays cannot be allocated", {.input = io_input_field, .grid_method = -1, .memory_limit = std::size_t{1} << 30},
         field_files("title\n1 2147483647\n1 @/p1.dat\n2 @/p2.dat\n4 @/p3.dat\n", point),
         " Error in $, line 2: illegal nVariables or nPoints value specified (arrays cannot be allocated)\n"},
        {"master zero row", field, field_files("title\n1 2\n0 @/p1.dat\n1 @/p1.dat\n2 @/p2.dat\n4 @/p3.dat\n", point),
         " Error in $: grid value 0 in line 3 (only rows after the last solution can have grid value 0)\n"},
        {"master row without file", field, field_files("title\n1 2\n1 @/p1.dat\n2\n4 @/p3.dat\n", point),
         " Error in $: no point file named in line 4\n"},
        {"master time value a word", field_unsteady,
         field_files("title\n1 2\n1 1 @/p1.dat\n2 t @/p2.dat\n4 1 @/p3.dat\n5 1 @/p3.dat\n6 1 @/p3.dat\n", point),
         " Error in $: grid and time values must give positive step sizes\n"},
        {"master unsorted", field, field_files("title\n1 2\n1 @/p1.dat\n2 @/p2.dat\n0.5 @/p3.dat\n", point),
         " Error in $: solutions are not sorted by grid size\n"},
        // FIELD: the point files.
        {"point file missing", field, {{"master.dat", master}, {"p1.dat", point}},
         " Reading file 1 of 3\n Reading file 2 of 3\n Error opening data file @/p2.dat\n Error code =           2\n"},
        {"first point file empty", field, {{"master.dat", master}, {"p1.dat", ""}},
         " Error reading first line from data file @/p1.dat\n Error code =          -1\n"},
        {"first point file one line", field, {{"master.dat", master}, {"p1.dat", "# exported\n"}},
         " Error reading second line from data file @/p1.dat\n Error code =          -1\n"},
        {"names to the end of the file", field,
         {{"master.dat", master}, {"p1.dat", "TITLE = \"t\"\nVARIABLES = \"x\" \"y\"\n\"z\" \"p\"\n"}},
         " Error reading data file @/p1.dat\n Error code =          -1\n"},
        {"quoted name with a blank", field,
         {{"master.dat", master}, {"p1.dat", "TITLE = \"t\"\nVARIABLES = \"x\" \"y\" \"p q\"\nZONE\n0 0 1\n"}},
         " Error reading variable names from data file @/p1.dat\n String: ZONE\n Error code =          -1\n"},
        {"row not a number", field, field_files(master, "# e\n# n x y z p\n1 0 0 0 1.5\n2 1 0 0 x\n"),
         read_p2 + " Error code =           1\n"},
        {"too few values", field, field_files(master, "# e\n# n x y z p\n1 0 0 0 1.5\n2 1 0 0\n"),
         read_p2 + " Error code =          -1\n"},
        {"too few points", field, field_files(master, "# e\n# n x y z p\n1 0 0 0 1.5\n"), read_p2 + " Error code =          -1\n"},
        {"comment among the rows", field, field_files(master, "# e\n# n x y z p\n1 0 0 0 1.5\n# gap\n2 1 0 0 2\n"),
         read_p2 + " Error code =           1\n"},
        {"index not an integer", field, field_files(master, "# e\n# n x y z p\n1 0 0 0 1.5\n2.0 1 0 0 2\n"),
         read_p2 + " Error code =           1\n"},
        {"slash in a row", field, field_files(master, "# e\n# n x y z p\n1 0 0 0 1.5\n2 1 0 / 2\n"),
         read_p2 + " Error code =           1\n"},
        {"ZONE line among the rows", field,
         {{"master.dat", master}, {"p1.dat", titled}, {"p2.dat", "TITLE\nVARIABLES = x y z p\nZONE\n0 0 0 1\nZONE\n1 0 0 2\n"}},
         read_p2 + " Error code =           1\n"},
        // Every point file has the header layout of the first one read (storage row 0).
        {"later file with a title", field, field_files(master, titled),
         " Reading file 1 of 3\n Reading file 2 of 3\n Error reading data file @/p2.dat: line 1 begins with TITLE, "
         "unlike in @/p1.dat\n Every point file must have the header layout of the first one.\n"},
        {"later file without a title", field, {{"master.dat", master}, {"p1.dat", titled}, {"p2.dat", point}},
         " Reading file 1 of 3\n Reading file 2 of 3\n Error reading data file @/p2.dat: line 1 does not begin with "
         "TITLE as in @/p1.dat\n Every point file must have the header layout of the first one.\n"},
        {"header without a numeric line", field,
         {{"master.dat", master}, {"p1.dat", titled}, {"p2.dat", "TITLE\nVARIABLES = x y z p\nZONE\n"}},
         read_p2 + " Error code =          -1\n"},
    };
    for (const BadInput& c : cases) {
        TempDir dir;
        std::string datafile;
        for (const auto& [name, content] : c.files) {
            const std::string path = dir.write(name, content);
            if (datafile.empty()) datafile = path;
        }
        const ReadResult r = run_readdata(datafile, c.options);
        std::string tail;
        for (char ch : c.tail) {
            if (ch == '$') {
                tail += datafile;
            } else {
                tail += ch;
            }
        }
        tail = dir.expand(tail);
        EXPECT_FALSE(r.ua.dataok) << c.what;
        const bool ends = r.out.size() >= tail.size() && r.out.compare(r.out.size() - tail.size(), tail.size(), tail) == 0;
        EXPECT_TRUE(ends) << c.what << "\n--- output\n" << r.out << "--- expected tail\n" << tail;
    }
}

// A UTF-8 byte-order mark at the start of a data file, a master file or a point file is passed over: the
// comment after it stays a comment, the TITLE after it still tells the point-file layout.
TEST(ReadData, ByteOrderMarksArePassedOver) {
    const std::string bom = "\xEF\xBB\xBF";
    {
        TempDir dir;
        const ReadResult r = read_text(dir, bom + "# forces\nx a\n0 3\n1000 1\n8000 2\n64000 4\n", {});
        ASSERT_TRUE(r.ua.dataok) << r.out;
        EXPECT_EQ(r.ua.VARNAME, (std::vector<std::string>{"a"}));
        EXPECT_EQ(r.ua.stepnames, (std::vector<std::string>{"x"}));
    }
    TempDir dir;
    for (int s = 1; s <= 3; ++s) {
        dir.write("sol" + std::to_string(s) + ".dat",
                  bom + "TITLE = \"s\"\nVARIABLES = \"x\" \"y\" \"z\" \"p\"\nZONE I=2\n0 0 0 " +
                      std::to_string(s) + "\n1 0 0 " + std::to_string(10 * s) + "\n");
    }
    const ReadResult r = read_text(dir, bom + "# master\ntitle\n1 2\n1 @/sol1.dat\n2 @/sol2.dat\n4 @/sol3.dat\n",
                                   {.input = io_input_field, .grid_method = -1}, "master.dat");
    ASSERT_TRUE(r.ua.dataok) << r.out;
    EXPECT_EQ(r.ua.VARNAME, (std::vector<std::string>{"p", "p"}));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(at(r.ua.phi, 3, k, 0), k + 1);
        EXPECT_EQ(at(r.ua.phi, 3, k, 1), 10 * (k + 1));
    }
}

// The names of the first point file are checked against the master file's count before the arrays are
// sized: a line 2 of "100 1000000" (arrays of gigabytes, far above the limit of 1 MiB here, which would
// refuse them first) ends with the names message, nothing allocated.
TEST(ReadField, NamesAreCheckedBeforeTheArraysAreSized) {
    TempDir dir;
    dir.write("p1.dat", "# exported\n# n x y z p\n1 0 0 0 1.5\n");
    const ReadResult r = read_text(dir, "title\n100 1000000\n1 @/p1.dat\n2 @/p1.dat\n4 @/p1.dat\n",
                                   {.input = io_input_field, .grid_method = -1,
                                    .memory_limit = std::size_t{1} << 20},
                                   "master.dat");
    EXPECT_FALSE(r.ua.dataok);
    EXPECT_EQ(r.out, dir.expand("nVariables = 100\nnPoints = 1000000\nnphi = 3\n"
                                "solution data given in ascending step size order\n"
                                " Error reading variable names from data file @/p1.dat\n"
                                " Specified number of variables:             100\n"
                                " Number of variables in data file:            1\n"
                                " Variable string:                  # n x y z p\n"
                                " Last string read from file:       # n x y z p\n"));
    EXPECT_TRUE(r.ua.phi.empty());
    EXPECT_TRUE(r.ua.VARNAME.empty());
}

}  // namespace
}  // namespace velkor
