#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "fit/kernel_limits.h"
#include "fit/steady_kernels.h"

namespace velkor {
namespace {

using Vec = std::vector<double>;
constexpr const KernelLimits& L = tarsel_2023_limits;

struct FreeFit {
    int ier;
    double p, alfa, phi0, sd;
    Vec w;
};

FreeFit run_pfitlw(const Vec& h, const Vec& phi, int weight_mode, const KernelLimits& lim = L) {
    const int n = static_cast<int>(h.size());
    FreeFit r{weight_mode, 0.0, 0.0, 0.0, 0.0, Vec(h.size())};
    pfitlw(lim, h, phi, r.w, r.p, r.alfa, r.phi0, r.sd, n, n, r.ier);
    return r;
}

Vec power_law(const Vec& h, double phi0, double alfa, double p) {
    Vec phi(h.size());
    for (std::size_t i = 0; i < h.size(); ++i) phi[i] = phi0 + alfa * std::pow(h[i], p);
    return phi;
}

// Small deterministic scatter for the least-squares comparisons.
Vec with_scatter(Vec phi, double amplitude) {
    for (std::size_t i = 0; i < phi.size(); ++i) phi[i] += amplitude * std::sin(3.7 * static_cast<double>(i) + 0.4);
    return phi;
}

// Weighted residual sum of squares of phi0 + alfa·h^q in long double, with the least-squares
// coefficients at q solved in long double: an oracle independent of the kernel's sums.
struct LdFit {
    long double alfa, phi0, rss;
};
LdFit ld_fit_at(const Vec& h, const Vec& phi, const Vec& w, long double q) {
    long double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        const long double x = std::pow(static_cast<long double>(h[i]), q);
        sw += w[i];
        sx += w[i] * x;
        sy += w[i] * phi[i];
        sxx += w[i] * x * x;
        sxy += w[i] * x * phi[i];
    }
    const long double mx = sx / sw, my = sy / sw;
    const long double alfa = (sxy / sw - mx * my) / (sxx / sw - mx * mx);
    const long double phi0 = my - alfa * mx;
    long double rss = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        const long double r = phi[i] - (phi0 + alfa * std::pow(static_cast<long double>(h[i]), q));
        rss += w[i] * r * r;
    }
    return {alfa, phi0, rss};
}

TEST(Pfitlw, RecoversExactPowerLaws) {
    const Vec series[] = {{1, 2, 4, 8}, {1, 1.5, 2, 3, 4}, {1, 1.1, 1.25, 1.4, 1.6, 2.0}, {1, 1.3333, 1.7778}};
    const double orders[] = {0.3, 0.87, 1.5, 2.0, 3.25, 5.0, 7.5};
    for (const auto& h : series) {
        for (double p : orders) {
            for (int mode : {0, 1}) {
                const Vec phi = power_law(h, 1.0, 2.0, p);
                const auto r = run_pfitlw(h, phi, mode);
                // Absolute 1e-9, or the rounding of the largest solution where that is coarser.
                const double tol = std::max(1e-9, 1e-15 * phi.back());
                ASSERT_EQ(r.ier, 0) << "p " << p << " n " << h.size();
                EXPECT_NEAR(r.p, p, 1e-9) << "n " << h.size();
                EXPECT_NEAR(r.alfa, 2.0, 1e-9) << "p " << p;
                EXPECT_NEAR(r.phi0, 1.0, tol) << "p " << p;
                EXPECT_LT(r.sd, 10 * tol);
            }
        }
    }
    // The worked series of three points: sd is n·Σ w r² itself (no root over n − 3 = 0).
    const auto r3 = run_pfitlw({1, 2, 4}, {3, 5, 9}, 0);
    EXPECT_EQ(r3.ier, 0);
    EXPECT_NEAR(r3.p, 1.0, 1e-9);
    EXPECT_TRUE(std::isfinite(r3.sd));
    EXPECT_LT(r3.sd, 1e-20);
}

