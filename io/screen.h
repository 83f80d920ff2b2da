// The screen report of one steady variable: its solutions, fit status, fitted form and parameters, and the
// uncertainty of the reported solution (or of every fitted solution from it on, and of the reported one
// alone when it lies outside the fit).
#pragma once

#include <string_view>

namespace velkor {

struct ua_type;

// The line that stands for the fit and the uncertainties of a variable whose procedure found no acceptable
// fit (a negative status): it has no estimate, and no row may read as a 0 % uncertainty.
inline constexpr std::string_view no_fit_line = " No acceptable fit: no uncertainty estimate";
// The same for a variable left out of the analysis by its count 0 on the nresults line.
inline constexpr std::string_view left_out_line = " Left out of the analysis (count 0): no uncertainty estimate";

// Prints the block of variable ivar on standard output as one unit, ending with an empty line. A variable
// with a negative status shows its solutions, counts and reported solution, then no_fit_line; a variable
// left out of the analysis the same, then left_out_line.
void io_w_screen(const ua_type& ua, int ivar);

}  // namespace velkor
