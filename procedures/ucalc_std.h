// The steady uncertainty procedures of the versions 2014, 2016 and 2023 (the ucalc_std interface) and
// stdev_std, the unweighted residual deviation of a steady fit.
//
// Arguments of every procedure: h, phi, uloc with nmax values each (step sizes finest grid first, the
// solutions, the uncertainty of every solution out); p, alfa, phi0 out (for the two-term fit, ier 3, alfa
// holds alfa_1 and p holds alfa_2); the first n solutions are fitted; ier out: the fit kind 0..3, -1 when
// the arguments do not allow the procedure to run (n > nmax, fewer than two solutions to fit, for 2023
// fewer than three, a step size not finite or not above 0, a solution not finite), -2 when no fit is
// acceptable; report appends to "report_std.out". For a negative ier uloc is all zero and p, alfa, phi0
// carry no result; for ier -1 they are not written and no report is opened.
//
// Each procedure calls the kernels of its own version's set; the overloads taking a SteadyKernelSet run
// the same rules on other kernels (tests use scripted fakes).
#pragma once

#include <span>

#include "fit/steady_kernels.h"

namespace velkor {

void ucalc_std_2014(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                    double& alfa, double& phi0, int nmax, int n, int& ier, bool report = true);
void ucalc_std_2014(const SteadyKernelSet& kernels, std::span<const double> h, std::span<const double> phi,
                    std::span<double> uloc, double& p, double& alfa, double& phi0, int nmax, int n, int& ier,
                    bool report = true);

void ucalc_std_2016(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                    double& alfa, double& phi0, int nmax, int n, int& ier, bool report = true);
void ucalc_std_2016(const SteadyKernelSet& kernels, std::span<const double> h, std::span<const double> phi,
                    std::span<double> uloc, double& p, double& alfa, double& phi0, int nmax, int n, int& ier,
                    bool report = true);

void ucalc_std_2023(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                    double& alfa, double& phi0, int nmax, int n, int& ier, bool report = true);
void ucalc_std_2023(const SteadyKernelSet& kernels, std::span<const double> h, std::span<const double> phi,
                    std::span<double> uloc, double& p, double& alfa, double& phi0, int nmax, int n, int& ier,
                    bool report = true);

// Unweighted residual standard deviation of the steady form ifit with (phi0, alfa, p) over the first n
// points (h already scaled): sqrt(S/(n-2)) for ifit 1 and 2 (no finite value for n = 2); otherwise
// sqrt(S/(n-3)) for n > 3 and 0 for n = 3, where S is the sum of the squared residuals. Fewer points than the
// form has parameters (n < 2 for ifit 1 and 2, n < 3 otherwise) give NaN. A kind outside 0..3 with n > 3 ends
// the process in fit_std.
double stdev_std(int ifit, int n, std::span<const double> h, std::span<const double> phi, double phi0, double alfa,
                 double p);

}  // namespace velkor
