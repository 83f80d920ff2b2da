/*
 * Shared steps of the steady procedures. steady_entry checks the count and the series and zeroes
 * uloc; steady_scale then copies the leading n points, scales their steps by the reciprocal of the
 * first step and records the range of the solutions. constant_data_end can end a procedure early
 * when that range is below a threshold, and steady_uncertainty turns the chosen fit into one
 * uncertainty per point. Every report helper writes nothing while the sink is off, and each layout
 * is parsed once into a function-local static.
 */
#include "procedures/steady_common.h"

#include <cmath>
#include <limits>
#include <string>

#include "fit/tarsel_tools.h"
#include "util/fortran_format.h"

namespace velkor {

// uloc is zeroed before any check, so a refused series still leaves its first nmax values 0. The
// checks cover all nmax entries, not only the leading n, so every stored step must be above 0 and
// finite.
bool steady_entry(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, int nmax,
                  int n, int& ier, int min_points) {
    // A non-positive nmax gives m = 0: nothing is zeroed and nothing is checked.
    const std::size_t m = nmax > 0 ? static_cast<std::size_t>(nmax) : 0;
    for (std::size_t i = 0; i < m && i < uloc.size(); ++i) uloc[i] = 0.0;
    if (n > nmax || n < min_points || uloc.size() < m || h.size() < m || phi.size() < m) {
        ier = -1;
        return false;
    }
    // Every step size is scaled by 1/h_1 and enters powers and logarithms; every solution enters the sums.
    for (std::size_t i = 0; i < m; ++i) {
        if (!(h[i] > 0.0) || !std::isfinite(h[i]) || !std::isfinite(phi[i])) {
            ier = -1;
            return false;
        }
    }
    return true;
}

// Precondition: a successful steady_entry, so n is at least 1 and h and phi hold n values, because
// h[0] is read. For example, h = {2, 4, 8} gives r = 0.5 and x = {1, 2, 4}.
SteadySeries steady_scale(std::span<const double> h, std::span<const double> phi, int n) {
    SteadySeries s;
    s.n = n;
    const auto m = static_cast<std::size_t>(n);
    s.x.resize(m);
    s.phi.assign(phi.begin(), phi.begin() + n);
    s.w.assign(m, 0.0);
    s.r = 1.0 / h[0];
    // h_i * (1/h_1), not h_i / h_1: the reciprocal is formed once.
    for (std::size_t i = 0; i < m; ++i) s.x[i] = h[i] * s.r;
    // The extremes start at +infinity and -infinity, so with n = 0 the range phi_max - phi_min is
    // -infinity.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < m; ++i) {
        if (phi[i] < lo) lo = phi[i];
        if (phi[i] > hi) hi = phi[i];
    }
    s.phi_min = lo;
    s.phi_max = hi;
    return s;
}

// wide selects the E16.8 layouts instead of E12.4. The unscaled h is printed beside the scaled x.
// An empty version_line prints no line.
void report_series_head(ReportSink& sink, std::string_view version_line, std::span<const double> h,
                        const SteadySeries& s, bool wide) {
    if (!sink.on()) return;
    static const FortranLayout row12 = fmt_parse("3(1P,E12.4)");
    static const FortranLayout row16 = fmt_parse("3(1P,E16.8)");
    static const FortranLayout largest12 = fmt_parse("(' Largest  value :',1P,E12.4)");
    static const FortranLayout largest16 = fmt_parse("(' Largest  value :',1P,E16.8)");
    static const FortranLayout smallest12 = fmt_parse("(' Smallest value :',1P,E12.4)");
    static const FortranLayout smallest16 = fmt_parse("(' Smallest value :',1P,E16.8)");
    if (!version_line.empty()) sink.line(version_line);
    sink.line(" New variable");
    sink.line("          dx        dx/dx1         psi");
    std::string out;
    for (int i = 0; i < s.n; ++i) {
        out.clear();
        fmt_append(out, wide ? row16 : row12, h[i], s.x[i], s.phi[i]);
        sink.line(out);
    }
    sink.line(fmt_str(wide ? largest16 : largest12, s.phi_max));
    sink.line(fmt_str(wide ? smallest16 : smallest12, s.phi_min));
}

void report_fit4(ReportSink& sink, double phi0, double alfa, double p, double sd) {
    if (!sink.on()) return;
    static const FortranLayout row = fmt_parse("4(1P,E12.4)");
    sink.line(fmt_str(row, phi0, alfa, p, sd));
}

void report_fit5(ReportSink& sink, std::span<const double> values) {
    if (!sink.on()) return;
    static const FortranLayout row = fmt_parse("5(1P,E12.4)");
    std::vector<FmtItem> items(values.begin(), values.end());
    std::string out;
    fmt_write(out, row, items);
    sink.line(out);
}

// Precondition: uloc holds at least nmax values. For example, phi between 1.0 and 1.0+1e-12 with a
// threshold of 1e-10 returns true, with phi0 at the midpoint and alfa 0.
bool constant_data_end(const SteadySeries& s, double threshold, double uloc_value, double p_value,
                       std::span<double> uloc, int nmax, double& p, double& alfa, double& phi0) {
    // Strictly below: a range equal to the threshold is fitted. With n <= 0 the range is -infinity.
    if (!(s.phi_max - s.phi_min < threshold)) return false;
    for (int i = 0; i < nmax; ++i) uloc[i] = uloc_value;
    phi0 = (s.phi_min + s.phi_max) * 0.5;
    p = p_value;
    alfa = 0.0;
    return true;
}

