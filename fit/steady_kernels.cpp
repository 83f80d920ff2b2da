#include "fit/steady_kernels.h"

namespace velkor {

SteadyKernelSet steady_kernel_set(const KernelLimits& limits) {
    SteadyKernelSet set;
    set.limits = limits;
    set.pfitlw = [limits](std::span<const double> h, std::span<const double> phi, std::span<double> w,
                          double& p, double& alfa, double& phi0, double& sd, int nd, int n, int& ier) {
        pfitlw(limits, h, phi, w, p, alfa, phi0, sd, nd, n, ier);
    };
    set.pfitpw = [limits](std::span<const double> h, std::span<const double> phi, std::span<double> w,
                          double& p, double& alfa, double& phi0, double& sd, int nd, int n, int& ier) {
        pfitpw(limits, h, phi, w, p, alfa, phi0, sd, nd, n, ier);
    };
    set.pfit12w = [limits](std::span<const double> h, std::span<const double> phi, std::span<double> w,
                           double& s12, double& sd, double& phi0, double& alfa_1, double& alfa_2, int nd,
                           int n, int& ier) {
        pfit12w(limits, h, phi, w, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier);
    };
    set.pfitrob = [limits](std::span<const double> h, std::span<const double> phi, double& p, double& alfa,
                           double& phi0, double& sd, int nd, int n, int& ier, int weight_mode) {
        pfitrob(limits, h, phi, p, alfa, phi0, sd, nd, n, ier, weight_mode);
    };
    set.pfitprob = [limits](std::span<const double> h, std::span<const double> phi, double& p, double& alfa,
                            double& phi0, double& sd, int nd, int n, int& ier, int weight_mode) {
        pfitprob(limits, h, phi, p, alfa, phi0, sd, nd, n, ier, weight_mode);
    };
    set.pfit12rob = [limits](std::span<const double> h, std::span<const double> phi, double& s12, double& sd,
                             double& phi0, double& alfa_1, double& alfa_2, int nd, int n, int& ier,
                             int weight_mode) {
        pfit12rob(limits, h, phi, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier, weight_mode);
    };
    return set;
}

}  // namespace velkor
