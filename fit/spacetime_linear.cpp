// Space-and-time fits with given exponents: weighted linear least squares over the free coefficients.
//
// Each kernel accumulates its normal equations A·c = b in one pass over the points (A(j,k) = Σ w·g_j·g_k,
// b(j) = Σ w·g_j·phi for the basis functions g of its form), solves them with gauss and, when n exceeds
// the number m of free coefficients, returns sd = sqrt(Σ w·(phi − f)² / (n − m)).
//
// Power terms with a given exponent go through pow per point; the diagonal term of such a basis function
// is one pow with the doubled exponent (x^(2·px)), not the square of x^px: the two differ in the last bit.
// Integer powers of the step sizes are products. A(1,1) is the sum of the weights as passed.
//
// A system with an entry that is not finite, or whose weight sum is not positive, is refused like a
// singular one: ier = 1, sd = 1e30, coef unchanged. So is a solution or deviation that is not finite.
#include <array>
#include <cmath>
#include <span>

#include "fit/fit_numerics.h"
#include "fit/fit_weights.h"
#include "fit/unsteady_kernels.h"

namespace velkor {
namespace {

constexpr double failed_sd = 1e30;

// A normal system of order N stored by columns, as gauss takes it.
template <int N>
struct NormalSystem {
    std::array<double, N * N> a{};
    std::array<double, N> b{};
    double& at(int i, int j) { return a[j * N + i]; }
    // Copies the upper triangle into the lower one.
    void mirror() {
        for (int j = 0; j < N; ++j) {
            for (int i = j + 1; i < N; ++i) at(i, j) = at(j, i);
        }
    }
};

void fail(double& sd, int& ier) {
    sd = failed_sd;
    ier = 1;
}

// Solves the system, writes the solution into the slots of coef (slot[k] receives unknown k; a fixed row
// returns its value unchanged) and the deviation for m free coefficients. model(c, i) is the value of the
// kernel's form at point i with the coefficients c.
template <int N, class Model>
void finish(NormalSystem<N>& sys, const std::array<int, N>& slot, int m, std::span<const double> phi,
            std::span<const double> w, std::span<double, 5> coef, double& sd, int n, int& ier,
            const Model& model) {
    // !(x > 0) also refuses a weight sum that is not a number.
    if (!(sys.a[0] > 0.0)) return fail(sd, ier);
    for (double v : sys.a) {
        if (!std::isfinite(v)) return fail(sd, ier);
    }
    for (double v : sys.b) {
        if (!std::isfinite(v)) return fail(sd, ier);
    }
    int status = 0;
    gauss(sys.a, sys.b, N, N, status);
    if (status != 0) return fail(sd, ier);

    std::array<double, 5> c{coef[0], coef[1], coef[2], coef[3], coef[4]};
    for (int k = 0; k < N; ++k) c[slot[k]] = sys.b[k];
    double dev = 0.0;
    if (n > m) {
        double s = 0.0;
        for (int i = 0; i < n; ++i) {
            const double r = phi[i] - model(c, i);
            s += w[i] * (r * r);
        }
        dev = std::sqrt(s / (n - m));
    }
    for (double v : c) {
        if (!std::isfinite(v)) return fail(sd, ier);
    }
    if (!std::isfinite(dev)) return fail(sd, ier);
    for (int k = 0; k < 5; ++k) coef[k] = c[k];
    sd = dev;
    ier = 0;
}

// Form A, c1 + c2·x^px + c3·t^pt with px = coef(4), pt = coef(5): unknowns c1, c2, c3.
void fit_form_a(std::span<const double> phi, std::span<const double> x, std::span<const double> t,
                std::span<const double> w, std::span<double, 5> coef, double& sd, int n, int& ier) {
    const double px = coef[3];
    const double pt = coef[4];
    NormalSystem<3> s;
    for (int i = 0; i < n; ++i) {
        const double X = std::pow(x[i], px);
        const double T = std::pow(t[i], pt);
        // The diagonal terms are one pow with the doubled exponent, not X·X and T·T.
        const double X2 = std::pow(x[i], 2.0 * px);
        const double T2 = std::pow(t[i], 2.0 * pt);
        const double wi = w[i];
        s.at(0, 0) += wi;
        s.at(0, 1) += wi * X;
        s.at(0, 2) += wi * T;
        s.at(1, 1) += wi * X2;
        s.at(1, 2) += wi * X * T;
        s.at(2, 2) += wi * T2;
        s.b[0] += wi * phi[i];
        s.b[1] += wi * X * phi[i];
        s.b[2] += wi * T * phi[i];
    }
    s.mirror();
    finish<3>(s, {0, 1, 2}, 3, phi, w, coef, sd, n, ier, [&](const std::array<double, 5>& c, int i) {
        return c[0] + c[1] * std::pow(x[i], c[3]) + c[2] * std::pow(t[i], c[4]);
    });
}

// Form B, c1 + c2·x + c4·x² + c3·t^pt with pt = coef(5): unknowns c1, c2, c3, c4 in slot order; with
// a fifth, fixed row that hands pt back into coef(5).
template <int N>
void fit_form_b(std::span<const double> phi, std::span<const double> x, std::span<const double> t,
                std::span<const double> w, std::span<double, 5> coef, double& sd, int n, int& ier) {
    const double pt = coef[4];
    NormalSystem<N> s;
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        const double x2 = xi * xi;
        const double x3 = xi * xi * xi;
        const double x4 = xi * xi * xi * xi;
        const double T = std::pow(t[i], pt);
        const double T2 = std::pow(t[i], 2.0 * pt);  // one pow, not T·T
        const double wi = w[i];
        s.at(0, 0) += wi;
        s.at(0, 1) += wi * xi;
        s.at(0, 2) += wi * T;
        s.at(0, 3) += wi * x2;
        s.at(1, 1) += wi * x2;
        s.at(1, 2) += wi * xi * T;
        s.at(1, 3) += wi * x3;
        s.at(2, 2) += wi * T2;
        s.at(2, 3) += wi * x2 * T;
        s.at(3, 3) += wi * x4;
        s.b[0] += wi * phi[i];
        s.b[1] += wi * xi * phi[i];
        s.b[2] += wi * T * phi[i];
        s.b[3] += wi * x2 * phi[i];
    }
    std::array<int, N> slot{};
    for (int k = 0; k < N; ++k) slot[k] = k;
    if constexpr (N == 5) {
        // Fixed row and column of pt: it counts in the pivot tolerance of gauss like every diagonal entry.
        s.at(4, 4) = 1.0;
        s.b[4] = pt;
    }
    s.mirror();
    finish<N>(s, slot, 4, phi, w, coef, sd, n, ier, [&](const std::array<double, 5>& c, int i) {
        return c[0] + c[1] * x[i] + c[3] * (x[i] * x[i]) + c[2] * std::pow(t[i], c[4]);
    });
}

// Form C, c1 + c2·x^px + c3·t + c5·t² with px = coef(4): unknowns c1, c2, c3, c5; in the 5×5 variant
// the unknowns stand in rows 1, 2, 3, 5 and row 4 is fixed to px.
template <int N>
void fit_form_c(std::span<const double> phi, std::span<const double> x, std::span<const double> t,
                std::span<const double> w, std::span<double, 5> coef, double& sd, int n, int& ier) {
    const double px = coef[3];
    constexpr int r5 = N == 5 ? 4 : 3;  // row of the t² coefficient
    NormalSystem<N> s;
    for (int i = 0; i < n; ++i) {
        const double ti = t[i];
        const double t2 = ti * ti;
        const double t3 = ti * ti * ti;
        const double t4 = ti * ti * ti * ti;
        const double X = std::pow(x[i], px);
        const double X2 = std::pow(x[i], 2.0 * px);  // one pow, not X·X
        const double wi = w[i];
        s.at(0, 0) += wi;
        s.at(0, 1) += wi * X;
        s.at(0, 2) += wi * ti;
        s.at(0, r5) += wi * t2;
        s.at(1, 1) += wi * X2;
        s.at(1, 2) += wi * X * ti;
        s.at(1, r5) += wi * X * t2;
        s.at(2, 2) += wi * t2;
        s.at(2, r5) += wi * t3;
        s.at(r5, r5) += wi * t4;
        s.b[0] += wi * phi[i];
        s.b[1] += wi * X * phi[i];
        s.b[2] += wi * ti * phi[i];
        s.b[r5] += wi * t2 * phi[i];
    }
    std::array<int, N> slot{};
    if constexpr (N == 5) {
        s.at(3, 3) = 1.0;  // fixed row and column of px
        s.b[3] = px;
        slot = {0, 1, 2, 3, 4};
    } else {
        slot = {0, 1, 2, 4};  // the fourth unknown is the t² coefficient, coef(5)
    }
    s.mirror();
    finish<N>(s, slot, 4, phi, w, coef, sd, n, ier, [&](const std::array<double, 5>& c, int i) {
        return c[0] + c[1] * std::pow(x[i], c[3]) + c[2] * t[i] + c[4] * (t[i] * t[i]);
    });
}

// Form D, c1 + c2·x + c4·x² + c3·t + c5·t²: all five coefficients, products only.
void fit_form_d(std::span<const double> phi, std::span<const double> x, std::span<const double> t,
                std::span<const double> w, std::span<double, 5> coef, double& sd, int n, int& ier) {
    NormalSystem<5> s;
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        const double ti = t[i];
        const double x2 = xi * xi;
        const double t2 = ti * ti;
        const double wi = w[i];
        s.at(0, 0) += wi;
        s.at(0, 1) += wi * xi;
        s.at(0, 2) += wi * ti;
        s.at(0, 3) += wi * x2;
        s.at(0, 4) += wi * t2;
        s.at(1, 1) += wi * x2;
        s.at(1, 2) += wi * xi * ti;
        s.at(1, 3) += wi * (xi * xi * xi);
        s.at(1, 4) += wi * xi * t2;
        s.at(2, 2) += wi * t2;
        s.at(2, 3) += wi * x2 * ti;
        s.at(2, 4) += wi * (ti * ti * ti);
        s.at(3, 3) += wi * (xi * xi * xi * xi);
        s.at(3, 4) += wi * x2 * t2;
        s.at(4, 4) += wi * (ti * ti * ti * ti);
        s.b[0] += wi * phi[i];
        s.b[1] += wi * xi * phi[i];
        s.b[2] += wi * ti * phi[i];
        s.b[3] += wi * x2 * phi[i];
        s.b[4] += wi * t2 * phi[i];
    }
    s.mirror();
    finish<5>(s, {0, 1, 2, 3, 4}, 5, phi, w, coef, sd, n, ier, [&](const std::array<double, 5>& c, int i) {
        return c[0] + c[1] * x[i] + c[3] * (x[i] * x[i]) + c[2] * t[i] + c[4] * (t[i] * t[i]);
    });
}

}  // namespace