TEST(Pfitlw, MinimisesTheWeightedResidualsLikeALongDoubleFit) {
    const Vec h{1, 1.4, 2, 2.8, 4, 5.6};
    const Vec phi = with_scatter(power_law(h, 0.5, -0.8, 1.7), 2e-3);
    for (int mode : {0, 1}) {
        const auto r = run_pfitlw(h, phi, mode);
        ASSERT_EQ(r.ier, 0);
        // Golden-section search for the order with the smallest long-double residual sum.
        long double a = 1.0L, b = 2.5L;
        const long double g = (std::sqrt(5.0L) - 1) / 2;
        for (int it = 0; it < 200; ++it) {
            const long double c = b - g * (b - a), d = a + g * (b - a);
            if (ld_fit_at(h, phi, r.w, c).rss < ld_fit_at(h, phi, r.w, d).rss)
                b = d;
            else
                a = c;
        }
        const long double q = (a + b) / 2;
        const auto ref = ld_fit_at(h, phi, r.w, q);
        EXPECT_NEAR(r.p, static_cast<double>(q), 1e-6) << mode;
        EXPECT_NEAR(r.alfa, static_cast<double>(ref.alfa), 1e-5) << mode;
        EXPECT_NEAR(r.phi0, static_cast<double>(ref.phi0), 1e-5) << mode;
        // sd = sqrt(n·Σ w r²/(n − 3)) at the returned order.
        const auto at_p = ld_fit_at(h, phi, r.w, r.p);
        const double n = static_cast<double>(h.size());
        EXPECT_NEAR(r.sd, static_cast<double>(std::sqrt(n * at_p.rss / (n - 3))), 1e-9 * r.sd) << mode;
    }
}

// pfitlw and pfitpw written out term by term: every power by its own pow call (also at h = 1), ln h taken
// afresh in every sum, h^(2q) as one pow, the coefficients of pfitpw multiplied by 1/D. The kernels' hoisted
// logarithms, shared products and skipped powers must give the same bits.
struct DirectEval {
    double alfa, phi0, f;
};
DirectEval direct_eval(const Vec& h, const Vec& phi, const Vec& w, double q) {
    double shp = 0, sfhp = 0, sh2p = 0, sf = 0, shpl = 0, sfhpl = 0, sh2pl = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        shp = shp + w[i] * std::pow(h[i], q);
        sfhp = sfhp + w[i] * phi[i] * std::pow(h[i], q);
        sh2p = sh2p + w[i] * std::pow(h[i], 2 * q);
        sf = sf + w[i] * phi[i];
        shpl = shpl + w[i] * std::pow(h[i], q) * std::log(h[i]);
        sfhpl = sfhpl + w[i] * phi[i] * std::pow(h[i], q) * std::log(h[i]);
        sh2pl = sh2pl + w[i] * std::pow(h[i], 2 * q) * std::log(h[i]);
    }
    const double alfa = (sfhp - sf * shp) / (sh2p - shp * shp);
    const double phi0 = sf - alfa * shp;
    return {alfa, phi0, sfhpl - (alfa * sh2pl + phi0 * shpl)};
}

double direct_squares(const Vec& h, const Vec& phi, const Vec& w, double p, double alfa, double phi0) {
    const double n = static_cast<double>(h.size());
    double s = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        const double r = phi[i] - (phi0 + alfa * std::pow(h[i], p));
        s = s + n * w[i] * (r * r);
    }
    return s;
}

// The free-order fit with the weights w the kernel reported (they depend on the entry coefficients only).
FreeFit direct_pfitlw(const Vec& h, const Vec& phi, const Vec& w, int steps) {
    const int n = static_cast<int>(h.size());
    FreeFit r{0, 0.0, 0.0, 0.0, 1e10, w};
    double prev = direct_eval(h, phi, w, 0.01).f, prev_q = 0.01;
    for (int k = 2; k <= 800; ++k) {
        const double q = k * 0.01;
        const DirectEval e = direct_eval(h, phi, w, q);
        if (prev * e.f <= 0) {
            double a = q, fa = e.f, b = prev_q, m;
            DirectEval em;
            int mid = 0;
            do {
                m = (a + b) * 0.5;
                em = direct_eval(h, phi, w, m);
                ++mid;
                if (fa * em.f > 0) {
                    a = m;
                    fa = em.f;
                } else {
                    b = m;
                }
            } while (!(std::fabs(a - b) <= 1e-12) && mid < steps);
            const double s = direct_squares(h, phi, w, m, em.alfa, em.phi0);
            r.p = m;
            r.alfa = em.alfa;
            r.phi0 = em.phi0;
            r.sd = n >= 4 ? std::sqrt(s / (n - 3)) : s;
            return r;
        }
        prev = e.f;
        prev_q = q;
    }
    prev = direct_eval(h, phi, w, -0.01).f;
    DirectEval e{};
    for (int k = 2; k <= 800; ++k) {
        e = direct_eval(h, phi, w, k * (-0.01));
        if (prev * e.f <= 0) {
            r.ier = 2;
            r.p = -0.01;
            r.alfa = e.alfa;
            r.phi0 = e.phi0;
            return r;
        }
        prev = e.f;
    }
    int changes = 0;
    for (int i = 1; i + 1 < n; ++i)
        if ((phi[i] - phi[i - 1]) * (phi[i + 1] - phi[i]) < 0) ++changes;
    r.ier = changes < n / 3 ? 3 : 1;
    r.p = -8.0;
    r.alfa = e.alfa;
    r.phi0 = e.phi0;
    return r;
}

