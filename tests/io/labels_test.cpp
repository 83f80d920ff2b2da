#include "io/labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace velkor {
namespace {

struct LabelCase {
    std::string in;
    std::string out;
};

TEST(Tex2tec, SubscriptsAndGreekNames) {
    const std::vector<LabelCase> cases = {
        {"C_D", "C<sub>D</sub>"},
        {"u_{xy}", "u<sub>xy</sub>"},
        {"a_b_c", "a<sub>b</sub><sub>c</sub>"},
        {"u _x", "u<sub>x</sub>"},  // blanks before the "_" are dropped
        {"u_", "u<sub></sub>"},
        // The first "{" of the text is not the one after the "_": a one-character subscript.
        {"\\hat{u}_{xy}", "\\hat{u}<sub>{</sub>xy}"},
        {"\\alpha_1", "<greek>a</greek><sub>1</sub>"},
        {"u_{x", "u<sub>{</sub>x"},  // no "}" at all
        {"\\Delta\\omega", "<greek>D</greek><greek>w</greek>"},
        {"h_i/h_1", "h<sub>i</sub>/h<sub>1</sub>"},
        {"\\sqrt{x}", "\\sqrt{x}"},  // other commands pass unchanged
        {"plain", "plain"},
        {"", ""},
        // A "}" before the "_": the subscript is empty, the rest after that "}" still holds the "_", and
        // the text grows until the 50-character cut drops it.
        {"a}_{b", "a}<sub></sub><sub></sub><sub></sub><sub></sub><sub"},
        // The label is cut to 50 characters first; a "_" as 50th character has no subscript, and the
        // markup is cut at 50 characters again.
        {std::string(49, 'x') + "_y", std::string(49, 'x') + "<"},
        // Text pushed past the 50th character is lost before the last name can be converted.
        {"\\alpha\\beta\\gamma\\delta", "<greek>a</greek><greek>b</greek><greek>g</greek>\\d"},
    };
    for (const LabelCase& c : cases) EXPECT_EQ(tex2tec(c.in), c.out) << c.in;
}

TEST(Tex2gnuplot, GreekNamesOnly) {
    const std::vector<LabelCase> cases = {
        {"\\alpha", "{ a}"},
        {"\\delta", "{ d}"},
        {"\\Delta", "{d}"},
        {"\\Omega_1", "{ W}_1"},
        {"\\beta^2", "{ b}^2"},
        {"C_D", "C_D"},
        {"u_{xy}", "u_{xy}"},
        {"{/symbol D}x", "{d}x"},  // markup held by the label is converted too
        {"a/symbolb", "ab"},
        {"\\epsilon\\psi\\phi\\gamma", "{ e}{ y}{ f}{ g}"},
        // "{/symbol a}" cut at the 50th character: "/symb" is no "/symbol" any more.
        {std::string(44, 'x') + "\\alpha", std::string(44, 'x') + "{/symb"},
    };
    for (const LabelCase& c : cases) EXPECT_EQ(tex2gnuplot(c.in), c.out) << c.in;
}

TEST(Talvora2tex, SolverNames) {
    const std::vector<LabelCase> cases = {
        {"ForcePressX", "X_p"},
        {"ForceFrictZ", "Z_f"},
        {"ForceTotalY", "Y"},
        {"MomentPressY", "M_p"},
        {"MomentTotalZ", "N"},
        {"L2_Pressure", "L_2(p)"},
        {"L2_TurbVar2", "L_2(\\omega)"},
        {"Linf_VelocityY", "L_\\infty(v)"},
        {"Linf_TurbVar2", "L_\\infty(\\omega)"},
        {"ForcePressX_avg", "X_p_avg"},
        {"d(ForceTotalX)+MomentFrictX", "d(X)+K_f"},  // two names in one text
        {"forcepressx", "forcepressx"},               // matching is case-sensitive
        {"Pressure", "Pressure"},
        {"ForceTotalX   ", "X"},
    };
    for (const LabelCase& c : cases) EXPECT_EQ(talvora2tex(c.in), c.out) << c.in;
}

TEST(Nicetex, MantissaAndExponent) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, std::string>> cases = {
        {1.0, "$1.00 \\times 10^{+0}$"},
        {0.0, "$0.00 \\times 10^{+0}$"},
        {-0.0, "$-0.00 \\times 10^{+0}$"},
        {9.999, "$1.00 \\times 10^{+1}$"},  // the mantissa rounds up to 10
        {0.000123, "$1.23 \\times 10^{-4}$"},
        {-2.5e-10, "$-2.50 \\times 10^{-10}$"},
        {12345.0, "$1.23 \\times 10^{+4}$"},
        {1e99, "$1.00 \\times 10^{+99}$"},
        {1e100, "??"},
        {1e-100, "??"},
        {9.996e99, "??"},  // rounds to 1.00E+100: no exponent letter
        {std::nan(""), "??"},
        {inf, "??"},
        {-inf, "??"},
    };
    for (const auto& [x, text] : cases) EXPECT_EQ(nicetex(x), text) << x;
}

// The text parsed back, mantissa·10^exponent, lies within half a unit of the mantissa's second decimal of x.
TEST(Nicetex, ParsedBackWithinHalfAUnitOfTheSecondDecimal) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> expo(-98, 98);
    for (int n = 0; n < 20000; ++n) {
        const double x = (n % 2 ? -1.0 : 1.0) * mant(rng) * std::pow(10.0, expo(rng));
        const std::string t = nicetex(x);
        ASSERT_EQ(t.front(), '$') << x;
        const std::size_t times = t.find(" \\times 10^{");
        ASSERT_NE(times, std::string::npos) << t;
        const double m = std::strtod(t.substr(1, times).c_str(), nullptr);
        const std::size_t e0 = times + 12;
        const int e = std::atoi(t.substr(e0, t.size() - 2 - e0).c_str());
        ASSERT_TRUE(t[e0] == '+' || t[e0] == '-') << t;
        ASSERT_GE(std::abs(m), 1.0) << t;
        ASSERT_LT(std::abs(m), 10.0) << t;
        const double unit = std::pow(10.0, e - 2);
        EXPECT_LE(std::abs(m * std::pow(10.0, e) - x), 0.5 * unit * (1.0 + 1e-12)) << x << " " << t;
    }
}

}  // namespace
}  // namespace velkor
