/*
 * Carries one unsteady procedure call through shared steps over a single UnsteadyCall. The caller
 * checks the arguments with unsteady_check, builds the call and runs unsteady_start for the range,
 * the report head and the start coefficients. It then runs unsteady_trial once for each kind and
 * weight kind it tries, calling unsteady_accept on a trial it keeps. The call ends with
 * unsteady_no_fit or unsteady_finish. cwork carries coefficients from one trial to the next while
 * coef holds the accepted fit, and unsteady_finish evaluates the kind that c.ier names.
 */
#include "procedures/unsteady_skeleton.h"

#include <cmath>

#include "fit/tarsel_tools.h"
#include "procedures/ucalc_unstd.h"
#include "procedures/unsteady_kinds.h"
#include "util/fortran_format.h"

namespace velkor {

// span::first needs 0 <= n <= size, so unsteady_check must pass first. powers is built from the
// members x and t, which are declared earlier and so already hold the truncated views.
UnsteadyCall::UnsteadyCall(std::span<const double> x_, std::span<const double> t_, std::span<const double> phi_,
                           int n_, std::span<double, 5> coef_, bool report_on)
    : x(x_.first(static_cast<std::size_t>(n_))),
      t(t_.first(static_cast<std::size_t>(n_))),
      phi(phi_.first(static_cast<std::size_t>(n_))),
      n(n_),
      coef(coef_),
      report("report_unstd.out", report_on),
      w(static_cast<std::size_t>(n_), 0.0),
      powers(x, t) {}

bool unsteady_check(std::span<const double> x, std::span<const double> t, std::span<const double> phi,
                    std::span<double> uloc, int n, int& ier) {
    // A negative n counts as 0 for the size checks and the fill, so n <= 0 leaves uloc untouched.
    const auto un = static_cast<std::size_t>(n < 0 ? 0 : n);
    // Arrays shorter than n cannot be read (or written) safely: the same outcome as unusable values.
    bool ok = n >= 5 && x.size() >= un && t.size() >= un && phi.size() >= un && uloc.size() >= un;
    // ok is part of the loop condition, so the scan stops at the first bad value.
    for (int i = 0; ok && i < n; ++i) {
        // Written so that a NaN step size fails: !(x > 0) holds for NaN.
        if (!(x[i] > 0.0) || !std::isfinite(x[i]) || !(t[i] > 0.0) || !std::isfinite(t[i]) ||
            !std::isfinite(phi[i]))
            ok = false;
    }
    if (ok) return true;
    ier = -1;
    // The fill stops at the smaller of n and uloc's length. For example, n 3 with a uloc of 10
    // values sets only the first 3.
    for (std::size_t i = 0; i < un && i < uloc.size(); ++i) uloc[i] = 1000.0;
    return false;
}

bool unsteady_start(UnsteadyCall& c, std::string_view version_line, std::span<double> uloc) {
    static const FortranLayout L_xtp = fmt_parse("(3(1P,E12.4))");
    static const FortranLayout L_max = fmt_parse("(' Largest  value :',1P,E12.4)");
    static const FortranLayout L_min = fmt_parse("(' Smallest value :',1P,E12.4)");

    // Running extremes from the seeds -1e30 and 1e30 (not infinities): data beyond them keep the seed.
    for (int i = 0; i < c.n; ++i) {
        if (c.phi[i] > c.phi_max) c.phi_max = c.phi[i];
        if (c.phi[i] < c.phi_min) c.phi_min = c.phi[i];
    }
    // Worked example: phi 1, 3, 2, 5, 4 gives range 4, mid 3 and data_range 4/4 = 1. n >= 5 from
    // unsteady_check keeps the divisor at 4 or more.
    c.range = c.phi_max - c.phi_min;
    c.mid = (c.phi_max + c.phi_min) * 0.5;
    c.data_range = c.range / static_cast<double>(c.n - 1);

    if (c.report.on()) {
        c.report.line(version_line);
        c.report.line(" New variable");
        c.report.line("          dx          dt         psi");
        for (int i = 0; i < c.n; ++i) c.report.line(fmt_str(L_xtp, c.x[i], c.t[i], c.phi[i]));
        c.report.line(fmt_str(L_max, c.phi_max));
        c.report.line(fmt_str(L_min, c.phi_min));
    }

    c.ier = 0;
    // The start vector is copied into cwork as well, so the first trial starts from it.
    c.coef[0] = c.mid;
    c.coef[1] = 0.0;
    c.coef[2] = 0.0;
    c.coef[3] = 2.0;
    c.coef[4] = 2.0;
    for (int k = 0; k < 5; ++k) c.cwork[k] = c.coef[k];

    // The report head has already been written and coef keeps the start vector. The returned true
    // tells the caller to stop with ier 0.
    if (c.range < 1e-20) {
        for (int i = 0; i < c.n; ++i) uloc[i] = 3e-20;
        return true;
    }
    return false;
}

UnsteadyTrial unsteady_trial(UnsteadyCall& c, const UnsteadyKernelSet& kernels, int ifit, int wm,
                             int start_flag, bool two_term_ratio) {
    static const FortranLayout L_title = fmt_parse("(TR1,A,A)");
    static const FortranLayout L_fail = fmt_parse("(TR1,A)");
    static const FortranLayout L_values = fmt_parse("(6(1P,E12.4))");
    static const FortranLayout L_values7 = fmt_parse("(7(1P,E12.4))");

    const UnsteadyKind& kind = unsteady_kind(ifit);
    auto& cw = c.cwork;

    // Start values.
    if (wm >= 2 && ifit <= 6)
        for (int k = 0; k < 5; ++k) cw[k] = c.coef[k];
    // While no fit is accepted, best_std stays at 1e30, and a NaN also fails the test, so cwork
    // restarts from the kind's own start vector.
    if (!(c.best_std < 1e30)) cw = {c.mid, 0.0, 0.0, kind.start4, kind.start5};
    // Only the unweighted trial writes the fixed exponents. Later weight kinds of the same kind
    // start from whatever it left in cwork.
    if (wm == 0) {
        if (kind.fixed4) cw[3] = kind.start4;
        if (kind.fixed5) cw[4] = kind.start5;
    }

    int status;
    double sd = 1e30;
    // cws views cwork, so the kernel's coefficients land in cwork and stay there for
    // unsteady_accept or the next trial.
    const std::span<double, 5> cws(cw);
    // A plain kernel reads the status as its weight kind and uses the work array w. A robust
    // wrapper gets start_flag as its status and wm as its weighting.
    if (wm < 2) {
        status = wm;
        kernels.fit[ifit](c.phi, c.x, c.t, c.w, cws, sd, c.n, status, &c.powers);
    } else {
        status = start_flag;
        kernels.rob[ifit](c.phi, c.x, c.t, cws, sd, c.n, status, wm, &c.powers);
    }
    if (status == 0) {
        bool finite = std::isfinite(sd);
        for (double v : cw) finite = finite && std::isfinite(v);
        if (!finite) {
            status = 1;
            sd = 1e30;
        }
    }

    double nw_std = 0.0;
    const bool ratio = two_term_ratio && kind.two_term;
    // For weight kind 0 the fit's deviation is already unweighted. Other weight kinds recompute it
    // from cwork without weights.
    if (ratio) nw_std = wm == 0 ? sd : stdev_unstd(ifit, c.n, c.x, c.t, c.phi, cw);

    if (c.report.on()) {
        if (wm == 0) c.report.line("");
        c.report.line(fmt_str(L_title, kind.title, unsteady_weight_suffix(ifit, wm)));
        if (status != 0) {
            // A failing plain trial of an imposed-order or two-term kind (ifit 7..15) reports "
            // Singular matrix" instead of the kind's failure text.
            if (ifit >= 7 && wm < 2)
                c.report.line(" Singular matrix");
            else
                c.report.line(fmt_str(L_fail, kind.failure));
        } else if (ratio) {
            // The seventh number is the unweighted deviation over data_range. For example, nw_std
            // 0.02 with data_range 0.5 prints 0.04.
            c.report.line(fmt_str(L_values7, cw[0], cw[1], cw[2], cw[3], cw[4], sd, nw_std / c.data_range));
        } else {
            c.report.line(fmt_str(L_values, cw[0], cw[1], cw[2], cw[3], cw[4], sd));
        }
    }
    return {status, sd, nw_std};
}

// The fit_id written here is what unsteady_weight_label later decodes into the weighting label of
// the result block.
void unsteady_accept(UnsteadyCall& c, int ifit, int wm, double sd) {
    for (int k = 0; k < 5; ++k) c.coef[k] = c.cwork[k];
    c.ier = ifit;
    c.best_std = sd;
    c.fit_id = 16 * wm + ifit;
}

// coef keeps its last accepted or start values and uloc is not written.
void unsteady_no_fit(UnsteadyCall& c, int& ier) {
    c.report.line(" Impossible to fit the data, check the input data");
    c.ier = -2;
    ier = -2;
}

void unsteady_finish(UnsteadyCall& c, std::span<double> uloc, double fs, double rp, std::optional<double> nw_std,
                     UnsteadyNoisyRule rule) {
    static const FortranLayout L_noisy = fmt_parse("(' Noisy Data, rp=',1P,E12.2)");
    static const FortranLayout L_guess = fmt_parse("(' Guess of exact solution                    =',1P,E12.4)");
    static const FortranLayout L_const = fmt_parse("(A,1P,E12.4)");
    static const FortranLayout L_order = fmt_parse("(A,F5.1)");
    static const FortranLayout L_fs = fmt_parse("(' Factor of safety                           =',F6.2)");
    static const FortranLayout L_nw = fmt_parse("(' Standard deviation of the fit (no weights) =',1P,E12.4)");
    static const FortranLayout L_sd = fmt_parse("(' Standard deviation of the fit (weighted)   =',1P,E12.4)");
    static const FortranLayout L_rp = fmt_parse("(' Ratio between Std/Data                     =',1P,E12.4)");
    static const FortranLayout L_point = fmt_parse("(' dx=',E12.4,' dt=',E12.4,' phi=',E12.4)");
    static const FortranLayout L_unc = fmt_parse("(' Estimated uncertainty                      =',1P,E12.4)");
    static const FortranLayout L_err = fmt_parse("(' Estimated error                            =',1P,E12.4)");
    static const FortranLayout L_noise = fmt_parse("(' Estimated error noise                      =',1P,E12.4,/)");

    if (rp > 1.0) c.report.line(fmt_str(L_noisy, rp));

    // c.ier set by unsteady_accept names the kind whose formula fit_unstd evaluates and whose
    // labels are printed.
    const UnsteadyKind& kind = unsteady_kind(c.ier);
    const std::span<const double, 5> coef(c.coef);
    for (int i = 0; i < c.n; ++i) {
        // e is the distance of the fit at this point from the guessed exact solution coef[0]. d
        // adds the best deviation to the point's own residual.
        const double f = fit_unstd(c.ier, coef, c.x[i], c.t[i]);
        const double e = std::fabs(coef[0] - f);
        const double d = std::fabs(c.phi[i] - f) + c.best_std;
        if (rp <= 1.0) {
            // Worked example: fs 1.25, e 0.1 and d 0.02 give 0.145.
            uloc[i] = fs * e + d;
        } else if (rule == UnsteadyNoisyRule::uncapped) {
            uloc[i] = (e + d) * fs * rp;  // ((e + d)*Fs)*rp, in this order
        } else {
            // Worked example: rp 2, e + d of 0.12 and range 0.1 give a spread of 0.24, so uloc is
            // fs*0.1.
            const double spread = rp * (e + d);
            // A product that is not a number gives the range: the comparison is false for NaN.
            uloc[i] = fs * (spread < c.range ? spread : c.range);
        }
        // uloc is filled for every point, and only the report lines are skipped when the report is
        // off.
        if (!c.report.on()) continue;
        // The result block header is written once, just before the first point's lines.
        if (i == 0) {
            c.report.line(kind.result_label);
            c.report.line(unsteady_weight_label(c.fit_id));
            c.report.line(fmt_str(L_guess, coef[0]));
            for (int k = 0; k < 4; ++k) {
                const UnsteadyCoefLine& cl = kind.coef_lines[k];
                // Entry k labels coef[k+1]; coef[0] already has its own guess line above.
                c.report.line(fmt_str(cl.order ? L_order : L_const, cl.text, coef[k + 1]));
            }
            c.report.line(fmt_str(L_fs, fs));
            if (nw_std) c.report.line(fmt_str(L_nw, *nw_std));
            c.report.line(fmt_str(L_sd, c.best_std));
            c.report.line(fmt_str(L_rp, rp));
        }
        c.report.line(fmt_str(L_point, c.x[i], c.t[i], c.phi[i]));
        c.report.line(fmt_str(L_unc, uloc[i]));
        c.report.line(fmt_str(L_err, e));
        c.report.line(fmt_str(L_noise, d));
    }
}

}  // namespace velkor
