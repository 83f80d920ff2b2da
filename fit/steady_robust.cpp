// Steady robust fits: pfitrob around pfitlw, pfitprob around pfitpw, pfit12rob around pfit12w. Every pass
// of a wrapper raises the same step sizes to the same exponents (the whole order scan of pfitlw, the order
// of pfitpw, the orders the weights are formed at): the passes share one power store, the caller's or
// the wrapper's own.
#include "fit/power_store.h"
#include "fit/steady_kernels.h"
#include "fit/steady_robust_loops.h"

namespace velkor {

namespace {

std::span<const double> fitted(std::span<const double> h, int n) {
    return h.first(static_cast<std::size_t>(n > 0 ? n : 0));
}

}  // namespace

void pfitrob(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi, double& p,
             double& alfa, double& phi0, double& sd, int nd, int n, int& ier, int weight_mode, PowerStore* powers) {
    PowerStore own;
    PowerStore* ps = &power_store_for(powers, fitted(h, n), own);
    auto lw = [&limits, ps](std::span<const double> hh, std::span<const double> ff, std::span<double> w, double& pp,
                            double& aa, double& f0, double& s, int ndd, int nn, int& e) {
        pfitlw(limits, hh, ff, w, pp, aa, f0, s, ndd, nn, e, ps);
    };
    auto pw = [&limits, ps](std::span<const double> hh, std::span<const double> ff, std::span<double> w, double pp,
                            double& aa, double& f0, double& s, int ndd, int nn, int& e) {
        pfitpw(limits, hh, ff, w, pp, aa, f0, s, ndd, nn, e, ps);
    };
    pfitrob_loop(limits, lw, pw, h, phi, p, alfa, phi0, sd, nd, n, ier, weight_mode);
}

void pfitprob(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi, double p,
              double& alfa, double& phi0, double& sd, int nd, int n, int& ier, int weight_mode, PowerStore* powers) {
    PowerStore own;
    PowerStore* ps = &power_store_for(powers, fitted(h, n), own);
    auto pw = [&limits, ps](std::span<const double> hh, std::span<const double> ff, std::span<double> w, double pp,
                            double& aa, double& f0, double& s, int ndd, int nn, int& e) {
        pfitpw(limits, hh, ff, w, pp, aa, f0, s, ndd, nn, e, ps);
    };
    pfitprob_loop(limits, pw, h, phi, p, alfa, phi0, sd, nd, n, ier, weight_mode);
}

void pfit12rob(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi, double& s12,
               double& sd, double& phi0, double& alfa_1, double& alfa_2, int nd, int n, int& ier,
               int weight_mode, PowerStore* powers) {
    PowerStore own;
    PowerStore* ps = &power_store_for(powers, fitted(h, n), own);
    auto f12 = [&limits, ps](std::span<const double> hh, std::span<const double> ff, std::span<double> w,
                             double& s, double& d, double& f0, double& a1, double& a2, int ndd, int nn, int& e) {
        pfit12w(limits, hh, ff, w, s, d, f0, a1, a2, ndd, nn, e, ps);
    };
    pfit12rob_loop(limits, f12, h, phi, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier, weight_mode);
}

}  // namespace velkor
