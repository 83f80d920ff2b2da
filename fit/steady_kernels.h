// Steady power-law fits and their robust wrappers, and the steady kernel set through which the
// procedures call them. Each kernel is written once and takes the limits of its set; argument lists
// follow the kernels' by-reference lists one to one (the library exports them unchanged), with one
// argument more at the end: the power store of the caller (see power_store.h). A procedure passes the
// store of its scaled step sizes, so that every kernel and pass of the call shares the powers; a kernel
// given no store, or a store of other step sizes, makes the powers itself (a kernel that repeats them, in
// a private store). The results do not depend on the store.
#pragma once

#include <functional>
#include <span>

#include "fit/kernel_limits.h"
#include "fit/power_store.h"

namespace velkor {

// pfitlw, pfitpw: (h, phi, w, p, alfa, phi0, sd, nd, n, ier, powers)
using SteadyFitFn = std::function<void(std::span<const double> h, std::span<const double> phi,
                                       std::span<double> w, double& p, double& alfa, double& phi0,
                                       double& sd, int nd, int n, int& ier, PowerStore* powers)>;
// pfit12w: (h, phi, w, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier, powers)
using SteadyFit12Fn = std::function<void(std::span<const double> h, std::span<const double> phi,
                                         std::span<double> w, double& s12, double& sd, double& phi0,
                                         double& alfa_1, double& alfa_2, int nd, int n, int& ier,
                                         PowerStore* powers)>;
// pfitrob, pfitprob: (h, phi, p, alfa, phi0, sd, nd, n, ier, weight_mode, powers)
using SteadyRobFn = std::function<void(std::span<const double> h, std::span<const double> phi, double& p,
                                       double& alfa, double& phi0, double& sd, int nd, int n, int& ier,
                                       int weight_mode, PowerStore* powers)>;
// pfit12rob: (h, phi, s12, sd, phi0, alfa_1, alfa_2, nd, n, ier, weight_mode, powers)
using SteadyRob12Fn = std::function<void(std::span<const double> h, std::span<const double> phi,
                                         double& s12, double& sd, double& phi0, double& alfa_1,
                                         double& alfa_2, int nd, int n, int& ier, int weight_mode,
                                         PowerStore* powers)>;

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

// ---- The steady kernels. Each takes its set's limits first; only pfitlw (bisection steps) and the robust
// wrappers (reweighting passes) read them. Arrays hold one value per point and are read up to n; h is the
// step size relative to the reference step (h[0] = 1 in the callers). nd is not read by the fits; the
// wrappers size their weight array by max(nd, n). A fit needs at least as many points as unknowns (three
// for pfitlw and pfit12w, two for pfitpw; see fit_points.h) and step sizes above 0 and finite: with fewer
// points (none or a negative count included) or a step size it cannot use, it returns its failure status
// at once, writes nothing but sd and ier and reads no array. A robust wrapper fails with its kernel.

// phi = phi0 + alfa·h^p with p found as a zero of F(q) = Σ w h^q ln h·(phi − phi0(q) − alfa(q)·h^q), where
// alfa(q), phi0(q) are the weighted least-squares coefficients at q: scan q = k·0.01, k = 1..800, for a sign
// change, then bisect it (tolerance 1e-12, at most limits.bisection_steps midpoints). ier: in weight_mode
// (weights from the entry p, alfa, phi0), out 0 fitted; 2 only a negative order brackets (p = −0.01);
// 1 or 3 no bracket (p = −8, status 3 when the differences of phi change sign fewer than n/3 times).
// On a status other than 0, sd = 1e10. sd = sqrt(n·Σ w r²/(n − 3)), or n·Σ w r² itself for n = 3.
// Equal step sizes take the no-bracket end with the constant fit (alfa 0, phi0 = Σ w phi). Status 1 with
// the entry p, alfa, phi0 also for a bracketed fit that is not finite, for fewer than three points and for
// a step size that is not above 0 or not finite.
void pfitlw(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi,
            std::span<double> w, double& p, double& alfa, double& phi0, double& sd, int nd, int n, int& ier,
            PowerStore* powers = nullptr);

// The seven weighted sums of the order search at exponent p (weights w summing to 1) and the coefficients
// alfa = (sfhp − sf·shp)/(sh2p − shp²), phi0 = sf − alfa·shp (alfa = 0 when the denominator is 0).
void psumw(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi,
           std::span<const double> w, double p, double& alfa, double& phi0, double& shp, double& sfhp,
           double& sh2p, double& sf, double& shpl, double& sfhpl, double& sh2pl, int nd, int n);

// phi = phi0 + alfa·h^p with p given. ier: in weight_mode, out 0, or 1 when the determinant
// Σw h^2p − (Σw h^p)² is below 1e-16 in magnitude, the fit is not finite, there are fewer than two points
// or a step size is not above 0 or not finite (sd = 1e30; alfa, phi0 kept).
// sd = sqrt(n·Σ w r²/(n − 2)), or n·Σ w r² itself for n = 2.
void pfitpw(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi,
            std::span<double> w, double p, double& alfa, double& phi0, double& sd, int nd, int n, int& ier,
            PowerStore* powers = nullptr);

// phi = phi0 + alfa_1·h + alfa_2·h² by the 3x3 normal equations (gauss). ier: in weight_mode, out 0, or 1
// for a singular system, a fit that is not finite, fewer than three points or a step size that is not
// above 0 or not finite (sd = 1e30; s12 and the coefficients kept).
// s12 = alfa_1 + alfa_2; sd = sqrt(n·Σ w r²/(n − 3)), or n·Σ w r² itself for n = 3.
void pfit12w(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi,
             std::span<double> w, double& s12, double& sd, double& phi0, double& alfa_1, double& alfa_2,
             int nd, int n, int& ier, PowerStore* powers = nullptr);

// Observed order of one series without weights: the free-order fit, else the better (smaller sd, p = 1 on a
// tie) of p = 1 and p = 2; two points, fewer than the free-order fit needs, take the better of these.
// h is divided by h[0] here. ier: 0 p determined (also constant data: p = 2, alfa = 0), 1 p = 1, 2 p = 2,
// −1 for a series it cannot use: n > nmax, fewer than two points, a scaled step size h_i/h_1 that is not
// above 0 or not finite (a step of 0 or one that is not a number), a solution that is not finite (nothing
// written, no report). With report on, the call appends its lines to "report_std.out".
void calc_ordp(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi, double& p,
               double& alfa, double& phi0, int nmax, int n, int& ier, bool report = true);

// ---- Robust wrappers: iteratively reweighted fits. Each pass calls the kernel with ier = weight_mode on the
// caller's coefficients (weights from the residuals of the previous pass); the loop stops when the summed
// change of the coefficients is not above 1e-10·max(|phi[0]|, |reference alfa|) (phi0 for pfit12rob), or
// after limits.reweight_passes passes (then sd = 1e30). A final first weight below 0.1 gives ier = 1 and
// sd = 1e30. With fewer points than the wrapped kernel's unknowns, or a step size it cannot use, the
// kernel fails and so does the wrapper: ier = 1, sd at least 1e10, the coefficients as passed.

// Around pfitlw. ier in: 0 = start from p, alfa, phi0 as passed; other = search a start over the orders
// 0.5, 0.55, … 2.1 (step-size weighted pfitpw as the reference of the first test).
void pfitrob(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi, double& p,
             double& alfa, double& phi0, double& sd, int nd, int n, int& ier, int weight_mode,
             PowerStore* powers = nullptr);

// Around pfitpw with p given; the unweighted fit is the reference of the first test. ier in: not read.
void pfitprob(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi, double p,
              double& alfa, double& phi0, double& sd, int nd, int n, int& ier, int weight_mode,
             PowerStore* powers = nullptr);

// Around pfit12w; the unweighted fit is the reference of the first test. ier in: not read.
void pfit12rob(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi, double& s12,
               double& sd, double& phi0, double& alfa_1, double& alfa_2, int nd, int n, int& ier,
               int weight_mode, PowerStore* powers = nullptr);

}  // namespace velkor
