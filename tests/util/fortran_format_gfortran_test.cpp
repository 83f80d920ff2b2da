// Differential test of the formatter against gfortran, the reference for the field notation.
//
// The test writes a table of values (special cases, decimal ties, the bounds of the general form and a few
// thousand random doubles from a fixed seed) to a file as bit patterns, generates a Fortran program that
// writes every value through every layout below, one field per line, compiles and runs it, and compares each
// line byte for byte with our formatter. The only differences allowed: F0.d writes the leading zero that
// gfortran leaves out, and the free-format line is checked against I12 / G24.15E3 written explicitly.
#include "util/fortran_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace velkor {
namespace {

// Each double in the table is written through every one of these layouts in this order, and
// fortran_program emits its writes in the same order. The compare loops therefore pair output
// lines with layouts by position alone.
const char* const kRealLayouts[] = {
    "(F4.1)",        "(F5.1)",         "(F5.2)",        "(F6.2)",        "(F6.3)",        "(F8.2)",
    "(F8.3)",        "(F10.3)",        "(F12.2)",       "(F12.3)",       "(F20.1)",       "(F20.2)",
    "(F40.4)",       "(F0.1)",         "(F0.3)",        "(F0.6)",        "(1P,F8.3)",     "(1P,F12.2)",
    "(E9.1)",        "(E10.2)",        "(E12.4)",       "(E15.6E3)",     "(1P,E9.1)",     "(1P,E10.2)",
    "(1P,E12.4)",    "(1P,E12.2)",     "(1P,E12.3)",    "(1P,E16.8)",    "(1P,E20.1)",    "(1P,E20.2)",
    "(1P,E40.4)",    "(1P,E15.6E3)",   "(1P,E15.5E3)",  "(1P,E24.16E3)", "(2P,E12.4)",    "(G12.2)",
    "(G23.15)",      "(G24.15E3)",     "(1P,G12.2)",    "(1P,G23.15)",   "(G0)",
};

// Each integer goes through these seven in turn, including G12.2 and G0 applied to an integer
// item.
const char* const kIntLayouts[] = {"(I3)", "(I4)", "(I5)", "(I12)", "(I0)", "(G12.2)", "(G0)"};

// A substring test: "(F0.1)" matches, while "(F40.4)" does not, because no "F0." occurs in it.
bool is_f0(std::string_view layout) { return layout.find("F0.") != std::string_view::npos; }

// gfortran leaves out the zero before the point in F0.d; this system writes it.
std::string with_leading_zero(const std::string& s) {
    // For example ".500" becomes "0.500" and "-.5" becomes "-0.5"; any other string comes back
    // unchanged.
    if (!s.empty() && s[0] == '.') return "0" + s;
    if (s.size() > 1 && s[0] == '-' && s[1] == '.') return "-0" + s.substr(1);
    return s;
}

// Returns the shortest text that reads back as exactly v. It labels values in mismatch reports and
// becomes the Fortran literal in fortran_items. Sixty-four characters hold any double written this
// way.
std::string shortest(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The table may hold duplicates; every entry is compared through every real layout, so its size
// times 41 is the number of real lines expected.
std::vector<double> value_table() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {
        0.0, -0.0, 1.0, -1.0, 0.1, -0.1, 0.09999999999999999, 0.125, -0.125, 2.5, -2.5, 1.125, 0.375, 9.95,
        -9.95, 99.5, 999.5, 0.5, 0.05, 0.95, 0.995, 0.0995, 99.95, 1e15, 1e16, 1e17, 9.99999999999999e14,
        999999999999999.5, 1e-5, 1e99, -1e99, 1e-99, 1e100, -1e100, 1e-100, 9.9999e99, 9.99995e98, 1e-300,
        1e300, 1.7976931348623157e308, -1.7976931348623157e308, 2.2250738585072014e-308,
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::quiet_NaN(), inf, -inf, 123.456, -0.0005, 0.00049999999999999999,
        3.14159265358979, 2.718281828459045, 1.0 / 3.0, 2.0 / 3.0, 1e10, 12345678.9, 0.015625, 1024.0,
    };
    // The bounds of the general form, 10^s·(1 − 0.5·10^−d), and their binary neighbours.
    for (int d : {1, 2, 15, 17}) {
        // For d = 2 and s = 1 the bound is 10·(1 − 0.005) = 9.95. Each (d, s) pair adds six
        // values: the bound, its two binary neighbours, and the negations of all three.
        for (int s = -1; s <= d; ++s) {
            const double b = std::pow(10.0, s) * (1.0 - 0.5 * std::pow(10.0, -d));
            for (double x : {b, std::nextafter(b, 0.0), std::nextafter(b, inf)}) {
                v.push_back(x);
                v.push_back(-x);
            }
        }
    }
    // The fixed seed makes the table identical on every run, so a reported mismatch can be
    // reproduced.
    std::mt19937_64 rng(20241113);
    // Random bit patterns: the whole exponent range, subnormals included.
    for (int i = 0; i < 1500; ++i) {
        std::uint64_t bits = rng();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        // Bit patterns that decode to NaN or infinity are dropped here; those cases come from the
        // fixed list above.
        if (std::isfinite(x)) v.push_back(x);
    }
    // Magnitudes where fixed-point fields and the F branch of the general form are exercised.
    std::uniform_real_distribution<double> expo(-6.0, 18.0);
    std::uniform_int_distribution<int> sign(0, 1);
    for (int i = 0; i < 1500; ++i) {
        // The exponent is uniform, so magnitudes are spread evenly over each decade from 1e-6 up
        // to 1e18.
        const double x = std::pow(10.0, expo(rng));
        v.push_back(sign(rng) ? -x : x);
    }
    // Short decimals, many of them ties at some precision.
    std::uniform_int_distribution<int> small(-20000, 20000);
    // Quotients by 64 are exact binary values with at most six fractional digits, so rounding to
    // fewer digits meets true decimal ties. Products with 0.005 need not be exact and land just
    // beside ties.
    for (int i = 0; i < 500; ++i) v.push_back(small(rng) / 64.0);
    for (int i = 0; i < 500; ++i) v.push_back(small(rng) * 0.005);
    return v;
}

std::vector<std::int32_t> int_table() {
    // The int32 minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int.
    std::vector<std::int32_t> v = {0,   1,    -1,   9,     -9,     10,     99,          -99,
                                   100, -100, 999,  -999,  1000,   12345,  -12345,      2147483647,
                                   -2147483647 - 1, 99999, -9999,  100000, 999999999,   -999999999};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> expo(0.0, 9.3);
    for (int i = 0; i < 300; ++i) {
        // 10^9.3 is about 1.995e9, below the int32 maximum, so the cast cannot overflow. Signs
        // alternate by index.
        const auto x = static_cast<std::int32_t>(std::pow(10.0, expo(rng)));
        v.push_back(i % 2 ? -x : x);
    }
    return v;
}

std::string fortran_program(int n_real, int n_int) {
    std::ostringstream f;
    // Each value is read as an integer(8) bit pattern and moved into a real(8) with transfer.
    // gfortran thus formats exactly the double the C++ side holds, without a decimal round trip.
    // The loop counts equal the table sizes.
    f << "program ref\n  implicit none\n  integer(8) :: bits\n  real(8) :: v\n  integer :: i, k\n"
      << "  open(10, file='reals.txt', status='old')\n"
      << "  do i = 1, " << n_real << "\n    read(10, *) bits\n    v = transfer(bits, v)\n";
    for (const char* l : kRealLayouts) f << "    write(*, '" << l << "') v\n";
    f << "  end do\n  close(10)\n  open(11, file='ints.txt', status='old')\n"
      << "  do i = 1, " << n_int << "\n    read(11, *) k\n";
    for (const char* l : kIntLayouts) f << "    write(*, '" << l << "') k\n";
    f << "  end do\n  close(11)\nend program ref\n";
    return f.str();
}

// A fresh directory for the reference program, removed when the test ends.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "velkor_fmt_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the directory. On failure path stays
        // empty, which the tests assert against.
        if (mkdtemp(templ.data()) != nullptr) path = templ;
    }
    ~ScratchDir() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

