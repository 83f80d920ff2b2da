// Label conversions: variable labels travel in TeX notation ("C_D", "\alpha_1"); the Tecplot files need
// Tecplot's text markup, the gnuplot plots gnuplot's enhanced-text markup, and the TeX tables numbers written
// as a mantissa times a power of ten. All four functions are pure: no state, no files, no messages.
//
// The results carry no padding (trailing blanks removed). tex2tec and tex2gnuplot work on texts of 50
// characters: the label is cut to 50 characters first and every intermediate result is cut again, so text
// pushed past the 50th character by a longer replacement is lost.
#pragma once

#include <string>
#include <string_view>

namespace velkor {

// x in TeX math mode, "$<mantissa> \times 10^{<sign><exponent>}$": the mantissa with two decimals as the
// layout (1P,E20.2) rounds it, the exponent with its sign ("+" too) and without leading zeros ("$1.23 \times
// 10^{-4}$"). "??" when that layout writes no exponent letter: exponents beyond ±99, infinities and NaN.
std::string nicetex(double x);

// A TeX label in Tecplot markup: every subscript "_x" or "_{xy}" becomes "<sub>x</sub>" (blanks before the
// "_" dropped), then the Greek names \alpha … \Omega become "<greek>a</greek>" … "<greek>W</greek>".
std::string tex2tec(std::string_view label);

// A TeX label in gnuplot enhanced-text markup: the Greek names become "{ a}" … "{ W}", \Delta "{d}";
// subscripts and all other text pass unchanged.
std::string tex2gnuplot(std::string_view label);

// The flow solver's force, moment and residual names as short TeX labels ("ForcePressX" → "X_p",
// "MomentTotalZ" → "N", "Linf_TurbVar2" → "L_\infty(\omega)"), wherever they stand in the text, on its first
// 1024 characters; case-sensitive.
std::string talvora2tex(std::string_view name);

}  // namespace velkor
