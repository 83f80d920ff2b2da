// The two reweighting drivers behind the eleven space-and-time robust wrappers.
//
// A pass sets ier to weight_mode and calls the wrapper's kernel on a coefficient set: the kernel weighs
// the points by the residuals of the coefficients it is given and overwrites them with its fit. Passes
// repeat until the change Σ|coef(k) − working(k)| is at most 1e-10·max(|phi(1)|, |working(1)|) (a NaN in
// the comparison counts as met). A result whose first point weighs less than 0.1 (or NaN) is rejected.
//
// The drivers take the kernel (and the start fit) as callables with the kernels' argument list
// (phi, x, t, w, coef, sd, n, ier) and the limits record of the set, so any kernel can stand in.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "fit/kernel_limits.h"
#include "fit/work_buffer.h"

namespace velkor {

namespace robust_detail {

constexpr double failed_sd = 1e30;

inline void fail(double& sd, int& ier) {
    sd = failed_sd;
    ier = 1;
}

// Trial exponent k of a start search, k = 1..33: 0.5, 0.55, ... 2.1, a product then a sum.
inline double trial_exponent(int k) { return 0.05 * k + 0.45; }

inline bool converged(std::span<const double, 5> coef, std::span<const double, 5> working, double phi1) {
    double change = 0.0;
    for (int k = 0; k < 5; ++k) change += std::fabs(coef[k] - working[k]);
    const double tol = 1e-10 * std::max(std::fabs(phi1), std::fabs(working[0]));
    return !(change > tol);  // NaN counts as met
}

// The end of a wrapper that obtained a fit: the first-point test, and no success with values that are
// not finite.
inline void accept(std::span<const double, 5> coef, double w1, double& sd, int& ier) {
    ier = 0;
    if (!(w1 >= 0.1)) return fail(sd, ier);
    for (double c : coef) {
        if (!std::isfinite(c)) return fail(sd, ier);
    }
    if (!std::isfinite(sd)) fail(sd, ier);
}

}  // namespace robust_detail

// How a free-exponent wrapper makes its start when the caller asks for one.
struct FreeExponentStart {
    enum class Kind {
        grid,        // px and pt over the trial exponents (pfitxtrob); the first pass runs on coef
        trials,      // one exponent over the trial exponents, the other imposed
        own_kernel,  // one slot set to 0.5, start fit by the wrapper's own kernel
    };
    Kind kind;
    int slot;             // trials: slot of the trial exponent; own_kernel: slot set to 0.5
    int imposed_slot;     // trials: slot of the imposed exponent
    double imposed_value;
};

// Free-exponent wrappers: a first pass (after an optional start), then at most R = robust_refits
// refits, each started from coef; the R-th refit fails untested. start_fit is pfitxtpq (the searches).
template <class Kernel, class StartFit>
void robust_free_exponent(const KernelLimits& limits, const FreeExponentStart& start, const Kernel& kernel,
                          const StartFit& start_fit, std::span<const double> phi, std::span<const double> x,
                          std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                          int weight_mode) {
    using namespace robust_detail;
    if (n < 1) return fail(sd, ier);
    WorkBuffer<64> wbuf(static_cast<std::size_t>(n));
    const std::span<double> w = wbuf.span();
    std::array<double, 5> working{coef[0], coef[1], coef[2], coef[3], coef[4]};
    const std::span<double, 5> wk(working);

    if (ier == 0) {
        ier = weight_mode;
        kernel(phi, x, t, w, wk, sd, n, ier);
        if (ier != 0) {
            sd = failed_sd;
            return;
        }
    } else {
        bool found = false;
        switch (start.kind) {
            case FreeExponentStart::Kind::grid:
                // After a failure the search goes on while the exponent just tried is below 2.1
                // (k = 33 gives exactly 2.1): pt inside, px outside, at most 33·33 start fits.
                for (int k = 1; !found; ++k) {
                    const double px = trial_exponent(k);
                    for (int j = 1; !found; ++j) {
                        const double pt = trial_exponent(j);
                        working[3] = px;
                        working[4] = pt;
                        ier = 1;
                        start_fit(phi, x, t, w, wk, sd, n, ier);
                        found = ier == 0;
                        if (!(pt < 2.1)) break;
                    }
                    if (!(px < 2.1)) break;
                }
                break;
            case FreeExponentStart::Kind::trials:
                for (int k = 1; !found; ++k) {
                    const double p = trial_exponent(k);
                    working[start.imposed_slot] = start.imposed_value;
                    working[start.slot] = p;
                    ier = 1;  // step-size weights
                    start_fit(phi, x, t, w, wk, sd, n, ier);
                    found = ier == 0;
                    if (!(p < 2.1)) break;
                }
                break;
            case FreeExponentStart::Kind::own_kernel:
                working[start.slot] = 0.5;
                ier = 1;
                kernel(phi, x, t, w, wk, sd, n, ier);
                found = ier == 0;
                break;
        }
        if (!found) {
            sd = failed_sd;  // status of the last start fit, coef as passed
            return;
        }
        // The first pass: pfitxtrob makes it on coef, the others on the start in the working set.
        const std::span<double, 5> first = start.kind == FreeExponentStart::Kind::grid ? coef : wk;
        ier = weight_mode;
        kernel(phi, x, t, w, first, sd, n, ier);
        if (ier != 0) {
            sd = failed_sd;
            return;
        }
    }

    // First test: coef against the working set (one of them holds the first pass). When it is met,
    // coef is returned as it stands, with the deviation and weights of the first pass.
    if (!converged(coef, working, phi[0])) {
        const int refit_limit = limits.robust_refits;
        for (int refit = 1;; ++refit) {
            std::copy(coef.begin(), coef.end(), working.begin());
            ier = weight_mode;
            kernel(phi, x, t, w, coef, sd, n, ier);
            if (ier != 0) {
                sd = failed_sd;
                return;
            }
            if (refit == refit_limit) return fail(sd, ier);  // not tested
            if (converged(coef, working, phi[0])) break;
        }
    }
    accept(coef, w[0], sd, ier);
}

// Fixed-exponent wrappers: a first pass on coef, then at most P = reweight_passes passes; the P-th pass
// fails even when it met the test. With failed_pass_continues (pfitxtpqrob) a failed pass inside the loop
// does not end it and never counts as converged.
template <class Kernel>
void robust_fixed_exponent(const KernelLimits& limits, bool failed_pass_continues, const Kernel& kernel,
                           std::span<const double> phi, std::span<const double> x, std::span<const double> t,
                           std::span<double, 5> coef, double& sd, int n, int& ier, int weight_mode) {
    using namespace robust_detail;
    if (n < 1) return fail(sd, ier);
    WorkBuffer<64> wbuf(static_cast<std::size_t>(n));
    const std::span<double> w = wbuf.span();
    const double c1 = coef[0];
    ier = weight_mode;
    kernel(phi, x, t, w, coef, sd, n, ier);
    if (ier != 0) {
        sd = failed_sd;
        return;
    }
    // The first pass is never tested: the loop runs whenever the scale is positive.
    const double s = std::max(std::fabs(phi[0]), std::fabs(c1));
    if (s > 1e-10 * s) {
        const int pass_limit = limits.reweight_passes;
        std::array<double, 5> working{};
        int pass = 0;
        while (pass < pass_limit) {
            ++pass;
            std::copy(coef.begin(), coef.end(), working.begin());
            ier = weight_mode;
            kernel(phi, x, t, w, coef, sd, n, ier);
            if (ier != 0) {
                if (!failed_pass_continues) {
                    sd = failed_sd;
                    return;
                }
                continue;
            }
            if (converged(coef, working, phi[0])) break;
        }
        if (pass == pass_limit) return fail(sd, ier);
    }
    accept(coef, w[0], sd, ier);
}

}  // namespace velkor
