// The small numerical helpers of the fit kernels: a dense linear solver and a median.
#pragma once

#include <span>

namespace velkor {

// Solves a·x = b in place by Gaussian elimination with row interchanges (neq ≤ a few, a stored by
// columns with leading dimension lda: element (i, j), 0-based, is a[j·lda + i]). The pivot tolerance is
// 1e-16 times the largest diagonal magnitude of the matrix as passed. On return b holds the solution and
// ier = 0, or ier = 1 when a pivot is below the tolerance, exactly zero or not finite (singular system;
// a and b then hold the partly reduced system). neq < 1, lda < neq, or arrays shorter than lda·neq and
// neq values give ier = 1 without touching a or b.
void gauss(std::span<double> a, std::span<double> b, int neq, int lda, int& ier);

// med = the median of v[0..n): the middle value, or the mean of the two middle values for an even n.
// v is left unchanged; the values are sorted in a local copy by an exchange sort. n ≤ 0 gives 0.
void rmedian(double& med, std::span<const double> v, int n);

}  // namespace velkor
