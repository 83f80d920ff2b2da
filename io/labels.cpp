#include "io/labels.h"

#include "io/platform.h"
#include "util/fortran_format.h"
#include "util/text_trim.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace velkor {
namespace {

// Length of the label texts of tex2tec and tex2gnuplot.
constexpr std::size_t label_length = 50;

// The text cut or blank-padded to the label length.
std::string label_field(std::string_view text) {
    std::string r(text.substr(0, std::min(text.size(), label_length)));
    r.resize(label_length, ' ');
    return r;
}

using Replacement = std::pair<std::string_view, std::string_view>;

// Every step replaces every occurrence, in this order; each result cut to the label length.
std::string replace_all_steps(std::string_view text, std::span<const Replacement> steps) {
    std::string r(trim_right(text.substr(0, std::min(text.size(), label_length))));
    for (const auto& [from, to] : steps) r = strrep_limited(r, from, to, label_length);
    return r;
}

constexpr std::array<Replacement, 16> tecplot_greek = {{
    {"\\alpha", "<greek>a</greek>"},   {"\\beta", "<greek>b</greek>"},   {"\\gamma", "<greek>g</greek>"},
    {"\\delta", "<greek>d</greek>"},   {"\\epsilon", "<greek>e</greek>"}, {"\\phi", "<greek>f</greek>"},
    {"\\psi", "<greek>y</greek>"},     {"\\omega", "<greek>w</greek>"},   {"\\Alpha", "<greek>A</greek>"},
    {"\\Beta", "<greek>B</greek>"},    {"\\Gamma", "<greek>G</greek>"},   {"\\Delta", "<greek>D</greek>"},
    {"\\Epsilon", "<greek>E</greek>"}, {"\\Phi", "<greek>F</greek>"},     {"\\Psi", "<greek>Y</greek>"},
    {"\\Omega", "<greek>W</greek>"},
}};

// The last two steps act on the whole text, also on markup the label held itself: "{/symbol D}" becomes
// "{d}", and every "/symbol" goes, which leaves "{ a}" for \alpha.
constexpr std::array<Replacement, 18> gnuplot_greek = {{
    {"\\alpha", "{/symbol a}"},   {"\\beta", "{/symbol b}"},  {"\\gamma", "{/symbol g}"},
    {"\\delta", "{/symbol d}"},   {"\\epsilon", "{/symbol e}"}, {"\\phi", "{/symbol f}"},
    {"\\psi", "{/symbol y}"},     {"\\omega", "{/symbol w}"},   {"\\Alpha", "{/symbol A}"},
    {"\\Beta", "{/symbol B}"},    {"\\Gamma", "{/symbol G}"},   {"\\Delta", "{/symbol D}"},
    {"\\Epsilon", "{/symbol E}"}, {"\\Phi", "{/symbol F}"},     {"\\Psi", "{/symbol Y}"},
    {"\\Omega", "{/symbol W}"},   {"{/symbol D}", "{d}"},       {"/symbol", ""},
}};

constexpr std::array<Replacement, 30> solver_names = {{
    {"ForcePressX", "X_p"},
    {"ForcePressY", "Y_p"},
    {"ForcePressZ", "Z_p"},
    {"ForceFrictX", "X_f"},
    {"ForceFrictY", "Y_f"},
    {"ForceFrictZ", "Z_f"},
    {"ForceTotalX", "X"},
    {"ForceTotalY", "Y"},
    {"ForceTotalZ", "Z"},
    {"MomentPressX", "K_p"},
    {"MomentPressY", "M_p"},
    {"MomentPressZ", "N_p"},
    {"MomentFrictX", "K_f"},
    {"MomentFrictY", "M_f"},
    {"MomentFrictZ", "N_f"},
    {"MomentTotalX", "K"},
    {"MomentTotalY", "M"},
    {"MomentTotalZ", "N"},
    {"L2_VelocityX", "L_2(u)"},
    {"L2_VelocityY", "L_2(v)"},
    {"L2_VelocityZ", "L_2(w)"},
    {"L2_Pressure", "L_2(p)"},
    {"L2_TurbKinE", "L_2(k)"},
    {"L2_TurbVar2", "L_2(\\omega)"},
    {"Linf_VelocityX", "L_\\infty(u)"},
    {"Linf_VelocityY", "L_\\infty(v)"},
    {"Linf_VelocityZ", "L_\\infty(w)"},
    {"Linf_Pressure", "L_\\infty(p)"},
    {"Linf_TurbKinE", "L_\\infty(k)"},
    {"Linf_TurbVar2", "L_\\infty(\\omega)"},
}};

}  // namespace

std::string nicetex(double x) {
    static const FortranLayout scientific = fmt_parse("(1P,E20.2)");
    const std::string text = fmt_str(scientific, x);
    const std::string_view s = trim_left(text);
    const std::size_t e = s.find('E');
    // Beyond ±99 the exponent form drops its letter; infinities and NaN have none either.
    if (e == std::string_view::npos) return "??";
    const std::string_view mantissa = s.substr(0, e);
    const char sign = s.size() > e + 1 ? s[e + 1] : '+';
    std::string_view digits = s.substr(std::min(s.size(), e + 2));
    while (digits.size() >= 2 && digits.front() == '0') digits.remove_prefix(1);
    std::string out = "$";
    out += mantissa;
    out += " \\times 10^{";
    out += sign;
    out += digits;
    out += "}$";
    return out;
}

std::string tex2tec(std::string_view label) {
    // r is kept at exactly 50 characters, so the positions below are those of the padded label.
    std::string r = label_field(label);
    for (std::size_t i = r.find('_'); i != std::string::npos; i = r.find('_')) {
        const std::size_t open = r.find('{');
        const std::size_t close = r.find('}');
        std::string_view subscript;
        std::string_view rest;
        const std::string_view rv = r;
        if (open == i + 1 && close != std::string::npos) {
            // The subscript runs to the first "}" of the text, wherever it stands; a "}" before the "_"
            // gives an empty subscript and a rest that still holds this "_", which then stands 11 or more
            // places further right, so the loop ends once the 50-character cut drops it.
            if (close > i + 2) subscript = rv.substr(i + 2, close - (i + 2));
            rest = rv.substr(close + 1);
        } else {
            if (i + 1 < label_length) subscript = rv.substr(i + 1, 1);
            if (i + 2 < label_length) rest = rv.substr(i + 2);
        }
        std::string next(trim_right(rv.substr(0, i)));
        next += "<sub>";
        next += trim_right(subscript);
        next += "</sub>";
        next += trim_right(rest);
        r = label_field(next);
    }
    return replace_all_steps(r, tecplot_greek);
}

std::string tex2gnuplot(std::string_view label) { return replace_all_steps(label, gnuplot_greek); }

std::string talvora2tex(std::string_view name) {
    std::string r(trim_right(name.substr(0, std::min<std::size_t>(name.size(), 1024))));
    for (const auto& [from, to] : solver_names) r = strrep(r, from, to);
    return r;
}

}  // namespace velkor
