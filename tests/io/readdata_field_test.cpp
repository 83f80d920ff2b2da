#include "io/readdata.h"

#include "io/io.h"
#include "readdata_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::read_text;
using testing_support::ReadOptions;
using testing_support::ReadResult;
using testing_support::TempDir;

const ReadOptions field_cells{.input = io_input_field, .grid_method = 3};
const ReadOptions field_steps{.input = io_input_field, .grid_method = -1};

std::string exact(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The master file lists the solutions coarsest first (cell counts that grow): the solution of the last
// row is stored first, and "Reading file 1 of 3" reads its point file.
TEST(ReadField, MasterFileOrder) {
    TempDir dir;
    for (int s = 1; s <= 3; ++s) {
        std::string text = "TITLE = \"solution " + std::to_string(s) + "\"\nVARIABLES = \"x\" \"y\" \"z\" \"p\" \"u\"\n"
                           "ZONE T=\"s\", I=3, F=POINT\n";
        for (int p = 0; p < 3; ++p) {
            text += std::to_string(p) + " 0.5 -1 " + std::to_string(10 * s + p) + " " + std::to_string(100 * s + p) + "\n";
        }
        dir.write("sol" + std::to_string(s) + ".dat", text);
    }
    const ReadResult r = read_text(dir, "title\n2 3\n1000 @/sol1.dat\n8000 @/sol2.dat\n64000 @/sol3.dat\n", field_cells,
                                   "master.dat");
    ASSERT_TRUE(r.ua.dataok) << r.out;
    EXPECT_EQ(r.out,
              "nVariables = 2\nnPoints = 3\nnphi = 3\nsolution data given in descending step size order\n"
              " Reading file 1 of 3\n Reading file 2 of 3\n Reading file 3 of 3\n");
    EXPECT_EQ(r.ua.nVariables, 2);
    EXPECT_EQ(r.ua.nPoints, 3);
    EXPECT_EQ(r.ua.nvar, 6);
    EXPECT_EQ(r.ua.fieldfile, (std::vector<std::string>{dir.path() + "/sol3.dat", dir.path() + "/sol2.dat",
                                                        dir.path() + "/sol1.dat"}));
    EXPECT_EQ(r.ua.h, (std::vector<double>{1, 2, std::pow(64000.0 / 1000.0, 1.0 / 3)}));
    EXPECT_EQ(r.ua.VARNAME, (std::vector<std::string>{"p", "u", "p", "u", "p", "u"}));
    EXPECT_EQ(r.ua.nresults, (std::vector<int>(6, 3)));
    EXPECT_EQ(r.ua.iref, (std::vector<int>(6, 2)));
    EXPECT_EQ(r.ua.phi_exp, (std::vector<double>(6, 0.0)));
    for (int k = 0; k < 3; ++k) {
        const int s = 3 - k;
        EXPECT_EQ(file_row(r.ua, k), s);  // sol<s>.dat is row s of the master file
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(at(r.ua.phi, 3, k, 2 * p), 10 * s + p);
            EXPECT_EQ(at(r.ua.phi, 3, k, 2 * p + 1), 100 * s + p);
            EXPECT_EQ(at(r.ua.coords, 3, k, 3 * p), p);
            EXPECT_EQ(at(r.ua.coords, 3, k, 3 * p + 1), 0.5);
            EXPECT_EQ(at(r.ua.coords, 3, k, 3 * p + 2), -1.0);
        }
    }
}

// The rest of a master row is the file name: single blanks stay, "\" becomes "/".
TEST(ReadField, FileNameWithBlankAndBackslash) {
    TempDir dir;
    const std::string point = "# exported\n# node x y z p\n1 0 0 0 1.5\n";
    dir.write("run/a b.dat", point);
    dir.write("p2.dat", point);
    dir.write("p3.dat", point);
    const ReadResult r =
        read_text(dir, "title\n1 1\n0.5 @/run\\a b.dat\n1 @/p2.dat\n2 @/p3.dat\n", field_steps, "master.dat");
    ASSERT_TRUE(r.ua.dataok) << r.out;
    EXPECT_EQ(r.ua.fieldfile[0], dir.path() + "/run/a b.dat");
    EXPECT_EQ(r.ua.h, (std::vector<double>{1, 2, 4}));
}

