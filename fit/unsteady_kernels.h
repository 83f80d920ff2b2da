// Space-and-time fits and their robust wrappers, and the unsteady kernel set through which the
// procedures call them. Each kernel is written once and takes the limits of its set. Every kernel but
// pfitxt5 takes, last, the power stores of its caller's x and t (see power_store.h): a procedure passes
// the stores of its call, so that every kind, weighting, pass and restart shares the powers; a kernel given
// none, or stores of other step sizes, keeps the powers of its own call. The results do not depend on it.
#pragma once

#include <functional>
#include <span>

#include "fit/kernel_limits.h"
#include "fit/power_store.h"

namespace velkor {

// Fitting kernels: (phi, x, t, w, coef, sd, n, ier, powers); ier carries weight_mode in and the status out.
using UnsteadyFitFn = std::function<void(std::span<const double> phi, std::span<const double> x,
                                         std::span<const double> t, std::span<double> w,
                                         std::span<double, 5> coef, double& sd, int n, int& ier,
                                         SpaceTimePowers* powers)>;
// Robust wrappers: (phi, x, t, coef, sd, n, ier, weight_mode, powers); ier carries the start flag in.
using UnsteadyRobFn = std::function<void(std::span<const double> phi, std::span<const double> x,
                                         std::span<const double> t, std::span<double, 5> coef, double& sd,
                                         int n, int& ier, int weight_mode, SpaceTimePowers* powers)>;

// The fitting kernels below share one argument list: phi, x, t (n values each), the weights w (n values:
// computed and returned, or supplied by the caller for the kernels ending in w), the coefficients coef
// (layout: phi0, space constant, time constant, px or second-order space constant, pt or second-order time
// constant), the weighted standard deviation sd, the count n and ier (weight_mode in, 0 = fitted, 1 =
// failed out). A failed fit has sd = 1e30. Every kernel needs at least as many points as the coefficients
// it fits (pfitxtpq, pfitxtpqw: 3; pfitx12tq, pfitxpt12, pfitxt12qw, pfitxtp12w and the Newton fits with one
// exponent imposed: 4; pfitx12t12 and the Newton fits pfitxt, pfitx12t, pfitxt12: 5): with fewer (none or
// a negative count included) it fails at once without touching its arrays or coef. A grid or time step
// that is not above 0 or not finite fails as well: the linear kernels refuse it before they form weights,
// the Newton fits right after.

// Linear least squares with given exponents: the normal equations are built in one pass and solved by
// gauss; coef is written only on success. pfitxtpq, pfitx12tq, pfitxpt12 and pfitx12t12 compute their
// weights, the three ending in w take them from the caller.
void pfitxtpq(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
              std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
              int& ier, SpaceTimePowers* powers = nullptr);
void pfitxtpqw(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<const double> w, std::span<double, 5> coef, double& sd,
               int n, int& ier, SpaceTimePowers* powers = nullptr);
void pfitxt12qw(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<const double> w, std::span<double, 5> coef, double& sd,
                int n, int& ier, SpaceTimePowers* powers = nullptr);
void pfitxtp12w(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<const double> w, std::span<double, 5> coef, double& sd,
                int n, int& ier, SpaceTimePowers* powers = nullptr);
void pfitx12tq(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
               int& ier, SpaceTimePowers* powers = nullptr);
void pfitxpt12(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
               int& ier, SpaceTimePowers* powers = nullptr);
void pfitx12t12(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
                int& ier, SpaceTimePowers* powers = nullptr);

// Damped Newton fits with one or both exponents free (fit kinds 0 to 6), restarted from the trial
// exponents 1.1 ... 8.0 when they stray.
void pfitxt(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
            std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
            int& ier, SpaceTimePowers* powers = nullptr);
void pfitx1t(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
             std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
             int& ier, SpaceTimePowers* powers = nullptr);
void pfitx2t(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
             std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
             int& ier, SpaceTimePowers* powers = nullptr);
void pfitx12t(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
              std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
              int& ier, SpaceTimePowers* powers = nullptr);
void pfitxt1(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
             std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
             int& ier, SpaceTimePowers* powers = nullptr);
void pfitxt2(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
             std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
             int& ier, SpaceTimePowers* powers = nullptr);
void pfitxt12(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
              std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
              int& ier, SpaceTimePowers* powers = nullptr);

// Form A exactly through the first five points (unit weights, no deviation). The arrays hold at least five
// values; only the first five are read. ier is not read on entry: 0 = solved, 1 = failed (after a failed
// start fit, or with arrays shorter than five or step sizes that are not positive, coef is all zero).
void pfitxt5(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
             std::span<const double> t, std::span<double> w, std::span<double, 5> coef, int& ier);

// Robust wrappers: iteratively reweighted fits that call their kernel with weight_mode (2 Huber,
// 3 bisquare) on the previous fit until the coefficients settle. ier in: for the free-exponent wrappers a
// start flag (0 = start from coef, otherwise search a start first); out: 0 = robust fit, otherwise failed
// (sd = 1e30). A fit whose first point weighs less than 0.1 is rejected. With fewer points than its kernel
// fits coefficients the kernel fails, and so does the wrapper (ier 1, coef as passed).
void pfitxtrob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
               int weight_mode, SpaceTimePowers* powers = nullptr);
void pfitx1trob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode, SpaceTimePowers* powers = nullptr);
void pfitx2trob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode, SpaceTimePowers* powers = nullptr);
void pfitx12trob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                 std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                 int weight_mode, SpaceTimePowers* powers = nullptr);
void pfitxt1rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode, SpaceTimePowers* powers = nullptr);
void pfitxt2rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode, SpaceTimePowers* powers = nullptr);
void pfitxt12rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                 std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                 int weight_mode, SpaceTimePowers* powers = nullptr);
void pfitxtpqrob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                 std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                 int weight_mode, SpaceTimePowers* powers = nullptr);
void pfitx12t12rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                   std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                   int weight_mode, SpaceTimePowers* powers = nullptr);
void pfitx12tqrob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                  std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                  int weight_mode, SpaceTimePowers* powers = nullptr);
void pfitxpt12rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                  std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                  int weight_mode, SpaceTimePowers* powers = nullptr);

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
