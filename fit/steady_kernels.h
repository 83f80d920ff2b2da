// Steady power-law fits and their robust wrappers, and the steady kernel set through which the
// procedures call them. Each kernel is written once and takes the limits of its set; argument lists
// follow the kernels' by-reference lists one to one (the library exports them unchanged).
#pragma once

#include <functional>
#include <span>

#include "fit/kernel_limits.h"

namespace velkor {

// pfitlw, pfitpw: (h, phi, w, p, alfa, phi0, sd, nd, n, ier)
using SteadyFitFn = std::function<void(std::span<const double> h, std::span<const double> phi,
                                       std::span<double> w, double& p, double& alfa, double& phi0,
                                       double& sd, int nd, int n, int& ier)>;
// pfit12w: (h, phi, w, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier)
using SteadyFit12Fn = std::function<void(std::span<const double> h, std::span<const double> phi,
                                         std::span<double> w, double& s12, double& sd, double& phi0,
                                         double& alfa_1, double& alfa_2, int nd, int n, int& ier)>;
// pfitrob, pfitprob: (h, phi, p, alfa, phi0, sd, nd, n, ier, weight_mode)
using SteadyRobFn = std::function<void(std::span<const double> h, std::span<const double> phi, double& p,
                                       double& alfa, double& phi0, double& sd, int nd, int n, int& ier,
                                       int weight_mode)>;
// pfit12rob: (h, phi, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier, weight_mode)
using SteadyRob12Fn = std::function<void(std::span<const double> h, std::span<const double> phi,
                                         double& s12, double& sd, double& phi0, double& alfa_1,
                                         double& alfa_2, int nd, int n, int& ier, int weight_mode)>;

// The kernels a steady procedure calls, bound to one set's limits. Tests replace members with fakes.
struct SteadyKernelSet {
    KernelLimits limits;
    SteadyFitFn pfitlw;
    SteadyFitFn pfitpw;
    SteadyFit12Fn pfit12w;
    SteadyRobFn pfitrob;
    SteadyRobFn pfitprob;
    SteadyRob12Fn pfit12rob;
};

// The real steady kernels of the set with these limits.
SteadyKernelSet steady_kernel_set(const KernelLimits& limits);

}  // namespace velkor
