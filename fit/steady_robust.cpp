// Steady robust fits: pfitrob around pfitlw, pfitprob around pfitpw, pfit12rob around pfit12w.
#include "fit/scan_powers.h"
#include "fit/steady_kernels.h"
#include "fit/steady_robust_loops.h"

namespace velkor {

void pfitrob(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi, double& p,
             double& alfa, double& phi0, double& sd, int nd, int n, int& ier, int weight_mode) {
    // Every pass scans the same exponents on the same step sizes: their powers are made once per call.
    ScanPowers powers;
    auto lw = [&limits, &powers](std::span<const double> hh, std::span<const double> ff, std::span<double> w,
                                 double& pp, double& aa, double& f0, double& s, int ndd, int nn, int& e) {
        pfitlw_with_powers(limits, powers, hh, ff, w, pp, aa, f0, s, ndd, nn, e);
    };
    auto pw = [&limits](std::span<const double> hh, std::span<const double> ff, std::span<double> w, double pp,
                        double& aa, double& f0, double& s, int ndd, int nn, int& e) {
        pfitpw(limits, hh, ff, w, pp, aa, f0, s, ndd, nn, e);
    };
    pfitrob_loop(limits, lw, pw, h, phi, p, alfa, phi0, sd, nd, n, ier, weight_mode);
}

void pfitprob(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi, double p,
              double& alfa, double& phi0, double& sd, int nd, int n, int& ier, int weight_mode) {
    auto pw = [&limits](std::span<const double> hh, std::span<const double> ff, std::span<double> w, double pp,
                        double& aa, double& f0, double& s, int ndd, int nn, int& e) {
        pfitpw(limits, hh, ff, w, pp, aa, f0, s, ndd, nn, e);
    };
    pfitprob_loop(limits, pw, h, phi, p, alfa, phi0, sd, nd, n, ier, weight_mode);
}

void pfit12rob(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi, double& s12,
               double& sd, double& phi0, double& alfa_1, double& alfa_2, int nd, int n, int& ier,
               int weight_mode) {
    auto f12 = [&limits](std::span<const double> hh, std::span<const double> ff, std::span<double> w,
                         double& s, double& d, double& f0, double& a1, double& a2, int ndd, int nn, int& e) {
        pfit12w(limits, hh, ff, w, s, d, f0, a1, a2, ndd, nn, e);
    };
    pfit12rob_loop(limits, f12, h, phi, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier, weight_mode);
}

}  // namespace velkor
