// calc_ordp: the observed order of one series without weights, with fall-back to p = 1 and p = 2, and its
// report in "report_std.out".
#include <cmath>
#include <string>

#include "fit/fit_points.h"
#include "fit/power_store.h"
#include "fit/report_unit.h"
#include "fit/steady_kernels.h"
#include "fit/work_buffer.h"
#include "util/fortran_format.h"

namespace velkor {

namespace {

// One line of four values.
void fit_line(ReportSink& sink, double phi0, double alfa, double p, double sd) {
    static const FortranLayout L = fmt_parse("(4(1P,E12.4))");
    if (sink.on()) sink.line(fmt_str(L, phi0, alfa, p, sd));
}

// A line of one value in its layout.
void value_line(ReportSink& sink, const FortranLayout& layout, double v) {
    if (sink.on()) sink.line(fmt_str(layout, v));
}

}  // namespace

void calc_ordp(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi, double& p,
               double& alfa, double& phi0, int nmax, int n, int& ier, bool report) {
    // A series it cannot use: more points than nmax allows, fewer than the two that its fixed-order fits
    // need, a scaled step size that is not above 0 or not finite (a step of 0 or not a number, steps of both
    // signs, a first step whose inverse overflows; steps all below 0 scale to the positive series), a
    // solution that is not finite. Nothing is written and no report is made.
    const auto un = static_cast<std::size_t>(n > 0 ? n : 0);
    if (n > nmax || n < fixed_order_unknowns || h.size() < un || phi.size() < un) {
        ier = -1;
        return;
    }
    WorkBuffer<> x(un), w(un);
    double phi_max = -HUGE_VAL, phi_min = HUGE_VAL;
    const double r = 1.0 / h[0];
    for (int i = 0; i < n; ++i) {
        x[i] = h[i] * r;  // h·(1/h1), not h/h1
        if (!usable_step(x[i]) || !std::isfinite(phi[i])) {
            ier = -1;
            return;
        }
        if (phi[i] > phi_max) phi_max = phi[i];
        if (phi[i] < phi_min) phi_min = phi[i];
    }

    ReportSink sink("report_std.out", report);
    if (sink.on()) {
        static const FortranLayout L3 = fmt_parse("(3(1P,E12.4))");
        sink.line(" New variable");
        sink.line("          dx        dx/dx1         psi");
        for (int i = 0; i < n; ++i) sink.line(fmt_str(L3, h[i], x[i], phi[i]));
        static const FortranLayout Lmax = fmt_parse("(' Largest  value :',1P,E12.4)");
        static const FortranLayout Lmin = fmt_parse("(' Smallest value :',1P,E12.4)");
        value_line(sink, Lmax, phi_max);
        value_line(sink, Lmin, phi_min);
    }

    ier = 0;
    if (phi_max - phi_min < 1e-20) {
        phi0 = (phi_min + phi_max) * 0.5;
        p = 2.0;
        alfa = 0.0;
        return;
    }

    const std::span<const double> xs = x.span();
    // The free-order fit and the two fixed-order fits raise the same scaled steps: one store for the three.
    PowerStore powers(xs);
    double pf = 0.0, af = 0.0, f0 = 0.0, sdf = 0.0;
    int status = 0;
    pfitlw(limits, xs, phi, w.span(), pf, af, f0, sdf, n, n, status, &powers);
    sink.line(" Fit p, no weights");

    const char* choice;
    double sd_chosen;
    if (status == 0) {
        fit_line(sink, f0, af, pf, sdf);
        ier = 0;
        p = pf;
        alfa = af;
        phi0 = f0;
        sd_chosen = sdf;
        choice = " p determined";
    } else {
        sink.line(" Impossible to obtain p");
        // Both fixed-order fits start from the constant fit, so a singular one still has defined values.
        const double mid = (phi_min + phi_max) * 0.5;
        double a1 = 0.0, ph1 = mid, sd1 = 0.0;
        int st = 0;
        pfitpw(limits, xs, phi, w.span(), 1.0, a1, ph1, sd1, n, n, st, &powers);
        sink.line(" Fit p=1, No weights");
        fit_line(sink, ph1, a1, 1.0, sd1);

        double a2 = 0.0, ph2 = mid, sd2 = 0.0;
        st = 0;
        pfitpw(limits, xs, phi, w.span(), 2.0, a2, ph2, sd2, n, n, st, &powers);
        sink.line(" Fit p=2, No weights");
        fit_line(sink, ph2, a2, 2.0, sd2);

        if (sd1 > sd2) {  // strictly: a tie keeps p = 1
            ier = 2;
            p = 2.0;
            alfa = a2;
            phi0 = ph2;
            sd_chosen = sd2;
            choice = " p=2 imposed";
        } else {
            ier = 1;
            p = 1.0;
            alfa = a1;
            phi0 = ph1;
            sd_chosen = sd1;
            choice = " p=1 imposed";
        }
    }

    if (sink.on()) {
        static const FortranLayout Lphi0 = fmt_parse("(' Guess of exact solution           =',1P,E12.4)");
        static const FortranLayout Lalfa = fmt_parse("(' Error constant                    =',1P,E12.4)");
        static const FortranLayout Lp = fmt_parse("(' Observed order of grid convergence=',F5.1)");
        static const FortranLayout Lsd = fmt_parse("(' Standard deviation of the fit     =',1P,E12.4)");
        sink.line(choice);
        value_line(sink, Lphi0, phi0);
        value_line(sink, Lalfa, alfa);
        value_line(sink, Lp, p);
        value_line(sink, Lsd, sd_chosen);
    }
}

}  // namespace velkor