#ifdef VELKOR_GFORTRAN
// The compiler path comes from the build configuration; when it is absent both tests skip.
const char* const kGfortran = VELKOR_GFORTRAN;
#else
const char* const kGfortran = nullptr;
#endif

const char* const kNoGfortran = "gfortran not found at configure time: the cross-check against gfortran is skipped";

// Compiles ref.f90 in `dir` and runs it with its output in out.txt; true on success.
bool run_reference(const std::filesystem::path& dir) {
    // Changing into the directory lets the program open reals.txt and ints.txt by relative name.
    // The command's status is zero only if both the compile and the run succeed.
    const std::string cmd = "cd '" + dir.string() + "' && '" + kGfortran + "' -O0 -o ref ref.f90 && ./ref > out.txt";
    return std::system(cmd.c_str()) == 0;
}

struct Mismatches {
    int count = 0;
    std::string report;
    void add(std::string_view layout, const std::string& value, const std::string& want, const std::string& got) {
        // Every mismatch is counted, but only the first 25 are described, which bounds the failure
        // message.
        if (++count <= 25) {
            report += std::string(layout) + " of " + value + ": gfortran [" + want + "], ours [" + got + "]\n";
        }
    }
};

TEST(FortranFormatGfortran, EveryFieldMatches) {
    if (kGfortran == nullptr) GTEST_SKIP() << kNoGfortran;
    const ScratchDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::filesystem::path& dir = scratch.path;

    const std::vector<double> reals = value_table();
    const std::vector<std::int32_t> ints = int_table();
    {
        std::ofstream r(dir / "reals.txt");
        for (double x : reals) {
            std::int64_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            // Bits are written as signed 64-bit decimal text, the form the Fortran list-directed
            // read into integer(8) accepts.
            r << bits << '\n';
        }
        std::ofstream i(dir / "ints.txt");
        for (std::int32_t x : ints) i << x << '\n';
        std::ofstream p(dir / "ref.f90");
        p << fortran_program(static_cast<int>(reals.size()), static_cast<int>(ints.size()));
    }
    ASSERT_TRUE(run_reference(dir)) << "compiling or running the reference program failed in " << dir;

    std::ifstream in(dir / "out.txt");
    std::string line;
    Mismatches bad;
    std::size_t lines = 0;
    std::string ours;
    bool short_output = false;
    const auto compare = [&](std::string_view layout, const FmtItem& item, const std::string& value) {
        // Once the reference output runs out, short_output latches and later calls do nothing. The
        // assertion after the loops then reports how many lines were consumed.
        if (short_output || !std::getline(in, line)) {
            short_output = true;
            return;
        }
        ++lines;
        const FortranLayout parsed = fmt_parse(layout);
        ours.clear();
        // Each field is written alone, as a one-item record, matching the one-write-per-line
        // program.
        fmt_write(ours, parsed, std::span<const FmtItem>(&item, 1));
        const std::string want = is_f0(layout) ? with_leading_zero(line) : line;
        if (ours != want) bad.add(layout, value, want, ours);
        // The free-format line writes a double as G24.15E3 and an integer as I12.
        if (std::string_view(layout) == "(G24.15E3)" || std::string_view(layout) == "(I12)") {
            std::string free;
            fmt_write_free(free, std::span<const FmtItem>(&item, 1));
            // For example, if I12 of 42 gives ten blanks followed by "42", the free-format text
            // must be one blank followed by that same line.
            if (free != " " + line) bad.add("free format", value, " " + line, free);
        }
    };
    // The loop order, all layouts per value with reals before integers, must match
    // fortran_program, or lines pair with the wrong fields.
    for (double x : reals) {
        for (const char* l : kRealLayouts) compare(l, FmtItem(x), shortest(x));
    }
    for (std::int32_t k : ints) {
        for (const char* l : kIntLayouts) compare(l, FmtItem(k), std::to_string(k));
    }
    ASSERT_FALSE(short_output) << "reference output ended early, after " << lines << " lines";
    // An extra line means the program wrote more records than the tables account for.
    EXPECT_FALSE(std::getline(in, line)) << "reference output has extra lines";
    EXPECT_EQ(bad.count, 0) << bad.count << " of " << lines << " fields differ:\n" << bad.report;
}

