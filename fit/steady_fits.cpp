// Steady power-law fits: pfitlw (free order), psumw (one evaluation of the order search), pfitpw (given
// order) and pfit12w (two terms).
#include <cmath>

#include "fit/fit_numerics.h"
#include "fit/fit_points.h"
#include "fit/fit_weights.h"
#include "fit/power_store.h"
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

// F of evaluate_order at 2·P exponents at once, for the order scan: a pair of doubles per sum and pair of
// exponents, each element taking exactly the operations of evaluate_order in its order (element-wise
// products and sums round as the scalar ones do, and no product is fused into a sum), so each F has the
// bits evaluate_order gives; only the independent sums of the 2·P exponents advance together.
// hq[j], h2q[j] hold the powers at exponent j.
using DoublePair = double __attribute__((vector_size(16)));

template <int P>
void evaluate_f_block(const double* const* hq, const double* const* h2q, std::span<const double> lnh,
                      std::span<const double> w, std::span<const double> wphi, double sf, int n, double* f) {
    DoublePair shp[P] = {}, sfhp[P] = {}, sh2p[P] = {}, shpl[P] = {}, sfhpl[P] = {}, sh2pl[P] = {};
    for (int i = 0; i < n; ++i) {
        const DoublePair wi{w[i], w[i]}, wpi{wphi[i], wphi[i]}, li{lnh[i], lnh[i]};
        for (int j = 0; j < P; ++j) {
            const DoublePair q{hq[2 * j][i], hq[2 * j + 1][i]}, q2{h2q[2 * j][i], h2q[2 * j + 1][i]};
            shp[j] = shp[j] + wi * q;
            sfhp[j] = sfhp[j] + wpi * q;
            sh2p[j] = sh2p[j] + wi * q2;
            shpl[j] = shpl[j] + wi * q * li;
            sfhpl[j] = sfhpl[j] + wpi * q * li;
            sh2pl[j] = sh2pl[j] + wi * q2 * li;
        }
    }
    const DoublePair zero{}, sfv{sf, sf};
    for (int j = 0; j < P; ++j) {
        const DoublePair denom = sh2p[j] - shp[j] * shp[j];
        // The quotient of an element with a zero denominator is computed but not taken.
        const DoublePair alfa = denom == zero ? zero : (sfhp[j] - sfv * shp[j]) / denom;
        const DoublePair phi0 = sfv - alfa * shp[j];
        const DoublePair fj = sfhpl[j] - (alfa * sh2pl[j] + phi0 * shpl[j]);
        f[2 * j] = fj[0];
        f[2 * j + 1] = fj[1];
    }
}