// A grid or time value of a master row is one number. A decimal comma splits it into two values: the
// first is read, and the file's first such row is named in the WARNING line of the other readers. A value
// of which only a part is a number (";", braces, a slash) is refused as the row's format.
TEST(ReadField, MasterValuesThatAreNotOneNumber) {
    TempDir dir;
    const std::string point = "# exported\n# node x y z p\n1 0 0 0 1.5\n";
    for (const char* name : {"p1.dat", "p2.dat", "p3.dat", "p4.dat", "p5.dat"}) dir.write(name, point);
    const auto warning = [&](const std::string& line_and_counts) {
        std::string text = " WARNING: ";
        text += dir.path();
        text += "/master.dat, line ";
        text += line_and_counts;
        text += ", the extra values are ignored (a decimal comma splits a number; write a decimal point)";
        return text;
    };
    const auto illegal = [&](const std::string& line) {
        std::string text = " Error reading ";
        text += dir.path();
        text += "/master.dat: illegal format in line ";
        text += line;
        return text;
    };
    struct Case {
        std::string what;
        bool unsteady;
        std::string rows;  // the rows after line 2
        std::vector<double> h;
        std::vector<std::string> messages;  // the WARNING and Error lines of standard output
        std::string sizes = "1 1";          // line 2
    };
    const std::vector<Case> cases = {
        {"whole numbers", false, "1.0 @/p1.dat\n+2 @/p2.dat\n4d0 @/p3.dat\n", {1, 2, 4}, {}},
        {"decimal commas, named once", false, "1 @/p1.dat\n# c\n2,5 @/p2.dat\n4,5 @/p3.dat\n", {1, 2, 4},
         {warning("4: 2 values for 1 column")}},
        {"a grid value of three values", false, "1 @/p1.dat\n2 @/p2.dat\n4,2,5 @/p3.dat\n", {1, 2, 4},
         {warning("5: 3 values for 1 column")}},
        {"unsteady, a time value with a comma", true,
         "1 1 @/p1.dat\n2 1 @/p2.dat\n4 1,5 @/p3.dat\n1 2 @/p4.dat\n1 4 @/p5.dat\n", {1, 2, 4, 1, 1},
         {warning("5: 3 values for 2 columns")}},
        {"a comma before braces", false, "1 @/p1.dat\n2,{3} @/p2.dat\n4 @/p3.dat\n", {1, 2, 4},
         {warning("4: 2 values for 1 column")}},
        // A row whose grid value reads as 0 is no solution: a decimal comma that made it 0 is named, before
        // the row is passed over (after the last solution) or refused (before it).
        {"a last row written 0,5", false, "1 @/p1.dat\n2 @/p2.dat\n4 @/p3.dat\n0,5 @/p4.dat\n", {1, 2, 4},
         {warning("6: 2 values for 1 column")}},
        {"a last row written 0,5 after another comma", false,
         "1 @/p1.dat\n2,5 @/p2.dat\n4 @/p3.dat\n0,5 @/p4.dat\n", {1, 2, 4}, {warning("4: 2 values for 1 column")}},
        {"too few solutions with a row written 0,5", false, "1 @/p1.dat\n2 @/p2.dat\n0,5 @/p4.dat\n", {},
         {warning("5: 2 values for 1 column"), " Error in " + dir.path() + "/master.dat: not enough datapoints (min=3)"}},
        {"a first row written 0,5", false, "0,5 @/p4.dat\n1 @/p1.dat\n2 @/p2.dat\n4 @/p3.dat\n", {},
         {warning("3: 2 values for 1 column"),
          " Error in " + dir.path() + "/master.dat: grid value 0 in line 3 (only rows after the last solution can have "
          "grid value 0)"}},
        // Line 2 holds two counts: a value after them is named as well, and the rows after it are not.
        {"the sizes line", false, "1 @/p1.dat\n2,5 @/p2.dat\n4 @/p3.dat\n", {1, 2, 4}, {warning("2: 3 values for 2 columns")},
         "1 1,5"},
        {"a semicolon", false, "1 @/p1.dat\n2;5 @/p2.dat\n4 @/p3.dat\n", {}, {illegal("4")}},
        {"braces", false, "1 @/p1.dat\n{2} @/p2.dat\n4 @/p3.dat\n", {}, {illegal("4")}},
        {"a slash", false, "1 @/p1.dat\n2/3 @/p2.dat\n4 @/p3.dat\n", {}, {illegal("4")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadOptions options{.input = io_input_field, .unsteady = c.unsteady, .grid_method = -1, .time_method = -1};
        const ReadResult r = read_text(dir, "title\n" + c.sizes + "\n" + c.rows, options, "master.dat");
        if (c.h.empty()) {
            EXPECT_FALSE(r.ua.dataok) << r.out;
        } else {
            EXPECT_TRUE(r.ua.dataok) << r.out;
            EXPECT_EQ(r.ua.h, c.h);
        }
        std::vector<std::string> messages;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("WARNING") != std::string::npos || line.find("Error") != std::string::npos) {
                messages.push_back(line);
            }
        }
        EXPECT_EQ(messages, c.messages);
    }
}

