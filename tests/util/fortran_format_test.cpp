// Hand cases of the formatter: rounding ties, field overflow, scale factor, the general form's bounds,
// groups, format reversion, the stopping rule and literals. Every expected text was checked against
// gfortran except the F0.d leading zero, which is this system's own choice.
#include "util/fortran_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace velkor {
namespace {

// Positive infinity. It is used with both signs because the text written depends on the width:
// "Infinity", then "Inf", then stars.
const double kInf = std::numeric_limits<double>::infinity();
// A quiet NaN. It is written as "NaN" right-aligned when the field has three columns, and as stars
// when it has fewer.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One table row: the layout text, the items in write order, and the exact expected output,
// including leading blanks and the newlines between records.
struct Case {
    const char* layout;
    // The rows build these from ints, doubles and C strings, so FmtItem converts from each. The
    // item's kind decides what a mismatched descriptor writes, as MismatchedItems shows.
    std::vector<FmtItem> items;
    const char* expected;
};

// Each row is parsed anew and written into a fresh string, so no output or scale factor carries
// from one row to the next.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const FortranLayout layout = fmt_parse(c.layout);
        std::string out;
        fmt_write(out, layout, c.items);
        // EXPECT rather than ASSERT keeps the later rows running after a mismatch, and the layout
        // text names the failing row.
        EXPECT_EQ(out, c.expected) << "layout " << c.layout;
    }
}

// A value wider than the field, sign included, fills it with stars. I0 takes exactly the columns
// needed, so the lowest int writes all 11 characters.
TEST(FortranFormat, IntegerFields) {
    check({
        {"(I3)", {7}, "  7"},
        {"(I3)", {-42}, "-42"},
        {"(I3)", {-420}, "***"},
        {"(I3)", {12345}, "***"},
        {"(I0)", {0}, "0"},
        {"(I0)", {-2147483647 - 1}, "-2147483648"},
        {"(I12)", {2147483647}, "  2147483647"},
        {"(2I6)", {1, -2}, "     1    -2"},
    });
}

// For 0.5 in F3.2 the text "0.50" needs four columns, so the zero goes and ".50" fits. F2.2 has no
// room even for the point and two digits.
TEST(FortranFormat, FixedFields) {
    check({
        {"(F5.2)", {0.125}, " 0.12"},   // tie, round to even
        {"(F5.2)", {0.375}, " 0.38"},
        {"(F4.0)", {2.5}, "  2."},
        {"(F4.0)", {3.5}, "  4."},
        {"(F5.2)", {1.125}, " 1.12"},
        {"(F3.2)", {0.5}, ".50"},       // leading zero dropped when one column short
        {"(F4.2)", {-0.5}, "-.50"},
        {"(F2.2)", {0.5}, "**"},
        {"(F1.0)", {0.3}, "*"},         // the zero stays when it is the only digit
        {"(F2.0)", {-0.3}, "**"},
        {"(F5.1)", {-0.01}, " -0.0"},  // negative value rounded to zero keeps its sign
        {"(F5.1)", {-0.0}, " -0.0"},
        {"(F6.2)", {999.995}, "******"},
        {"(F6.2)", {99.994}, " 99.99"},
        {"(F12.4)", {1e300}, "************"},
        {"(F0.2)", {0.5}, "0.50"},      // F0.d always writes the leading zero
        {"(F0.2)", {-0.5}, "-0.50"},
        {"(F0.1)", {0.0}, "0.0"},
        {"(F0.3)", {-123.4567}, "-123.457"},
        {"(F0.0)", {0.4}, "0."},
        {"(F8.3)", {1.0 / 3.0}, "   0.333"},
    });
}

