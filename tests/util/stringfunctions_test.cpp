#include "util/stringfunctions.h"

#include "util/fortran_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace velkor {
namespace {

struct Conversion {
    std::string text;
    double value;
    std::int32_t status;  // 0 converted, -1 no value, 1 not a number
};

// Text to double: the piece rules (blanks, 100 characters, ";" and braces) and the one-item read.
TEST(StrStrtodouble, PieceRulesAndOneItemRead) {
    const std::string brace_at_100 = "{5" + std::string(97, ' ') + "}";   // "}" is character 100: seen
    const std::string brace_at_101 = "{5" + std::string(98, ' ') + "}";   // "}" is character 101: not seen
    const std::string long_number = "0." + std::string(98, '1') + "9";  // the 101st character is cut
    const std::vector<Conversion> cases = {
        {"", 0, -1},
        {"     ", 0, -1},
        {"1.5d2", 150, 0},
        {"  1.5D2  ", 150, 0},
        {"3,4", 3, 0},
        {"3 4", 3, 0},
        {"abc", 0, 1},
        {"  42 ; comment", 42, 0},
        {"; 5", 0, -1},
        {"x{3}y", 3, 0},
        {"{7}", 7, 0},
        {"{2}; c", 0, 1},       // the piece {2} is read as it stands
        {"}1{", 0, -1},         // "}" before "{": an empty piece
        {"{}", 0, -1},
        {"{ 5", 0, 1},          // one brace only: the whole text is read
        {"5 }", 5, 0},
        {"{1;2}", 0, 1},        // ";" wins over the braces: the piece is {1
        {"/", 0, 0},            // a slash before the item: value 0 without error
        {"/ 5", 0, 0},
        {"-2.5e-3/", -2.5e-3, 0},
        {",5", 0, 1},
        {",,", 0, 1},
        {"2*5", 0, 1},
        {"inf", 0, 1},
        {"Infinity", 0, 1},
        {"nan", 0, 1},
        {"1.0+3", 0, 1},
        {"1.0_8", 0, 1},
        {"1e999", 0, 1},
        {"1e-999", 0, 0},
        {"1e39", 1e39, 0},
        {brace_at_100, 5, 0},
        {"    " + brace_at_100, 5, 0},  // leading blanks do not count
        {brace_at_101, 0, 1},           // only "{" is seen: the whole text "{5" is read
        {"5" + std::string(99, ' ') + ";x", 5, 0},
        {"       " + long_number, std::stod("0." + std::string(98, '1')), 0},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        std::int32_t status = 0;
        EXPECT_EQ(str_strtodouble(c.text, &status), c.value);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(str_strtodouble(c.text), c.value) << "without a status argument";
    }
}

TEST(StrStrtodouble, NonZeroStatusOnEntrySkipsTheConversion) {
    for (std::int32_t entry : {-1, 1, 5010}) {
        std::int32_t status = entry;
        EXPECT_EQ(str_strtodouble("12", &status), 0.0);
        EXPECT_EQ(status, entry);
        EXPECT_EQ(str_strtoreal("12", &status), 0.0f);
        EXPECT_EQ(status, entry);
        EXPECT_EQ(str_strtoint("12", &status), 0);
        EXPECT_EQ(status, entry);
        std::int32_t value = 99;
        str_substrtoint("12", value, &status);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(status, entry);
        float real = 99.0f;
        str_substrtoreal("12", real, &status);
        EXPECT_EQ(real, 0.0f);
        EXPECT_EQ(status, entry);
    }
}

// One status chains several conversions: the first failure sticks and later texts are not read.
TEST(StrStrtodouble, StatusChainsConversions) {
    std::int32_t status = 0;
    const double a = str_strtodouble("1.5", &status);
    const double b = str_strtodouble("oops", &status);
    const double c = str_strtodouble("", &status);
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_GT(status, 0);

    std::int32_t value = 99;
    status = 0;
    str_substrtoint("x", value, &status);
    EXPECT_EQ(value, 0);
    EXPECT_GT(status, 0);
    str_substrtoint(" 8 ", value, nullptr);
    EXPECT_EQ(value, 8);
}

struct IntConversion {
    std::string text;
    std::int32_t value;
    std::int32_t status;
};

// Text to integer: through single precision, halves away from zero, and the piece read twice.
TEST(StrStrtoint, RoundsTheSinglePrecisionValue) {
    const std::vector<IntConversion> cases = {
        {"  42 ; comment", 42, 0},
        {"x{3}y", 3, 0},
        {"{7}", 7, 0},
        {"{2}; c", 2, 0},       // the piece {2} passes the brace rule in the real conversion
        {"12.7", 13, 0},
        {"-2.5", -3, 0},
        {"2.5", 3, 0},
        {"0.5", 1, 0},
        {"-0.4", 0, 0},
        {"1.5d1", 15, 0},
        {"16777217", 16777216, 0},  // 2^24 + 1 is not a float
        {"16777219", 16777220, 0},
        {"-2147483648", std::numeric_limits<std::int32_t>::min(), 0},
        {"2147483520", 2147483520, 0},
        {"2147483647", 0, 1},   // its float is 2^31: outside 32 bits
        {"3e9", 0, 1},
        {"-3e9", 0, 1},
        {"1e39", 0, 1},         // beyond single precision
        {"abc", 0, 1},
        {"", 0, -1},
        {"/", 0, 0},
    };
    for (const IntConversion& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        std::int32_t status = 0;
        EXPECT_EQ(str_strtoint(c.text, &status), c.value);
        EXPECT_EQ(status, c.status);
    }
}

TEST(StrStrtoreal, ReadsSinglePrecisionDirectly) {
    std::int32_t status = 0;
    // Rounding the decimal value to double first would land on the tie 1 + 2^-24 and then on 1.
    EXPECT_EQ(str_strtoreal("1.00000005960464477539930798750697404383", &status), 1.00000011920928955078125f);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(str_strtoreal("1e39", &status), 0.0f);
    EXPECT_EQ(status, 1);
    status = 0;
    EXPECT_EQ(str_strtoreal("{ 2.5 }", &status), 2.5f);
    EXPECT_EQ(status, 0);
}

// Formatter output in 1P,E24.16E3 reads back as the same double, across the whole range.
TEST(StrStrtodouble, RoundTripOfWrittenDoubles) {
    static const FortranLayout layout = fmt_parse("(1P,E24.16E3)");
    std::mt19937_64 rng(2024);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(), 1e-300, 1e300};
    while (values.size() < 20000) {
        const std::uint64_t b = bits(rng);
        double v;
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
    }
    for (double v : values) {
        const std::string text = fmt_str(layout, v);
        std::int32_t status = 0;
        const double back = str_strtodouble(text, &status);
        ASSERT_EQ(status, 0) << text;
        ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    }
}