void pfitxtpq(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
              std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
              int& ier) {
    if (n < 1) return fail(sd, ier);
    calc_weights_unstd(x.first(n), t.first(n), phi.first(n), coef, 0, ier, w.first(n));
    fit_form_a(phi, x, t, w, coef, sd, n, ier);
}

void pfitxtpqw(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<const double> w, std::span<double, 5> coef, double& sd,
               int n, int& ier) {
    if (n < 1) return fail(sd, ier);
    fit_form_a(phi, x, t, w, coef, sd, n, ier);
}

void pfitxt12qw(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<const double> w, std::span<double, 5> coef, double& sd,
                int n, int& ier) {
    if (n < 1) return fail(sd, ier);
    fit_form_b<4>(phi, x, t, w, coef, sd, n, ier);
}

void pfitxtp12w(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<const double> w, std::span<double, 5> coef, double& sd,
                int n, int& ier) {
    if (n < 1) return fail(sd, ier);
    fit_form_c<4>(phi, x, t, w, coef, sd, n, ier);
}

void pfitx12tq(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
               int& ier) {
    if (n < 1) return fail(sd, ier);
    calc_weights_unstd(x.first(n), t.first(n), phi.first(n), coef, 3, ier, w.first(n));
    fit_form_b<5>(phi, x, t, w, coef, sd, n, ier);
}

void pfitxpt12(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
               int& ier) {
    if (n < 1) return fail(sd, ier);
    calc_weights_unstd(x.first(n), t.first(n), phi.first(n), coef, 6, ier, w.first(n));
    fit_form_c<5>(phi, x, t, w, coef, sd, n, ier);
}

void pfitx12t12(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
                int& ier) {
    if (n < 1) return fail(sd, ier);
    calc_weights_unstd(x.first(n), t.first(n), phi.first(n), coef, 15, ier, w.first(n));
    fit_form_d(phi, x, t, w, coef, sd, n, ier);
}

}  // namespace velkor
