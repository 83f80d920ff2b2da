/*
 * velkor.h - the C interface of libvelkor.
 *
 * libvelkor estimates the numerical uncertainty of a quantity computed on a series of refined grids
 * (steady data) or of grid and time-step combinations (unsteady data). Three versions of the estimation
 * procedure exist side by side, named after their years: 2014, 2016 and 2023.
 *
 * Build against the installed library with
 *     cc my_program.c $(pkg-config --cflags --libs velkor)
 *
 * Conventions of the three functions below:
 *   - plain C calling convention and C linkage; usable from C and C++;
 *   - integer scalars are 4-byte signed integers passed by value; arrays and outputs are passed as pointers
 *     (arrays as pointers to their first element, holding 8-byte doubles); nothing is returned;
 *   - the library copies nothing: the procedures read and write the caller's arrays directly, allocate
 *     nothing that outlives a call and keep no state between calls.
 *
 * Report files. Every call of velkor_std or velkor_unstd that reaches its procedure appends a report of the
 * call to a text file in the current working directory of the calling process: "report_std.out" (steady)
 * or "report_unstd.out" (unsteady). The file is created when missing and is never truncated or deleted by
 * the library, so it grows with every call. A call that is refused before the fit (unknown Procedure,
 * n > nmax, fewer steady solutions to fit than the version needs, fewer than 5 unsteady solutions) writes no
 * report. A report file that cannot be created or written is skipped silently; the results are not
 * affected.
 *
 * Threads. All working data of a call is private to the call. Reports are appended through one
 * process-wide channel that is serialised by a mutex: each call's report is written in one piece, after the
 * call's computation, so calls from several threads may overlap and every report file stays a sequence of
 * whole reports (their order between overlapping calls is not defined).
 *
 * The routines of the procedure and kernel modules are exported too; velkor_modules.h declares them.
 */
#ifndef VELKOR_H
#define VELKOR_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * velkor_toolversion: the version of the library as three integers (2024, 11, 0 for version 2024.11.0).
 *   major, minor, patch  out  first, second and third part of the version.
 */
void velkor_toolversion(int* major, int* minor, int* patch);

/*
 * velkor_std: uncertainty of every solution of a steady refinement series.
 *
 *   Procedure  in   version of the procedure: 2014, 2016 or 2023.
 *   nmax       in   number of solutions: the length of h, phi and uloc.
 *   h          in   nmax step sizes, finest grid first; the first one is the reference step.
 *   phi        in   nmax solutions, in the order of h.
 *   n          in   number of leading solutions (h[0..n-1], phi[0..n-1]) used in the fits: at least 2
 *                   (versions 2014 and 2016) or 3 (version 2023), at most nmax.
 *   uloc       out  nmax uncertainties, one per solution (all nmax are estimated from the fit).
 *   p          out  observed or imposed order of convergence; for the two-term fit (ier 3) the
 *                   second-order error constant.
 *   alfa       out  error constant; for the two-term fit the first-order error constant.
 *   phi0       out  estimate of the exact solution.
 *   ier        out  status:
 *                    0  order p determined by the fit,
 *                    1  order fixed at 1,
 *                    2  order fixed at 2,
 *                    3  two-term fit phi0 + alfa*h + p*h^2,
 *                   -1  the arguments do not allow the procedure to run: n > nmax, n below the least
 *                       count of the version (so also nmax below it, and any n <= 1), or input the
 *                       procedure cannot use (a step size not finite or not above 0, a solution not
 *                       finite); uloc[0..nmax-1] are then 0, nothing else is written, no report. Also a
 *                       Procedure other than 2014, 2016, 2023 (then nothing but ier is written),
 *                   -2  no acceptable fit (uloc all 0).
 *                   A negative status means there is no estimate to use.
 *
 * The report of the call is appended to "report_std.out" in the working directory.
 */
void velkor_std(int Procedure, int nmax, const double* h, const double* phi, int n, double* uloc, double* p,
                double* alfa, double* phi0, int* ier);

/*
 * velkor_unstd: uncertainty of every solution of an unsteady series (grid and time step refined).
 *
 *   Procedure  in   version of the procedure: 2014, 2016 or 2023.
 *   n          in   number of solutions: the length of x, t, phi and uloc; at least 5 for an estimate.
 *   x          in   n relative grid step sizes.
 *   t          in   n relative time step sizes.
 *   phi        in   n solutions.
 *   uloc       out  n uncertainties, one per solution.
 *   coef       out  5 coefficients of the chosen fit: the estimate of the exact solution, the space
 *                   constant, the time constant, and the space and time exponents (or the second-order
 *                   constants, by fit kind).
 *   ier        out  status:
 *                    0 .. 15  the kind of the chosen space-and-time fit,
 *                   -1        fewer than 5 solutions or input the procedure cannot use (uloc[0..n-1] are
 *                             then 1000.0, none for n <= 0; coef untouched, no report), or a Procedure
 *                             other than 2014, 2016, 2023 (then nothing but ier is written),
 *                   -2        no acceptable fit.
 *
 * The report of the call is appended to "report_unstd.out" in the working directory.
 */
void velkor_unstd(int Procedure, int n, const double* x, const double* t, const double* phi, double* uloc,
                  double* coef, int* ier);

#ifdef __cplusplus
}
#endif

#endif /* VELKOR_H */