TEST(StrInttostr, TwentyCharactersLeftAligned) {
    EXPECT_EQ(str_inttostr(-5), "-5" + std::string(18, ' '));
    EXPECT_EQ(str_inttostr(0), "0" + std::string(19, ' '));
    EXPECT_EQ(str_inttostr(std::numeric_limits<std::int32_t>::min()), "-2147483648" + std::string(9, ' '));
    EXPECT_EQ(str_inttostr(2147483647), "2147483647" + std::string(10, ' '));
    EXPECT_EQ(str_inttostr2(123, 2), "12");
    EXPECT_EQ(str_inttostr2(123, 5), "123  ");
    EXPECT_EQ(str_inttostr2(123, -1), "");

    std::string text(4, 'x');
    str_subinttostr(-42, text);
    EXPECT_EQ(text, "-42 ");
    text = "xx";
    str_subinttostr(-42, text);
    EXPECT_EQ(text, "-4");
    const std::int32_t failed = 1;
    text = "xxxx";
    str_subinttostr(7, text, &failed);
    EXPECT_EQ(text, "    ");
}

TEST(StrInttostr, ConcurrentCallsGiveTheirOwnText) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                const std::int32_t v = t * 100000 + i;
                const std::string s = str_inttostr(v);
                if (s.size() != 20 || std::stoi(s) != v) ++wrong[static_cast<std::size_t>(t)];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int w : wrong) EXPECT_EQ(w, 0);
}