TEST(SteadyFits, SameBitsAsTheTermByTermEvaluation) {
    const Vec h5{1, 1.5, 2, 3, 4}, h_off{1.3, 1.9, 2.6, 3.7, 5.1, 7.3}, h3{1, 2, 4};
    struct Case {
        const char* what;
        Vec h, phi;
    };
    const Case cases[] = {
        {"scattered, reference point h = 1", h5, with_scatter(power_law(h5, 1.0, 0.3, 1.234), 1e-3)},
        {"no point at h = 1", h_off, with_scatter(power_law(h_off, -2.0, 0.9, 2.3), 1e-2)},
        {"three points", h3, Vec{3, 5.5, 9.25}},
        {"negative order", h5, power_law(h5, 1, -1, -1)},
        {"oscillating", h5, Vec{1, 2, 1, 2, 1}},
        {"order above 8", h5, power_law(h5, 1, 1, 10)},
    };
    for (const auto& c : cases) {
        for (int mode = 0; mode <= 3; ++mode) {
            const int n = static_cast<int>(c.h.size());
            // Entry coefficients near the data, so that the robust kinds weigh by real residuals.
            FreeFit k{mode, 1.1, 0.5, c.phi[0] - 0.4, 0.0, Vec(c.h.size())};
            pfitlw(L, c.h, c.phi, k.w, k.p, k.alfa, k.phi0, k.sd, n, n, k.ier);
            const FreeFit d = direct_pfitlw(c.h, c.phi, k.w, L.bisection_steps);
            EXPECT_EQ(k.ier, d.ier) << c.what << " mode " << mode;
            EXPECT_EQ(k.p, d.p) << c.what << " mode " << mode;
            EXPECT_EQ(k.alfa, d.alfa) << c.what << " mode " << mode;
            EXPECT_EQ(k.phi0, d.phi0) << c.what << " mode " << mode;
            EXPECT_EQ(k.sd, d.sd) << c.what << " mode " << mode;

            for (double p : {1.0, 2.0, 0.55}) {
                Vec w(c.h.size());
                double alfa = 0.5, phi0 = c.phi[0] - 0.4, sd = 0;
                int ier = mode;
                pfitpw(L, c.h, c.phi, w, p, alfa, phi0, sd, n, n, ier);
                ASSERT_EQ(ier, 0) << c.what;
                double s1 = 0, s2 = 0, sf = 0, sf1 = 0;
                for (int i = 0; i < n; ++i) {
                    s1 = s1 + w[i] * std::pow(c.h[i], p);
                    s2 = s2 + w[i] * std::pow(c.h[i], 2 * p);
                    sf = sf + w[i] * c.phi[i];
                    sf1 = sf1 + w[i] * c.phi[i] * std::pow(c.h[i], p);
                }
                const double d_inv = 1 / (s2 - s1 * s1);
                const double phi0_d = (s2 * sf - s1 * sf1) * d_inv, alfa_d = (sf1 - s1 * sf) * d_inv;
                const double s = direct_squares(c.h, c.phi, w, p, alfa_d, phi0_d);
                EXPECT_EQ(phi0, phi0_d) << c.what << " p " << p << " mode " << mode;
                EXPECT_EQ(alfa, alfa_d) << c.what << " p " << p << " mode " << mode;
                EXPECT_EQ(sd, n >= 3 ? std::sqrt(s / (n - 2)) : s) << c.what << " p " << p << " mode " << mode;
            }
        }
    }
}

