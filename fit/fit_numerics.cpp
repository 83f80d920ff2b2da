#include "fit/fit_numerics.h"

#include <cmath>
#include <utility>

#include "fit/work_buffer.h"

namespace velkor {

namespace {

// The elimination of gauss on a stored by columns with leading dimension lda. N > 0 fixes neq = lda = N at
// compile time (the small systems of the kernels, solved many times per call), N = 0 takes them as passed;
// either way the operations and their order are the ones written here.
template <int N>
void gauss_elimination(double* a, double* b, int neq_passed, int lda_passed, int& ier) {
    const int neq = N > 0 ? N : neq_passed;
    const int lda = N > 0 ? N : lda_passed;
    auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(j) * lda + i]; };
    // A pivot is singular below the tolerance, and also when it is exactly zero or not finite: an
    // all-zero diagonal gives the tolerance 0, which alone would let a zero pivot through.
    auto singular = [](double piv, double tol) {
        const double m = std::fabs(piv);
        return m < tol || m == 0.0 || !std::isfinite(m);
    };

    double dmax = 0.0;
    for (int i = 0; i < neq; ++i) {
        const double d = std::fabs(at(i, i));
        if (d > dmax) dmax = d;
    }
    const double tol = 1e-16 * dmax;

    for (int j = 0; j < neq - 1; ++j) {
        // Rows are compared one after another against the current pivot row; only a strictly larger
        // magnitude displaces it.
        for (int l = j + 1; l < neq; ++l) {
            if (std::fabs(at(l, j)) > std::fabs(at(j, j))) {
                for (int k = j; k < neq; ++k) std::swap(at(j, k), at(l, k));
                std::swap(b[j], b[l]);
            }
        }
        if (singular(at(j, j), tol)) {
            ier = 1;
            return;
        }
        for (int m = j + 1; m < neq; ++m) {
            const double f = at(m, j) / at(j, j);
            for (int k = j + 1; k < neq; ++k) at(m, k) = at(m, k) - f * at(j, k);
            b[m] = b[m] - f * b[j];
        }
    }
    if (singular(at(neq - 1, neq - 1), tol)) {
        ier = 1;
        return;
    }
    b[neq - 1] = b[neq - 1] / at(neq - 1, neq - 1);
    for (int i = neq - 2; i >= 0; --i) {
        double s = 0.0;
        for (int k = i + 1; k < neq; ++k) s = s + at(i, k) * b[k];
        b[i] = (b[i] - s) / at(i, i);
    }
}

}  // namespace

void gauss(std::span<double> a, std::span<double> b, int neq, int lda, int& ier) {
    ier = 0;
    // No system to solve, columns shorter than the system (lda < neq), or arrays shorter than the counts
    // say: never index outside the arrays.
    if (neq < 1 || lda < neq || a.size() / static_cast<std::size_t>(lda) < static_cast<std::size_t>(neq) ||
        b.size() < static_cast<std::size_t>(neq)) {
        ier = 1;
        return;
    }
    if (neq == lda) {
        switch (neq) {
            case 3: return gauss_elimination<3>(a.data(), b.data(), neq, lda, ier);
            case 4: return gauss_elimination<4>(a.data(), b.data(), neq, lda, ier);
            case 5: return gauss_elimination<5>(a.data(), b.data(), neq, lda, ier);
            default: break;
        }
    }
    gauss_elimination<0>(a.data(), b.data(), neq, lda, ier);
}

void rmedian(double& med, std::span<const double> v, int n) {
    if (n <= 0) {
        med = 0.0;
        return;
    }
    WorkBuffer<> work(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) work[i] = v[i];
    // Exchange sort: equal values are not swapped (and a NaN compares as neither larger nor smaller).
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n; ++j)
            if (work[i] > work[j]) std::swap(work[i], work[j]);
    if (n % 2 == 1)
        med = work[n / 2];
    else
        med = (work[n / 2 - 1] + work[n / 2]) * 0.5;
}

}  // namespace velkor