// With no exponent width given, a three-digit exponent drops the E letter, so 1e100 gives
// "0.1000+101"; E2 makes that row overflow. kP puts k digits before the point, keeps d+1 digits in
// all and lowers the exponent by k. For example, 2P on 1.5 gives "15.000E-01".
TEST(FortranFormat, ExponentFields) {
    check({
        {"(E12.4)", {1.0}, "  0.1000E+01"},
        {"(E12.4)", {-0.0}, " -0.0000E+00"},
        {"(E10.2)", {0.125}, "  0.12E+00"},
        {"(E9.1)", {9.95}, "  0.1E+02"},
        {"(E7.1)", {-1.0}, "-.1E+01"},
        {"(E6.1)", {-1.0}, "******"},
        {"(E12.4)", {1e100}, "  0.1000+101"},
        {"(E12.4)", {1e99}, "  0.1000+100"},
        {"(E12.4)", {9.99999e98}, "  0.1000+100"},
        {"(E12.4)", {9.9994e98}, "  0.9999E+99"},
        {"(E12.4E2)", {1e100}, "************"},
        {"(E15.6E3)", {5e-324}, "  0.494066E-323"},
        {"(1P,E12.4)", {-0.0}, " -0.0000E+00"},
        {"(1P,E10.1)", {0.125}, "   1.2E-01"},
        {"(1P,E12.4)", {1e-100}, "  1.0000-100"},
        {"(1P,E12.4)", {5e-324}, "  4.9407-324"},
        {"(1P,E15.6E3)", {-1.7976931348623157e308}, " -1.797693E+308"},
        {"(1P,E15.6E3)", {5e-324}, "  4.940656E-324"},
        {"(-1P,E12.4)", {1.5}, "  0.0150E+02"},
        {"(2P,E12.4)", {1.5}, "  15.000E-01"},
        {"(5P,E12.4)", {1.5}, "  15000.E-04"},
        {"(1P,E10.0)", {15.0}, "    2.E+01"},
        {"(1P,E10.0)", {-0.0}, "   -0.E+00"},
        {"(E7.1)", {-0.0}, "-.0E+00"},
        {"(1P,E6.1)", {1.0}, "******"},
    });
}

TEST(FortranFormat, ScaleFactorPersistsAndScalesFixed) {
    check({
        {"(1P,F8.3)", {1.5}, "  15.000"},
        {"(-1P,F8.3)", {1.5}, "   0.150"},
        {"(2P,F12.4)", {0.001}, "      0.1000"},
        {"(1P,E12.4,F8.2)", {1.0, 1.0}, "  1.0000E+00   10.00"},
        {"(1PE8.1,0PE8.1)", {-1e10, 1.0}, "-1.0E+10 0.1E+01"},
        {"(E12.4,1P,E12.4)", {1.0, 2.0, 3.0, 4.0}, "  0.1000E+01  2.0000E+00\n  3.0000E+00  4.0000E+00"},
    });
}

TEST(FortranFormat, GeneralFields) {
    check({
        {"(G12.2)", {0.0}, "     0.0    "},
        {"(G23.15)", {0.0}, "   0.00000000000000    "},
        {"(G24.15E3)", {0.0}, "   0.00000000000000     "},
        {"(G12.2)", {9.95}, "     10.    "},       // 9.95 sits on the rounded bound 10·(1 − 0.005)
        {"(G12.2)", {9.949999999999997}, "     9.9    "},
        {"(G12.2)", {99.5}, "    0.10E+03"},
        {"(G12.2)", {0.995}, "     1.0    "},
        {"(G12.2)", {0.0995}, "    0.10    "},
        {"(G12.2)", {0.09949999999999999}, "    0.99E-01"},
        {"(G12.2)", {-1.0}, "    -1.0    "},
        {"(G23.15)", {1e15}, "  0.100000000000000E+16"},
        {"(G23.15)", {999999999999999.0}, "   999999999999999.    "},
        {"(G24.15E3)", {1e100}, "  0.100000000000000E+101"},
        {"(1P,G12.4)", {1e10}, "  1.0000E+10"},
        {"(1P,G12.2)", {1.5}, "     1.5    "},        // the scale factor leaves the F form alone
        {"(G12.2)", {5}, "           5"},
        {"(G12.2)", {"abc"}, "         abc"},
    });
}

// G0 writes doubles with 17 significant digits and no padding. Per these rows 1e16 still takes F,
// while 1e17 and 1.5e-5 take E, whose exponent has no leading zero ("E-4").
TEST(FortranFormat, GeneralZeroWidth) {
    check({
        {"(G0)", {0.0}, "0.0000000000000000"},
        {"(G0)", {1.0}, "1.0000000000000000"},
        {"(G0)", {0.1}, "0.10000000000000001"},
        {"(G0)", {-2.5}, "-2.5000000000000000"},
        {"(G0)", {1e16}, "10000000000000000."},
        {"(G0)", {1e17}, "0.10000000000000000E+18"},
        {"(G0)", {-1.5e-5}, "-0.15000000000000000E-4"},
        {"(G0)", {1e100}, "0.10000000000000000E+101"},
        {"(G0)", {5e-324}, "0.49406564584124654E-323"},
        {"(G0)", {42}, "42"},
        {"(G0)", {"txt"}, "txt"},
        {"('[',G0,':',G0,']')", {-1.0, 2.0}, "[-1.0000000000000000:2.0000000000000000]"},
    });
}