TEST(StrDoubletostr, FixedFormOrExponentFallback) {
    struct Case {
        double value;
        const char* layout;  // nullptr: none
        const char* text;
    };
    const Case cases[] = {
        {8.1, nullptr, "8.1000"},
        {-0.5, nullptr, "-0.5000"},
        {9.0, nullptr, "9.0000"},
        {0.0, nullptr, "0.0000"},
        {1e40, nullptr, "1.0000E+40"},
        // F40.4 overflows from 10^35 on; the double nearest 1e35 lies below it and still fits.
        {1e35, nullptr, "99999999999999996863366107917975552.0000"},
        {2e35, nullptr, "2.0000E+35"},
        {-1e34, nullptr, "-9999999999999999455752309870428160.0000"},
        {-2e34, nullptr, "-2.0000E+34"},                        // negative: from a magnitude of 10^34 on
        {1e-5, nullptr, "0.0000"},
        {1e200, nullptr, "1.0000+200"},
        {std::numeric_limits<double>::quiet_NaN(), nullptr, "NaN"},
        {-std::numeric_limits<double>::infinity(), nullptr, "-Infinity"},
        {2.0, "(F6.1)", "2.0"},
        {123456.0, "(F4.1)", "****"},                           // taken even when it overflows
        {2.5, "(1P,E12.4)", "2.5000E+00"},
        {2.5, "('x=',F6.2,'!')", "x=  2.50!"},
        {2.5, "(I5)", "2.5000E+00"},                            // an integer field cannot write a real
        {2.5, "(A)", "2.5000E+00"},
        {2.5, "('no field')", "2.5000E+00"},
        {2.5, "(F6.2,/,F6.2)", "2.5000E+00"},                   // a second line does not fit
        {2.5, "(F120.2)", "2.5000E+00"},                        // longer than the 100-character work text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout ? c.layout : "no layout") + " " + std::to_string(c.value));
        EXPECT_EQ(c.layout ? str_doubletostr(c.value, c.layout) : str_doubletostr(c.value), c.text);
    }
}

TEST(StrRealtostr, SinglePrecisionValues) {
    EXPECT_EQ(str_realtostr(8.1f), "8.1000");
    EXPECT_EQ(str_realtostr(1e20f), "100000002004087734272.0000");
    EXPECT_EQ(str_realtostr(3e38f), "3.0000E+38");
    EXPECT_EQ(str_realtostr(2.0f, "(F6.1)"), "2.0");
    EXPECT_EQ(str_realtostr2(8.1f, 3), "8.1");
    EXPECT_EQ(str_realtostr2(8.1f, 8), "8.1000  ");
    std::string text(7, 'x');
    str_subrealtostr(0.25f, text);
    EXPECT_EQ(text, "0.2500 ");
    const std::int32_t failed = -1;
    str_subrealtostr(0.25f, text, &failed);
    EXPECT_EQ(text, "       ");
}

TEST(StrLogicaltostr, ModesAnyCase) {
    struct Case {
        bool value;
        const char* mode;  // nullptr: none
        const char* text;
    };
    const Case cases[] = {
        {true, nullptr, "Yes"},     {false, nullptr, "No"},        {true, "english", "Yes"},
        {false, "numeric", "0"},    {true, "NUMERIC", "1"},        {false, "BoolShort", "F"},
        {true, "boolshort  ", "T"}, {true, "Bool", "True"},        {false, "BOOL", "False"},
        {false, "xyz", "No"},       {true, " bool", "Yes"},        {true, "", "Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "no mode");
        EXPECT_EQ(c.mode ? str_logicaltostr(c.value, c.mode) : str_logicaltostr(c.value), c.text);
    }
}

TEST(StrStrtological, TrueWordsOnly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"  yes  ", true}, {"{T}", true},     {".true.", true},   {"True", true},   {"y", true},
        {"1", true},       {" 1 ; no", true}, {"x{ t }", true},   {"false", false}, {"ON", false},
        {"1.0", false},    {"}T{", false},    {"", false},        {"yes please", false},
        {"; yes", false},  {"{yes", false},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE("text \"" + text + "\"");
        EXPECT_EQ(str_strtological(text), value);
    }
}

