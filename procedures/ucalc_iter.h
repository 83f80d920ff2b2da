// Extrapolation of a series of values to a step size (or iterative residual level) of zero, with the
// uncertainty of every value: versions 2014 and 2023. Both take the steady interface (see ucalc_std.h)
// and append their report to "report_iterative.out".
//
// ucalc_iter_2014: ier 0 for the direct power-law fit, k = 1..30 for the fit in the transformed abscissa
// exp(-x^(-k/10)), -1 for a fixed-order fit, for no fit at all (then p = 1, alfa = 0, phi0 = mid-range and
// every uloc about 1e30), for constant data and for arguments that do not allow the procedure to run.
// ucalc_iter_2023: ier 0 for the determined order in 0.7..1.5, 1 for p = 1, 2 for the two-term fit, -1 for
// constant data and for arguments that do not allow the procedure to run.
//
// Arguments that do not allow either to run (ier -1, uloc all 0, nothing else written, no report): those
// the steady interface refuses (see steady_common.h), and fewer than two solutions, which no fit form can
// use. Two solutions are too few for the determined-order, transformed and two-term fits (three unknowns):
// those fail, so version 2014 ends with its fixed-order fits and version 2023 with p = 1.
#pragma once

#include <span>

#include "fit/steady_kernels.h"

namespace velkor {

void ucalc_iter_2014(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                     double& alfa, double& phi0, int nmax, int n, int& ier, bool report = true);
void ucalc_iter_2014(const SteadyKernelSet& kernels, std::span<const double> h, std::span<const double> phi,
                     std::span<double> uloc, double& p, double& alfa, double& phi0, int nmax, int n, int& ier,
                     bool report = true);

void ucalc_iter_2023(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                     double& alfa, double& phi0, int nmax, int n, int& ier, bool report = true);
void ucalc_iter_2023(const SteadyKernelSet& kernels, std::span<const double> h, std::span<const double> phi,
                     std::span<double> uloc, double& p, double& alfa, double& phi0, int nmax, int n, int& ier,
                     bool report = true);

}  // namespace velkor
