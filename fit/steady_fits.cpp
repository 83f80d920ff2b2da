// Steady power-law fits: pfitlw (free order), psumw (one evaluation of the order search), pfitpw (given
// order) and pfit12w (two terms).
#include <cmath>

#include "fit/fit_numerics.h"
#include "fit/fit_weights.h"
#include "fit/scan_powers.h"
#include "fit/steady_kernels.h"
#include "fit/work_buffer.h"

namespace velkor {

namespace {

constexpr double pfitlw_fail_sd = 1e10;
constexpr double fail_sd = 1e30;

// What the order search needs at one exponent q.
struct OrderEval {
    double shp, sfhp, sh2p, shpl, sfhpl, sh2pl;
    double alfa, phi0, f;
};

// h_i^q and h_i^(2q). The reference point has h = 1, where pow is exactly 1 for every exponent: the calls
// are skipped there.
inline void powers_at(double q, std::span<const double> h, int n, double* hq, double* h2q) {
    const double q2 = 2.0 * q;
    for (int i = 0; i < n; ++i) {
        const bool unit = h[i] == 1.0;
        hq[i] = unit ? 1.0 : std::pow(h[i], q);
        h2q[i] = unit ? 1.0 : std::pow(h[i], q2);  // h^(2q) by one pow, not (h^q)²
    }
}

// The sums of the order search from the powers at one exponent, with the per-call values hoisted: ln h_i,
// w_i·phi_i and sf = Σ w_i·phi_i do not depend on q. The products keep the left-to-right order
// w·phi·h^q·ln h, so the hoisting does not change a bit.
OrderEval evaluate_order(const double* hq, const double* h2q, std::span<const double> lnh,
                         std::span<const double> w, std::span<const double> wphi, double sf, int n) {
    OrderEval e{0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        e.shp = e.shp + w[i] * hq[i];
        e.sfhp = e.sfhp + wphi[i] * hq[i];
        e.sh2p = e.sh2p + w[i] * h2q[i];
        e.shpl = e.shpl + w[i] * hq[i] * lnh[i];
        e.sfhpl = e.sfhpl + wphi[i] * hq[i] * lnh[i];
        e.sh2pl = e.sh2pl + w[i] * h2q[i] * lnh[i];
    }
    const double denom = e.sh2p - e.shp * e.shp;
    // A zero denominator (every h equal) has no slope: the constant fit, and no division by zero.
    e.alfa = denom == 0.0 ? 0.0 : (e.sfhp - sf * e.shp) / denom;
    e.phi0 = sf - e.alfa * e.shp;
    e.f = e.sfhpl - (e.alfa * e.sh2pl + e.phi0 * e.shpl);
    return e;
}

// The scan exponent k·0.01 (sign 0) or k·(−0.01) (sign 1): a counted k times the step, never a sum.
inline double scan_exponent(int sign, int k) { return static_cast<double>(k) * (sign == 0 ? 0.01 : -0.01); }

// n·Σ w_i·r_i² with r_i = phi_i − (phi0 + alfa·h_i^p).
double weighted_squares(std::span<const double> h, std::span<const double> phi, std::span<const double> w,
                        double p, double alfa, double phi0, int n) {
    const double dn = static_cast<double>(n);
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const double r = phi[i] - (phi0 + alfa * std::pow(h[i], p));
        s = s + dn * w[i] * (r * r);
    }
    return s;
}

// Deviation from n·Σ w r² with `params` fitted coefficients; small series keep the raw sum.
double deviation(double s, int n, int params) {
    return n > params ? std::sqrt(s / static_cast<double>(n - params)) : s;
}

bool all_finite(std::initializer_list<double> v) {
    for (double x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

}  // namespace

namespace {

void pfitlw_core(const KernelLimits& limits, ScanPowers* powers, std::span<const double> h,
                 std::span<const double> phi, std::span<double> w, double& p, double& alfa, double& phi0,
                 double& sd, int n, int& ier) {
    sd = pfitlw_fail_sd;
    if (n < 1) {
        ier = 1;
        return;
    }
    const auto un = static_cast<std::size_t>(n);
    calc_weights_std(h.first(un), phi.first(un), phi0, alfa, p, 0.0, 0.0, ier, w.first(un));

    WorkBuffer<> lnh(un), wphi(un);
    double sf = 0.0;
    bool all_equal = true;
    for (int i = 0; i < n; ++i) {
        lnh[i] = std::log(h[i]);
        wphi[i] = w[i] * phi[i];
        sf = sf + wphi[i];
        if (h[i] != h[0]) all_equal = false;
    }
    // F and the coefficients at any exponent (the bisection midpoints) ...
    WorkBuffer<> pw(2 * un);
    auto eval = [&](double q) {
        powers_at(q, h, n, pw.span().data(), pw.span().data() + n);
        return evaluate_order(pw.span().data(), pw.span().data() + n, lnh.span(), w, wphi.span(), sf, n);
    };
    // ... and at the scan exponents, whose powers may come from a table shared by the passes of a
    // robust fit.
    if (powers && powers->n != n) {
        *powers = ScanPowers{};
        powers->n = n;
    }
    auto eval_scan = [&](int sign, int k) {
        if (!powers) return eval(scan_exponent(sign, k));
        auto& rows = powers->rows[sign];
        int& filled = powers->filled[sign];
        if (k > filled) {
            rows.resize(static_cast<std::size_t>(k) * 2 * un);
            for (int j = filled + 1; j <= k; ++j) {
                double* row = rows.data() + static_cast<std::size_t>(j - 1) * 2 * un;
                powers_at(scan_exponent(sign, j), h, n, row, row + n);
            }
            filled = k;
        }
        const double* row = rows.data() + static_cast<std::size_t>(k - 1) * 2 * un;
        return evaluate_order(row, row + n, lnh.span(), w, wphi.span(), sf, n);
    };

    double last_alfa = 0.0, last_phi0 = sf;
    // Equal step sizes (or one point) leave nothing to fit an order to: straight to the no-bracket end,
    // with the constant fit.
    if (!all_equal) {
        // Positive scan: q = k·0.01 by multiplication of the counted k, never an accumulated sum.
        double prev = eval_scan(0, 1).f, prev_q = 0.01;
        for (int k = 2; k <= 800; ++k) {
            const double q = scan_exponent(0, k);
            const OrderEval e = eval_scan(0, k);
            if (prev * e.f <= 0.0) {
                // Bisection between q and the previous exponent.
                double a = q, fa = e.f, b = prev_q;
                int midpoints = 0;
                double m;
                OrderEval em;
                do {
                    m = (a + b) * 0.5;
                    em = eval(m);
                    ++midpoints;
                    if (fa * em.f > 0.0) {
                        a = m;
                        fa = em.f;
                    } else {
                        b = m;
                    }
                } while (std::fabs(a - b) > 1e-12 && midpoints < limits.bisection_steps);

                const double s = weighted_squares(h, phi, w, m, em.alfa, em.phi0, n);
                const double dev = deviation(s, n, 3);
                if (!all_finite({m, em.alfa, em.phi0, dev})) {
                    // A fit that is not finite is no fit: fail, keeping the entry coefficients.
                    ier = 1;
                    return;
                }
                ier = 0;
                p = m;
                alfa = em.alfa;
                phi0 = em.phi0;
                sd = dev;
                return;
            }
            prev = e.f;
            prev_q = q;
        }

        // Negative scan: q = k·(−0.01).
        prev = eval_scan(1, 1).f;
        for (int k = 2; k <= 800; ++k) {
            const OrderEval e = eval_scan(1, k);
            if (prev * e.f <= 0.0) {
                p = -0.01;
                alfa = e.alfa;
                phi0 = e.phi0;
                ier = 2;
                return;
            }
            prev = e.f;
            last_alfa = e.alfa;
            last_phi0 = e.phi0;
        }
    }

    // No bracket: the fit at −8.00; status by the sign changes of the successive differences of phi.
    alfa = last_alfa;
    phi0 = last_phi0;
    int changes = 0;
    for (int i = 1; i + 1 < n; ++i)
        if ((phi[i] - phi[i - 1]) * (phi[i + 1] - phi[i]) < 0.0) ++changes;
    ier = changes < n / 3 ? 3 : 1;  // integer division, truncating
    p = 800.0 * -0.01;
}

}  // namespace

void pfitlw(const KernelLimits& limits, std::span<const double> h, std::span<const double> phi,
            std::span<double> w, double& p, double& alfa, double& phi0, double& sd, int /*nd*/, int n,
            int& ier) {
    pfitlw_core(limits, nullptr, h, phi, w, p, alfa, phi0, sd, n, ier);
}

void pfitlw_with_powers(const KernelLimits& limits, ScanPowers& powers, std::span<const double> h,
                        std::span<const double> phi, std::span<double> w, double& p, double& alfa,
                        double& phi0, double& sd, int /*nd*/, int n, int& ier) {
    pfitlw_core(limits, &powers, h, phi, w, p, alfa, phi0, sd, n, ier);
}

void psumw(const KernelLimits& /*limits*/, std::span<const double> h, std::span<const double> phi,
           std::span<const double> w, double p, double& alfa, double& phi0, double& shp, double& sfhp,
           double& sh2p, double& sf, double& shpl, double& sfhpl, double& sh2pl, int /*nd*/, int n) {
    const auto un = static_cast<std::size_t>(n > 0 ? n : 0);
    WorkBuffer<> lnh(un), wphi(un);
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        lnh[i] = std::log(h[i]);
        wphi[i] = w[i] * phi[i];
        s = s + wphi[i];
    }
    WorkBuffer<> pw(2 * un);
    powers_at(p, h, n, pw.span().data(), pw.span().data() + n);
    const OrderEval e = evaluate_order(pw.span().data(), pw.span().data() + n, lnh.span(), w, wphi.span(), s, n);
    shp = e.shp;
    sfhp = e.sfhp;
    sh2p = e.sh2p;
    sf = s;
    shpl = e.shpl;
    sfhpl = e.sfhpl;
    sh2pl = e.sh2pl;
    alfa = e.alfa;
    phi0 = e.phi0;
}

void pfitpw(const KernelLimits& /*limits*/, std::span<const double> h, std::span<const double> phi,
            std::span<double> w, double p, double& alfa, double& phi0, double& sd, int /*nd*/, int n,
            int& ier) {
    if (n < 1) {
        sd = fail_sd;
        ier = 1;
        return;
    }
    const auto un = static_cast<std::size_t>(n);
    calc_weights_std(h.first(un), phi.first(un), phi0, alfa, p, 0.0, 0.0, ier, w.first(un));

    double s1 = 0.0, s2 = 0.0, sf = 0.0, sf1 = 0.0;
    const double p2 = 2.0 * p;
    for (int i = 0; i < n; ++i) {
        const double hp = std::pow(h[i], p);
        s1 = s1 + w[i] * hp;
        s2 = s2 + w[i] * std::pow(h[i], p2);  // h^(2p) by one pow
        sf = sf + w[i] * phi[i];
        sf1 = sf1 + w[i] * phi[i] * hp;
    }
    const double d = s2 - s1 * s1;
    if (std::fabs(d) < 1e-16) {
        sd = fail_sd;
        ier = 1;
        return;
    }
    const double inv_d = 1.0 / d;  // multiplied by 1/D, not divided by D
    const double new_phi0 = (s2 * sf - s1 * sf1) * inv_d;
    const double new_alfa = (sf1 - s1 * sf) * inv_d;
    const double dev = deviation(weighted_squares(h, phi, w, p, new_alfa, new_phi0, n), n, 2);
    if (!all_finite({new_phi0, new_alfa, dev})) {
        sd = fail_sd;
        ier = 1;
        return;
    }
    phi0 = new_phi0;
    alfa = new_alfa;
    sd = dev;
    ier = 0;
}

void pfit12w(const KernelLimits& /*limits*/, std::span<const double> h, std::span<const double> phi,
             std::span<double> w, double& s12, double& sd, double& phi0, double& alfa_1, double& alfa_2,
             int /*nd*/, int n, int& ier) {
    if (n < 1) {
        sd = fail_sd;
        ier = 1;
        return;
    }
    const auto un = static_cast<std::size_t>(n);
    calc_weights_std(h.first(un), phi.first(un), phi0, alfa_1, 1.0, alfa_2, 2.0, ier, w.first(un));

    double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, t0 = 0.0, t1 = 0.0, t2 = 0.0;
    for (int i = 0; i < n; ++i) {
        // Powers by repeated products.
        const double x = h[i], x2 = x * x, x3 = x2 * x, x4 = x3 * x;
        s1 = s1 + w[i] * x;
        s2 = s2 + w[i] * x2;
        s3 = s3 + w[i] * x3;
        s4 = s4 + w[i] * x4;
        t0 = t0 + w[i] * phi[i];
        t1 = t1 + w[i] * phi[i] * x;
        t2 = t2 + w[i] * phi[i] * x2;
    }
    // The weights sum to 1, so 1 stands for Σw. Symmetric, so the column order equals the row order.
    double a[9] = {1.0, s1, s2, s1, s2, s3, s2, s3, s4};
    double b[3] = {t0, t1, t2};
    int gier = 0;
    gauss(a, b, 3, 3, gier);
    if (gier != 0) {
        sd = fail_sd;
        ier = 1;
        return;
    }
    const double c0 = b[0], c1 = b[1], c2 = b[2];
    const double dn = static_cast<double>(n);
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const double r = phi[i] - (c0 + c1 * h[i] + c2 * (h[i] * h[i]));
        s = s + dn * w[i] * (r * r);
    }
    const double dev = deviation(s, n, 3);
    if (!all_finite({c0, c1, c2, dev})) {
        sd = fail_sd;
        ier = 1;
        return;
    }
    ier = 0;
    s12 = c1 + c2;
    sd = dev;
    phi0 = c0;
    alfa_1 = c1;
    alfa_2 = c2;
}

}  // namespace velkor