// -Infinity in F8.1 needs nine columns, so "-Inf" is written. -Inf in F3.1 needs four, so stars.
// The zero-width forms write the short spelling.
TEST(FortranFormat, NanAndInfinities) {
    check({
        {"(E12.4)", {kNaN}, "         NaN"},
        {"(E12.4)", {kInf}, "    Infinity"},
        {"(E12.4)", {-kInf}, "   -Infinity"},
        {"(F7.1)", {kInf}, "    Inf"},
        {"(F8.1)", {kInf}, "Infinity"},
        {"(F8.1)", {-kInf}, "    -Inf"},
        {"(F9.1)", {-kInf}, "-Infinity"},
        {"(F3.1)", {kInf}, "Inf"},
        {"(F2.1)", {kInf}, "**"},
        {"(F3.1)", {-kInf}, "***"},
        {"(F3.1)", {kNaN}, "NaN"},
        {"(F2.1)", {kNaN}, "**"},
        {"(G7.2)", {kInf}, "    Inf"},
        {"(G24.15E3)", {-kInf}, "               -Infinity"},
        {"(F0.2)", {kInf}, "Inf"},
        {"(G0)", {-kInf}, "-Inf"},
        {"(G0)", {kNaN}, "NaN"},
    });
}

// A without a width keeps trailing blanks. Aw keeps the first w characters of a longer text and
// right-aligns a shorter one. TRn and nX advance n columns.
TEST(FortranFormat, TextFields) {
    check({
        {"(A3)", {"abcdef"}, "abc"},
        {"(A8)", {"abcdef"}, "  abcdef"},
        {"(A)", {"abc  "}, "abc  "},
        {"(A,' (',A,TR1,A,')')", {"u", "m", "s"}, "u (m s)"},
        {"(A5,TR3,A4,F6.3)", {"x", "y", 0.5}, "    x      y 0.500"},
        {"(A,3X,A)", {"a", "b"}, "a   b"},
    });
}

// Writing stops at the first data descriptor that has no item left, so later literals are lost.
// Blanks from X at the end of a record are never written. A slash writes "\n", and a doubled quote
// inside a literal is one quote.
TEST(FortranFormat, LiteralsAndStopping) {
    check({
        {"(A,'it''s',I3,' after')", {"x"}, "xit's"},  // stops at I3: no item left
        {"('lit',I3,' after')", {}, "lit"},
        {"(\"dq\",A)", {"x"}, "dqx"},
        {"('Analysing ',I0,' of ',I0)", {3, 10}, "Analysing 3 of 10"},
        {"('a',' b')", {}, "a b"},
        {"(A,I3,2X,I3)", {"[", 5}, "[  5"},    // trailing blanks are not written
        {"(A,2X)", {"[", "x"}, "[\nx"},
        {"(/,A,/)", {"t"}, "\nt\n"},
        {"(A,/,A)", {"a"}, "a\n"},
        {"(A,2X,/,A)", {"a", "b"}, "a\nb"},
    });
}

// Reversion starts a new record and resumes at the last top-level group, with its repeat count, or
// at the start when there is none. For "(I3,2(I3,1X))" and seven items, the output is 1, 2, 3,
// then 4 and 5, then 6 and 7.
TEST(FortranFormat, GroupsAndReversion) {
    check({
        {"3(1P,E16.8)", {1.0, 2.0}, "  1.00000000E+00  2.00000000E+00"},
        {"(2(I3,1X),A)", {1, 2, "x", 3, 4, "y"}, "  1   2 x\n  3   4 y"},
        {"(I3,2(I3,1X))", {1, 2, 3, 4, 5, 6, 7}, "  1  2   3\n  4   5\n  6   7"},
        {"(I3,(I3,1X),(I4))", {1, 2, 3, 4, 5}, "  1  2    3\n   4\n   5"},
        {"(1P,E12.4,2(E12.4))", {1.0, 2.0, 3.0, 4.0, 5.0},
         "  1.0000E+00  2.0000E+00  3.0000E+00\n  4.0000E+00  5.0000E+00"},
        {"(A,1P,2(2X,E8.1))", {"[", -1e10, 1.0, 2.0, 3.0}, "[  -1.0E+10   1.0E+00\n   2.0E+00   3.0E+00"},
        {"(2(2(I2)),I3)", {1, 2, 3, 4, 5, 6}, " 1 2 3 4  5\n 6"},
        {"(1P,6(E15.6E3),A15)", {1.0, 2.0}, "  1.000000E+000  2.000000E+000"},
        {"(I2)", {1, 2, 3}, " 1\n 2\n 3"},
    });
}