struct NamesCase {
    const char* what;
    std::string header;  // the lines before the points of every file
    int layout;          // 1: points x y z values; 2: an index first
    int nvariables;
    std::vector<std::string> names;  // expected VARNAME of one point, when the names are read
    std::string message;             // otherwise the message that ends the output
};

// The header of the point files: where the names stand, how they are split, and what a wrong count
// reports.
TEST(ReadField, VariableNames) {
    const std::vector<NamesCase> cases = {
        {"one line", "TITLE = \"t\"\nVARIABLES = \"x\" \"y\" \"z\" \"p\" \"u\"\nZONE I=2\n", 1, 2, {"p", "u"}, ""},
        {"two lines", "TITLE = \"t\"\nVARIABLES = \"x\" \"y\" \"z\"\n\"p\" \"u\"\nZONE I=2\n", 1, 2, {"p", "u"}, ""},
        {"commas, a slash, a long name", "TITLE\nVARIABLES = x, y, z, \"p/q\", averyveryverylongname_xyz\n", 1, 2,
         {"p/q", "averyveryverylongname_xyz"}, ""},
        {"no ZONE line", "TITLE\nVARIABLES = \"x\" \"y\" \"z\" \"p\"\n", 1, 1, {"p"}, ""},
        {"layout 2", "# exported\n# node x y z p\n", 2, 1, {"p"}, ""},
        {"layout 2, commented header", "// written by a script\n#\texported\n\n#  node x y z p u\n", 2, 2, {"p", "u"}, ""},
        {"lower-case keyword", "TITLE\nvariables = \"x\" \"y\" \"z\" \"p\" \"u\"\nZONE\n", 1, 2, {},
         " Error reading variable names from data file @/p1.dat\n"
         " Specified number of variables:               2\n"
         " Number of variables in data file:            3\n"
         " Variable string:                  variables = \"x\" \"y\" \"z\" \"p\" \"u\"\n"
         " Last string read from file:       variables = \"x\" \"y\" \"z\" \"p\" \"u\"\n"},
        {"three names for two", "TITLE\nVARIABLES = \"x\" \"y\" \"z\"\n\"p\" \"u\" \"w\"\nZONE T=\"a\"\n", 1, 2, {},
         " Error reading variable names from data file @/p1.dat\n"
         " Specified number of variables:               2\n"
         " Number of variables in data file:            3\n"
         " Variable string:                  VARIABLES= \"x\" \"y\" \"z\" \"p\" \"u\" \"w\"\n"
         " Last string read from file:       ZONE T=\"a\"\n"},
    };
    for (const NamesCase& c : cases) {
        TempDir dir;
        std::string rows;
        for (int p = 0; p < 2; ++p) {
            if (c.layout == 2) rows += std::to_string(p + 1) + " ";
            rows += std::to_string(p) + " 0 0";
            for (int v = 0; v < c.nvariables; ++v) {
                rows += ' ';
                rows += std::to_string(10 * p + v);
            }
            rows += "\n";
        }
        for (const char* file : {"p1.dat", "p2.dat", "p3.dat"}) dir.write(file, c.header + rows);
        const std::string master = "t\n" + std::to_string(c.nvariables) + " 2\n1 @/p1.dat\n2 @/p2.dat\n4 @/p3.dat\n";
        const ReadResult r = read_text(dir, master, field_steps, "master.dat");
        SCOPED_TRACE(c.what);
        if (c.message.empty()) {
            ASSERT_TRUE(r.ua.dataok) << r.out;
            std::vector<std::string> expected;
            for (int p = 0; p < 2; ++p) expected.insert(expected.end(), c.names.begin(), c.names.end());
            EXPECT_EQ(r.ua.VARNAME, expected);
            for (int k = 0; k < 3; ++k) {
                for (int p = 0; p < 2; ++p) {
                    EXPECT_EQ(at(r.ua.coords, 3, k, 3 * p), p);
                    for (int v = 0; v < c.nvariables; ++v) EXPECT_EQ(at(r.ua.phi, 3, k, p * c.nvariables + v), 10 * p + v);
                }
            }
        } else {
            EXPECT_FALSE(r.ua.dataok);
            const std::string tail = dir.expand(c.message);
            ASSERT_GE(r.out.size(), tail.size()) << r.out;
            EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        }
    }
}

