/*
 * Extrapolates a series to zero step size in two versions. Each version checks and scales the
 * data, runs a chain of fits through a SteadyKernelSet and keeps the best fit. It then gives every
 * one of the nmax solutions an uncertainty fs * err + noise. The fits share one working set of
 * order, constant, limit and deviation that each kernel call overwrites, and one PowerStore of the
 * scaled steps. Report lines go to a ReportSink in the order trials, chosen-fit summary, point
 * blocks; the helpers in the anonymous namespace only format lines.
 */
#include "procedures/ucalc_iter.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "fit/fit_points.h"
#include "fit/kernel_limits.h"
#include "fit/report_unit.h"
#include "procedures/steady_common.h"
#include "util/fortran_format.h"

namespace velkor {

namespace {

// Deviation of a fit that never succeeded: any converged fit beats it through sd < best_std, and
// when it stays in place it makes rp huge and the safety factor close to 3.0.
constexpr double failed_sd = 1e30;

// Returns at once when the report is off, so callers may use it without a guard; the layout is
// parsed on the first call only.
void report_wide4(ReportSink& sink, double a, double b, double c, double d) {
    if (!sink.on()) return;
    static const FortranLayout row = fmt_parse("4(1P,E16.8)");
    sink.line(fmt_str(row, a, b, c, d));
}

// Summary lines shared by both versions up to the exponent line; the caller writes the fit labels.
void report_iter_tail(ReportSink& sink, double safety_factor, double best_std, double rp) {
    // Each layout is a function-local static, parsed once on the first report and reused by every
    // later call.
    static const FortranLayout safety = fmt_parse("(' Factor of safety                  =',F6.2)");
    static const FortranLayout deviation = fmt_parse("(' Standard deviation of the fit     =',1P,E16.8)");
    static const FortranLayout ratio = fmt_parse("(' Ratio between Std/Data            =',1P,E16.8)");
    sink.line(fmt_str(safety, safety_factor));
    sink.line(fmt_str(deviation, best_std));
    sink.line(fmt_str(ratio, rp));
}

void report_guess(ReportSink& sink, double phi0) {
    static const FortranLayout guess = fmt_parse("(' Guess of exact solution           =',1P,E16.8)");
    sink.line(fmt_str(guess, phi0));
}

// Version 2014 always shows its constants through this; version 2023 uses it for its one-term fits
// only and writes two constant lines for the two-term fit.
void report_one_term(ReportSink& sink, double alfa, double p) {
    static const FortranLayout constant = fmt_parse("(' Error constant    = ',1P,E12.4)");
    static const FortranLayout exponent = fmt_parse("(' Exponent constant = ',F6.2)");
    sink.line(fmt_str(constant, alfa));
    sink.line(fmt_str(exponent, p));
}

// Point block: the step size (or residual level) is shown as passed, under "Residual=".
void report_iter_point(ReportSink& sink, int i, double h, double phi, double u, double err, double noise) {
    // I4 takes a 32-bit integer, hence the cast below; E12.3 shows h and phi with fewer digits
    // than the E16.8 estimates.
    static const FortranLayout point = fmt_parse("(' Data point',I4,' Residual=',1P,E12.3,' phi=',1P,E12.3)");
    static const FortranLayout uncertainty = fmt_parse("(' Estimated uncertainty             =',1P,E16.8)");
    static const FortranLayout error = fmt_parse("(' Estimated error                   =',1P,E16.8)");
    static const FortranLayout error_noise = fmt_parse("(' Estimated error noise             =',1P,E16.8)");
    sink.line(fmt_str(point, static_cast<std::int32_t>(i), h, phi));
    sink.line(fmt_str(uncertainty, u));
    sink.line(fmt_str(error, err));
    sink.line(fmt_str(error_noise, noise));
    // An empty line closes each point block.
    sink.line("");
}

}  // namespace

// Selection order: the direct fit is kept whenever it converges. Only if it fails are the 30
// transformed fits tried, and only if all of those fail are the 30 fixed-order fits tried. ier
// follows kbest, except for a fixed-order fit and for no fit, which both leave -1.
void ucalc_iter_2014(const SteadyKernelSet& k, std::span<const double> h, std::span<const double> phi,
                     std::span<double> uloc, double& p, double& alfa, double& phi0, int nmax, int n, int& ier,
                     bool report) {
    // Title of the transformed trial; F4.1 shows q = 0.1 .. 3.0.
    static const FortranLayout transformed_title = fmt_parse("(' Fit 1/hi**',F4.1)");
    static const FortranLayout fixed_title = fmt_parse("(' ln(hi) p=',F4.1)");
    static const FortranLayout transformed_label = fmt_parse("(' -1/hi**',F4.1)");

    // Fewer than the two points of the smallest form it fits (a fixed order) leave nothing to extrapolate.
    if (!steady_entry(h, phi, uloc, nmax, n, ier, fixed_order_unknowns)) return;
    SteadySeries s = steady_scale(h, phi, n);
    ReportSink sink("report_iterative.out", report);
    report_series_head(sink, "", h, s, true);
    // Threshold 1e-16 on phi_max - phi_min; past this call the range is at least that, so the rp
    // division below has a nonzero denominator.
    if (constant_data_end(s, 1e-16, 3e-16, 1.0, uloc, nmax, p, alfa, phi0)) {
        ier = -1;
        return;
    }
    const std::span<const double> x = s.x;
    const std::span<const double> f = s.phi;
    const std::span<double> w = s.w;
    // The powers of the scaled steps, shared by the fits on them (the transformed abscissas have their own).
    PowerStore powers(x);

    // One working set for every fit; a failed fixed-order fit leaves the coefficients of an earlier one.
    double wp = 0.0, wa = 0.0, w0 = 0.0, sd = 0.0;
    int st = 0;
    double best_std = failed_sd;
    int kbest = -1;

    st = 0;
    // Direct power-law fit on the scaled steps, unweighted (st = 0), with the shared powers.
    k.pfitlw(x, f, w, wp, wa, w0, sd, n, n, st, &powers);
    if (sink.on()) {
        sink.line(" Fit ln(hi)");
        if (st == 0)
            report_wide4(sink, w0, wa, wp, sd);
        else
            sink.line(" Impossible to obtain fit");
    }
    if (st == 0) {  // accepted whatever its order and deviation
        ier = 0;
        p = wp;
        alfa = wa;
        phi0 = w0;
        best_std = sd;
        kbest = 0;
    } else {
        ier = -1;
        // Transformed abscissa of the current q, rebuilt on every pass.
        std::vector<double> z(static_cast<std::size_t>(n));
        for (int kq = 1; kq <= 30; ++kq) {
            const double q = kq * 0.1;  // counted, not accumulated
            // z = exp(-x^(-q)); for example q = 0.5 and x = 4 give z = exp(-0.5).
            for (int i = 0; i < n; ++i) z[i] = std::exp(-(std::pow(x[i], -q)));
            st = 0;
            // No PowerStore here: the store holds powers of x, not of z.
            k.pfitlw(z, f, w, wp, wa, w0, sd, n, n, st, nullptr);
            if (sink.on()) {
                sink.line(fmt_str(transformed_title, q));
                if (st == 0)
                    report_fit4(sink, w0, wa, wp, sd);
                else
                    sink.line(" Impossible to obtain fit");
            }
            // Strict comparison: among equal deviations the smallest q wins, and ier records k so
            // that the uncertainty loop can rebuild the same abscissa.
            if (st == 0 && sd < best_std) {
                ier = kq;
                p = wp;
                alfa = wa;
                phi0 = w0;
                best_std = sd;
                kbest = kq;
            }
        }
        // Reached only when neither the direct fit nor any transformed fit succeeded.
        if (kbest == -1) {
            bool fitted = false;
            for (int kq = 1; kq <= 30; ++kq) {
                const double q = kq * 0.1;
                // pfitpw takes the imposed order from wp, so wp is set afresh from q on every
                // pass.
                wp = q;
                st = 0;
                k.pfitpw(x, f, w, wp, wa, w0, sd, n, n, st, &powers);
                if (sink.on()) {
                    sink.line(fmt_str(fixed_title, q));
                    report_wide4(sink, w0, wa, q, sd);  // whatever the status
                }
                // ier and kbest stay -1 here, so the uncertainty loop evaluates x^p with p = q.
                if (st == 0 && sd < best_std) {
                    p = q;
                    alfa = wa;
                    phi0 = w0;
                    best_std = sd;
                    fitted = true;
                }
            }
            if (!fitted) {
                // Nothing fitted at all: a flat curve through the mid-range; best_std stays 1e30, so every
                // uncertainty is about 1e30, which no one can mistake for an estimate.
                p = 1.0;
                alfa = 0.0;
                phi0 = (s.phi_min + s.phi_max) * 0.5;
            }
        }
    }

    // Example: n = 5, best_std = 0.01 and a range of 0.08 give rp = 4 * 0.01 / 0.08 = 0.5.
    const double rp = static_cast<double>(n - 1) * best_std / (s.phi_max - s.phi_min);
    double fs;
    // fs is 1.25 for a determined fit with rp < 1, and for any fit with rp < 0.05. Otherwise fs
    // rises from about 1.25 towards 3.0 with rp; for example rp = 0.75 gives tanh(0) = 0 and fs =
    // 2.125.
    if ((kbest >= 0 && rp < 1.0) || rp < 0.05)
        fs = 1.25;
    else
        fs = 2.125 + 0.875 * std::tanh(6.0 * rp - 4.5);
    if (rp > 1.0) report_noisy(sink, rp);

    // Runs over all nmax solutions, also those past n that were not fitted, and scales each step
    // by the same 1/h_1.
    for (int i = 0; i < nmax; ++i) {
        const double xi = h[i] * s.r;
        double g;
        // kbest > 0: g = z^p with z = exp(-x^(-k/10)), matching the transformed fit; otherwise g =
        // x^p computed as exp(p ln x).
        if (kbest > 0)
            g = std::exp(-std::pow(xi, kbest * (-0.1)) * p);
        else
            g = std::exp(std::log(xi) * p);
        const double fi = phi0 + alfa * g;
        const double err = std::fabs(alfa * g);
        // Distance of the solution from the fit, plus the deviation of the fit.
        const double noise = std::fabs(phi[i] - fi) + best_std;
        const double u = fs * err + noise;
        uloc[i] = u;
        if (sink.on()) {
            // The chosen-fit summary is written once, just before the first point block.
            if (i == 0) {
                if (kbest < 0)
                    sink.line(" ln(hi) imposed with fixed p");
                else if (kbest == 0)
                    sink.line(" ln(hi) determined");
                else
                    sink.line(fmt_str(transformed_label, kbest * 0.1));
                report_guess(sink, phi0);
                report_one_term(sink, alfa, p);
                report_iter_tail(sink, fs, best_std, rp);
            }
            report_iter_point(sink, i + 1, h[i], phi[i], u, err, noise);
        }
    }
}

void ucalc_iter_2014(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                     double& alfa, double& phi0, int nmax, int n, int& ier, bool report) {
    // Kernel set built once, on the first call, from the 2014 limits, and shared by every later
    // call.
    static const SteadyKernelSet kernels = steady_kernel_set(tarsel_2014_limits);
    ucalc_iter_2014(kernels, h, phi, uloc, p, alfa, phi0, nmax, n, ier, report);
}

// Selection: the direct fit is kept only with an order in 0.7 .. 1.5. Otherwise both the p = 1 fit
// and the two-term fit run, and the smaller deviation wins.
void ucalc_iter_2023(const SteadyKernelSet& k, std::span<const double> h, std::span<const double> phi,
                     std::span<double> uloc, double& p, double& alfa, double& phi0, int nmax, int n, int& ier,
                     bool report) {
    static const FortranLayout fixed_title = fmt_parse("(' Fit 1 term expansion with p=',F4.1)");
    static const FortranLayout first = fmt_parse("(' Constant of first term  = ',1P,E12.4)");
    static const FortranLayout second = fmt_parse("(' Constant of second term = ',1P,E12.4)");
    // -(6 * 0.6) as the double product gives it; do not write -3.6 (see ucalc_std_2023).
    constexpr double fs_shift = -3.5999999999999996;

    // Fewer than the two points of the smallest form it fits (a fixed order) leave nothing to extrapolate.
    if (!steady_entry(h, phi, uloc, nmax, n, ier, fixed_order_unknowns)) return;
    SteadySeries s = steady_scale(h, phi, n);
    // Equal weights 1/n in every weight entry, set before any fit runs.
    for (double& wi : s.w) wi = 1.0 / n;
    ReportSink sink("report_iterative.out", report);
    report_series_head(sink, " Version 2023", h, s, true);
    if (constant_data_end(s, 1e-16, 3e-16, 1.0, uloc, nmax, p, alfa, phi0)) {
        ier = -1;
        return;
    }
    const std::span<const double> x = s.x;
    const std::span<const double> f = s.phi;
    const std::span<double> w = s.w;
    const double range = s.phi_max - s.phi_min;
    PowerStore powers(x);  // shared by the fits of the call

    double wp = 0.0, wa = 0.0, w0 = 0.0, sd = 0.0;
    int st = 0;
    int ifit;
    double best_std;

    st = 0;
    k.pfitlw(x, f, w, wp, wa, w0, sd, n, n, st, &powers);
    if (sink.on()) {
        sink.line(" Fit 1 term expansion");
        if (st == 0)
            report_wide4(sink, w0, wa, wp, sd);
        else
            sink.line(" Impossible to obtain fit");
    }
    // A converged order outside 0.7 .. 1.5 is refused; for example p = 1.8 goes on to the p = 1
    // and two-term fits.
    if (st == 0 && wp >= 0.7 && wp <= 1.5) {
        ier = 0;
        ifit = 0;
        p = wp;
        alfa = wa;
        phi0 = w0;
        best_std = sd;
    } else {
        // p = 1 against two terms; a singular p = 1 fit leaves alfa, phi0 as the determined-order fit did.
        double one = 1.0;
        st = 0;
        // Unweighted fit with the order fixed at 1.
        k.pfitpw(x, f, w, one, wa, w0, sd, n, n, st, &powers);
        // Status and deviation are saved here because the two-term fit below reuses st.
        const int st1 = st;
        const double sd1 = sd;
        if (sink.on()) {
            sink.line(fmt_str(fixed_title, 1.0));
            report_wide4(sink, w0, wa, 1.0, sd);
        }
        // p = 1 is taken provisionally with whatever alfa and phi0 the call left; the two-term fit
        // may still replace it.
        p = 1.0;
        alfa = wa;
        phi0 = w0;
        ier = 1;

        double c0 = 0.0, c1 = 0.0, c2 = 0.0, s12 = 0.0, sd2 = 0.0;
        st = 0;
        // The two-term fit writes its own coefficients, so when it loses, the p = 1 values stay as
        // they were.
        k.pfit12w(x, f, w, s12, sd2, c0, c1, c2, n, n, st, &powers);
        const int st2 = st;
        if (sink.on()) {
            sink.line(" Fit with 2 terms expansion");
            // The values line is shown whatever st2 is.
            report_wide4(sink, c0, c1, c2, sd2);
        }
        if (sd1 > sd2) {  // strict: equal deviations keep p = 1
            p = c2;
            alfa = c1;
            phi0 = c0;
            ier = 2;
            ifit = 2;
            best_std = sd2;
        } else {
            ifit = 1;
            best_std = sd1;
            if (st1 != 0 && st2 != 0) {
                // Neither fit exists: a flat curve through the mid-range instead of leftover coefficients;
                // best_std is the failure deviation, so every uncertainty is about 1e30.
                alfa = 0.0;
                phi0 = (s.phi_min + s.phi_max) * 0.5;
            }
        }
    }

    // Same rp formula as version 2014; the range is at least 1e-16 here.
    const double rp = static_cast<double>(n - 1) * best_std / range;
    if (rp > 1.0) report_noisy(sink, rp);
    // No 1.25 clamp in this version: fs follows the tanh curve for every rp. It is about 1.25 at
    // rp = 0 and exactly 2.125 at rp = 0.6.
    const double fs = 2.125 + 0.875 * std::tanh(6.0 * rp + fs_shift);

    for (int i = 0; i < nmax; ++i) {
        const double xi = h[i] * s.r;
        double fi;
        // For ifit 2, p holds the constant of the second-order term, so fi = phi0 + alfa*x +
        // p*x^2.
        if (ifit == 2)
            fi = (phi0 + alfa * xi) + p * (xi * xi);
        else
            fi = alfa * std::pow(xi, p) + phi0;  // this order, also for p = 1
        // err is the distance of the fit from its limit phi0.
        const double err = std::fabs(phi0 - fi);
        const double noise = std::fabs(phi[i] - fi) + best_std;
        const double u = fs * err + noise;
        uloc[i] = u;
        if (sink.on()) {
            if (i == 0) {
                // Indexed by ifit, which every path above sets to 0, 1 or 2.
                static constexpr std::string_view label[] = {" one term expansion determined p",
                                                             " one term expansion fixed p=1", " two terms expansion"};
                sink.line(label[ifit]);
                report_guess(sink, phi0);
                if (ifit == 2) {
                    sink.line(fmt_str(first, alfa));
                    sink.line(fmt_str(second, p));
                } else {
                    report_one_term(sink, alfa, p);
                }
                report_iter_tail(sink, fs, best_std, rp);
            }
            report_iter_point(sink, i + 1, h[i], phi[i], u, err, noise);
        }
    }
}

void ucalc_iter_2023(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                     double& alfa, double& phi0, int nmax, int n, int& ier, bool report) {
    // Kernel set built once, on the first call, from the 2023 limits.
    static const SteadyKernelSet kernels = steady_kernel_set(tarsel_2023_limits);
    ucalc_iter_2023(kernels, h, phi, uloc, p, alfa, phi0, nmax, n, ier, report);
}

}  // namespace velkor
