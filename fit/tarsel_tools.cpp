#include "fit/tarsel_tools.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "util/fortran_format.h"
#include "util/quiet_stop.h"

namespace velkor {

namespace {

// A fit kind outside the defined ones is a programming error of the caller: one free-format message
// line on standard output, then a stop of the whole process with the error status.
[[noreturn, gnu::cold, gnu::noinline]] void stop_bad_kind(std::string_view routine, int ifit) {
    const std::string head = "Error in " + std::string(routine) + ": ifit value ";
    const std::string line = fmt_free(head, static_cast<std::int32_t>(ifit), " not implemented");
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    quiet_stop(StopStatus::error);
}

constexpr double tiny = 2.2250738585072014e-308;  // smallest positive normal double

}  // namespace

double fit_std(int ifit, double phi0, double alfa, double p, double h) {
    switch (ifit) {
        case 0: return phi0 + alfa * std::pow(h, p);
        case 1: return phi0 + alfa * h;
        case 2: return phi0 + alfa * (h * h);        // the square as a product, not pow
        case 3: return (phi0 + alfa * h) + p * (h * h);
        default: stop_bad_kind("fit_std", ifit);
    }
}

double fit_unstd_with_powers(int ifit, std::span<const double, 5> coef, double x, double t, double xc4, double tc5) {
    const double c1 = coef[0], c2 = coef[1], c3 = coef[2], c4 = coef[3], c5 = coef[4];
    // The sums are grouped as written; regrouping changes the last bit.
    switch (ifit) {
        case 0: case 1: case 2: case 4: case 5: case 7: case 8: case 9: case 10:
            return (c1 + c2 * xc4) + c3 * tc5;
        case 3: case 11: case 12:
            return ((c1 + c2 * x) + c4 * x * x) + c3 * tc5;
        case 6: case 13: case 14:
            return (c1 + c2 * xc4) + (c3 * t + c5 * t * t);
        case 15:
            return ((c4 * x * x + c3 * t) + (c1 + c2 * x)) + c5 * t * t;
        default: stop_bad_kind("fit_unstd", ifit);
    }
}

bool fit_unstd_has_x_power(int ifit) { return ifit != 3 && ifit != 11 && ifit != 12 && ifit != 15; }

bool fit_unstd_has_t_power(int ifit) { return ifit != 6 && ifit != 13 && ifit != 14 && ifit != 15; }

double fit_unstd(int ifit, std::span<const double, 5> coef, double x, double t) {
    if (ifit < 0 || ifit > 15) stop_bad_kind("fit_unstd", ifit);
    const double xc4 = fit_unstd_has_x_power(ifit) ? std::pow(x, coef[3]) : 0.0;
    const double tc5 = fit_unstd_has_t_power(ifit) ? std::pow(t, coef[4]) : 0.0;
    return fit_unstd_with_powers(ifit, coef, x, t, xc4, tc5);
}

void error_iterative(double& err_it, std::span<const double> dphi, double& p, double& dphi_fit, int iend,
                     int in1, int niter, int& ier) {
    // A window shorter than 3 leaves no scatter to measure (and, for one point, no slope).
    if (in1 < 3 || iend - in1 < 0 || iend > niter) {
        ier = -1;
        err_it = -1e10;
        return;
    }
    const int first = iend - in1;  // 0-based index of the window's first point
    bool all_tiny = true;
    // log10 of a change, with zero, negative, subnormal and NaN changes lifted to the smallest normal
    // double (written so that a NaN takes the replacement) and an infinite one cut to the largest double.
    auto y_at = [&](int i) {
        double d = dphi[first + i];
        if (!(d >= tiny)) d = tiny;
        if (d > DBL_MAX) d = DBL_MAX;
        return std::log10(d);
    };

    double sy = 0.0, sx = 0.0, sxy = 0.0, sxx = 0.0;
    for (int i = 0; i < in1; ++i) {
        if (dphi[first + i] > tiny) all_tiny = false;
        const double y = y_at(i);
        const double x = static_cast<double>(i);
        sy = sy + y;
        sx = sx + x;
        sxy = sxy + x * y;
        sxx = sxx + x * x;
    }
    const double m = static_cast<double>(in1);
    double b = (m * sxy - sy * sx) / (m * sxx - sx * sx);
    p = b;
    double a = (sy - sx * b) / m;

    double ssr = 0.0;
    for (int i = 0; i < in1; ++i) {
        const double r = y_at(i) - (a + static_cast<double>(i) * b);
        ssr = ssr + r * r;
    }
    const double s = std::sqrt(ssr / static_cast<double>(in1 - 2));

    double t = b + 2.0 * s / static_cast<double>(in1 - 1);
    if (t > 0.0) t = b + s / static_cast<double>(in1 - 1);
    a = a + s;
    if (t < 0.0) {
        b = t;
        p = t;
    }
    dphi_fit = std::pow(10.0, a + static_cast<double>(in1 - 1) * b);

    if (all_tiny) {
        // Every change is at machine zero: converged, nothing left to sum.
        ier = 0;
        err_it = 0.0;
        return;
    }
    const double denom = 1.0 - std::pow(10.0, b);
    // A slope that is positive, or so close to zero that 1 − 10^b is not positive, is divergence; the
    // negated test also sends a NaN slope there instead of reporting an undefined error as converged.
    if (b > 0.0 || !(denom > 0.0)) {
        ier = 1;
        err_it = 1e20;
        return;
    }
    ier = 0;
    err_it = dphi_fit / denom;
}

}  // namespace velkor
