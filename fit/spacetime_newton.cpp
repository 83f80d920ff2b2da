// Damped Newton iteration of the space-and-time fits with free exponents.
//
// A member fits five parameters c1..c5 (coef slots). Per pass it evaluates five equations E and their
// exact Jacobian J at the current point coef, solves J·d = E with gauss and applies the step, damped by
// the size of the exponent step, to the base vector cold: coef = cold − fac·d, cold = coef. When the
// system is singular, a free exponent leaves [0, 8] or a start has completed its pass limit, the
// iteration restarts: the free exponents are set to the next trial exponent 1.1, 1.2, ... 8.0 and the
// linear parameters are refitted for them. The iteration ends when the largest |E| at the start of a pass
// is at most 1e-11·|phi(1)|; the 71st restart fails the fit.
//
// The normal-equation forms weigh the sums with w, except E1 and J(1,1), which use the count n.
// E2..E5 are sums of per-point products r·(...) with the residual r of the point; the second-derivative
// sums S[r·X·lx²] and S[r·T·lt²] are kept expanded into sums of the coefficients times sums of powers.
// Both are the form the results are defined in; regrouping them changes the last bits.
#include "fit/spacetime_newton.h"

#include <algorithm>
#include <cmath>

#include "fit/fit_numerics.h"
#include "fit/fit_points.h"
#include "fit/fit_weights.h"
#include "fit/power_store.h"
#include "fit/unsteady_kernels.h"
#include "fit/work_buffer.h"

namespace velkor {

// form, px free, pt free, imposed slot and value, start, weight form, parameters, pass limit
const NewtonMember newton_pfitxt{NewtonForm::a, true, true, -1, 0.0, {0, 0, 0, 1, 1}, 0, 5, 1000};
const NewtonMember newton_pfitx1t{NewtonForm::a, false, true, 3, 1.0, {0, 0, 0, 1, 1}, 0, 4, 0};
const NewtonMember newton_pfitx2t{NewtonForm::a, false, true, 3, 2.0, {0, 0, 0, 2, 1}, 0, 4, 0};
const NewtonMember newton_pfitx12t{NewtonForm::b, false, true, -1, 0.0, {0, 0, 0, 0, 1}, 3, 5, 0};
const NewtonMember newton_pfitxt1{NewtonForm::a, true, false, 4, 1.0, {0, 0, 0, 1, 1}, 0, 4, 0};
const NewtonMember newton_pfitxt2{NewtonForm::a, true, false, 4, 2.0, {0, 0, 0, 1, 2}, 0, 4, 0};
const NewtonMember newton_pfitxt12{NewtonForm::c, true, false, -1, 0.0, {0, 0, 0, 1, 0}, 6, 5, 0};
const NewtonMember newton_pfitxt5{NewtonForm::points, true, true, -1, 0.0, {0, 0, 0, 1, 1}, 0, 5, 1000};

namespace {

constexpr double failed_sd = 1e30;
constexpr int cached_points = 64;

// The data of one call, with the logarithms of the step sizes computed once for short series, and the
// powers x^c4, t^c5 of every pass from the power stores (which hold x[0..n) and t[0..n)).
struct Series {
    std::span<const double> phi, x, t, w;
    int n;
    bool cached;
    std::array<double, cached_points> lx_cache;
    std::array<double, cached_points> lt_cache;
    SpaceTimePowers* powers;
    mutable WorkBuffer<> scratch;  // two rows for powers the stores do not keep