TEST(Pfitlw, FailureStatuses) {
    const Vec h5{1, 1.5, 2, 3, 4};
    const Vec h6{1, 1.5, 2, 3, 4, 5};
    auto steep = [](const Vec& h) {  // order above 8 with one dip at the second point: one sign change
        Vec phi = power_law(h, 1.0, 1.0, 12.0);
        phi[1] = phi[0] - 0.5;
        return phi;
    };
    struct Case {
        const char* what;
        Vec h, phi;
        int ier;
        double p;
    };
    const Case cases[] = {
        {"order above 8, monotone: status 3", h5, power_law(h5, 1, 1, 10), 3, -8.0},
        {"oscillating: K = 3 >= 5/3", h5, {1, 2, 1, 2, 1}, 1, -8.0},
        {"negative order: status 2", h5, power_law(h5, 1, -1, -1), 2, -0.01},
        {"one sign change, n = 5: K = 1 >= 5/3 = 1 in integers", h5, steep(h5), 1, -8.0},
        {"one sign change, n = 6: K = 1 < 6/3 = 2", h6, steep(h6), 3, -8.0},
    };
    for (const auto& c : cases) {
        const auto r = run_pfitlw(c.h, c.phi, 0);
        EXPECT_EQ(r.ier, c.ier) << c.what;
        EXPECT_EQ(r.p, c.p) << c.what;
        EXPECT_EQ(r.sd, 1e10) << c.what;
    }
    // Status 2 returns the fit at the negative exponent where the sign change was found (near −1).
    const auto r2 = run_pfitlw(h5, power_law(h5, 1, -1, -1), 0);
    EXPECT_NEAR(r2.alfa, -1.0, 0.05);
    EXPECT_NEAR(r2.phi0, 1.0, 0.05);
    // Status 1 and 3 return the fit at −8.00, which the long-double fit reproduces.
    const Vec osc{1, 2, 1, 2, 1};
    const auto r1 = run_pfitlw(h5, osc, 0);
    const auto ref = ld_fit_at(h5, osc, r1.w, -8.0L);
    EXPECT_NEAR(r1.alfa, static_cast<double>(ref.alfa), 1e-9);
    EXPECT_NEAR(r1.phi0, static_cast<double>(ref.phi0), 1e-9);
}

TEST(Pfitlw, BisectionEndsAfter34Midpoints) {
    // 0.01/2^34 is the first bracket width at or below 1e-12, so a limit of 34 or more gives the same
    // bits, and 33 stops one midpoint earlier.
    const Vec h{1, 1.5, 2, 3, 4};
    const Vec phi = with_scatter(power_law(h, 1.0, 0.3, 1.234), 1e-4);
    const auto at = [&](int steps) { return run_pfitlw(h, phi, 0, KernelLimits{steps, 100, 1000, 101}).p; };
    EXPECT_EQ(at(34), at(100));
    EXPECT_EQ(at(34), at(200));
    EXPECT_NE(at(33), at(34));
    EXPECT_EQ(run_pfitlw(h, phi, 0, tarsel_2014_limits).p, run_pfitlw(h, phi, 0, tarsel_2023_limits).p);
}

TEST(Pfitlw, DegenerateSeries) {
    // Equal step sizes: no division by zero; the constant fit and the no-bracket statuses.
    {
        const auto r = run_pfitlw({1, 1, 1, 1}, {1, 2, 3, 4}, 0);
        EXPECT_EQ(r.ier, 3);
        EXPECT_EQ(r.p, -8.0);
        EXPECT_EQ(r.alfa, 0.0);
        EXPECT_EQ(r.phi0, 2.5);
        EXPECT_EQ(r.sd, 1e10);
    }
    {
        const auto r = run_pfitlw({2, 2, 2}, {1, 3, 1}, 0);
        EXPECT_EQ(r.ier, 1);
        EXPECT_EQ(r.alfa, 0.0);
        EXPECT_DOUBLE_EQ(r.phi0, 5.0 / 3.0);
    }
    {
        // One point is fewer than the three unknowns: no fit, the coefficients as passed (0 here).
        const auto r = run_pfitlw({1}, {7}, 0);
        EXPECT_EQ(r.alfa, 0.0);
        EXPECT_EQ(r.phi0, 0.0);
        EXPECT_EQ(r.sd, 1e10);
        EXPECT_EQ(r.ier, 1);
    }
    // No points: fails without reading any array.
    double p = 3, alfa = 4, phi0 = 5, sd = 0;
    int ier = 0;
    pfitlw(L, {}, {}, {}, p, alfa, phi0, sd, 0, 0, ier);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(sd, 1e10);
    EXPECT_EQ(alfa, 4.0);
}