// n·Σ w_i·r_i² with r_i = phi_i − (phi0 + alfa·h_i^p), hp holding h_i^p.
double weighted_squares(const double* hp, std::span<const double> phi, std::span<const double> w, double alfa,
                        double phi0, int n) {
    const double dn = static_cast<double>(n);
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const double r = phi[i] - (phi0 + alfa * hp[i]);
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

// pfitlw with every power from `ps`, a store bound to h[0..n).
void pfitlw_core(const KernelLimits& limits, PowerStore& ps, std::span<const double> h, std::span<const double> phi,
                 std::span<double> w, double& p, double& alfa, double& phi0, double& sd, int n, int& ier) {
    const auto un = static_cast<std::size_t>(n);
    calc_weights_std(h.first(un), phi.first(un), phi0, alfa, p, 0.0, 0.0, ier, w.first(un), &ps);

    WorkBuffer<> lnh(un), wphi(un);
    double sf = 0.0;
    bool all_equal = true;
    for (int i = 0; i < n; ++i) {
        lnh[i] = std::log(h[i]);
        wphi[i] = w[i] * phi[i];
        sf = sf + wphi[i];
        if (h[i] != h[0]) all_equal = false;
    }
    // Scratch rows for powers the store does not keep (when it is full).
    WorkBuffer<> scratch(2 * un);
    double* const s1 = scratch.span().data();
    double* const s2 = s1 + n;
    // F and the coefficients at the bisection midpoint number j; h^(2q) is its own power, not (h^q)²: the
    // row of the exponent 2.0·q. The passes of a robust fit bisect the same bracket, mostly through the
    // same midpoints: each midpoint's rows are asked for at its place in the bisection.
    auto rows_at = [&](double q, int j, const double*& hq, const double*& h2q) {
        hq = ps.row_at_place(q, 2 * j, s1);
        h2q = ps.row_at_place(2.0 * q, 2 * j + 1, s2);
    };
    // ... and at the scan exponent of index k (see PowerStore::scan_row), whose double is index 2k.
    auto eval_scan = [&](int k) {
        return evaluate_order(ps.scan_row(k, s1), ps.scan_row(2 * k, s2), lnh.span(), w, wphi.span(), sf, n);
    };
    // The scan over the scan indices sign·1 … sign·800 in order, for the first index k whose F and its
    // predecessor's have a product ≤ 0: returns k (k ≥ 2), with its evaluation in e, or 0 when there is
    // none (e then holds the evaluation at sign·800). Where the rows of a block of indices are kept already
    // (every pass after the first, in a robust fit) the block is evaluated at once; the values, and the
    // order in which the products are tested, are the same.
    auto scan = [&](int sign, OrderEval& e) {
        constexpr int pairs = 2, block = 2 * pairs;
        const double* hq[block];
        const double* h2q[block];
        double f[block];
        double prev = eval_scan(sign).f;
        for (int k = 2; k <= 800;) {
            bool kept = k + block - 1 <= 800;
            for (int b = 0; kept && b < block; ++b) {
                hq[b] = ps.scan_row_if_made(sign * (k + b));
                h2q[b] = ps.scan_row_if_made(sign * 2 * (k + b));
                kept = hq[b] && h2q[b];
            }
            int count = 1;
            if (kept) {
                // F alone; the one evaluation that is kept is made again in full, with the same bits.
                evaluate_f_block<pairs>(hq, h2q, lnh.span(), w, wphi.span(), sf, n, f);
                count = block;
            } else {
                e = eval_scan(sign * k);
                f[0] = e.f;
            }
            for (int b = 0; b < count; ++b) {
                if (prev * f[b] <= 0.0) {
                    if (kept) e = eval_scan(sign * (k + b));
                    return k + b;
                }
                prev = f[b];
            }
            k += count;
            if (k > 800 && kept) e = eval_scan(sign * 800);
        }
        return 0;
    };

    double last_alfa = 0.0, last_phi0 = sf;
    // Equal step sizes leave nothing to fit an order to: straight to the no-bracket end, with the
    // constant fit.
    if (!all_equal) {
        // Positive scan: q = k·0.01 by multiplication of the counted k, never an accumulated sum.
        OrderEval e;
        if (const int k = scan(1, e)) {
            // Bisection between the exponents of scan indices k and k − 1.
            double a = PowerStore::scan_exponent(k), fa = e.f, b = PowerStore::scan_exponent(k - 1);
            int midpoints = 0;
            double m;
            OrderEval em;
            const double* hm = nullptr;  // the powers at m
            do {
                m = (a + b) * 0.5;
                const double* h2m;
                rows_at(m, midpoints, hm, h2m);
                em = evaluate_order(hm, h2m, lnh.span(), w, wphi.span(), sf, n);
                ++midpoints;
                if (fa * em.f > 0.0) {
                    a = m;
                    fa = em.f;
                } else {
                    b = m;
                }
            } while (std::fabs(a - b) > 1e-12 && midpoints < limits.bisection_steps);

            const double s = weighted_squares(hm, phi, w, em.alfa, em.phi0, n);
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

        // Negative scan: q = k·(−0.01), the scan indices −1 … −800.
        if (scan(-1, e)) {
            p = -0.01;
            alfa = e.alfa;
            phi0 = e.phi0;
            ier = 2;
            return;
        }
        last_alfa = e.alfa;
        last_phi0 = e.phi0;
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
            int& ier, PowerStore* powers) {
    sd = pfitlw_fail_sd;
    // Fewer than three points, or a step size it cannot use: no fit, the coefficients as passed.
    if (!usable_points(h, n, free_order_unknowns)) {
        ier = 1;
        return;
    }
    PowerStore own;
    PowerStore& ps = power_store_for(powers, h.first(static_cast<std::size_t>(n)), own);
    pfitlw_core(limits, ps, h, phi, w, p, alfa, phi0, sd, n, ier);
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
    PowerStore ps(h.first(un));
    WorkBuffer<> scratch(2 * un);
    const OrderEval e = evaluate_order(ps.row(p, scratch.span().data()), ps.row(2.0 * p, scratch.span().data() + n),
                                       lnh.span(), w, wphi.span(), s, n);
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
            int& ier, PowerStore* powers) {
    // Fewer than two points, or a step size it cannot use: refused like a singular system.
    if (!usable_points(h, n, fixed_order_unknowns)) {
        sd = fail_sd;
        ier = 1;
        return;
    }
    const auto un = static_cast<std::size_t>(n);
    PowerStore own;
    PowerStore& ps = power_store_for(powers, h.first(un), own);
    calc_weights_std(h.first(un), phi.first(un), phi0, alfa, p, 0.0, 0.0, ier, w.first(un), &ps);

    WorkBuffer<> scratch(2 * un);
    const double* const hp = ps.row(p, scratch.span().data());
    const double p2 = 2.0 * p;
    const double* const h2p = ps.row(p2, scratch.span().data() + n);  // h^(2p) by one pow
    double s1 = 0.0, s2 = 0.0, sf = 0.0, sf1 = 0.0;
    for (int i = 0; i < n; ++i) {
        s1 = s1 + w[i] * hp[i];
        s2 = s2 + w[i] * h2p[i];
        sf = sf + w[i] * phi[i];
        sf1 = sf1 + w[i] * phi[i] * hp[i];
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
    const double dev = deviation(weighted_squares(hp, phi, w, new_alfa, new_phi0, n), n, 2);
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
             int /*nd*/, int n, int& ier, PowerStore* powers) {
    // Fewer than three points, or a step size it cannot use: refused like a singular system.
    if (!usable_points(h, n, two_term_unknowns)) {
        sd = fail_sd;
        ier = 1;
        return;
    }
    const auto un = static_cast<std::size_t>(n);
    calc_weights_std(h.first(un), phi.first(un), phi0, alfa_1, 1.0, alfa_2, 2.0, ier, w.first(un), powers);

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
