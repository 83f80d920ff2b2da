// Evaluation of the fitted error models and the iterative error fit.
#pragma once

#include <span>

namespace velkor {

// Value of the steady fit of kind ifit at step size h:
//   0: phi0 + alfa·h^p   1: phi0 + alfa·h   2: phi0 + alfa·h²   3: phi0 + alfa·h + p·h² (alfa, p = alfa_1, alfa_2)
// Any other kind prints one message line and ends the process with the error status (1).
double fit_std(int ifit, double phi0, double alfa, double p, double h);

// Value of the space-and-time fit of kind ifit (0..15) with coefficients coef at grid step x and time
// step t. Forms: A c1 + c2·x^c4 + c3·t^c5 (kinds 0,1,2,4,5,7..10); B c1 + c2·x + c4·x² + c3·t^c5 (3,11,12);
// C c1 + c2·x^c4 + c3·t + c5·t² (6,13,14); D c1 + c2·x + c4·x² + c3·t + c5·t² (15).
// Any other kind prints one message line and ends the process with the error status (1).
double fit_unstd(int ifit, std::span<const double, 5> coef, double x, double t);

// fit_unstd with the powers of its form given: xc4 = x^c4 (forms A and C) and tc5 = t^c5 (forms A and B),
// read only by the forms that have them; the same expressions, so the same bits as fit_unstd. A kind
// outside 0..15 ends the process as in fit_unstd.
double fit_unstd_with_powers(int ifit, std::span<const double, 5> coef, double x, double t, double xc4, double tc5);
// Whether the form of kind ifit (0..15) has the power x^c4, and t^c5.
bool fit_unstd_has_x_power(int ifit);
bool fit_unstd_has_t_power(int ifit);

// Iterative error from a convergence history: a straight line is fitted to log10 of the changes dphi over
// the window of the last in1 points ending at iend (1-based, as the history is counted), raised by the
// scatter s of the data (slope by 2s/(in1−1), or s/(in1−1), when it stays negative; intercept by s), and the
// geometric series of the changes it predicts from the last point on is summed: err_it = dphi_fit/(1 − 10^p).
// ier: 0 converging, 1 diverging (err_it = 1e20), −1 window outside the data or shorter than 3 (err_it = −1e10).
void error_iterative(double& err_it, std::span<const double> dphi, double& p, double& dphi_fit, int iend,
                     int in1, int niter, int& ier);

}  // namespace velkor