// Whole records with several items: groups, repeat counts, format reversion, the stopping rule, literals,
// blanks and line breaks, and the layouts the report writers use.
struct RecordCase {
    const char* layout;
    std::vector<FmtItem> items;
};

const std::vector<RecordCase>& record_cases() {
    // The cases are built once and used both to generate the program and to compare, so the
    // Fortran writes and the checks stay in the same order.
    static const std::vector<RecordCase> cases = {
        {"(1P,I3,2I6,E10.2,TR2,E10.2,E9.1,A6,0P,F8.3)", {1, 22, -333, 1.5e-3, -2.5e7, 9.96, "abcdefgh", 3.14159}},
        {"(1P,I3,2I6,E10.2,TR2,E10.2,E9.1,A6,0P,F8.3)", {1, 22, -333, 1.5e-3}},
        {"(1P,I3,2I6,E10.2,TR2,E10.2,E9.1,A6,0P,F8.3)", {1, 2, 3, 4.0, 5.0, 6.0, "x", 7.0, 8, 9}},
        {"3(1P,E16.8)", {1.0, 2.0}},
        {"3(1P,E16.8)", {1.0, 2.0, 3.0, 4.0, 5.0, -6.0, 7.0}},
        {"(A,' (',A,TR1,A,')')", {"velocity", "m", "s"}},
        {"(A,' (',A,TR1,A,')')", {"velocity"}},
        {"(1P,6(E15.6E3),A15)", {1.0, -2e-200, 3e300, 4.0, 5.0, 6.0, "label", 7.0, 8.0}},
        {"(1P,6(E15.6E3),A15)", {1.0, 2.0}},
        {"(/,A,/)", {"title"}},
        {"(/,A,/)", {"a", "b"}},
        {"(A,/,A)", {"a"}},
        {"(A,2X,/,A)", {"a", "b"}},
        {"(A,TR3,/,A)", {"a", "b"}},
        {"(2/)", {}},
        {"(1X)", {}},
        {"(A,1X)", {"a"}},
        {"(A,3X)", {"a", "b"}},
        {"(A,3X,A)", {"a", "b"}},
        {"(2(I3,1X),A)", {1, 2, "x", 3, 4, "y"}},
        {"(I3,2(I3,1X))", {1, 2, 3, 4, 5, 6, 7}},
        {"(I3,(I3,1X),(I4))", {1, 2, 3, 4, 5}},
        {"(2(2(I2)),I3)", {1, 2, 3, 4, 5, 6}},
        {"(1P,E12.4,2(E12.4))", {1.0, 2.0, 3.0, 4.0, 5.0}},
        {"(E12.4,1P,E12.4)", {1.0, 2.0, 3.0, 4.0}},
        {"(A,1P,2(2X,E8.1))", {"[", -1e10, 1.0, 2.0, 3.0}},
        {"(1P,E12.4,0P,F8.3,E12.4)", {1.0, 2.0, 3.0, 4.0, 5.0}},
        {"(A,'it''s',I3,' after')", {"x"}},
        {"(A,'it''s',I3,' after')", {"x", 5}},
        {"('lit',I3,' after')", {}},
        {"('Analysing ',I0,' of ',I0)", {3, 10}},
        {"('Analysing ',I0,' variables')", {12}},
        {"(A,I0)", {"n = ", -5}},
        {"(TR1,A,I0,A,I0)", {"x", 1, "y", 2}},
        {"(A2,F6.3,A4,F6.3)", {"a=", 0.5, " b= ", -1.25}},
        {"(A5,TR3,A4,F6.3)", {"x", "y", 0.5}},
        {"(A5,F6.3,A7)", {"toolongtext", 12.3456, "z"}},
        {"(A10,F10.2)", {"name", 1234.567}},
        {"(I10,A10)", {42, "abc"}},
        {"(F10.2,I10)", {-0.005, 7}},
        {"(A10,I10)", {"", 0}},
        {"('[',G0,':',G0,']')", {-1.0, 2.5e-7}},
        {"(1X,G23.15)", {1.0, 2.0}},
        {"4(1X,G23.15)", {1.0, 1e-20, -3.5, 1e20, 0.0}},
        {"(A,G12.2,A,G0)", {"a", 5, "b", 7}},
        {"( 1P , E12.4 )", {1.0}},
        {"(1pe12.4,i3,a)", {1.0, 2, "x"}},
        {"(I2)", {1, 2, 3}},
    };
    return cases;
}

