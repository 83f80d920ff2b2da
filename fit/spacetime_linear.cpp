// Space-and-time fits with given exponents: weighted linear least squares over the free coefficients.
//
// Each kernel accumulates its normal equations A·c = b in one pass over the points (A(j,k) = Σ w·g_j·g_k,
// b(j) = Σ w·g_j·phi for the basis functions g of its form), solves them with gauss and, when n exceeds
// the number m of free coefficients, returns sd = sqrt(Σ w·(phi − f)² / (n − m)).
//
// Power terms with a given exponent are pow per point, read from the power store of the call (see
// power_store.h); the diagonal term of such a basis function is the power with the doubled exponent
// (x^(2·px)), not the square of x^px: the two differ in the last bit. Integer powers of the step sizes
// are products. A(1,1) is the sum of the weights as passed.
//
// A system with an entry that is not finite, or whose weight sum is not positive, is refused like a
// singular one: ier = 1, sd = 1e30, coef unchanged. So is a solution or deviation that is not finite.
#include <array>
#include <cmath>
#include <span>

#include "fit/fit_numerics.h"
#include "fit/fit_points.h"
#include "fit/fit_weights.h"
#include "fit/power_store.h"
#include "fit/unsteady_kernels.h"
#include "fit/work_buffer.h"

namespace velkor {
namespace {

constexpr double failed_sd = 1e30;

// The coefficients each form determines; a fixed exponent row of the 5×5 variants is no unknown.
constexpr int form_a_unknowns = 3;  // c1, c2, c3
constexpr int form_b_unknowns = 4;  // c1, c2, c3, c4
constexpr int form_c_unknowns = 4;  // c1, c2, c3, c5
constexpr int form_d_unknowns = 5;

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
// returns its value unchanged) and the deviation for m free coefficients. model(c) gives the kernel's form
// with the coefficients c as a function of the point index.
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
        const auto f = model(c);
        double s = 0.0;
        for (int i = 0; i < n; ++i) {
            const double r = phi[i] - f(i);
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

// Scratch rows for powers that the store does not keep (when it is full): four rows of n values.
struct Scratch {
    WorkBuffer<> buf;
    explicit Scratch(int n) : buf(4 * static_cast<std::size_t>(n)) {}
    double* row(int k, int n) { return buf.span().data() + static_cast<std::size_t>(k) * n; }
};

// Form A, c1 + c2·x^px + c3·t^pt with px = coef(4), pt = coef(5): unknowns c1, c2, c3.
void fit_form_a(std::span<const double> phi, std::span<const double> w, std::span<double, 5> coef, double& sd,
                int n, int& ier, SpaceTimePowers& ps) {
    const double px = coef[3];
    const double pt = coef[4];
    Scratch scratch(n);
    const double* const Xp = ps.x.row(px, scratch.row(0, n));
    const double* const Tp = ps.t.row(pt, scratch.row(1, n));
    // The diagonal terms are the powers with the doubled exponent, not X·X and T·T.
    const double* const X2p = ps.x.row(2.0 * px, scratch.row(2, n));
    const double* const T2p = ps.t.row(2.0 * pt, scratch.row(3, n));
    NormalSystem<3> s;
    for (int i = 0; i < n; ++i) {
        const double X = Xp[i];
        const double T = Tp[i];
        const double X2 = X2p[i];
        const double T2 = T2p[i];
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
    finish<3>(s, {0, 1, 2}, form_a_unknowns, phi, w, coef, sd, n, ier, [&](const std::array<double, 5>& c) {
        const double* const X = ps.x.row(c[3], scratch.row(0, n));
        const double* const T = ps.t.row(c[4], scratch.row(1, n));
        return [&c, X, T](int i) { return c[0] + c[1] * X[i] + c[2] * T[i]; };
    });
}

// Form B, c1 + c2·x + c4·x² + c3·t^pt with pt = coef(5): unknowns c1, c2, c3, c4 in slot order; with
// a fifth, fixed row that hands pt back into coef(5).
template <int N>
void fit_form_b(std::span<const double> phi, std::span<const double> x, std::span<const double> w,
                std::span<double, 5> coef, double& sd, int n, int& ier, SpaceTimePowers& ps) {
    const double pt = coef[4];
    Scratch scratch(n);
    const double* const Tp = ps.t.row(pt, scratch.row(0, n));
    const double* const T2p = ps.t.row(2.0 * pt, scratch.row(1, n));  // the doubled exponent, not T·T
    NormalSystem<N> s;
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        const double x2 = xi * xi;
        const double x3 = xi * xi * xi;
        const double x4 = xi * xi * xi * xi;
        const double T = Tp[i];
        const double T2 = T2p[i];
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
    finish<N>(s, slot, form_b_unknowns, phi, w, coef, sd, n, ier, [&](const std::array<double, 5>& c) {
        const double* const T = ps.t.row(c[4], scratch.row(0, n));
        return [&c, &x, T](int i) { return c[0] + c[1] * x[i] + c[3] * (x[i] * x[i]) + c[2] * T[i]; };
    });
}

// Form C, c1 + c2·x^px + c3·t + c5·t² with px = coef(4): unknowns c1, c2, c3, c5; in the 5×5 variant
// the unknowns stand in rows 1, 2, 3, 5 and row 4 is fixed to px.
template <int N>
void fit_form_c(std::span<const double> phi, std::span<const double> t, std::span<const double> w,
                std::span<double, 5> coef, double& sd, int n, int& ier, SpaceTimePowers& ps) {
    const double px = coef[3];
    constexpr int r5 = N == 5 ? 4 : 3;  // row of the t² coefficient
    Scratch scratch(n);
    const double* const Xp = ps.x.row(px, scratch.row(0, n));
    const double* const X2p = ps.x.row(2.0 * px, scratch.row(1, n));  // the doubled exponent, not X·X
    NormalSystem<N> s;
    for (int i = 0; i < n; ++i) {
        const double ti = t[i];
        const double t2 = ti * ti;
        const double t3 = ti * ti * ti;
        const double t4 = ti * ti * ti * ti;
        const double X = Xp[i];
        const double X2 = X2p[i];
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
    finish<N>(s, slot, form_c_unknowns, phi, w, coef, sd, n, ier, [&](const std::array<double, 5>& c) {
        const double* const X = ps.x.row(c[3], scratch.row(0, n));
        return [&c, &t, X](int i) { return c[0] + c[1] * X[i] + c[2] * t[i] + c[4] * (t[i] * t[i]); };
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
    finish<5>(s, {0, 1, 2, 3, 4}, form_d_unknowns, phi, w, coef, sd, n, ier, [&](const std::array<double, 5>& c) {
        return [&c, &x, &t](int i) {
            return c[0] + c[1] * x[i] + c[3] * (x[i] * x[i]) + c[2] * t[i] + c[4] * (t[i] * t[i]);
        };
    });
}

// The store of the call when it holds x and t, else `own`, bound to them.
SpaceTimePowers& powers_for(SpaceTimePowers* given, std::span<const double> x, std::span<const double> t, int n,
                            SpaceTimePowers& own) {
    return space_time_powers_for(given, x.first(static_cast<std::size_t>(n)), t.first(static_cast<std::size_t>(n)),
                                 own);
}

}  // namespace

void pfitxtpq(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
              std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
              int& ier, SpaceTimePowers* powers) {
    if (!usable_points(x, t, n, form_a_unknowns)) return fail(sd, ier);
    SpaceTimePowers own;
    SpaceTimePowers& ps = powers_for(powers, x, t, n, own);
    calc_weights_unstd(x.first(n), t.first(n), phi.first(n), coef, 0, ier, w.first(n), &ps);
    fit_form_a(phi, w, coef, sd, n, ier, ps);
}

void pfitxtpqw(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<const double> w, std::span<double, 5> coef, double& sd,
               int n, int& ier, SpaceTimePowers* powers) {
    if (!usable_points(x, t, n, form_a_unknowns)) return fail(sd, ier);
    SpaceTimePowers own;
    fit_form_a(phi, w, coef, sd, n, ier, powers_for(powers, x, t, n, own));
}

void pfitxt12qw(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<const double> w, std::span<double, 5> coef, double& sd,
                int n, int& ier, SpaceTimePowers* powers) {
    if (!usable_points(x, t, n, form_b_unknowns)) return fail(sd, ier);
    SpaceTimePowers own;
    fit_form_b<4>(phi, x, w, coef, sd, n, ier, powers_for(powers, x, t, n, own));
}

void pfitxtp12w(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<const double> w, std::span<double, 5> coef, double& sd,
                int n, int& ier, SpaceTimePowers* powers) {
    if (!usable_points(x, t, n, form_c_unknowns)) return fail(sd, ier);
    SpaceTimePowers own;
    fit_form_c<4>(phi, t, w, coef, sd, n, ier, powers_for(powers, x, t, n, own));
}

void pfitx12tq(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
               int& ier, SpaceTimePowers* powers) {
    if (!usable_points(x, t, n, form_b_unknowns)) return fail(sd, ier);
    SpaceTimePowers own;
    SpaceTimePowers& ps = powers_for(powers, x, t, n, own);
    calc_weights_unstd(x.first(n), t.first(n), phi.first(n), coef, 3, ier, w.first(n), &ps);
    fit_form_b<5>(phi, x, w, coef, sd, n, ier, ps);
}

void pfitxpt12(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
               int& ier, SpaceTimePowers* powers) {
    if (!usable_points(x, t, n, form_c_unknowns)) return fail(sd, ier);
    SpaceTimePowers own;
    SpaceTimePowers& ps = powers_for(powers, x, t, n, own);
    calc_weights_unstd(x.first(n), t.first(n), phi.first(n), coef, 6, ier, w.first(n), &ps);
    fit_form_c<5>(phi, t, w, coef, sd, n, ier, ps);
}

void pfitx12t12(const KernelLimits&, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
                int& ier, SpaceTimePowers* /*powers: the form has none*/) {
    if (!usable_points(x, t, n, form_d_unknowns)) return fail(sd, ier);
    calc_weights_unstd(x.first(n), t.first(n), phi.first(n), coef, 15, ier, w.first(n));
    fit_form_d(phi, x, t, w, coef, sd, n, ier);
}

}  // namespace velkor
