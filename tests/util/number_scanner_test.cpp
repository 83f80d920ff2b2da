#include "util/number_scanner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace velkor {
namespace {

constexpr ScanStatus ok = ScanStatus::ok;
constexpr ScanStatus bad = ScanStatus::bad;
constexpr ScanStatus end = ScanStatus::end;
constexpr ScanStatus slash = ScanStatus::slash;

// Bit-exact comparison: signed zeros and the last bit matter.
::testing::AssertionResult same_double(double a, double b) {
    if (std::memcmp(&a, &b, sizeof a) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " differs from " << b;
}

struct OneItem {
    const char* text;
    ScanStatus status;
    double value;  // compared only for ok
};

// The first item of a line: accepted forms, forms that are not numbers, and the ends of the read.
TEST(NumberScanner, FirstItemOfALine) {
    const double huge = std::numeric_limits<double>::max();
    const OneItem cases[] = {
        {"42", ok, 42.0},
        {"  -17  ", ok, -17.0},
        {"+.5", ok, 0.5},
        {"-.5", ok, -0.5},
        {"5.", ok, 5.0},
        {"1.5d2", ok, 150.0},
        {"1.5D2", ok, 150.0},
        {"1.5e2", ok, 150.0},
        {"-3E+02", ok, -300.0},
        {"2.5d-1", ok, 0.25},
        {"+1.d+0", ok, 1.0},
        {"1.234567890123E-03", ok, 1.234567890123E-03},
        {"0.1", ok, 0.1},
        {"-0", ok, -0.0},
        {"-0.0e5", ok, -0.0},
        {"000000000000000000000000000012.5", ok, 12.5},
        {"1.7976931348623157e308", ok, huge},
        {"4.9406564584124654D-324", ok, std::numeric_limits<double>::denorm_min()},
        {"1e-400", ok, 0.0},   // below the smallest subnormal: nearest value is zero
        {"-1e-400", ok, -0.0},
        {"0e999999999999", ok, 0.0},
        {"\t7\r", ok, 7.0},
        {"3,4", ok, 3.0},
        {"3 4", ok, 3.0},
        {"3/4", ok, 3.0},
        {"3 , 4", ok, 3.0},
        // not numbers
        {"abc", bad, 0},
        {"1.0+3", bad, 0},    // exponent without its letter
        {"1.0-3", bad, 0},
        {"2*5", bad, 0},      // repeat count
        {"*5", bad, 0},
        {",5", bad, 0},       // null item
        {" , 5", bad, 0},
        {",", bad, 0},
        {"inf", bad, 0},
        {"-Infinity", bad, 0},
        {"nan", bad, 0},
        {"NaN(1)", bad, 0},
        {"1.0_8", bad, 0},    // kind suffix
        {"1e999", bad, 0},    // beyond the double range
        {"-1.8e308", bad, 0},
        {"1e", bad, 0},
        {"1e+", bad, 0},
        {"1d", bad, 0},
        {"1q2", bad, 0},
        {".", bad, 0},
        {"+", bad, 0},
        {"-", bad, 0},
        {"+-1", bad, 0},
        {".e5", bad, 0},
        {"1..2", bad, 0},
        {"1.2.3", bad, 0},
        {"0x1p3", bad, 0},
        {"3abc", bad, 0},
        {"1e5.0", bad, 0},
        {"'5'", bad, 0},
        {"(1.0,2.0)", bad, 0},
        // no item
        {"", end, 0},
        {"   ", end, 0},
        {"/", slash, 0},
        {"  / 5", slash, 0},
    };
    for (const OneItem& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        NumberScanner s{std::string_view(c.text)};
        double v = 99.0;
        EXPECT_EQ(scan_double(s, v), c.status);
        if (c.status == ok) {
            EXPECT_TRUE(same_double(v, c.value));
        } else {
            EXPECT_EQ(v, 99.0) << "a failed read changed its target";
        }
    }
}

// A float is the decimal value rounded once to float, and its own range decides what is a number.
TEST(NumberScanner, SinglePrecisionRangeAndRounding) {
    struct Case {
        const char* text;
        ScanStatus status;
        float value;
    };
    const Case cases[] = {
        {"1e38", ok, 1e38f},
        {"3.4028234e38", ok, std::numeric_limits<float>::max()},
        {"1e39", bad, 0},
        {"-1D39", bad, 0},
        {"3.4028236e38", bad, 0},  // above the midpoint between the largest float and 2^128
        {"1e-50", ok, 0.0f},
        {"1.401298464324817e-45", ok, std::numeric_limits<float>::denorm_min()},
        // Just above 1 + 2^-24: rounding to double first gives the tie 1 + 2^-24, which then goes to 1;
        // the decimal value lies above the tie, so the float is 1 + 2^-23.
        {"1.00000005960464477539930798750697404383", ok, 1.00000011920928955078125f},
        {"16777217", ok, 16777216.0f},
        {"2.5d0", ok, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        NumberScanner s{std::string_view(c.text)};
        float v = 99.0f;
        EXPECT_EQ(scan_float(s, v), c.status);
        if (c.status == ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(NumberScanner, Integers) {
    struct Case {
        const char* text;
        ScanStatus status;
        std::int32_t value;
    };
    const Case cases[] = {
        {"12", ok, 12},
        {"+12", ok, 12},
        {"-0012", ok, -12},
        {"2147483647", ok, 2147483647},
        {"-2147483648", ok, std::numeric_limits<std::int32_t>::min()},
        {"2147483648", bad, 0},
        {"-2147483649", bad, 0},
        {"99999999999999999999", bad, 0},
        {"1.0", bad, 0},
        {"1e3", bad, 0},
        {"2*3", bad, 0},
        {"-", bad, 0},
        {"", end, 0},
        {"/", slash, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        NumberScanner s{std::string_view(c.text)};
        std::int32_t v = 99;
        EXPECT_EQ(scan_int(s, v), c.status);
        if (c.status == ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// Several values of one row: separators, null items, a slash, too few values.
TEST(NumberScanner, RowsOfValues) {
    struct Case {
        const char* row;
        ScanStatus status;
        std::size_t count;
        std::vector<double> values;  // the first `count` values
    };
    const Case cases[] = {
        {"1 2 3", ok, 3, {1, 2, 3}},
        {"  1,2 ,3  ", ok, 3, {1, 2, 3}},
        {"1 , 2,   3 4", ok, 3, {1, 2, 3}},
        {"1.5d0 -2E1 +.25", ok, 3, {1.5, -20, 0.25}},
        {"1,,3", bad, 1, {1}},
        {"1, ,3", bad, 1, {1}},
        {"1 2", end, 2, {1, 2}},
        {"1 2,", end, 2, {1, 2}},
        {"1 / 3", slash, 1, {1}},
        {"1,/", slash, 1, {1}},
        {"1 x 3", bad, 1, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("row \"") + c.row + "\"");
        NumberScanner s{std::string_view(c.row)};
        std::vector<double> v(3, -7.0);
        std::size_t count = 99;
        EXPECT_EQ(scan_doubles(s, v, count), c.status);
        ASSERT_EQ(count, c.count);
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(v[i], c.values[i]);
        for (std::size_t i = count; i < v.size(); ++i) EXPECT_EQ(v[i], -7.0) << "value " << i << " was changed";
    }
}

// The items a read would still take after the first three values, as blanks and commas separate them: a
// decimal comma makes two. A null item is no value; a slash ends the count. The scanner stays where it is.
TEST(NumberScanner, ItemsLeftAfterARead) {
    struct Case {
        const char* row;
        std::size_t left;
    };
    const Case cases[] = {
        {"1 2 3", 0},        {"1 2 3  ", 0},     {"1 2 3,", 0},     {"1 2 3 4", 1},
        {"1 2 3 4,5", 2},    {"1 2 3,4 , 5", 2}, {"1 2 3 x y", 2},  {"1 2 3,,4", 1},
        {"1 2 3 / 4", 0},    {"1 2 3 4 / 5", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("row \"") + c.row + "\"");
        NumberScanner s{std::string_view(c.row)};
        std::vector<double> v(3);
        std::size_t count = 0;
        ASSERT_EQ(scan_doubles(s, v, count), ok);
        const std::size_t pos = s.pos;
        EXPECT_EQ(scan_items_left(s), c.left);
        EXPECT_EQ(s.pos, pos);
    }
}

TEST(NumberScanner, SlashEndsEveryLaterRead) {
    NumberScanner s{std::string_view("1 / 2")};
    double v = 0;
    EXPECT_EQ(scan_double(s, v), ok);
    EXPECT_EQ(scan_double(s, v), slash);
    EXPECT_EQ(scan_double(s, v), slash);
    scanner_next_line(s, "5");
    EXPECT_EQ(scan_double(s, v), slash);
    EXPECT_EQ(v, 1.0);
}

// A read that continues on the next line: the line end separates like a blank, so a comma that opens the
// next line still belongs to the previous value, while a comma after a comma is a null item.
TEST(NumberScanner, ReadContinuesOnTheNextLine) {
    double v = 0;
    NumberScanner s{std::string_view("1 2")};
    ASSERT_EQ(scan_double(s, v), ok);
    ASSERT_EQ(scan_double(s, v), ok);
    EXPECT_EQ(scan_double(s, v), end);
    scanner_next_line(s, " , 3");
    EXPECT_EQ(scan_double(s, v), ok);
    EXPECT_EQ(v, 3.0);

    NumberScanner t{std::string_view("1,")};
    ASSERT_EQ(scan_double(t, v), ok);
    EXPECT_EQ(scan_double(t, v), end);
    scanner_next_line(t, ",4");
    EXPECT_EQ(scan_double(t, v), bad);
}

// Against the C library's correctly rounded conversion: random digit strings of up to 25 significant
// digits across the whole range, written in the forms a data file may use.
TEST(NumberScanner, MatchesCorrectlyRoundedConversion) {
    std::mt19937_64 rng(12345);
    std::uniform_int_distribution<int> digit(0, 9), ndig(1, 25), expo(-340, 310), form(0, 3);
    for (int trial = 0; trial < 20000; ++trial) {
        std::string mant;
        const int n = ndig(rng);
        for (int i = 0; i < n; ++i) mant += static_cast<char>('0' + digit(rng));
        const int e = expo(rng);
        const bool neg = (trial & 1) != 0;
        // Built with append: the same text in C library form and in a Fortran form.
        const std::string exponent = std::to_string(e);
        const std::string digits = mant.substr(0, 1).append(".").append(mant.substr(1));
        std::string canonical(neg ? "-" : "");
        canonical.append(digits).append("e").append(exponent);
        std::string fortran(neg ? "-" : "+");
        fortran.append(digits);
        const char* plus = e >= 0 ? "+" : "";
        switch (form(rng)) {
            case 0: fortran.append("D").append(exponent); break;
            case 1: fortran.append("d").append(plus).append(exponent); break;
            case 2: fortran.append("E").append(exponent); break;
            default: fortran.append("e").append(plus).append(exponent); break;
        }
        SCOPED_TRACE(fortran);
        errno = 0;
        const double want = std::strtod(canonical.c_str(), nullptr);
        const bool overflow = std::isinf(want);
        NumberScanner s{std::string_view(fortran)};
        double got = 0;
        const ScanStatus st = scan_double(s, got);
        if (overflow) {
            EXPECT_EQ(st, bad);
        } else {
            ASSERT_EQ(st, ok);
            EXPECT_TRUE(same_double(got, want));
        }

        const float wantf = std::strtof(canonical.c_str(), nullptr);
        NumberScanner sf{std::string_view(fortran)};
        float gotf = 0;
        const ScanStatus stf = scan_float(sf, gotf);
        if (std::isinf(wantf)) {
            EXPECT_EQ(stf, bad);
        } else {
            ASSERT_EQ(stf, ok);
            EXPECT_EQ(std::memcmp(&gotf, &wantf, sizeof gotf), 0) << gotf << " vs " << wantf;
        }
    }
}

}  // namespace
}  // namespace velkor
