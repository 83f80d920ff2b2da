/*
 * Builds a SteadyKernelSet whose six members call the real steady kernels with a copy of the given
 * limits. Each member forwards its arguments unchanged, the power store pointer included, so
 * results match a direct kernel call.
 */
#include "fit/steady_kernels.h"

namespace velkor {

SteadyKernelSet steady_kernel_set(const KernelLimits& limits) {
    SteadyKernelSet set;
    // The lambdas below hold their own copies of limits, so changing set.limits after this call
    // does not change what the bound kernels read.
    set.limits = limits;
    // Capturing limits by value keeps the set usable after the caller's KernelLimits object is
    // gone.
    set.pfitlw = [limits](std::span<const double> h, std::span<const double> phi, std::span<double> w,
                          double& p, double& alfa, double& phi0, double& sd, int nd, int n, int& ier,
                          PowerStore* powers) {
        pfitlw(limits, h, phi, w, p, alfa, phi0, sd, nd, n, ier, powers);
    };
    set.pfitpw = [limits](std::span<const double> h, std::span<const double> phi, std::span<double> w,
                          double& p, double& alfa, double& phi0, double& sd, int nd, int n, int& ier,
                          PowerStore* powers) {
        pfitpw(limits, h, phi, w, p, alfa, phi0, sd, nd, n, ier, powers);
    };
    set.pfit12w = [limits](std::span<const double> h, std::span<const double> phi, std::span<double> w,
                           double& s12, double& sd, double& phi0, double& alfa_1, double& alfa_2, int nd,
                           int n, int& ier, PowerStore* powers) {
        pfit12w(limits, h, phi, w, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier, powers);
    };
    // The robust wrappers take no weight array; they size their own from max(nd, n).
    set.pfitrob = [limits](std::span<const double> h, std::span<const double> phi, double& p, double& alfa,
                           double& phi0, double& sd, int nd, int n, int& ier, int weight_mode,
                           PowerStore* powers) {
        pfitrob(limits, h, phi, p, alfa, phi0, sd, nd, n, ier, weight_mode, powers);
    };
    set.pfitprob = [limits](std::span<const double> h, std::span<const double> phi, double& p, double& alfa,
                            double& phi0, double& sd, int nd, int n, int& ier, int weight_mode,
                            PowerStore* powers) {
        // pfitprob takes p by value, so this member never writes back to the caller's p even
        // though its signature passes it by reference.
        pfitprob(limits, h, phi, p, alfa, phi0, sd, nd, n, ier, weight_mode, powers);
    };
    set.pfit12rob = [limits](std::span<const double> h, std::span<const double> phi, double& s12, double& sd,
                             double& phi0, double& alfa_1, double& alfa_2, int nd, int n, int& ier,
                             int weight_mode, PowerStore* powers) {
        pfit12rob(limits, h, phi, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier, weight_mode, powers);
    };
    return set;
}

}  // namespace velkor
