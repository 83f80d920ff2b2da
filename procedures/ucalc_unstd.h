// Unsteady (grid and time step) uncertainty procedures, versions 2014, 2016 and 2023.
//
// Interface ucalc_unstd, shared by the three versions: x, t (relative grid and time step sizes), phi
// (solutions), uloc (out: uncertainty per solution), coef (out: the five coefficients of the chosen fit,
// laid out as fit_unstd reads them), n, ier (out: the chosen fit kind 0 .. 15; -1 when the arguments do not
// allow a fit; -2 when no fit is acceptable), report (append a report of the call to "report_unstd.out").
//
// Outputs by status:
//   0 .. 15  coef and uloc(1..n) set (0 is also the result of constant data: uloc = 3e-20);
//   -1       fewer than five solutions, or a step size that is not a finite positive number, or a solution
//            that is not finite: uloc(1..n) = 1000.0 (nothing for n <= 0), coef untouched, no report byte;
//   -2       coef = (mid-range, 0, 0, 2, 2), uloc untouched.
// The arrays hold at least n values. Every overload taking a kernel set calls its kernels through it (tests
// pass fakes); the plain overloads use the real kernels of the version's set.
#pragma once

#include <span>

#include "fit/unsteady_kernels.h"

namespace velkor {

void ucalc_unstd_2014(std::span<const double> x, std::span<const double> t, std::span<const double> phi,
                      std::span<double> uloc, std::span<double, 5> coef, int n, int& ier, bool report = true);
void ucalc_unstd_2016(std::span<const double> x, std::span<const double> t, std::span<const double> phi,
                      std::span<double> uloc, std::span<double, 5> coef, int n, int& ier, bool report = true);
void ucalc_unstd_2023(std::span<const double> x, std::span<const double> t, std::span<const double> phi,
                      std::span<double> uloc, std::span<double, 5> coef, int n, int& ier, bool report = true);

void ucalc_unstd_2014(const UnsteadyKernelSet& kernels, std::span<const double> x, std::span<const double> t,
                      std::span<const double> phi, std::span<double> uloc, std::span<double, 5> coef, int n,
                      int& ier, bool report = true);
void ucalc_unstd_2016(const UnsteadyKernelSet& kernels, std::span<const double> x, std::span<const double> t,
                      std::span<const double> phi, std::span<double> uloc, std::span<double, 5> coef, int n,
                      int& ier, bool report = true);
void ucalc_unstd_2023(const UnsteadyKernelSet& kernels, std::span<const double> x, std::span<const double> t,
                      std::span<const double> phi, std::span<double> uloc, std::span<double, 5> coef, int n,
                      int& ier, bool report = true);

// Unweighted residual standard deviation of fit kind ifit with coef over the n points:
// sqrt(sum (phi_i - fit_unstd(ifit, coef, x_i, t_i))^2 / (n - npar)), 0 when n = npar, NaN when n < npar
// (fewer points than the kind has parameters).
// A kind outside 0 .. 15 (whatever n) prints one line on standard output and ends the process (exit
// status 1).
double stdev_unstd(int ifit, int n, std::span<const double> x, std::span<const double> t,
                   std::span<const double> phi, std::span<const double, 5> coef);

}  // namespace velkor
