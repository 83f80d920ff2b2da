// The weights of the weighted and robust least-squares fits.
//
// weight_mode: 0 none, 1 from the step sizes, 2 Huber, 3 bisquare. The robust kinds weigh each point by its
// absolute residual r against the coefficients passed in, relative to the median m of the residuals:
// Huber 1 up to 1.365·m and 1.365·m/r beyond; bisquare (1 − (r/(4.685·m))²)² up to 4.685·m and 0 beyond.
#pragma once

#include <span>

#include "fit/power_store.h"

namespace velkor {

// Steady weights, one per point (n = w.size()), summing to 1: 1/n (kind 0), proportional to 1/h (kind 1),
// or the robust kinds with residuals against phi0 + alfa1·h^p1 + alfa2·h^p2. A median residual at or below
// the smallest normal double gives 1/n everywhere. Another weight_mode leaves every weight 0. The powers
// come from `powers` when it holds h (see power_store.h).
void calc_weights_std(std::span<const double> h, std::span<const double> phi, double phi0, double alfa1,
                      double p1, double alfa2, double p2, int weight_mode, std::span<double> w,
                      PowerStore* powers = nullptr);

// Space-and-time weights, one per point (n = w.size()), summing to n: 1 (kind 0), proportional to
// 1/x + 1/t (kind 1), or the robust kinds with residuals against fit_unstd(ifit, coef, x, t). A median
// residual at or below the smallest normal double gives 1 everywhere. Another weight_mode leaves every
// weight 0. The powers come from `powers` when it holds x and t.
void calc_weights_unstd(std::span<const double> x, std::span<const double> t, std::span<const double> phi,
                        std::span<const double, 5> coef, int ifit, int weight_mode, std::span<double> w,
                        SpaceTimePowers* powers = nullptr);

}  // namespace velkor