TEST(StrCase, UpcaseDropsTrailingBlanksLowcaseKeepsThem) {
    EXPECT_EQ(str_upcase("abc  "), "ABC");
    EXPECT_EQ(str_upcase("  a-z{}1"), "  A-Z{}1");
    EXPECT_EQ(str_upcase(""), "");
    EXPECT_EQ(str_lowcase("ABC  "), "abc  ");
    EXPECT_EQ(str_lowcase(" MiXeD_9"), " mixed_9");
}

TEST(StrRightstr, EndsAtTheLastNonBlank) {
    EXPECT_EQ(str_rightstr("abcdef   ", 3), "def");
    EXPECT_EQ(str_rightstr("ab", 4), "ab  ");
    EXPECT_EQ(str_rightstr("ab      ", 4), "ab  ");
    EXPECT_EQ(str_rightstr("abcd", 4), "abcd");
    EXPECT_EQ(str_rightstr("abc", 0), "");
    EXPECT_EQ(str_rightstr("", 2), "  ");
}

TEST(StrWidth, DigitsOfTheDecimalForm) {
    const std::pair<std::int32_t, int> cases[] = {
        {0, 1},          {5, 1},          {-10, 3},        {99, 2},          {100, 3},
        {-1, 2},         {16777216, 8},   {999999999, 10},  // rounds to 1e9 in single precision
        {1000000000, 10}, {2147483647, 10}, {std::numeric_limits<std::int32_t>::min(), 11},
    };
    for (const auto& [value, width] : cases) EXPECT_EQ(str_width(value), width) << value;
}

TEST(StrStrcount, OverlappingHits) {
    EXPECT_EQ(str_strcount("aaa", "aa"), 2);
    EXPECT_EQ(str_strcount("aaa   ", "aa"), 2);
    EXPECT_EQ(str_strcount("abcabc", "bc"), 2);
    EXPECT_EQ(str_strcount("abc", "x"), 0);
    EXPECT_EQ(str_strcount("a b", "a "), 1);     // the search text's blank counts
    EXPECT_EQ(str_strcount("ab  ", "b "), 0);    // trailing blanks of the text do not
    EXPECT_EQ(str_strcount("", "a"), 0);
    EXPECT_EQ(str_strcount("abc ", ""), 3);      // an empty search text hits once per position
}

TEST(StrStrreplace, PiecesLoseTrailingBlanks) {
    struct Case {
        const char* text;
        const char* old_text;
        const char* new_text;
        std::size_t length;
        const char* result;
    };
    const Case cases[] = {
        {"a.b.c", ".", "::", 10, "a::b::c   "},
        {"a b", "b", "X", 5, "a X  "},
        {"a-b", "-", " ", 5, "ab   "},          // the blank that replaced "-" is lost when "b" follows
        {"abab", "ab", "x", 4, "xx  "},
        {"xyz", "q", "r", 5, "xyz  "},
        {"xyz", "", "r", 5, "xyz  "},          // an empty old text changes nothing
        {"", "a", "b", 3, "   "},
        {"abcdef", "c", "", 3, "abd"},          // cut to the result's length
        {"a  Xb", "X", "", 3, "ab "},           // "a  " cut to 3, its blanks lost before "b"
        {"aXbXc", "X", "--", 2, "a-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.old_text + " / " + c.new_text);
        std::string result(c.length, '#');
        str_strreplace(c.text, c.old_text, c.new_text, result);
        EXPECT_EQ(result, c.result);
    }
}

TEST(StrCharstostr, JoinsCharactersAndColumns) {
    const char chars[] = {'a', 'b', 'c'};
    EXPECT_EQ(str_charstostr(chars), "abc");
    EXPECT_EQ(str_charstostr({}), "");
    // 2 rows x 3 columns, row by row: "abc" over "def".
    const char grid[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    EXPECT_EQ(str_charstostr2(grid, 2, 3), (std::vector<std::string>{"ad", "be", "cf"}));
}

}  // namespace
}  // namespace velkor