// The items as a Fortran output list: integers, doubles (shortest text with a d exponent), texts.
std::string fortran_items(const std::vector<FmtItem>& items) {
    std::string list;
    for (const FmtItem& it : items) {
        list += list.empty() ? " " : ", ";
        switch (it.kind) {
        case FmtItem::Kind::integer:
            list += std::to_string(it.i);
            break;
        case FmtItem::Kind::real: {
            // Doubles get a d exponent so gfortran reads them as double precision and wrapped in
            // parentheses. For example -2.5e7 has the shortest text "-2.5e+07" and becomes
            // "(-2.5d+07)", while 3.14159 becomes "(3.14159d0)".
            std::string t = shortest(it.d);
            const auto e = t.find('e');
            if (e != std::string::npos) t[e] = 'd';
            else t += "d0";
            list += "(" + t + ")";
            break;
        }
        case FmtItem::Kind::text:
            list += "'";
            // Quotes inside texts are doubled, as a Fortran character constant requires.
            for (char c : it.s) list += c == '\'' ? std::string("''") : std::string(1, c);
            list += "'";
            break;
        }
    }
    return list;
}

// A layout as a Fortran character constant, with the outer parentheses the notation lets us omit.
std::string fortran_layout(std::string_view layout) {
    std::string l(layout);
    // Parentheses are added when the first non-blank character is not "(" or the layout is all
    // blanks. For example "3(1P,E16.8)" becomes "(3(1P,E16.8))", while "( 1P , E12.4 )" is kept as
    // it is.
    if (layout.find_first_not_of(' ') == std::string_view::npos || layout[layout.find_first_not_of(' ')] != '(') {
        l = "(" + l + ")";
    }
    std::string q = "'";
    for (char c : l) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

TEST(FortranFormatGfortran, WholeRecordsMatch) {
    if (kGfortran == nullptr) GTEST_SKIP() << kNoGfortran;
    const ScratchDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    // A marker line follows each record because a record may produce several lines or none, as
    // with "(2/)". The output is split into cases only at markers.
    const char* const marker = "@@ end of record @@";
    {
        std::ofstream p(scratch.path / "ref.f90");
        p << "program ref\n  implicit none\n";
        for (const RecordCase& c : record_cases()) {
            p << "  write(*, " << fortran_layout(c.layout) << ")" << fortran_items(c.items) << "\n";
            p << "  write(*, '(A)') '" << marker << "'\n";
        }
        p << "end program ref\n";
    }
    ASSERT_TRUE(run_reference(scratch.path)) << "compiling or running the reference program failed in "
                                             << scratch.path;
    std::ifstream in(scratch.path / "out.txt");
    std::string line;
    for (const RecordCase& c : record_cases()) {
        std::string want;
        bool ended = false;
        while (std::getline(in, line)) {
            if (line == marker) {
                ended = true;
                break;
            }
            // Each reference line is stored with its line feed, so a record of two empty lines
            // yields "\n\n".
            want += line + "\n";
        }
        // Without a marker the cases after this one cannot be paired, so the test stops here.
        ASSERT_TRUE(ended) << "reference output ended early";
        std::string ours;
        fmt_write(ours, fmt_parse(c.layout), c.items);
        // fmt_write leaves the last line open, while each line of the reference output ends in a
        // line feed.
        ours += '\n';  // the caller ends the record
        EXPECT_EQ(ours, want) << "layout " << c.layout;
    }
}

}  // namespace
}  // namespace velkor