// The parser accepts a list without outer parentheses, blanks around commas, lower case, a P
// directly before its descriptor, and a count on a slash: "2/" writes two newlines.
TEST(FortranFormat, ParsingForms) {
    check({
        {"1P,I3,2I6,E10.2,TR2,E10.2,E9.1,A6,0P,F8.3", {1, 2, 3, 1.5, 2.5, 3.5, "ab", 4.25},
         "  1     2     3  1.50E+00    2.50E+00  3.5E+00    ab   4.250"},
        {"( 1P , E12.4 )", {1.0}, "  1.0000E+00"},
        {"(1pe12.4)", {1.0}, "  1.0000E+00"},
        {"(i3,a,f5.1)", {1, "x", 2.0}, "  1x  2.0"},
        {"(2/)", {}, "\n\n"},
    });
}

// Every mismatch other than an integer through F or E fills the field with stars. A without a
// width gets one star.
TEST(FortranFormat, MismatchedItems) {
    check({
        {"(F6.2)", {3}, "  3.00"},  // an integer through F or E is its double value
        {"(1P,E10.2)", {-3}, " -3.00E+00"},
        {"(I4)", {3.0}, "****"},
        {"(A3)", {3}, "***"},
        {"(A)", {3.0}, "*"},
        {"(E10.2)", {"x"}, "**********"},
    });
}

// Each layout must make fmt_parse abort with a message containing "fmt_parse": missing or zero
// widths, bad counts, unbalanced parentheses or quotes, an unknown letter, T, a counted literal or
// a colon.
TEST(FortranFormatDeathTest, MalformedLayoutsAbort) {
    for (const char* bad : {"(I)", "(F5)", "(E0.2)", "(E12.4E0)", "((I3)", "(I3))", "('abc)", "(Q5)", "(0I3)",
                            "(A0)", "(T5)", "(3'x')", "(-2I3)", "(I3:)"}) {
        // EXPECT_DEATH runs the call in a child process and matches the regular expression against
        // what it writes to stderr.
        EXPECT_DEATH(fmt_parse(bad), "fmt_parse") << "layout " << bad;
    }
}

TEST(FortranFormat, FreeFormat) {
    // With no items the result is empty. With items, even one empty text, a leading blank is
    // written.
    EXPECT_EQ(fmt_free(), "");
    EXPECT_EQ(fmt_free(""), " ");
    EXPECT_EQ(fmt_free("text"), " text");
    // The first integer takes a blank and 12 columns, and doubles are written with 15 significant
    // digits. Adjacent texts are not separated, so "abc" and "d" give "abcd".
    EXPECT_EQ(fmt_free(1, 2.5, "abc", "d", -3, 1e100),
              "            1   2.50000000000000      abcd          -3  0.100000000000000E+101");
    EXPECT_EQ(fmt_free("n =", 5), " n =           5");
}

TEST(FortranFormat, LayoutIsReusable) {
    // A parsed layout can be kept and reused for many writes, here as a static built once.
    static const FortranLayout layout = fmt_parse("(1P,E12.4)");
    std::string out;
    // fmt_append adds to the string without clearing it, so the two calls give two fields on one
    // line.
    for (double v : {1.0, 2.0}) fmt_append(out, layout, v);
    EXPECT_EQ(out, "  1.0000E+00  2.0000E+00");
    // fmt_str returns a new string for one item, with the same layout.
    EXPECT_EQ(fmt_str(layout, -3.0), " -3.0000E+00");
}

}  // namespace
}  // namespace velkor
