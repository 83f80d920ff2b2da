// Space-and-time fits and their robust wrappers, and the unsteady kernel set through which the
// procedures call them. Each kernel is written once and takes the limits of its set.
#pragma once

#include <functional>
#include <span>

#include "fit/kernel_limits.h"

namespace velkor {

// Fitting kernels: (phi, x, t, w, coef, sd, n, ier); ier carries weight_mode in and the status out.
using UnsteadyFitFn = std::function<void(std::span<const double> phi, std::span<const double> x,
                                         std::span<const double> t, std::span<double> w,
                                         std::span<double, 5> coef, double& sd, int n, int& ier)>;
// Robust wrappers: (phi, x, t, coef, sd, n, ier, weight_mode); ier carries the start flag in.
using UnsteadyRobFn = std::function<void(std::span<const double> phi, std::span<const double> x,
                                         std::span<const double> t, std::span<double, 5> coef, double& sd,
                                         int n, int& ier, int weight_mode)>;

// The kernels an unsteady procedure calls, indexed by fit kind 0..15, bound to one set's limits.
// Kinds 7-10 share pfitxtpq, 11-12 pfitx12tq, 13-14 pfitxpt12 (the imposed exponents stand in coef).
// Tests replace entries with fakes.
struct UnsteadyKernelSet {
    KernelLimits limits;
    UnsteadyFitFn fit[16];
    UnsteadyRobFn rob[16];
};

// The real unsteady kernels of the set with these limits.
UnsteadyKernelSet unsteady_kernel_set(const KernelLimits& limits);

}  // namespace velkor