    Series(std::span<const double> phi_, std::span<const double> x_, std::span<const double> t_,
           std::span<const double> w_, int n_, SpaceTimePowers& powers_)
        : phi(phi_),
          x(x_),
          t(t_),
          w(w_),
          n(n_),
          cached(n_ <= cached_points),
          powers(&powers_),
          scratch(2 * static_cast<std::size_t>(n_)) {
        if (cached) {
            for (int i = 0; i < n; ++i) {
                lx_cache[i] = std::log(x[i]);
                lt_cache[i] = std::log(t[i]);
            }
        }
    }
    double lx(int i) const { return cached ? lx_cache[i] : std::log(x[i]); }
    double lt(int i) const { return cached ? lt_cache[i] : std::log(t[i]); }
    // x_i^q and t_i^q, i < n, kept in the stores.
    const double* xpow(double q) const { return powers->x.row(q, scratch_row(0)); }
    const double* tpow(double q) const { return powers->t.row(q, scratch_row(1)); }
    // The same for the points of the iteration, which hardly come again: taken from the stores when there,
    // else made without being kept.
    const double* xpow_passing(double q) const { return powers->x.row_if_kept(q, scratch_row(0)); }
    const double* tpow_passing(double q) const { return powers->t.row_if_kept(q, scratch_row(1)); }

private:
    double* scratch_row(int k) const { return scratch.span().data() + static_cast<std::size_t>(k) * n; }
};

// J(i, j) of the 5×5 system, stored by columns as gauss takes it.
struct NewtonSystem {
    std::array<double, 25> a;
    std::array<double, 5> e;
    double& at(int i, int j) { return a[j * 5 + i]; }
    void set_row(int i, double j1, double j2, double j3, double j4, double j5) {
        at(i, 0) = j1;
        at(i, 1) = j2;
        at(i, 2) = j3;
        at(i, 3) = j4;
        at(i, 4) = j5;
    }
    // Equation k becomes E = 0 with an identity row and column: its step is exactly 0.
    void fix(int k) {
        for (int j = 0; j < 5; ++j) {
            at(k, j) = 0.0;
            at(j, k) = 0.0;
        }
        at(k, k) = 1.0;
        e[k] = 0.0;
    }
};

// Form A: E1 = n·c1 + c2·S[X] + c3·S[T] − S[phi], E2 = S[r·X], E3 = S[r·T], E4 = S[r·X·lx],
// E5 = S[r·T·lt], with X = x^c4, T = t^c5, r = c1 + c2·X + c3·T − phi.
void build_form_a(const Series& s, std::span<const double, 5> c, NewtonSystem& sys) {
    const double c1 = c[0], c2 = c[1], c3 = c[2], c4 = c[3], c5 = c[4];
    double SX = 0, ST = 0, Sphi = 0, E2 = 0, E3 = 0, E4 = 0, E5 = 0;
    double SX2 = 0, SXT = 0, ST2 = 0, SXlx = 0, STlt = 0, SX2lx = 0, SXTlx = 0, SXTlt = 0, ST2lt = 0;
    double SX2lx2 = 0, SXTlxlt = 0, ST2lt2 = 0;
    double SXlx2 = 0, SXTlx2 = 0, SphiXlx2 = 0, STlt2 = 0, SXTlt2 = 0, SphiTlt2 = 0;
    const double* const Xp = s.xpow_passing(c4);
    const double* const Tp = s.tpow_passing(c5);
    for (int i = 0; i < s.n; ++i) {
        const double X = Xp[i];
        const double T = Tp[i];
        const double lx = s.lx(i);
        const double lt = s.lt(i);
        const double ph = s.phi[i];
        const double wi = s.w[i];
        const double r = c1 + c2 * X + c3 * T - ph;
        const double X2 = X * X, T2 = T * T, XT = X * T, lx2 = lx * lx, lt2 = lt * lt;
        SX += wi * X;
        ST += wi * T;
        Sphi += wi * ph;
        // Per-point products r·(...), not expansions into sums.
        E2 += wi * (r * X);
        E3 += wi * (r * T);
        E4 += wi * (r * X * lx);
        E5 += wi * (r * T * lt);
        SX2 += wi * X2;
        SXT += wi * XT;
        ST2 += wi * T2;
        SXlx += wi * (X * lx);
        STlt += wi * (T * lt);
        SX2lx += wi * (X2 * lx);
        SXTlx += wi * (XT * lx);
        SXTlt += wi * (XT * lt);
        ST2lt += wi * (T2 * lt);
        SX2lx2 += wi * (X2 * lx2);
        SXTlxlt += wi * (XT * lx * lt);
        ST2lt2 += wi * (T2 * lt2);
        SXlx2 += wi * (X * lx2);
        SXTlx2 += wi * (XT * lx2);
        SphiXlx2 += wi * (ph * X * lx2);
        STlt2 += wi * (T * lt2);
        SXTlt2 += wi * (XT * lt2);
        SphiTlt2 += wi * (ph * T * lt2);
    }
    const double dn = s.n;
    // Expanded on purpose: S[r·X·lx²] and S[r·T·lt²] as sums of coefficient times sum.
    const double SrXlx2 = c1 * SXlx2 + c2 * SX2lx2 + c3 * SXTlx2 - SphiXlx2;
    const double SrTlt2 = c1 * STlt2 + c2 * SXTlt2 + c3 * ST2lt2 - SphiTlt2;
    // The count n, not the weight sum, in E1 and J(1,1).
    sys.e = {dn * c1 + c2 * SX + c3 * ST - Sphi, E2, E3, E4, E5};
    sys.set_row(0, dn, SX, ST, c2 * SXlx, c3 * STlt);
    sys.set_row(1, SX, SX2, SXT, c2 * SX2lx + E4, c3 * SXTlt);
    sys.set_row(2, ST, SXT, ST2, c2 * SXTlx, c3 * ST2lt + E5);
    sys.set_row(3, SXlx, SX2lx, SXTlx, c2 * SX2lx2 + SrXlx2, c3 * SXTlxlt);
    sys.set_row(4, STlt, SXTlt, ST2lt, c2 * SXTlxlt, c3 * ST2lt2 + SrTlt2);
}

// Form B: r = c1 + c2·x + c3·T + c4·x² − phi, T = t^c5; E4 = S[r·x²], E5 = S[r·T·lt].
void build_form_b(const Series& s, std::span<const double, 5> c, NewtonSystem& sys) {
    const double c1 = c[0], c2 = c[1], c3 = c[2], c4 = c[3], c5 = c[4];
    double Sx = 0, ST = 0, Sx2 = 0, Sphi = 0, E2 = 0, E3 = 0, E4 = 0, E5 = 0;
    double Sx3 = 0, SxT = 0, ST2 = 0, Sx2T = 0, Sx4 = 0;
    double STlt = 0, SxTlt = 0, ST2lt = 0, Sx2Tlt = 0, ST2lt2 = 0;
    double STlt2 = 0, SxTlt2 = 0, Sx2Tlt2 = 0, SphiTlt2 = 0;
    const double* const Tp = s.tpow_passing(c5);
    for (int i = 0; i < s.n; ++i) {
        const double xi = s.x[i];
        const double T = Tp[i];
        const double lt = s.lt(i);
        const double ph = s.phi[i];
        const double wi = s.w[i];
        const double x2 = xi * xi, x3 = xi * xi * xi, x4 = xi * xi * xi * xi;
        const double r = c1 + c2 * xi + c3 * T + c4 * x2 - ph;
        const double T2 = T * T, lt2 = lt * lt;
        Sx += wi * xi;
        ST += wi * T;
        Sx2 += wi * x2;
        Sphi += wi * ph;
        E2 += wi * (r * xi);
        E3 += wi * (r * T);
        E4 += wi * (r * x2);
        E5 += wi * (r * T * lt);
        Sx3 += wi * x3;
        SxT += wi * (xi * T);
        ST2 += wi * T2;
        Sx2T += wi * (x2 * T);
        Sx4 += wi * x4;
        STlt += wi * (T * lt);
        SxTlt += wi * (xi * T * lt);
        ST2lt += wi * (T2 * lt);
        Sx2Tlt += wi * (x2 * T * lt);
        ST2lt2 += wi * (T2 * lt2);
        STlt2 += wi * (T * lt2);
        SxTlt2 += wi * (xi * T * lt2);
        Sx2Tlt2 += wi * (x2 * T * lt2);
        SphiTlt2 += wi * (ph * T * lt2);
    }
    const double dn = s.n;
    const double SrTlt2 = c1 * STlt2 + c2 * SxTlt2 + c3 * ST2lt2 + c4 * Sx2Tlt2 - SphiTlt2;  // expanded
    sys.e = {dn * c1 + c2 * Sx + c3 * ST + c4 * Sx2 - Sphi, E2, E3, E4, E5};
    sys.set_row(0, dn, Sx, ST, Sx2, c3 * STlt);
    sys.set_row(1, Sx, Sx2, SxT, Sx3, c3 * SxTlt);
    sys.set_row(2, ST, SxT, ST2, Sx2T, c3 * ST2lt + E5);
    sys.set_row(3, Sx2, Sx3, Sx2T, Sx4, c3 * Sx2Tlt);
    sys.set_row(4, STlt, SxTlt, ST2lt, Sx2Tlt, c3 * ST2lt2 + SrTlt2);
}

// Form C: r = c1 + c2·X + c3·t + c5·t² − phi, X = x^c4; E4 = S[r·X·lx], E5 = S[r·t²].
void build_form_c(const Series& s, std::span<const double, 5> c, NewtonSystem& sys) {
    const double c1 = c[0], c2 = c[1], c3 = c[2], c4 = c[3], c5 = c[4];
    double SX = 0, St = 0, St2 = 0, Sphi = 0, E2 = 0, E3 = 0, E4 = 0, E5 = 0;
    double SX2 = 0, SXt = 0, SXt2 = 0, St3 = 0, St4 = 0;
    double SXlx = 0, SX2lx = 0, SXtlx = 0, SXt2lx = 0, SX2lx2 = 0;
    double SXlx2 = 0, SXtlx2 = 0, SXt2lx2 = 0, SphiXlx2 = 0;
    const double* const Xp = s.xpow_passing(c4);
    for (int i = 0; i < s.n; ++i) {
        const double ti = s.t[i];
        const double X = Xp[i];
        const double lx = s.lx(i);
        const double ph = s.phi[i];
        const double wi = s.w[i];
        const double t2 = ti * ti, t3 = ti * ti * ti, t4 = ti * ti * ti * ti;
        const double r = c1 + c2 * X + c3 * ti + c5 * t2 - ph;
        const double X2 = X * X, lx2 = lx * lx;
        SX += wi * X;
        St += wi * ti;
        St2 += wi * t2;
        Sphi += wi * ph;
        E2 += wi * (r * X);
        E3 += wi * (r * ti);
        E4 += wi * (r * X * lx);
        E5 += wi * (r * t2);
        SX2 += wi * X2;
        SXt += wi * (X * ti);
        SXt2 += wi * (X * t2);
        St3 += wi * t3;
        St4 += wi * t4;
        SXlx += wi * (X * lx);
        SX2lx += wi * (X2 * lx);
        SXtlx += wi * (X * ti * lx);
        SXt2lx += wi * (X * t2 * lx);
        SX2lx2 += wi * (X2 * lx2);
        SXlx2 += wi * (X * lx2);
        SXtlx2 += wi * (X * ti * lx2);
        SXt2lx2 += wi * (X * t2 * lx2);
        SphiXlx2 += wi * (ph * X * lx2);
    }
    const double dn = s.n;
    const double SrXlx2 = c1 * SXlx2 + c2 * SX2lx2 + c3 * SXtlx2 + c5 * SXt2lx2 - SphiXlx2;  // expanded
    sys.e = {dn * c1 + c2 * SX + c3 * St + c5 * St2 - Sphi, E2, E3, E4, E5};
    sys.set_row(0, dn, SX, St, c2 * SXlx, St2);
    sys.set_row(1, SX, SX2, SXt, c2 * SX2lx + E4, SXt2);
    sys.set_row(2, St, SXt, St2, c2 * SXtlx, St3);
    sys.set_row(3, SXlx, SX2lx, SXtlx, c2 * SX2lx2 + SrXlx2, SXt2lx);
    sys.set_row(4, St2, SXt2, St3, c2 * SXt2lx, St4);
}

// Form A through five points: E_i = r_i, row i = (1, X_i, T_i, c2·X_i·lx_i, c3·T_i·lt_i).
void build_points(const Series& s, std::span<const double, 5> c, NewtonSystem& sys) {
    const double* const Xp = s.xpow(c[3]);
    const double* const Tp = s.tpow(c[4]);
    for (int i = 0; i < 5; ++i) {
        const double X = Xp[i];
        const double T = Tp[i];
        sys.e[i] = c[0] + c[1] * X + c[2] * T - s.phi[i];
        sys.set_row(i, 1.0, X, T, c[1] * X * s.lx(i), c[2] * T * s.lt(i));
    }
}

void build(const NewtonMember& m, const Series& s, std::span<const double, 5> c, NewtonSystem& sys) {
    switch (m.form) {
        case NewtonForm::a:
            build_form_a(s, c, sys);
            if (m.imposed_slot >= 0) sys.fix(m.imposed_slot);
            break;
        case NewtonForm::b:
            build_form_b(s, c, sys);
            break;
        case NewtonForm::c:
            build_form_c(s, c, sys);
            break;
        case NewtonForm::points:
            build_points(s, c, sys);
            break;
    }
}

// Places the trial exponent in the free slots and the imposed exponent in its own.
void set_exponents(const NewtonMember& m, std::span<double, 5> c, double pstart) {
    if (m.px_free) c[3] = pstart;
    if (m.pt_free) c[4] = pstart;
    if (m.imposed_slot >= 0) c[m.imposed_slot] = m.imposed_value;
}

bool strays(const NewtonMember& m, std::span<const double, 5> c) {
    // 0.0 and 8.0 themselves are inside.
    const auto out = [](double p) { return p > 8.0 || p < 0.0; };
    return (m.px_free && out(c[3])) || (m.pt_free && out(c[4]));
}

double exponent_step(const NewtonMember& m, std::span<const double, 5> d) {
    if (m.px_free && m.pt_free) return std::max(std::fabs(d[3]), std::fabs(d[4]));
    return m.px_free ? std::fabs(d[3]) : std::fabs(d[4]);
}

double damping(double step) {
    if (step > 1.0) return 0.1;
    if (step > 0.5) return 0.25;
    if (step > 0.1) return 0.5;
    return 1.0;
}

enum class Outcome { converged, refit_failed, exhausted };

// The passes and restarts from the start point coef = cold. refit(c) refits the linear parameters of c
// for its exponents and returns the status; cstart (pfitxt5 only) resets cold(1..3) at a restart.
template <class Refit>
Outcome iterate(const NewtonMember& m, int pass_limit, const Series& s, std::span<double, 5> coef,
                std::array<double, 5>& cold, const std::array<double, 3>* cstart, const Refit& refit,
                NewtonTrace* trace) {
    const double tol = 1e-11 * std::fabs(s.phi[0]);
    double errmax = 1.0;
    int iter = 0;
    int nrestart = 0;
    NewtonSystem sys;
    const auto point = [](std::span<const double, 5> c) {
        return std::array<double, 5>{c[0], c[1], c[2], c[3], c[4]};
    };
    while (errmax > tol) {
        if (trace) trace->pass_begin.push_back(point(coef));
        build(m, s, coef, sys);
        // Measured before the step; residuals that are not numbers do not count (fmax drops them).
        double measure = 0.0;
        for (double e : sys.e) measure = std::fmax(measure, std::fabs(e));
        int singular = 0;
        gauss(sys.a, sys.e, 5, 5, singular);
        if (singular == 0) {
            const double fac = damping(exponent_step(m, sys.e));
            for (int k = 0; k < 5; ++k) coef[k] = cold[k] - fac * sys.e[k];
            std::copy(coef.begin(), coef.end(), cold.begin());
        }
        if (trace) trace->pass_stepped.push_back(point(coef));
        // The check runs after the step: the pass after pass_limit completed ones ends in a restart.
        if (singular != 0 || strays(m, coef) || iter > pass_limit - 1) {
            if (trace) trace->passes_per_start.push_back(iter + 1);
            ++nrestart;
            // Counted, not accumulated: the 70th restart gives exactly 8.0.
            const double pstart = nrestart * 0.1 + 1.0;
            if (cstart) std::copy(cstart->begin(), cstart->end(), cold.begin());
            set_exponents(m, cold, pstart);
            if (pstart > 8.0) return Outcome::exhausted;
            if (trace) trace->restart_exponents.push_back(pstart);
            set_exponents(m, coef, pstart);
            if (refit(coef) != 0) return Outcome::refit_failed;
            iter = 0;
        } else {
            ++iter;
        }
        // Also after a restart: the loop may end on the refitted restart point.
        errmax = measure;
    }
    if (trace) trace->passes_per_start.push_back(iter);
    return Outcome::converged;
}

bool all_finite(std::span<const double, 5> c) {
    return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
}

// Weighted deviation of the member's model at coef, written as the model is defined.
double deviation(const NewtonMember& m, const Series& s, std::span<const double, 5> c) {
    if (s.n <= m.params) return 0.0;
    const double* const Xp = m.form == NewtonForm::b ? nullptr : s.xpow(c[3]);
    const double* const Tp = m.form == NewtonForm::c ? nullptr : s.tpow(c[4]);
    double sum = 0.0;
    for (int i = 0; i < s.n; ++i) {
        const double xi = s.x[i], ti = s.t[i];
        double f = 0.0;
        switch (m.form) {
            case NewtonForm::b:
                f = c[0] + c[1] * xi + c[3] * xi * xi + c[2] * Tp[i];
                break;
            case NewtonForm::c:
                f = c[0] + c[1] * Xp[i] + c[2] * ti + c[4] * ti * ti;
                break;
            default:
                f = c[0] + c[1] * Xp[i] + c[2] * Tp[i];
                break;
        }
        const double r = s.phi[i] - f;
        sum += s.w[i] * (r * r);
    }
    return std::sqrt(sum / (s.n - m.params));
}

}  // namespace

void spacetime_newton_system(const NewtonMember& m, std::span<const double> phi, std::span<const double> x,
                             std::span<const double> t, std::span<const double> w, int n,
                             std::span<const double, 5> coef, std::span<double, 25> jac, std::span<double, 5> e) {
    SpaceTimePowers powers(x.first(static_cast<std::size_t>(n)), t.first(static_cast<std::size_t>(n)));
    const Series s(phi, x, t, w, n, powers);
    NewtonSystem sys;
    build(m, s, coef, sys);
    std::copy(sys.a.begin(), sys.a.end(), jac.begin());
    std::copy(sys.e.begin(), sys.e.end(), e.begin());
}

void spacetime_newton(const NewtonMember& m, const KernelLimits& limits, std::span<const double> phi,
                      std::span<const double> x, std::span<const double> t, std::span<double> w,
                      std::span<double, 5> coef, double& sd, int n, int& ier, NewtonTrace* trace,
                      SpaceTimePowers* powers) {
    // Fewer points than the coefficients the member fits: no fit, nothing touched.
    if (n < m.params) {
        ier = 1;
        sd = failed_sd;
        return;
    }
    SpaceTimePowers own;
    SpaceTimePowers& ps = space_time_powers_for(powers, x.first(static_cast<std::size_t>(n)),
                                                t.first(static_cast<std::size_t>(n)), own);
    calc_weights_unstd(x.first(n), t.first(n), phi.first(n), coef, m.weight_ifit, ier, w.first(n), &ps);
    ier = 0;
    for (int i = 0; i < n; ++i) {
        // Logarithms and powers of the iteration need step sizes above 0 and finite (NaN fails too).
        if (!usable_step(x[i]) || !usable_step(t[i])) {
            ier = 1;
            sd = failed_sd;
            return;
        }
    }
    const auto refit = [&](std::span<double, 5> c) {
        switch (m.form) {
            case NewtonForm::b:
                pfitxt12qw(limits, phi, x, t, w, c, sd, n, ier, &ps);
                break;
            case NewtonForm::c:
                pfitxtp12w(limits, phi, x, t, w, c, sd, n, ier, &ps);
                break;
            default:
                pfitxtpqw(limits, phi, x, t, w, c, sd, n, ier, &ps);
                break;
        }
        return ier;
    };
    std::array<double, 5> cold = m.start;
    if (refit(cold) != 0) {
        sd = failed_sd;
        return;
    }
    std::copy(cold.begin(), cold.end(), coef.begin());
    const Series s(phi, x, t, w, n, ps);
    const int pass_limit = m.fixed_pass_limit > 0 ? m.fixed_pass_limit : limits.newton_passes;
    switch (iterate(m, pass_limit, s, coef, cold, nullptr, refit, trace)) {
        case Outcome::exhausted:
            ier = 1;
            sd = failed_sd;
            return;
        case Outcome::refit_failed:
            sd = failed_sd;
            return;
        case Outcome::converged:
            break;
    }
    const double dev = deviation(m, s, coef);
    if (!all_finite(coef) || !std::isfinite(dev)) {
        ier = 1;
        sd = failed_sd;
        return;
    }
    sd = dev;
    ier = 0;
}

void spacetime_newton5(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                       std::span<const double> t, std::span<double> w, std::span<double, 5> coef, int& ier,
                       NewtonTrace* trace) {
    const auto fail_zero = [&] {
        std::fill(coef.begin(), coef.end(), 0.0);
        ier = 1;
    };
    if (phi.size() < 5 || x.size() < 5 || t.size() < 5 || w.size() < 5) return fail_zero();
    double sd = 0.0;  // deviation of the start fits, not returned
    // The powers of the five points, shared by the start fits and the passes.
    SpaceTimePowers powers(x.first(5), t.first(5));
    const auto refit = [&](std::span<double, 5> c) {
        ier = 0;  // unit weights
        pfitxtpq(limits, phi, x, t, w, c, sd, 5, ier, &powers);
        return ier;
    };
    std::array<double, 5> cold = newton_pfitxt5.start;
    if (refit(cold) != 0) {
        std::fill(coef.begin(), coef.end(), 0.0);
        return;  // with the status of the start fit
    }
    for (int i = 0; i < 5; ++i) {
        if (!(x[i] > 0.0) || !(t[i] > 0.0)) return fail_zero();
    }
    std::copy(cold.begin(), cold.end(), coef.begin());
    const std::array<double, 3> cstart{cold[0], cold[1], cold[2]};
    const Series s(phi, x, t, w, 5, powers);
    switch (iterate(newton_pfitxt5, newton_pfitxt5.fixed_pass_limit, s, coef, cold, &cstart, refit, trace)) {
        case Outcome::exhausted:
            ier = 1;
            return;
        case Outcome::refit_failed:
            return;  // with the status of the refit
        case Outcome::converged:
            break;
    }
    ier = all_finite(coef) ? 0 : 1;
}

void pfitxt(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
            std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
            int& ier, SpaceTimePowers* powers) {
    spacetime_newton(newton_pfitxt, limits, phi, x, t, w, coef, sd, n, ier, nullptr, powers);
}

void pfitx1t(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
             std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
             int& ier, SpaceTimePowers* powers) {
    spacetime_newton(newton_pfitx1t, limits, phi, x, t, w, coef, sd, n, ier, nullptr, powers);
}

void pfitx2t(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
             std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
             int& ier, SpaceTimePowers* powers) {
    spacetime_newton(newton_pfitx2t, limits, phi, x, t, w, coef, sd, n, ier, nullptr, powers);
}

void pfitx12t(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
              std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
              int& ier, SpaceTimePowers* powers) {
    spacetime_newton(newton_pfitx12t, limits, phi, x, t, w, coef, sd, n, ier, nullptr, powers);
}

void pfitxt1(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
             std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
             int& ier, SpaceTimePowers* powers) {
    spacetime_newton(newton_pfitxt1, limits, phi, x, t, w, coef, sd, n, ier, nullptr, powers);
}

void pfitxt2(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
             std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
             int& ier, SpaceTimePowers* powers) {
    spacetime_newton(newton_pfitxt2, limits, phi, x, t, w, coef, sd, n, ier, nullptr, powers);
}

void pfitxt12(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
              std::span<const double> t, std::span<double> w, std::span<double, 5> coef, double& sd, int n,
              int& ier, SpaceTimePowers* powers) {
    spacetime_newton(newton_pfitxt12, limits, phi, x, t, w, coef, sd, n, ier, nullptr, powers);
}

void pfitxt5(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
             std::span<const double> t, std::span<double> w, std::span<double, 5> coef, int& ier) {
    spacetime_newton5(limits, phi, x, t, w, coef, ier, nullptr);
}

}  // namespace velkor
