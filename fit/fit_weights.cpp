#include "fit/fit_weights.h"

#include <cmath>

#include "fit/fit_numerics.h"
#include "fit/tarsel_tools.h"
#include "fit/work_buffer.h"

namespace velkor {

namespace {

constexpr double tiny = 2.2250738585072014e-308;  // smallest positive normal double
constexpr double huber_c = 1.365;
constexpr double bisquare_c = 4.685;
constexpr double inv_bisquare_c = 0.21344717182497333;  // the double nearest to 1/4.685

// Raw robust weights from the absolute residuals r (kind 2 Huber, kind 3 bisquare); returns their sum.
double robust_raw_weights(std::span<const double> r, double m, int weight_mode, std::span<double> v) {
    double sum = 0.0;
    const std::size_t n = r.size();
    if (weight_mode == 2) {
        const double c = huber_c * m;
        for (std::size_t i = 0; i < n; ++i) {
            v[i] = r[i] <= c ? 1.0 : c / r[i];
            sum = sum + v[i];
        }
    } else {
        const double c = bisquare_c * m;
        for (std::size_t i = 0; i < n; ++i) {
            if (r[i] <= c) {  // a residual exactly at the limit gets 0 through u = 1
                // r·(1/4.685)·(1/m), not r/(4.685·m): the scaling is part of the result
                const double u = r[i] * inv_bisquare_c * (1.0 / m);
                const double one_minus = 1.0 - u * u;
                v[i] = one_minus * one_minus;
            } else {
                v[i] = 0.0;
            }
            sum = sum + v[i];
        }
    }
    return sum;
}

}  // namespace

void calc_weights_std(std::span<const double> h, std::span<const double> phi, double phi0, double alfa1,
                      double p1, double alfa2, double p2, int weight_mode, std::span<double> w,
                      PowerStore* powers) {
    const std::size_t n = w.size();
    if (n == 0) return;
    const double dn = static_cast<double>(n);
    for (auto& wi : w) wi = 0.0;

    const bool robust = weight_mode == 2 || weight_mode == 3;
    WorkBuffer<> r(robust ? n : 0);
    double m = 1.0;
    if (robust) {
        if (powers && powers->holds(h.first(n))) {
            WorkBuffer<> scratch(2 * n);
            const double* const hp1 = powers->row(p1, scratch.span().data());
            const double* const hp2 = powers->row(p2, scratch.span().data() + n);
            for (std::size_t i = 0; i < n; ++i)
                r[i] = std::fabs(phi[i] - (phi0 + alfa1 * hp1[i] + alfa2 * hp2[i]));
        } else {
            for (std::size_t i = 0; i < n; ++i)
                r[i] = std::fabs(phi[i] - (phi0 + alfa1 * std::pow(h[i], p1) + alfa2 * std::pow(h[i], p2)));
        }
        rmedian(m, r.span(), static_cast<int>(n));
    }
    // More than half of the points fitted exactly: uniform weights, and no division by the median.
    if (std::fabs(m) <= tiny) {
        for (auto& wi : w) wi = 1.0 / dn;
        return;
    }
    switch (weight_mode) {
        case 0:
            for (auto& wi : w) wi = 1.0 / dn;
            break;
        case 1: {
            double s = 0.0;
            for (std::size_t j = 0; j < n; ++j) s = s + 1.0 / h[j];
            for (std::size_t i = 0; i < n; ++i) w[i] = 1.0 / (h[i] * s);
            break;
        }
        case 2:
        case 3: {
            // The raw weights go into w, then are scaled in place to sum 1.
            const double sum = robust_raw_weights(r.span(), m, weight_mode, w);
            const double scale = 1.0 / sum;
            for (auto& wi : w) wi = wi * scale;
            break;
        }
        default:
            break;
    }
}

void calc_weights_unstd(std::span<const double> x, std::span<const double> t, std::span<const double> phi,
                        std::span<const double, 5> coef, int ifit, int weight_mode, std::span<double> w,
                        SpaceTimePowers* powers) {
    const std::size_t n = w.size();
    if (n == 0) return;
    const double dn = static_cast<double>(n);
    for (auto& wi : w) wi = 0.0;

    switch (weight_mode) {
        case 0:
            for (auto& wi : w) wi = 1.0;
            break;
        case 1: {
            double s = 0.0;
            for (std::size_t j = 0; j < n; ++j) s = s + (1.0 / x[j] + 1.0 / t[j]);
            const double inv_s = 1.0 / s;
            for (std::size_t i = 0; i < n; ++i) w[i] = (1.0 / x[i] + 1.0 / t[i]) * dn * inv_s;
            break;
        }
        case 2:
        case 3: {
            WorkBuffer<> r(n);
            // A kind outside 0..15 takes fit_unstd's own path, which ends the process.
            if (powers && ifit >= 0 && ifit <= 15 && powers->holds(x.first(n), t.first(n))) {
                WorkBuffer<> scratch(2 * n);
                const double* const xp =
                    fit_unstd_has_x_power(ifit) ? powers->x.row(coef[3], scratch.span().data()) : nullptr;
                const double* const tp =
                    fit_unstd_has_t_power(ifit) ? powers->t.row(coef[4], scratch.span().data() + n) : nullptr;
                for (std::size_t i = 0; i < n; ++i)
                    r[i] = std::fabs(phi[i] - fit_unstd_with_powers(ifit, coef, x[i], t[i], xp ? xp[i] : 0.0,
                                                                    tp ? tp[i] : 0.0));
            } else {
                for (std::size_t i = 0; i < n; ++i) r[i] = std::fabs(phi[i] - fit_unstd(ifit, coef, x[i], t[i]));
            }
            double m = 0.0;
            rmedian(m, r.span(), static_cast<int>(n));
            // Exactly fitted data (median residual at machine zero): equal weights, as the steady weights
            // do, instead of bisquare weights that would divide by a zero median.
            if (std::fabs(m) <= tiny) {
                for (auto& wi : w) wi = 1.0;
                break;
            }
            const double sum = robust_raw_weights(r.span(), m, weight_mode, w);
            const double inv_sum = 1.0 / sum;
            for (auto& wi : w) wi = wi * dn * inv_sum;
            break;
        }
        default:
            break;
    }
}

}  // namespace velkor