TEST(Pfitlw, RobustWeightsComeFromTheEntryCoefficients) {
    // One outlier; entry coefficients of the true law give it a small Huber weight, zero entry
    // coefficients do not.
    const Vec h{1, 1.5, 2, 3, 4, 6};
    Vec phi = with_scatter(power_law(h, 1, 2, 1.5), 1e-3);
    phi[4] += 10;
    const int n = 6;
    Vec w1(6), w2(6);
    double p = 1.5, alfa = 2, phi0 = 1, sd = 0;
    int ier = 2;
    pfitlw(L, h, phi, w1, p, alfa, phi0, sd, n, n, ier);
    double q = 0, a = 0, f = 0;
    ier = 2;
    pfitlw(L, h, phi, w2, q, a, f, sd, n, n, ier);
    EXPECT_LT(w1[4], 0.01);
    EXPECT_GT(w2[4], 0.05);
    EXPECT_NEAR(std::accumulate(w1.begin(), w1.end(), 0.0), 1.0, 1e-15);
}

TEST(Pfitpw, MatchesLongDoubleFit) {
    const Vec h{1, 1.25, 1.6, 2, 2.5};
    const Vec phi = with_scatter(power_law(h, -3.0, 0.7, 1.0), 1e-3);
    for (double p : {1.0, 2.0, 0.6}) {
        for (int mode : {0, 1}) {
            Vec w(5);
            double alfa = 0, phi0 = 0, sd = 0;
            int ier = mode;
            pfitpw(L, h, phi, w, p, alfa, phi0, sd, 5, 5, ier);
            ASSERT_EQ(ier, 0);
            const auto ref = ld_fit_at(h, phi, w, p);
            EXPECT_NEAR(alfa, static_cast<double>(ref.alfa), 1e-12);
            EXPECT_NEAR(phi0, static_cast<double>(ref.phi0), 1e-12);
            EXPECT_NEAR(sd, static_cast<double>(std::sqrt(5 * ref.rss / 3)), 1e-12);
        }
    }
    // Two points: exact fit, sd is the raw sum, not a root over n − 2 = 0.
    Vec w(2);
    double alfa = 0, phi0 = 0, sd = -1;
    int ier = 0;
    pfitpw(L, Vec{1, 2}, Vec{3, 7}, w, 2.0, alfa, phi0, sd, 2, 2, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_NEAR(alfa, 4.0 / 3.0, 1e-14);
    EXPECT_TRUE(std::isfinite(sd));
    EXPECT_LT(sd, 1e-25);
}

TEST(Pfitpw, SingularSystemLeavesCoefficients) {
    Vec w(4, -1.0);
    double alfa = 11, phi0 = 12, sd = 0;
    int ier = 0;
    pfitpw(L, Vec{1, 1, 1, 1}, Vec{1, 2, 3, 4}, w, 1.0, alfa, phi0, sd, 4, 4, ier);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(sd, 1e30);
    EXPECT_EQ(alfa, 11.0);
    EXPECT_EQ(phi0, 12.0);
    EXPECT_EQ(w, Vec(4, 0.25));  // the weights are written even so

    ier = 0;
    pfitpw(L, {}, {}, {}, 1.0, alfa, phi0, sd, 0, 0, ier);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(sd, 1e30);
}

TEST(Pfitpw, NonFiniteFitFails) {
    // A solution that is infinite would give a "successful" fit full of NaN.
    Vec w(3);
    double alfa = 1, phi0 = 2, sd = 0;
    int ier = 0;
    pfitpw(L, Vec{1, 2, 4}, Vec{1, HUGE_VAL, 3}, w, 1.0, alfa, phi0, sd, 3, 3, ier);
    EXPECT_EQ(ier, 1);
    EXPECT_EQ(sd, 1e30);
    EXPECT_EQ(alfa, 1.0);
    EXPECT_EQ(phi0, 2.0);
}

TEST(SteadyFits, ResidualSquaresThatOverflowFail) {
    // Solutions near 1e200 fit well, but their squared residuals overflow: the deviation is not finite, so
    // each kernel fails in its own form and keeps the coefficients it was given.
    const Vec h{1, 1.5, 2, 3, 4, 6};
    Vec phi = with_scatter(power_law(h, 1.0, 2.0, 1.5), 1e-3);
    for (auto& v : phi) v *= 1e200;
    const int n = 6;
    Vec w(6);
    {
        double p = 7, alfa = 8, phi0 = 9, sd = 0;
        int ier = 0;
        pfitlw(L, h, phi, w, p, alfa, phi0, sd, n, n, ier);
        EXPECT_EQ(ier, 1);
        EXPECT_EQ(sd, 1e10);
        EXPECT_EQ(p, 7.0);
        EXPECT_EQ(alfa, 8.0);
        EXPECT_EQ(phi0, 9.0);
    }
    {
        double alfa = 8, phi0 = 9, sd = 0;
        int ier = 0;
        pfitpw(L, h, phi, w, 1.5, alfa, phi0, sd, n, n, ier);
        EXPECT_EQ(ier, 1);
        EXPECT_EQ(sd, 1e30);
        EXPECT_EQ(alfa, 8.0);
        EXPECT_EQ(phi0, 9.0);
    }
    {
        double s12 = 5, sd = 0, phi0 = 9, a1 = 8, a2 = 7;
        int ier = 0;
        pfit12w(L, h, phi, w, s12, sd, phi0, a1, a2, n, n, ier);
        EXPECT_EQ(ier, 1);
        EXPECT_EQ(sd, 1e30);
        EXPECT_EQ(s12, 5.0);
        EXPECT_EQ(phi0, 9.0);
        EXPECT_EQ(a1, 8.0);
        EXPECT_EQ(a2, 7.0);
    }
}

TEST(Pfit12w, ExactAndLongDoubleFits) {
    {
        const Vec h{1, 2, 3, 4};
        Vec phi(4), w(4);
        for (int i = 0; i < 4; ++i) phi[i] = 1 + h[i] + h[i] * h[i];
        double s12 = 0, sd = 0, phi0 = 0, a1 = 0, a2 = 0;
        int ier = 0;
        pfit12w(L, h, phi, w, s12, sd, phi0, a1, a2, 4, 4, ier);
        EXPECT_EQ(ier, 0);
        EXPECT_NEAR(phi0, 1, 1e-12);
        EXPECT_NEAR(a1, 1, 1e-12);
        EXPECT_NEAR(a2, 1, 1e-12);
        EXPECT_NEAR(s12, 2, 1e-12);
        EXPECT_LT(sd, 1e-12);
    }
    {
        // Step-size weights, scattered data: normal equations solved by Cramer's rule in long double.
        const Vec h{1, 1.3, 1.7, 2.2, 2.9, 3.8};
        Vec phi = with_scatter(Vec{2, 2.5, 3.3, 4.6, 6.9, 10.8}, 0.05), w(6);
        double s12 = 0, sd = 0, phi0 = 0, a1 = 0, a2 = 0;
        int ier = 1;
        pfit12w(L, h, phi, w, s12, sd, phi0, a1, a2, 6, 6, ier);
        ASSERT_EQ(ier, 0);
        long double s[5] = {}, t[3] = {};
        for (int i = 0; i < 6; ++i) {
            long double x = 1;
            for (int k = 0; k < 5; ++k, x *= h[i]) {
                s[k] += w[i] * x;
                if (k < 3) t[k] += w[i] * phi[i] * x;
            }
        }
        auto det3 = [](long double a, long double b, long double c, long double d, long double e, long double f,
                       long double g, long double hh, long double i) {
            return a * (e * i - f * hh) - b * (d * i - f * g) + c * (d * hh - e * g);
        };
        const long double D = det3(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
        const long double c0 = det3(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / D;
        const long double c1 = det3(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / D;
        const long double c2 = det3(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / D;
        EXPECT_NEAR(phi0, static_cast<double>(c0), 1e-10);
        EXPECT_NEAR(a1, static_cast<double>(c1), 1e-10);
        EXPECT_NEAR(a2, static_cast<double>(c2), 1e-10);
        EXPECT_EQ(s12, a1 + a2);
        long double rss = 0;
        for (int i = 0; i < 6; ++i) {
            const long double r = phi[i] - (c0 + c1 * h[i] + c2 * h[i] * h[i]);
            rss += w[i] * r * r;
        }
        EXPECT_NEAR(sd, static_cast<double>(std::sqrt(6 * rss / 3)), 1e-10);
    }
}

TEST(Pfit12w, SingularSystemWritesOnlySdAndStatus) {
    for (const Vec& h : {Vec{1, 1, 1, 1}, Vec{1, 2, 1, 2}}) {
        Vec w(4);
        double s12 = 5, sd = 0, phi0 = 6, a1 = 7, a2 = 8;
        int ier = 0;
        pfit12w(L, h, Vec{1, 2, 3, 4}, w, s12, sd, phi0, a1, a2, 4, 4, ier);
        EXPECT_EQ(ier, 1);
        EXPECT_EQ(sd, 1e30);
        EXPECT_EQ(s12, 5);
        EXPECT_EQ(phi0, 6);
        EXPECT_EQ(a1, 7);
        EXPECT_EQ(a2, 8);
    }
}

// The three steady fits called alike. c holds (p, alfa, phi0) for pfitlw and pfitpw (p is pfitpw's given
// order) and (alfa_1, alfa_2, phi0) for pfit12w.
using Coefs = std::array<double, 3>;
struct SteadyFit {
    const char* name;
    int unknowns;
    double failed_sd;
    void (*run)(const Vec& h, const Vec& phi, Vec& w, Coefs& c, double& sd, int n, int& ier);
};
const SteadyFit steady_fits[] = {
    {"pfitlw", 3, 1e10,
     [](const Vec& h, const Vec& phi, Vec& w, Coefs& c, double& sd, int n, int& ier) {
         pfitlw(L, h, phi, w, c[0], c[1], c[2], sd, n, n, ier);
     }},
    {"pfitpw", 2, 1e30,
     [](const Vec& h, const Vec& phi, Vec& w, Coefs& c, double& sd, int n, int& ier) {
         pfitpw(L, h, phi, w, c[0], c[1], c[2], sd, n, n, ier);
     }},
    {"pfit12w", 3, 1e30,
     [](const Vec& h, const Vec& phi, Vec& w, Coefs& c, double& sd, int n, int& ier) {
         double s12 = -3.0;
         pfit12w(L, h, phi, w, s12, sd, c[2], c[0], c[1], n, n, ier);
         if (ier != 0) {
             EXPECT_EQ(s12, -3.0);  // s12 is written only with a fit
         }
     }},
};

// Five solutions on step sizes growing by 1.25, finest first.
const Vec h_five{1, 1.25, 1.5625, 1.953125, 2.44140625};
const Vec phi_five{0.0254351, 0.0255802, 0.0258163, 0.0261528, 0.0266683};

TEST(SteadyFits, AsManyPointsAsUnknownsAtLeast) {
    // On exact data each fit goes through its points with as many points as unknowns; one point fewer and
    // it fails, whatever the weighting, instead of returning a curve that misses its points.
    const Vec h{1, 2, 4};
    struct Case {
        const SteadyFit& fit;
        Vec phi;
        Coefs want;  // what an exact fit gives
    };
    const Case cases[] = {
        {steady_fits[0], power_law(h, 1.0, 2.0, 1.5), {1.5, 2.0, 1.0}},
        {steady_fits[1], power_law(h, 1.0, 2.0, 2.0), {2.0, 2.0, 1.0}},
        {steady_fits[2], {3.0, 7.0, 21.0}, {1.0, 1.0, 1.0}},  // 1 + h + h²
    };
    for (const Case& c : cases) {
        for (int mode = 0; mode <= 3; ++mode) {
            SCOPED_TRACE(std::string(c.fit.name) + " weight_mode " + std::to_string(mode));
            Vec w(3, -7.0);
            Coefs k = c.want;  // the robust kinds weigh by the residuals of the exact curve
            double sd = -1.0;
            int ier = mode;
            c.fit.run(h, c.phi, w, k, sd, c.fit.unknowns, ier);
            ASSERT_EQ(ier, 0);
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(k[j], c.want[j], 1e-9) << j;
            EXPECT_LT(sd, 1e-20);

            const Coefs entry{2.0, 0.5, 0.02};
            k = entry;
            w.assign(3, -7.0);
            sd = -1.0;
            ier = mode;
            c.fit.run(h, c.phi, w, k, sd, c.fit.unknowns - 1, ier);
            EXPECT_EQ(ier, 1);
            EXPECT_EQ(sd, c.fit.failed_sd);
            EXPECT_EQ(k, entry);
            EXPECT_EQ(w, Vec(3, -7.0));
        }
    }
}

TEST(SteadyFits, FewerPointsThanUnknownsFailWithoutTouchingAnything) {
    // Every count below the unknowns, none and negative ones included: the failure status and deviation,
    // the coefficients as passed, no weight written (and no array read beyond the count).
    const Coefs entry{2.0, 0.5, 0.02};
    for (const SteadyFit& fit : steady_fits) {
        for (int n = fit.unknowns - 1; n >= -2; --n) {
            for (int mode = 0; mode <= 3; ++mode) {
                SCOPED_TRACE(std::string(fit.name) + " n " + std::to_string(n) + " weight_mode " +
                             std::to_string(mode));
                Vec w(5, -7.0);
                Coefs k = entry;
                double sd = -1.0;
                int ier = mode;
                fit.run(h_five, phi_five, w, k, sd, n, ier);
                EXPECT_EQ(ier, 1);
                EXPECT_EQ(sd, fit.failed_sd);
                EXPECT_EQ(k, entry);
                EXPECT_EQ(w, Vec(5, -7.0));
            }
        }
    }
}

TEST(SteadyFits, StepSizesTheyCannotUseFail) {
    // A step size of 0, below 0, infinite or not a number, first or later in the series.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Coefs entry{2.0, 0.5, 0.02};
    for (const SteadyFit& fit : steady_fits) {
        for (double bad : {0.0, -1.25, HUGE_VAL, nan}) {
            for (int at : {0, 3}) {
                for (int mode : {0, 1}) {
                    SCOPED_TRACE(std::string(fit.name) + " step " + std::to_string(bad) + " at " + std::to_string(at) +
                                 " weight_mode " + std::to_string(mode));
                    Vec h = h_five;
                    h[at] = bad;
                    Vec w(5, -7.0);
                    Coefs k = entry;
                    double sd = -1.0;
                    int ier = mode;
                    fit.run(h, phi_five, w, k, sd, 5, ier);
                    EXPECT_EQ(ier, 1);
                    EXPECT_EQ(sd, fit.failed_sd);
                    EXPECT_EQ(k, entry);
                    EXPECT_EQ(w, Vec(5, -7.0));
                }
            }
        }
    }
}

TEST(Psumw, SumsAndCoefficients) {
    const Vec h{1, 2, 3}, phi{2, 3, 5}, w{0.5, 0.25, 0.25};
    double alfa, phi0, shp, sfhp, sh2p, sf, shpl, sfhpl, sh2pl;
    psumw(L, h, phi, w, 1.0, alfa, phi0, shp, sfhp, sh2p, sf, shpl, sfhpl, sh2pl, 3, 3);
    EXPECT_DOUBLE_EQ(shp, 1.75);
    EXPECT_DOUBLE_EQ(sfhp, 1 + 1.5 + 3.75);
    EXPECT_DOUBLE_EQ(sh2p, 0.5 + 1 + 2.25);
    EXPECT_DOUBLE_EQ(sf, 1 + 0.75 + 1.25);
    EXPECT_DOUBLE_EQ(shpl, 0.5 * std::log(2.0) + 0.75 * std::log(3.0));
    EXPECT_DOUBLE_EQ(sfhpl, 1.5 * std::log(2.0) + 3.75 * std::log(3.0));
    EXPECT_DOUBLE_EQ(sh2pl, 1.0 * std::log(2.0) + 2.25 * std::log(3.0));
    EXPECT_DOUBLE_EQ(alfa, (sfhp - sf * shp) / (sh2p - shp * shp));
    EXPECT_DOUBLE_EQ(phi0, sf - alfa * shp);

    // Equal step sizes: zero denominator, the constant fit instead of a division by zero.
    psumw(L, Vec{1, 1}, Vec{2, 4}, Vec{0.5, 0.5}, 1.5, alfa, phi0, shp, sfhp, sh2p, sf, shpl, sfhpl, sh2pl, 2, 2);
    EXPECT_EQ(alfa, 0.0);
    EXPECT_EQ(phi0, 3.0);
    psumw(L, {}, {}, {}, 1.5, alfa, phi0, shp, sfhp, sh2p, sf, shpl, sfhpl, sh2pl, 0, 0);
    EXPECT_EQ(alfa, 0.0);
    EXPECT_EQ(phi0, 0.0);
    EXPECT_EQ(sh2pl, 0.0);
}

TEST(SteadyKernelSet, BindsTheSetLimits) {
    const Vec h{1, 1.5, 2, 3, 4};
    const Vec phi = with_scatter(power_law(h, 1.0, 0.3, 1.234), 1e-4);
    const auto set = steady_kernel_set(KernelLimits{33, 100, 1000, 101});
    Vec w(5);
    double p = 0, alfa = 0, phi0 = 0, sd = 0;
    int ier = 0;
    set.pfitlw(h, phi, w, p, alfa, phi0, sd, 5, 5, ier, nullptr);
    EXPECT_EQ(p, run_pfitlw(h, phi, 0, KernelLimits{33, 100, 1000, 101}).p);
    EXPECT_NE(p, run_pfitlw(h, phi, 0, tarsel_2016_limits).p);
    EXPECT_EQ(set.limits.bisection_steps, 33);
}

}  // namespace
}  // namespace velkor
