// Tecplot output of one variable: the data file (solutions, unused solutions, the fitted curve or surface,
// error bars and the reference point) and, for unsteady data, a macro that lays it out as a 3-D plot.
//
// The data file is also the data source of the variable's gnuplot plot: its zones, in their order and
// separated by exactly one empty line, are the blocks the plot commands pick (numbered from 0) and the zones
// the macro refers to (numbered from 1: 1 Data, 2 Fit, 3 Error bar, 4 Exp). A zone never holds an empty line.
//
//   zone            steady block   unsteady zone   written when
//   "Data"          0              1               always
//   "Unused data"   1              never           steady data with nphi > nresults(ivar)
//   "Fit"           next           2               always
//   "Error bar"     next           3               always
//   "Exp"           next           4               |phi_exp(ivar)| > tiny
#pragma once

#include <string>

namespace velkor {

struct ua_type;

// Name of the Tecplot data file of variable ivar: "tec_" + fixfilename(CaseName + "_" + VARNAME + ".dat").
std::string tecplot_file_name(const ua_type& ua, int ivar);
// Name of its macro file: the same with ".mcr".
std::string tecplot_macro_file_name(const ua_type& ua, int ivar);

// True when the status of variable ivar names a fit form that can be evaluated: steady iconv modulo 10 in
// 0 … 3, unsteady iconv in 0 … 15. A variable with no acceptable fit (negative status) has none, nor has a
// steady variable left out of the analysis (count 0), whose status 0 names no fit.
bool has_fitted_form(const ua_type& ua, int ivar);

// One point of the fitted curve (steady) or surface (unsteady) of variable ivar; i, j = 0 … 99 index the
// grid and time points. Steady: xfit = ((i·H)·(1/99))/h(0) with H = 1.1·max h, tfit = 0, phifit =
// fit_std(iconv mod 10, fitpars, xfit). Unsteady: xfit = (i·(1.1·max h))·(1/99), tfit = (j·(1.1·max t))·(1/99),
// phifit = fit_unstd(iconv, fitpars, xfit, tfit). Requires has_fitted_form(ua, ivar).
struct FitPoint {
    double xfit = 0.0;
    double tfit = 0.0;
    double phifit = 0.0;
};
FitPoint calcfitpoint(const ua_type& ua, int ivar, int i, int j);

// Writes the Tecplot data file of variable ivar. Nothing for FILES output or FIELD input (ierr unchanged);
// otherwise ierr receives 0, or the error code of the failed write after the two message lines on standard
// output ("Error opening output file <name>", "Error code = <code>").
void io_w_tecplot(const ua_type& ua, int ivar, int& ierr);

// An axis scale factor of the macro: the ratio rounded up to two significant digits, ceiling(r/s)·s with
// s = 10^(floor(log10 r) − 1) (2 → 2.0, 2.341 → 2.4, 25 → 25, 25.01 → 26, 0.0123 → 0.013). A ratio that is
// not finite or not positive has no logarithm, and one whose rounding overflows or underflows no usable
// factor: 1.0, an unscaled axis.
double macro_scale_factor(double ratio);

// Writes the Tecplot macro of unsteady variable ivar (70 lines), which loads its data file and scales the
// time and value axes to the relative grid step sizes. Skips and reports as io_w_tecplot.
void io_w_tecplot_macro(const ua_type& ua, int ivar, int& ierr);

}  // namespace velkor
