// The reweighting loops of the steady robust fits, written once over their kernels so that the real kernels
// and scripted test kernels drive the same code (the public pfitrob, pfitprob, pfit12rob use the real ones).
//
// The kernels weigh the points by the residuals of the coefficients they find in their coefficient
// arguments and then overwrite them, so each pass on the caller's coefficients reweighs by the previous
// pass. The caller's entry values seed the first weighted pass; the unweighted (or start) fit only serves
// as the reference of the first convergence test. ier carries the weight kind into every kernel call and is
// set before each one.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "fit/kernel_limits.h"
#include "fit/work_buffer.h"

namespace velkor {

namespace robust_detail {

inline constexpr double fail_sd = 1e30;

// Convergence: change ≤ 1e-10·max(|phi(1)|, |r|), written negated so that a NaN counts as converged.
inline bool converged(double change, double phi1, double r) {
    const double tol = 1e-10 * std::max(std::fabs(phi1), std::fabs(r));
    return !(change > tol);
}

// The first point must keep at least a tenth of the total weight; a NaN weight fails.
inline void first_point_test(double w1, int& ier, double& sd) {
    if (!(w1 >= 0.1)) {
        ier = 1;
        sd = robust_detail::fail_sd;
    }
}

inline std::size_t weight_length(int nd, int n) { return static_cast<std::size_t>(std::max(nd, n)); }

}  // namespace robust_detail

// pfitrob over the kernels `lw` (pfitlw) and `pw` (pfitpw), each called as (h, phi, w, p, alfa, phi0, sd, nd,
// n, ier).
template <class Lw, class Pw>
void pfitrob_loop(const KernelLimits& limits, Lw&& lw, Pw&& pw, std::span<const double> h,
                  std::span<const double> phi, double& p, double& alfa, double& phi0, double& sd, int nd, int n,
                  int& ier, int weight_mode) {
    if (n < 1) {
        sd = robust_detail::fail_sd;
        ier = 1;
        return;
    }
    WorkBuffer<> wbuf(robust_detail::weight_length(nd, n));
    const std::span<double> w = wbuf.span();
    const double phi1 = phi[0];
    double rp = 0.0, ralfa = 0.0, rphi0 = 0.0;  // reference coefficients
    auto pass = [&] {
        ier = weight_mode;
        lw(h, phi, w, p, alfa, phi0, sd, nd, n, ier);
    };
    auto test = [&] {
        const double change = (std::fabs(alfa - ralfa) + std::fabs(p - rp)) + std::fabs(phi0 - rphi0);
        return robust_detail::converged(change, phi1, ralfa);
    };
    // The loop after a first pass: returns true when it made its L-th pass.
    auto reweight = [&] {
        for (int k = 1; k <= limits.reweight_passes; ++k) {
            rp = p;
            ralfa = alfa;
            rphi0 = phi0;
            pass();
            if (ier != 0 || test()) return k == limits.reweight_passes;
        }
        return true;
    };

    if (ier == 0) {
        rp = p;
        ralfa = alfa;
        rphi0 = phi0;
        pass();
        bool last_pass = false;
        if (ier == 0 && !test()) last_pass = reweight();
        // Reaching the limit is no convergence, even when that last pass met the test.
        if (last_pass) sd = robust_detail::fail_sd;
        if (ier != 0) return;
        robust_detail::first_point_test(w[0], ier, sd);
        return;
    }

    // Start search: orders 0.5, 0.55, … accumulated from 0.45 by 0.05 and tried before the test, so the
    // last one tried is the first not below 2.1 (2.100000000000001, the 33rd).
    double q = 0.45;
    do {
        q = q + 0.05;
        double qalfa = alfa, qphi0 = phi0;
        ier = 1;  // step-size weights
        pw(h, phi, w, q, qalfa, qphi0, sd, nd, n, ier);
        if (ier != 0) continue;
        rp = q;
        ralfa = qalfa;
        rphi0 = qphi0;
        pass();
        // Here the L-th pass is no failure: its values stand.
        if (ier == 0 && !test()) reweight();
        if (ier == 0) break;
    } while (q < 2.1);
    if (ier != 0) return;
    robust_detail::first_point_test(w[0], ier, sd);
}

// pfitprob over the kernel `pw` (pfitpw), called as (h, phi, w, p, alfa, phi0, sd, nd, n, ier).
template <class Pw>
void pfitprob_loop(const KernelLimits& limits, Pw&& pw, std::span<const double> h, std::span<const double> phi,
                   double p, double& alfa, double& phi0, double& sd, int nd, int n, int& ier, int weight_mode) {
    if (n < 1) {
        sd = robust_detail::fail_sd;
        ier = 1;
        return;
    }
    WorkBuffer<> wbuf(robust_detail::weight_length(nd, n));
    const std::span<double> w = wbuf.span();
    const double phi1 = phi[0];

    double ralfa = alfa, rphi0 = phi0;
    ier = 0;
    pw(h, phi, w, p, ralfa, rphi0, sd, nd, n, ier);
    // A failed unweighted fit gives no reference: the first test then counts as not met.
    const bool have_reference = ier == 0;

    auto pass = [&] {
        ier = weight_mode;
        pw(h, phi, w, p, alfa, phi0, sd, nd, n, ier);
    };
    auto test = [&] {
        const double change = std::fabs(alfa - ralfa) + std::fabs(phi0 - rphi0);
        return robust_detail::converged(change, phi1, ralfa);
    };

    pass();
    bool last_pass = false;
    if (!(have_reference && test())) {
        // Pass statuses are not examined: a failed pass leaves alfa and phi0 unchanged, so its change
        // is 0 and the loop ends.
        for (int k = 1; k <= limits.reweight_passes; ++k) {
            ralfa = alfa;
            rphi0 = phi0;
            pass();
            last_pass = k == limits.reweight_passes;
            if (test()) break;
        }
    }
    if (last_pass) sd = robust_detail::fail_sd;
    if (ier != 0) return;
    robust_detail::first_point_test(w[0], ier, sd);
}

// pfit12rob over the kernel `f12` (pfit12w), called as (h, phi, w, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier).
template <class F12>
void pfit12rob_loop(const KernelLimits& limits, F12&& f12, std::span<const double> h,
                    std::span<const double> phi, double& s12, double& sd, double& phi0, double& alfa_1,
                    double& alfa_2, int nd, int n, int& ier, int weight_mode) {
    if (n < 1) {
        sd = robust_detail::fail_sd;
        ier = 1;
        return;
    }
    WorkBuffer<> wbuf(robust_detail::weight_length(nd, n));
    const std::span<double> w = wbuf.span();
    const double phi1 = phi[0];

    double r0 = phi0, r1 = alfa_1, r2 = alfa_2;
    ier = 0;
    f12(h, phi, w, s12, sd, r0, r1, r2, nd, n, ier);
    if (ier != 0) {
        sd = robust_detail::fail_sd;
        return;
    }
    auto pass = [&] {
        ier = weight_mode;
        f12(h, phi, w, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier);
    };
    auto test = [&] {
        const double change = (std::fabs(phi0 - r0) + std::fabs(alfa_1 - r1)) + std::fabs(alfa_2 - r2);
        return robust_detail::converged(change, phi1, r0);
    };

    pass();
    if (ier != 0) {
        sd = robust_detail::fail_sd;
        return;
    }
    bool last_pass = false;
    if (!test()) {
        for (int k = 1; k <= limits.reweight_passes; ++k) {
            r0 = phi0;
            r1 = alfa_1;
            r2 = alfa_2;
            pass();
            if (ier != 0) {
                sd = robust_detail::fail_sd;
                return;
            }
            last_pass = k == limits.reweight_passes;
            if (test()) break;
        }
    }
    if (last_pass) sd = robust_detail::fail_sd;
    robust_detail::first_point_test(w[0], ier, sd);
}

}  // namespace velkor