void report_noisy(ReportSink& sink, double rp) {
    if (!sink.on()) return;
    static const FortranLayout noisy = fmt_parse("(' Noisy Data, rp=',1P,E12.2)");
    sink.line(fmt_str(noisy, rp));
}

namespace {

// c.ier (0..3) picks the kind label, and c.fit_id / 10 picks the weight label; fit_id 23, for
// instance, selects " Weights Huber". For the two-term kind 3, alfa and p are printed as the
// first- and second-order constants.
void report_summary(ReportSink& sink, const SteadyChoice& c) {
    static const FortranLayout guess = fmt_parse("(' Guess of exact solution                    =',1P,E12.4)");
    static const FortranLayout error_constant =
        fmt_parse("(' Error constant                             =',1P,E12.4)");
    static const FortranLayout observed = fmt_parse("(' Observed order of grid convergence       p =',F5.1)");
    static const FortranLayout imposed = fmt_parse("(' Imposed order of grid convergence        p =',F5.1)");
    static const FortranLayout first = fmt_parse("(' First order error constant                 =',1P,E12.4)");
    static const FortranLayout second = fmt_parse("(' Second order error constant                =',1P,E12.4)");
    static const FortranLayout safety = fmt_parse("(' Factor of safety                           =',F6.2)");
    static const FortranLayout sd_plain =
        fmt_parse("(' Standard deviation of the fit (no weights) =',1P,E12.4)");
    static const FortranLayout sd_weighted =
        fmt_parse("(' Standard deviation of the fit (weighted)   =',1P,E12.4)");
    static const FortranLayout ratio = fmt_parse("(' Ratio between Std/Data                     =',1P,E12.4)");

    static constexpr std::string_view kind_label[] = {" p determined", " p=1 imposed", " p=2 imposed",
                                                      " 2 terms expansion"};
    static constexpr std::string_view weight_label[] = {" No weights", " Weights hi", " Weights Huber",
                                                        " Weights Bisquare"};
    sink.line(kind_label[c.ier]);
    sink.line(weight_label[c.fit_id / 10]);
    sink.line(fmt_str(guess, c.phi0));
    if (c.ier == 3) {
        sink.line(fmt_str(first, c.alfa));
        sink.line(fmt_str(second, c.p));
    } else {
        sink.line(fmt_str(error_constant, c.alfa));
        sink.line(fmt_str(c.ier == 0 ? observed : imposed, c.p));
    }
    sink.line(fmt_str(safety, c.safety_factor));
    if (c.show_nw_std) sink.line(fmt_str(sd_plain, c.nw_std));
    sink.line(fmt_str(sd_weighted, c.best_std));
    sink.line(fmt_str(ratio, c.rp));
}

// The point number is narrowed to a 32-bit integer for the I4 field.
void report_point(ReportSink& sink, int i, double h, double phi, double u, double err, double noise) {
    static const FortranLayout grid = fmt_parse("(' Grid',I4,' dx=',F8.2,' phi=',1P,E12.3)");
    static const FortranLayout uncertainty =
        fmt_parse("(' Estimated uncertainty                      =',1P,E12.4)");
    static const FortranLayout error = fmt_parse("(' Estimated error                            =',1P,E12.4)");
    static const FortranLayout error_noise =
        fmt_parse("(' Estimated error noise                      =',1P,E12.4)");
    sink.line(fmt_str(grid, static_cast<std::int32_t>(i), h, phi));
    sink.line(fmt_str(uncertainty, u));
    sink.line(fmt_str(error, err));
    sink.line(fmt_str(error_noise, noise));
    sink.line("");
}

}  // namespace

// Runs over all nmax points, not only the fitted n. err is the distance between the fitted form at
// x_i and phi0, and noise adds the point's residual to best_std. For example, fs = 1.25, err =
// 0.01, noise = 0.002 and rp = 0.5 (not noisy) give u = 0.0145. Under the capped rule, rp = 2 and
// range 0.01 give spread 0.024, capped to 0.01, so u = 0.0125.
void steady_uncertainty(std::span<const double> h, std::span<const double> phi, std::span<double> uloc,
                        int nmax, const SteadySeries& s, const SteadyChoice& c, NoisyRule rule,
                        ReportSink& sink) {
    const double range = s.phi_max - s.phi_min;
    const double fs = c.safety_factor;
    const double rp = c.rp;
    // A ratio that is not a number counts as noisy data.
    const bool noisy = rule == NoisyRule::capped_from_one ? !(rp < 1.0) : !(rp <= 1.0);
    for (int i = 0; i < nmax; ++i) {
        const double xi = h[i] * s.r;
        const double f = fit_std(c.ier, c.phi0, c.alfa, c.p, xi);
        const double err = std::fabs(c.phi0 - f);
        const double noise = std::fabs(phi[i] - f) + c.best_std;
        double u;
        if (!noisy) {
            u = fs * err + noise;
        } else if (rule == NoisyRule::uncapped_above_one) {
            u = ((err + noise) * fs) * rp;  // this grouping, not fs * rp * (err + noise)
        } else {
            const double spread = rp * (err + noise);
            u = fs * (spread <= range ? spread : range);  // the product when it equals the range
        }
        uloc[i] = u;
        if (sink.on()) {
            // The summary is written once, before the first point, so an nmax of 0 or below writes
            // no report at all.
            if (i == 0) report_summary(sink, c);
            report_point(sink, i + 1, h[i], phi[i], u, err, noise);
        }
    }
}

}  // namespace velkor