// A point takes its values from as many lines as it needs; values after them are ignored and the next
// point starts on a new line. Commas separate like blanks; a carriage return counts as a blank; each file
// has a header of its own length.
TEST(ReadField, PointsAcrossLines) {
    TempDir dir;
    const std::string header = "TITLE = \"t\"\nVARIABLES = \"x\" \"y\" \"z\" \"p\" \"u\"\nZONE I=3\n";
    dir.write("p1.dat", header + "0 0 0\n1.5 2.5 99 99\n1, 0, 0, 3.5, 4.5\n2\r0 0\r5.5 6.5\r\n");
    dir.write("p2.dat", "TITLE = \"u\"\nVARIABLES = \"x\" \"y\" \"z\"\n\"p\" \"u\"\nDATASETAUXDATA a=\"1\"\nZONE I=3\n"
                        "0 0 0 1.5 2.5\n1 0 0 3.5\n4.5\n2 0 0 5.5 6.5 ! rest\n");
    dir.write("p3.dat", header + "0 0 0 1.5 2.5\n1 0 0 3.5 4.5\n2 0 0 5.5 6.5\n");
    const ReadResult r = read_text(dir, "t\n2 3\n1 @/p1.dat\n2 @/p2.dat\n4 @/p3.dat\n", field_steps, "master.dat");
    ASSERT_TRUE(r.ua.dataok) << r.out;
    for (int k = 0; k < 3; ++k) {
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(at(r.ua.coords, 3, k, 3 * p), p) << k;
            EXPECT_EQ(at(r.ua.coords, 3, k, 3 * p + 1), 0.0) << k;
            EXPECT_EQ(at(r.ua.phi, 3, k, 2 * p), 1.5 + 2 * p) << k;
            EXPECT_EQ(at(r.ua.phi, 3, k, 2 * p + 1), 2.5 + 2 * p) << k;
        }
    }
    // The values left over on a point's last line are named once per file, with the file's (significant)
    // line: here only p1.dat has such a line; the "! rest" of p2.dat is a comment.
    const std::string warning = " WARNING: " + dir.path() + "/p1.dat, line 5: 7 values for 5 columns, the extra values "
                                "are ignored (a decimal comma splits a number; write a decimal point)\n";
    EXPECT_NE(r.out.find(warning), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("WARNING"), r.out.rfind("WARNING")) << r.out;
}

