#include "procedures/ucalc_std.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "fit/fit_points.h"
#include "fit/kernel_limits.h"
#include "fit/report_unit.h"
#include "fit/tarsel_tools.h"
#include "procedures/steady_common.h"

namespace velkor {

namespace {

constexpr double failed_sd = 1e30;

constexpr std::string_view fail_order = " Impossible to obtain p";
constexpr std::string_view fail_singular = " Singular matrix";
constexpr std::string_view fail_weights = " Impossible to determine weights";

// Title line of a trial, then its failure line or its values line (phi0, alfa, order, sd).
void report_trial(ReportSink& sink, std::string_view title, int status, std::string_view fail_line, double phi0,
                  double alfa, double p, double sd) {
    if (!sink.on()) return;
    sink.line(title);
    if (status != 0)
        sink.line(fail_line);
    else
        report_fit4(sink, phi0, alfa, p, sd);
}

// Same for a two-term trial, whose values line holds phi0, alfa_1, alfa_2, sd (and, in 2023, a ratio).
void report_trial2(ReportSink& sink, std::string_view title, int status, std::string_view fail_line,
                   std::span<const double> values) {
    if (!sink.on()) return;
    sink.line(title);
    if (status != 0)
        sink.line(fail_line);
    else
        report_fit5(sink, values);
}

// ---------------------------------------------------------------------------------------------------------
// Versions 2014 and 2016: one selection, the differences as a configuration.

struct StdRules2016 {
    std::string_view version_line;
    bool robust_trials;   // Huber and bisquare trials of every group
    bool small_rp_clamp;  // safety factor 1.25 whenever rp < 0.01
    NoisyRule noisy;      // uncertainty of noisy data (rp > 1)
};

constexpr StdRules2016 rules_2014{" Version 2014", false, false, NoisyRule::uncapped_above_one};
constexpr StdRules2016 rules_2016{" Version 2016", true, true, NoisyRule::capped_above_one};

// Fit selection of 2014/2016. Writes the outputs p, alfa, phi0 where the rules say (also on the way to
// a failure) and returns the choice; ier = -2 when nothing is acceptable.
SteadyChoice select_2016(const SteadyKernelSet& k, const StdRules2016& rules, SteadySeries& s, double& p,
                         double& alfa, double& phi0, int& ier, ReportSink& sink) {
    const int n = s.n;
    const std::span<const double> x = s.x;
    const std::span<const double> f = s.phi;
    const std::span<double> w = s.w;
    // The powers of the scaled steps, shared by every trial of the call.
    PowerStore powers(x);
    SteadyChoice c;
    int fit_id = -1;
    double best_std = failed_sd;

    // Working coefficients shared by every one-term trial: each kernel starts from (and overwrites) what
    // the trial before it left, accepted or not.
    double wp = 0.0, wa = 0.0, w0 = 0.0, sd = 0.0;
    int st = 0;

    // Free order. A trial that converged with p < 0.5 counts as status 1 ("effective status").
    auto effective = [&](int status) { return status != 0 ? status : (wp < 0.5 ? 1 : 0); };

    st = 0;
    k.pfitlw(x, f, w, wp, wa, w0, sd, n, n, st, &powers);
    report_trial(sink, " Fit p, no weights", st, fail_order, w0, wa, wp, sd);
    double pmax = (st == 0 && wp > 0.0) ? wp : 0.0;
    int anyok = effective(st);
    double pbig = (st == 0 && wp > 2.0) ? wp : 3.0;
    if (st == 0 && wp >= 0.5 && wp <= 2.0) {  // accepted whatever its deviation
        ier = 0;
        p = wp;
        alfa = wa;
        phi0 = w0;
        best_std = sd;
        fit_id = 0;
    } else {
        ier = -1;
        fit_id = -1;
        best_std = failed_sd;
    }

    struct FreeTrial {
        std::string_view title;
        int weight_mode;
        int fit_id;
    };
    static constexpr FreeTrial free_trials[] = {{" Fit p, weights from hi", 1, 10},
                                                {" Fit p, Huber weights", 2, 20},
                                                {" Fit p, Bisquare weights", 3, 30}};
    for (const FreeTrial& t : free_trials) {
        const bool robust = t.weight_mode >= 2;
        if (robust && !rules.robust_trials) continue;
        if (robust) {
            st = ier;  // start flag: 0 once a free-order fit is accepted, -1 otherwise
            k.pfitrob(x, f, wp, wa, w0, sd, n, n, st, t.weight_mode, &powers);
        } else {
            st = t.weight_mode;
            k.pfitlw(x, f, w, wp, wa, w0, sd, n, n, st, &powers);
        }
        report_trial(sink, t.title, st, fail_order, w0, wa, wp, sd);
        if (st == 0 && (!robust || wp >= 0.5)) pmax = std::max(pmax, wp);
        const int eff = effective(st);
        anyok = std::min(anyok, eff);
        if (eff == 0 && wp > 2.0 && sd < best_std) pbig = wp;
        if (eff == 0 && wp <= 2.0 && sd < best_std) {  // strict: an equal deviation keeps the earlier fit
            ier = 0;
            p = wp;
            alfa = wa;
            phi0 = w0;
            best_std = sd;
            fit_id = t.fit_id;
        }
    }

    if (ier != 0) {
        // p = 1 group, only when no free-order trial converged with p >= 0.5. Its order is read from the
        // output p.
        if (pmax < 0.5) {
            ier = 1;
            p = 1.0;
            st = 0;
            k.pfitpw(x, f, w, p, wa, w0, sd, n, n, st, &powers);
            report_trial(sink, " Fit p=1, No weights", st, fail_singular, w0, wa, 1.0, sd);
            const int st5 = st;
            // Copied whatever the status: a failed fit leaves best_std at 1e30 and fit_id at -1.
            alfa = wa;
            phi0 = w0;
            best_std = sd;
            if (st == 0) fit_id = 1;

            st = 1;
            k.pfitpw(x, f, w, p, wa, w0, sd, n, n, st, &powers);
            report_trial(sink, " Fit p=1, Weights hi", st, fail_singular, w0, wa, 1.0, sd);
            if (st == 0 && sd < best_std) {
                alfa = wa;
                phi0 = w0;
                best_std = sd;
                fit_id = 11;
            }
            if (rules.robust_trials) {
                st = st5;
                k.pfitprob(x, f, p, wa, w0, sd, n, n, st, 2, &powers);
                report_trial(sink, " Fit p=1, Huber weights", st, fail_weights, w0, wa, 1.0, sd);
                if (st == 0 && sd < best_std) {
                    alfa = wa;
                    phi0 = w0;
                    best_std = sd;
                    fit_id = 21;
                }
                k.pfitprob(x, f, p, wa, w0, sd, n, n, st, 3, &powers);
                report_trial(sink, " Fit p=1, Bisquare weights", st, fail_weights, w0, wa, 1.0, sd);
                if (st == 0 && sd < best_std) {
                    alfa = wa;
                    phi0 = w0;
                    best_std = sd;
                    fit_id = 31;
                }
            }
        }

        // p = 2 group, always. Trials 9 and 10 are accepted on the deviation alone: a failed fit has
        // sd = 1e30 and never wins.
        double two = 2.0;
        auto accept2 = [&](int id) {
            ier = 2;
            p = 2.0;
            alfa = wa;
            phi0 = w0;
            best_std = sd;
            fit_id = id;
        };
        st = 0;
        k.pfitpw(x, f, w, two, wa, w0, sd, n, n, st, &powers);
        report_trial(sink, " Fit p=2, No weights", st, fail_singular, w0, wa, 2.0, sd);
        const int st9 = st;
        if (sd < best_std) accept2(2);
        st = 1;
        k.pfitpw(x, f, w, two, wa, w0, sd, n, n, st, &powers);
        report_trial(sink, " Fit p=2, Weights hi", st, fail_singular, w0, wa, 2.0, sd);
        if (sd < best_std) accept2(12);
        if (rules.robust_trials) {
            st = st9;
            k.pfitprob(x, f, two, wa, w0, sd, n, n, st, 2, &powers);
            report_trial(sink, " Fit p=2, Huber weights", st, fail_weights, w0, wa, 2.0, sd);
            if (st == 0 && sd < best_std) accept2(22);
            k.pfitprob(x, f, two, wa, w0, sd, n, n, st, 3, &powers);
            report_trial(sink, " Fit p=2, Bisquare weights", st, fail_weights, w0, wa, 2.0, sd);
            if (st == 0 && sd < best_std) accept2(32);
        }

        // Two terms, only when no free-order trial converged with p >= 0.5. phi0 is the shared working
        // value; alfa_1 and alfa_2 are this group's own.
        if (anyok != 0) {
            double a1 = 0.0, a2 = 0.0, s12 = 0.0;
            auto accept3 = [&](int id) {
                ier = 3;
                p = a2;
                alfa = a1;
                phi0 = w0;
                best_std = sd;
                fit_id = id;
            };
            st = 0;
            k.pfit12w(x, f, w, s12, sd, w0, a1, a2, n, n, st, &powers);
            report_trial2(sink, " Fit p=1,p=2, No weights", st, fail_singular, std::array{w0, a1, a2, sd});
            const int st13 = st;
            if (sd < best_std) accept3(3);
            st = 1;
            k.pfit12w(x, f, w, s12, sd, w0, a1, a2, n, n, st, &powers);
            report_trial2(sink, " Fit p=1,p=2, Weights hi", st, fail_singular, std::array{w0, a1, a2, sd});
            if (sd < best_std) accept3(13);
            if (rules.robust_trials) {
                st = st13;
                k.pfit12rob(x, f, s12, sd, w0, a1, a2, n, n, st, 2, &powers);
                report_trial2(sink, " Fit p=1,p=2, Huber weights", st, fail_weights,
                              std::array{w0, a1, a2, sd});
                if (st == 0 && sd < best_std) accept3(23);
                k.pfit12rob(x, f, s12, sd, w0, a1, a2, n, n, st, 3, &powers);
                report_trial2(sink, " Fit p=1,p=2, Bisquare weights", st, fail_weights,
                              std::array{w0, a1, a2, sd});
                if (st == 0 && sd < best_std) accept3(33);
            }
        }

        if (fit_id < 0) {
            sink.line(" Impossible to fit the data, check the input data");
            ier = -2;
            return c;
        }
    }

    c.ier = ier;
    c.fit_id = fit_id;
    c.p = p;
    c.alfa = alfa;
    c.phi0 = phi0;
    c.best_std = best_std;
    // rp = (n - 1) * best_std / range, in this order.
    c.rp = static_cast<double>(n - 1) * best_std / (s.phi_max - s.phi_min);
    if (ier == 0)
        c.safety_factor = 1.25;
    else
        c.safety_factor = (pbig < 2.1 && c.rp <= 1.0) ? 1.25 : 3.0;
    if (c.rp > 1.0) report_noisy(sink, c.rp);
    if (rules.small_rp_clamp && c.rp < 0.01) c.safety_factor = 1.25;
    return c;
}

void ucalc_std_2016_rules(const SteadyKernelSet& k, const StdRules2016& rules, std::span<const double> h,
                          std::span<const double> phi, std::span<double> uloc, double& p, double& alfa,
                          double& phi0, int nmax, int n, int& ier, bool report) {
    // One solution (or none) leaves nothing to fit: it would pass for constant data with an uncertainty of
    // 3e-20. Two are fitted.
    if (!steady_entry(h, phi, uloc, nmax, n, ier, fixed_order_unknowns)) return;
    SteadySeries s = steady_scale(h, phi, n);
    ReportSink sink("report_std.out", report);
    report_series_head(sink, rules.version_line, h, s, false);
    ier = 0;
    if (constant_data_end(s, 1e-20, 3e-20, 2.0, uloc, nmax, p, alfa, phi0)) return;
    const SteadyChoice c = select_2016(k, rules, s, p, alfa, phi0, ier, sink);
    if (ier < 0) return;
    steady_uncertainty(h, phi, uloc, nmax, s, c, rules.noisy, sink);
}

// ---------------------------------------------------------------------------------------------------------
// Version 2023.

// The constant of the 2023 safety factor: -(6 * 0.6) as the double product gives it, one unit in the last
// place closer to zero than -3.6, so that the factor at rp = 0.6 is exactly 2.125. Do not write -3.6.
constexpr double fs_shift_2023 = -3.5999999999999996;

SteadyChoice select_2023(const SteadyKernelSet& k, SteadySeries& s, double& p, double& alfa, double& phi0,
                         int& ier, ReportSink& sink) {
    const int n = s.n;
    const std::span<const double> x = s.x;
    const std::span<const double> f = s.phi;
    const std::span<double> w = s.w;
    const double range = s.phi_max - s.phi_min;
    const double data_range = range / static_cast<double>(n - 1);
    // The powers of the scaled steps, shared by every trial of the call.
    PowerStore powers(x);
    SteadyChoice c;
    int fit_id = -1;
    double best_std = failed_sd;
    double pbig = 3.0;

    // Determined-order group: one shared working set, chained from fit to fit.
    double wp = 0.0, wa = 0.0, w0 = 0.0, sd = 0.0;
    int st = 0;
    auto accept_free = [&](int id) {
        ier = 0;
        p = wp;
        alfa = wa;
        phi0 = w0;
        best_std = sd;
        fit_id = id;
    };

    st = 0;
    k.pfitlw(x, f, w, wp, wa, w0, sd, n, n, st, &powers);
    report_trial(sink, " Fit p, no weights", st, fail_order, w0, wa, wp, sd);
    bool converged = st == 0 && wp >= 0.5;
    pbig = (converged && wp > 2.0) ? wp : 3.0;
    if (converged && wp < 2.05) {  // accepted whatever its deviation
        accept_free(0);
    } else {
        ier = -1;
        fit_id = -1;
        best_std = failed_sd;
    }

    st = 1;
    k.pfitlw(x, f, w, wp, wa, w0, sd, n, n, st, &powers);
    report_trial(sink, " Fit p, weights from hi", st, fail_order, w0, wa, wp, sd);
    converged = st == 0 && wp >= 0.5;
    if (converged && wp > 2.0 && sd < best_std) pbig = wp;
    if (converged && wp < 2.05 && sd < best_std) accept_free(10);

    struct RobustTrial {
        std::string_view title;
        int weight_mode;
        int fit_id;
    };
    static constexpr RobustTrial robust[] = {{" Fit p, Huber weights", 2, 20}, {" Fit p, Bisquare weights", 3, 30}};
    for (const RobustTrial& t : robust) {
        st = ier == 0 ? 0 : -1;  // start from the shared values only once a fit is accepted
        k.pfitrob(x, f, wp, wa, w0, sd, n, n, st, t.weight_mode, &powers);
        report_trial(sink, t.title, st, fail_order, w0, wa, wp, sd);
        converged = st == 0 && wp >= 0.5;
        if (converged && wp > 2.0 && sd < best_std) pbig = wp;
        if (converged && wp < 2.05 && sd < best_std) accept_free(t.fit_id);
    }

    if (ier != 0) {
        // Fixed-order and two-term group: all twelve fits run.
        ier = 1;
        p = 1.0;

        // p = 1 fits: the working alfa, phi0, sd of the determined-order group; order read from p.
        st = 0;
        k.pfitpw(x, f, w, p, wa, w0, sd, n, n, st, &powers);
        report_trial(sink, " Fit p=1, No weights", st, fail_singular, w0, wa, 1.0, sd);
        alfa = wa;  // copied whatever the status
        phi0 = w0;
        best_std = sd;
        if (st == 0) fit_id = 1;
        auto accept1 = [&](int id) {
            ier = 1;
            p = 1.0;
            alfa = wa;
            phi0 = w0;
            best_std = sd;
            fit_id = id;
        };
        st = 1;
        k.pfitpw(x, f, w, p, wa, w0, sd, n, n, st, &powers);
        report_trial(sink, " Fit p=1, Weights hi", st, fail_singular, w0, wa, 1.0, sd);
        if (st == 0 && sd < best_std) accept1(11);
        k.pfitprob(x, f, p, wa, w0, sd, n, n, st, 2, &powers);
        report_trial(sink, " Fit p=1, Huber weights", st, fail_weights, w0, wa, 1.0, sd);
        if (st == 0 && sd < best_std) accept1(21);
        k.pfitprob(x, f, p, wa, w0, sd, n, n, st, 3, &powers);
        report_trial(sink, " Fit p=1, Bisquare weights", st, fail_weights, w0, wa, 1.0, sd);
        if (st == 0 && sd < best_std) accept1(31);

        // p = 2 fits: a working set of their own, starting at zero.
        double p2 = 2.0, a2 = 0.0, b2 = 0.0, sd2 = 0.0;
        auto accept2 = [&](int id) {
            ier = 2;
            p = 2.0;
            alfa = a2;
            phi0 = b2;
            best_std = sd2;
            fit_id = id;
        };
        st = 0;
        k.pfitpw(x, f, w, p2, a2, b2, sd2, n, n, st, &powers);
        report_trial(sink, " Fit p=2, No weights", st, fail_singular, b2, a2, 2.0, sd2);
        if (sd2 < best_std) accept2(2);  // deviation alone
        st = 1;
        k.pfitpw(x, f, w, p2, a2, b2, sd2, n, n, st, &powers);
        report_trial(sink, " Fit p=2, Weights hi", st, fail_singular, b2, a2, 2.0, sd2);
        if (sd2 < best_std) accept2(12);  // deviation alone
        k.pfitprob(x, f, p2, a2, b2, sd2, n, n, st, 2, &powers);
        report_trial(sink, " Fit p=2, Huber weights", st, fail_weights, b2, a2, 2.0, sd2);
        if (st == 0 && sd2 < best_std) accept2(22);
        k.pfitprob(x, f, p2, a2, b2, sd2, n, n, st, 3, &powers);
        report_trial(sink, " Fit p=2, Bisquare weights", st, fail_weights, b2, a2, 2.0, sd2);
        if (st == 0 && sd2 < best_std) accept2(32);

        // Two-term fits: a third working set, starting at zero. Accepted only with an unweighted deviation
        // below 0.05 * data_range.
        double c0 = 0.0, c1 = 0.0, c2 = 0.0, s12 = 0.0, sd3 = 0.0;
        const double nw_limit = 0.05 * data_range;
        auto accept3 = [&](int id) {
            ier = 3;
            p = c2;
            alfa = c1;
            phi0 = c0;
            best_std = sd3;
            fit_id = id;
        };
        st = 0;
        k.pfit12w(x, f, w, s12, sd3, c0, c1, c2, n, n, st, &powers);
        double nw = sd3;  // unweighted fit: its own deviation
        report_trial2(sink, " Fit p=1,p=2, No weights", st, fail_singular,
                      std::array{c0, c1, c2, sd3, sd3 / data_range});
        if (sd3 < best_std && nw < nw_limit) accept3(3);  // deviation alone

        struct TwoTermTrial {
            std::string_view title;
            std::string_view fail_line;
            int weight_mode;
            int fit_id;
        };
        static constexpr TwoTermTrial two_term[] = {
            {" Fit p=1,p=2, Weights hi", fail_singular, 1, 13},
            {" Fit p=1,p=2, Huber weights", fail_weights, 2, 23},
            {" Fit p=1,p=2, Bisquare weights", fail_weights, 3, 33}};
        for (const TwoTermTrial& t : two_term) {
            if (t.weight_mode == 1) {
                st = 1;
                k.pfit12w(x, f, w, s12, sd3, c0, c1, c2, n, n, st, &powers);
            } else {
                k.pfit12rob(x, f, s12, sd3, c0, c1, c2, n, n, st, t.weight_mode, &powers);
            }
            nw = stdev_std(3, n, x, f, c0, c1, c2);
            report_trial2(sink, t.title, st, t.fail_line, std::array{c0, c1, c2, sd3, nw / data_range});
            const bool status_ok = t.weight_mode == 1 || st == 0;  // Weights hi: deviation alone
            if (status_ok && sd3 < best_std && nw < nw_limit) accept3(t.fit_id);
        }

        if (fit_id == -1) {
            sink.line(" Impossible to fit the data, check the input data");
            ier = -2;
            return c;
        }
    }

    c.ier = ier;
    c.fit_id = fit_id;
    c.p = p;
    c.alfa = alfa;
    c.phi0 = phi0;
    c.best_std = best_std;
    c.show_nw_std = true;
    c.nw_std = stdev_std(ier, n, x, f, phi0, alfa, p);
    c.rp = c.nw_std / data_range;
    if ((ier == 0 || ier == 3) && n <= 3) {
        // No degrees of freedom left: nw_std = 0 and rp = 0.
        c.safety_factor = ier == 0 ? 1.25 : (pbig < 2.1 ? 1.25 : 3.0);
    } else {
        c.safety_factor = 2.125 + 0.875 * std::tanh(6.0 * c.rp + fs_shift_2023);
    }
    if (c.rp > 1.0) report_noisy(sink, c.rp);
    return c;
}

}  // namespace

void ucalc_std_2014(const SteadyKernelSet& kernels, std::span<const double> h, std::span<const double> phi,
                    std::span<double> uloc, double& p, double& alfa, double& phi0, int nmax, int n, int& ier,
                    bool report) {
    ucalc_std_2016_rules(kernels, rules_2014, h, phi, uloc, p, alfa, phi0, nmax, n, ier, report);
}

void ucalc_std_2014(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                    double& alfa, double& phi0, int nmax, int n, int& ier, bool report) {
    static const SteadyKernelSet kernels = steady_kernel_set(tarsel_2014_limits);
    ucalc_std_2014(kernels, h, phi, uloc, p, alfa, phi0, nmax, n, ier, report);
}

void ucalc_std_2016(const SteadyKernelSet& kernels, std::span<const double> h, std::span<const double> phi,
                    std::span<double> uloc, double& p, double& alfa, double& phi0, int nmax, int n, int& ier,
                    bool report) {
    ucalc_std_2016_rules(kernels, rules_2016, h, phi, uloc, p, alfa, phi0, nmax, n, ier, report);
}

void ucalc_std_2016(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                    double& alfa, double& phi0, int nmax, int n, int& ier, bool report) {
    static const SteadyKernelSet kernels = steady_kernel_set(tarsel_2016_limits);
    ucalc_std_2016(kernels, h, phi, uloc, p, alfa, phi0, nmax, n, ier, report);
}

void ucalc_std_2023(const SteadyKernelSet& kernels, std::span<const double> h, std::span<const double> phi,
                    std::span<double> uloc, double& p, double& alfa, double& phi0, int nmax, int n, int& ier,
                    bool report) {
    // At least three solutions: n = 2 leaves the deviations without degrees of freedom (division by
    // n - 2 = 0), and one solution (or none) leaves nothing to fit.
    if (!steady_entry(h, phi, uloc, nmax, n, ier, free_order_unknowns)) return;
    SteadySeries s = steady_scale(h, phi, n);
    ReportSink sink("report_std.out", report);
    report_series_head(sink, " Version 2023", h, s, false);
    ier = 0;
    if (constant_data_end(s, 1e-20, 3e-20, 2.0, uloc, nmax, p, alfa, phi0)) return;
    const SteadyChoice c = select_2023(kernels, s, p, alfa, phi0, ier, sink);
    if (ier < 0) return;
    steady_uncertainty(h, phi, uloc, nmax, s, c, NoisyRule::capped_from_one, sink);
}

void ucalc_std_2023(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, double& p,
                    double& alfa, double& phi0, int nmax, int n, int& ier, bool report) {
    static const SteadyKernelSet kernels = steady_kernel_set(tarsel_2023_limits);
    ucalc_std_2023(kernels, h, phi, uloc, p, alfa, phi0, nmax, n, ier, report);
}

double stdev_std(int ifit, int n, std::span<const double> h, std::span<const double> phi, double phi0, double alfa,
                 double p) {
    // Fewer points than the form has parameters: no deviation to measure. NaN, which no deviation limit
    // accepts, rather than a 0 that would pass for an exact fit.
    if (n < (ifit == 1 || ifit == 2 ? fixed_order_unknowns : free_order_unknowns)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    auto sum_sq = [&] {
        double s = 0.0;
        for (int i = 0; i < n; ++i) {
            const double r = phi[i] - fit_std(ifit, phi0, alfa, p, h[i]);
            s += r * r;
        }
        return s;
    };
    if (ifit == 1 || ifit == 2) return std::sqrt(sum_sq() / static_cast<double>(n - 2));
    if (n > 3) return std::sqrt(sum_sq() / static_cast<double>(n - 3));
    return 0.0;
}

}  // namespace velkor