// Oracle: point files of an analytic field f_v(x, y, z, h) on irregular coordinates, steady and unsteady,
// in both header layouts and both orders of the master file; every stored value and coordinate is checked
// through the index formulas j = p·nVariables + v and c = 3p + xyz.
TEST(ReadField, AnalyticFieldReadsBack) {
    const int npoints = 40;
    const int nvariables = 3;
    const auto coordinate = [](int p, int c) { return std::sin(1.7 * p + c) * std::pow(10.0, c - 1); };
    const auto field = [&](int p, int v, double h) {
        const double x = coordinate(p, 0);
        const double y = coordinate(p, 1);
        const double z = coordinate(p, 2);
        return (v + 1) * std::exp(-x * x) * std::cos(y) + z * 1e-3 + (0.5 + v) * h * h;
    };
    for (const bool unsteady : {false, true}) {
        for (const int layout : {1, 2}) {
            for (const bool coarse_first : {false, true}) {
                TempDir dir;
                const int nphi = unsteady ? 5 : 4;
                std::string master = "analytic field\n" + std::to_string(nvariables) + ", " + std::to_string(npoints) + "\n";
                for (int i = 0; i < nphi; ++i) {
                    const int j = coarse_first ? nphi - 1 - i : i;  // solution j has h = 1.5^j
                    const double h = std::pow(1.5, j);
                    std::string text = layout == 1 ? "TITLE = \"f\"\nVARIABLES = \"x\", \"y\", \"z\", \"a\", \"b\", \"c\"\n"
                                                     "ZONE T=\"f\", I=40, F=POINT\n"
                                                   : "# f\n# n x y z a b c\n";
                    for (int p = 0; p < npoints; ++p) {
                        if (layout == 2) text += std::to_string(p + 1) + " ";
                        for (int c = 0; c < 3; ++c) text += exact(coordinate(p, c)) + " ";
                        for (int v = 0; v < nvariables; ++v) {
                            text += ' ';
                            text += exact(field(p, v, h));
                        }
                        text += "\n";
                    }
                    const std::string name = "sol_" + std::to_string(j) + ".dat";
                    dir.write(name, text);
                    master += exact(0.01 * h);
                    if (unsteady) {
                        master += ' ';
                        master += exact(0.1 * h);
                    }
                    master += " @/" + name + "\n";
                }
                const ReadResult r = read_text(
                    dir, master, {.input = io_input_field, .unsteady = unsteady, .grid_method = -1, .time_method = -1},
                    "master.dat");
                SCOPED_TRACE(master);
                ASSERT_TRUE(r.ua.dataok) << r.out;
                ASSERT_EQ(r.ua.nvar, npoints * nvariables);
                for (int k = 0; k < nphi; ++k) {
                    const double h = std::pow(1.5, k);
                    EXPECT_NEAR(r.ua.h[k], h, 1e-14 * h);
                    if (unsteady) {
                        EXPECT_NEAR(r.ua.t[k], h, 1e-14 * h);
                    }
                    EXPECT_EQ(r.ua.fieldfile[k], dir.path() + "/sol_" + std::to_string(k) + ".dat");
                    for (int p = 0; p < npoints; ++p) {
                        for (int c = 0; c < 3; ++c) EXPECT_EQ(at(r.ua.coords, nphi, k, 3 * p + c), coordinate(p, c));
                        for (int v = 0; v < nvariables; ++v) {
                            EXPECT_EQ(at(r.ua.phi, nphi, k, p * nvariables + v), field(p, v, h)) << k << " " << p << " " << v;
                            EXPECT_EQ(r.ua.VARNAME[p * nvariables + v], std::string(1, static_cast<char>('a' + v)));
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace velkor
