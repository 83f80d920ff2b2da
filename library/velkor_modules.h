/*
 * velkor_modules.h - the routines of the procedure and kernel modules, as libvelkor exports them.
 *
 * Besides the three functions of velkor.h, the library exports every routine of the modules
 *   tarsel_2014   the procedures of version 2014 and the kernel set with the 2014 iteration limits,
 *   tarsel_2016   the procedures of version 2016 and the kernel set with the 2016 limits,
 *   tarsel_2023   the procedures of version 2023 and the kernel set with the 2023 limits,
 *   tarsel_tools  the evaluation of fitted forms and the iterative error fit,
 * under the name module + "_mp_" + routine + "_", for example tarsel_2023_mp_ucalc_std_2023_. The 38 kernels
 * have the same argument lists in the three sets and differ only in their iteration limits; each set's
 * exports run that set's limits. Each module also exports an empty entry point named module + "._" (not
 * a C identifier; reachable through dlsym only), as does velkor_wrapper, the module of velkor.h.
 *
 * Conventions of these exports:
 *   - every argument is passed by reference, integer scalars included (pointers to 4-byte integers);
 *   - reals and arrays are 8-byte doubles; an array is a pointer to its first element, its length given by
 *     a count argument (n unless stated);
 *   - a logical is a pointer to a 4-byte integer, true when its lowest bit is set;
 *   - an optional argument that is left out is passed as a null pointer; the optional report flag of the
 *     procedures and of calc_ordp counts as true when it is null;
 *   - a function returns its real result as a double;
 *   - "status" arguments of the fitting kernels carry the weight kind in (0 none, 1 from the step sizes,
 *     2 Huber, 3 bisquare) and the status out (0 = fitted).
 *
 * Reports: the procedures and calc_ordp, with the report flag true, append their report to
 * "report_std.out", "report_unstd.out" or "report_iterative.out" in the working directory, through one
 * process-wide channel serialised by a mutex, so reporting calls may come from several threads at once; a
 * report file that cannot be written is skipped silently.
 *
 * Process end: these exports, given a fit kind ifit outside the defined ones, write one line naming the
 * routine in the last column to standard output and end the calling process with exit status 1:
 *   tarsel_tools_mp_fit_std_              ifit outside 0..3                                 fit_std
 *   tarsel_tools_mp_fit_unstd_            ifit outside 0..15                                fit_unstd
 *   tarsel_2023_mp_stdev_std_             ifit outside 0..3 and n > 3                       fit_std
 *   tarsel_2023_mp_stdev_unstd_           ifit outside 0..15, whatever n                    stdev_unstd
 *   tarsel_20xx_mp_calc_weights_unstd_    ifit outside 0..15, weight_mode 2 or 3 and        fit_unstd
 *     (all three sets: xx 14, 16, 23)     count >= 1
 * The line is " Error in <routine>: ifit value " + ifit right-aligned in 12 columns + "  not implemented",
 * for example " Error in fit_std: ifit value            7  not implemented". No other export ends the
 * process (calc_weights_std leaves every weight 0 for an unknown weight_mode). The procedures never pass
 * such a kind; a direct caller must check its kinds.
 */
#ifndef VELKOR_MODULES_H
#define VELKOR_MODULES_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The 38 kernels of one set; VELKOR_DECLARE_KERNEL_SET(tarsel_2014) declares tarsel_2014_mp_calc_ordp_ and
 * so on. Arguments in each routine's order; "n" is the number of points and the length of the arrays. A fit
 * needs at least as many points as the coefficients it determines, and step sizes above 0 and finite: a
 * step size "it cannot use" is 0, below 0, infinite or not a number. A count of 0 or below makes no routine
 * read its arrays, and no fit reports success with fewer points than coefficients.
 */
#define VELKOR_DECLARE_KERNEL_SET(set)                                                                          \
    /* Steady order, error constant and exact-solution estimate with fixed-order fall-backs; ier 0 p found,  \
       1 or 2 order imposed (also for two points, too few for a found order), -1 for a series it cannot      \
       use: n > nmax, n < 2, a scaled step h_i*(1/h_1) that is not above 0 or not finite (a step of 0 or     \
       not a number, steps of both signs, a first step whose inverse overflows; steps all below 0 scale to   \
       the positive series), a solution that is not finite (then nothing written, no report). report:        \
       optional logical (null = true), "report_std.out". */                                                  \
    void set##_mp_calc_ordp_(const double* h, const double* phi, double* p, double* alfa, double* phi0,         \
                             const int* nmax, const int* n, int* ier, const int* report);                      \
    /* Gaussian elimination of the neq x neq system a (column-major, leading dimension lda) with right-hand  \
       side b, overwritten by the solution; ier 0 solved, 1 singular, or neq < 1 or lda < neq (a and b       \
       untouched). */                                                                                        \
    void set##_mp_gauss_(double* a, double* b, const int* neq, const int* lda, int* ier);                       \
    /* Steady weights w[count] of weight_mode against phi0 + alfa1*h^p1 + alfa2*h^p2; count is the length   \
       of h, phi and w (an argument of the export only). */                                                  \
    void set##_mp_calc_weights_std_(const double* h, const double* phi, const double* phi0,                     \
                                    const double* alfa1, const double* p1, const double* alfa2,                 \
                                    const double* p2, const int* weight_mode, double* w, const int* count);     \
    /* Space-and-time weights w[count] of weight_mode against the fit form ifit with coef[5]; count is the   \
       length of x, t, phi and w (an argument of the export only). */                                        \
    void set##_mp_calc_weights_unstd_(const double* x, const double* t, const double* phi, const double* coef,  \
                                      const int* ifit, const int* weight_mode, double* w, const int* count);    \
    /* Fit phi = phi0 + alfa*h^p with the order p determined; ier: weight kind in, status 0..3 out (1 also   \
       for n < 3 or a step size it cannot use, with p, alfa, phi0 as passed); nd not read. */                \
    void set##_mp_pfitlw_(const double* h, const double* phi, double* w, double* p, double* alfa,               \
                          double* phi0, double* sd, const int* nd, const int* n, int* ier);                     \
    /* Weighted sums of the order search and the fit at the given p; w supplied by the caller; n <= 0 gives  \
       sums of 0 and alfa = phi0 = 0. */                                                                     \
    void set##_mp_psumw_(const double* h, const double* phi, const double* w, const double* p, double* alfa,    \
                         double* phi0, double* shp, double* sfhp, double* sh2p, double* sf, double* shpl,       \
                         double* sfhpl, double* sh2pl, const int* nd, const int* n);                            \
    /* Fit phi = phi0 + alfa*h^p with p given; ier: weight kind in, 0 or 1 out (1: singular, n < 2 or a      \
       step size it cannot use; alfa, phi0 then as passed). */                                               \
    void set##_mp_pfitpw_(const double* h, const double* phi, double* w, const double* p, double* alfa,         \
                          double* phi0, double* sd, const int* nd, const int* n, int* ier);                     \
    /* Fit phi = phi0 + alfa_1*h + alfa_2*h^2; s12 = alfa_1 + alfa_2; ier as for pfitpw, 1 for n < 3. */     \
    void set##_mp_pfit12w_(const double* h, const double* phi, double* w, double* s12, double* sd,              \
                           double* phi0, double* alfa_1, double* alfa_2, const int* nd, const int* n,           \
                           int* ier);                                                                        \
    /* Robust (reweighted) pfitlw; ier: start flag in (0 = from p, alfa, phi0), status out (1 for n < 3);    \
       nd sizes the work array (at least n); weight_mode 2 Huber or 3 bisquare. */                           \
    void set##_mp_pfitrob_(const double* h, const double* phi, double* p, double* alfa, double* phi0,          \
                           double* sd, const int* nd, const int* n, int* ier, const int* weight_mode);          \
    /* Robust pfitpw with p given; ier: status out (1 for n < 2). */                                         \
    void set##_mp_pfitprob_(const double* h, const double* phi, const double* p, double* alfa, double* phi0,   \
                            double* sd, const int* nd, const int* n, int* ier, const int* weight_mode);         \
    /* Robust pfit12w; ier: status out (1 for n < 3). */                                                     \
    void set##_mp_pfit12rob_(const double* h, const double* phi, double* s12, double* sd, double* phi0,        \
                             double* alfa_1, double* alfa_2, const int* nd, const int* n, int* ier,             \
                             const int* weight_mode);                                                        \
    /* Form phi = c1 + c2*x^c4 + c3*t^c5 through five points (arrays of 5); ier 0 solved, 1 failed. */       \
    void set##_mp_pfitxt5_(const double* phi, const double* x, const double* t, double* w, double* coef,       \
                           int* ier);                                                                        \
    /* Space-and-time fitting kernels (phi, x, t, w, coef[5], sd, n, ier): ier carries the weight kind in    \
       and the status out; w receives the weights used (read instead by pfitxtpqw, pfitxt12qw, pfitxtp12w,   \
       which do not read ier). Given exponents are read from coef. Status 1 (sd 1e30, coef as passed) with   \
       fewer points than the coefficients a kernel fits (pfitxtpq, pfitxtpqw 3; pfitx12tq, pfitxpt12,        \
       pfitxt12qw, pfitxtp12w, pfitx1t, pfitx2t, pfitxt1, pfitxt2 4; pfitx12t12, pfitxt, pfitx12t, pfitxt12  \
       5) or a step size that is not above 0 or not finite. */                                               \
    void set##_mp_pfitxtpq_(const double* phi, const double* x, const double* t, double* w, double* coef,      \
                            double* sd, const int* n, int* ier);                                             \
    void set##_mp_pfitxtpqw_(const double* phi, const double* x, const double* t, const double* w,             \
                             double* coef, double* sd, const int* n, int* ier);                              \
    void set##_mp_pfitxt12qw_(const double* phi, const double* x, const double* t, const double* w,            \
                              double* coef, double* sd, const int* n, int* ier);                             \
    void set##_mp_pfitxtp12w_(const double* phi, const double* x, const double* t, const double* w,            \
                              double* coef, double* sd, const int* n, int* ier);                             \
    void set##_mp_pfitx12t12_(const double* phi, const double* x, const double* t, double* w, double* coef,    \
                              double* sd, const int* n, int* ier);                                           \
    void set##_mp_pfitxt_(const double* phi, const double* x, const double* t, double* w, double* coef,        \
                          double* sd, const int* n, int* ier);                                               \
    void set##_mp_pfitx1t_(const double* phi, const double* x, const double* t, double* w, double* coef,       \
                           double* sd, const int* n, int* ier);                                              \
    void set##_mp_pfitx2t_(const double* phi, const double* x, const double* t, double* w, double* coef,       \
                           double* sd, const int* n, int* ier);                                              \
    void set##_mp_pfitx12t_(const double* phi, const double* x, const double* t, double* w, double* coef,      \
                            double* sd, const int* n, int* ier);                                             \
    void set##_mp_pfitxt1_(const double* phi, const double* x, const double* t, double* w, double* coef,       \
                           double* sd, const int* n, int* ier);                                              \
    void set##_mp_pfitxt2_(const double* phi, const double* x, const double* t, double* w, double* coef,       \
                           double* sd, const int* n, int* ier);                                              \
    void set##_mp_pfitxt12_(const double* phi, const double* x, const double* t, double* w, double* coef,      \
                            double* sd, const int* n, int* ier);                                             \
    void set##_mp_pfitx12tq_(const double* phi, const double* x, const double* t, double* w, double* coef,     \
                             double* sd, const int* n, int* ier);                                            \
    void set##_mp_pfitxpt12_(const double* phi, const double* x, const double* t, double* w, double* coef,     \
                             double* sd, const int* n, int* ier);                                            \
    /* Robust space-and-time wrappers (phi, x, t, coef[5], sd, n, ier, weight_mode): ier carries the start   \
       flag in (free-exponent wrappers: 0 = start from coef) and the status out, 1 also when the wrapped     \
       kernel has fewer points than it fits coefficients. */                                                 \
    void set##_mp_pfitxtrob_(const double* phi, const double* x, const double* t, double* coef, double* sd,    \
                             const int* n, int* ier, const int* weight_mode);                                \
    void set##_mp_pfitx1trob_(const double* phi, const double* x, const double* t, double* coef, double* sd,   \
                              const int* n, int* ier, const int* weight_mode);                               \
    void set##_mp_pfitx2trob_(const double* phi, const double* x, const double* t, double* coef, double* sd,   \
                              const int* n, int* ier, const int* weight_mode);                               \
    void set##_mp_pfitx12trob_(const double* phi, const double* x, const double* t, double* coef, double* sd,  \
                               const int* n, int* ier, const int* weight_mode);                              \
    void set##_mp_pfitxt1rob_(const double* phi, const double* x, const double* t, double* coef, double* sd,   \
                              const int* n, int* ier, const int* weight_mode);                               \
    void set##_mp_pfitxt2rob_(const double* phi, const double* x, const double* t, double* coef, double* sd,   \
                              const int* n, int* ier, const int* weight_mode);                               \
    void set##_mp_pfitxt12rob_(const double* phi, const double* x, const double* t, double* coef, double* sd,  \
                               const int* n, int* ier, const int* weight_mode);                              \
    void set##_mp_pfitxtpqrob_(const double* phi, const double* x, const double* t, double* coef, double* sd,  \
                               const int* n, int* ier, const int* weight_mode);                              \
    void set##_mp_pfitx12t12rob_(const double* phi, const double* x, const double* t, double* coef,            \
                                 double* sd, const int* n, int* ier, const int* weight_mode);                \
    void set##_mp_pfitx12tqrob_(const double* phi, const double* x, const double* t, double* coef, double* sd, \
                                const int* n, int* ier, const int* weight_mode);                             \
    void set##_mp_pfitxpt12rob_(const double* phi, const double* x, const double* t, double* coef, double* sd, \
                                const int* n, int* ier, const int* weight_mode);                             \
    /* Median of v[n] (left unchanged). */                                                                   \
    void set##_mp_rmedian_(double* med, const double* v, const int* n);

VELKOR_DECLARE_KERNEL_SET(tarsel_2014)
VELKOR_DECLARE_KERNEL_SET(tarsel_2016)
VELKOR_DECLARE_KERNEL_SET(tarsel_2023)

/*
 * The procedures. Steady (ucalc_std_*): h, phi, uloc hold nmax values, the leading n are fitted; outputs
 * and statuses as velkor_std in velkor.h; report to "report_std.out". A count they cannot use, n > nmax or n
 * below 2 (ucalc_std_2014, ucalc_std_2016) or 3 (ucalc_std_2023), gives ier -1 with uloc[0..nmax-1] 0,
 * nothing else written and no report. Unsteady (ucalc_unstd_*): x, t, phi, uloc hold n values, coef 5;
 * outputs and statuses as velkor_unstd; report to "report_unstd.out". Fewer than 5 solutions give ier -1
 * with uloc[0..n-1] 1000.0 (none for n <= 0), coef untouched and no report.
 * Extrapolation to zero iterative residual (ucalc_iter_*): the argument list of ucalc_std_*, h holding the
 * residual level of each solution; report to "report_iterative.out". Statuses of ucalc_iter_2023: 0 order
 * determined, 1 order 1, 2 two-term fit (p = second-order constant, alfa = first-order constant), -1 n > nmax
 * or constant data. Statuses of ucalc_iter_2014: 0 direct fit, 1..30 transformed fit, -1 fixed order, no
 * fit, constant data or n > nmax. Both give -1 with uloc all 0 and no report for fewer than two solutions;
 * two allow only their fixed-order fits (2014: -1 with a fixed-order estimate; 2023: 1). report: optional
 * logical, null = true.
 */
void tarsel_2014_mp_ucalc_std_2014_(const double* h, const double* phi, double* uloc, double* p, double* alfa,
                                    double* phi0, const int* nmax, const int* n, int* ier, const int* report);
void tarsel_2014_mp_ucalc_iter_2014_(const double* h, const double* phi, double* uloc, double* p, double* alfa,
                                     double* phi0, const int* nmax, const int* n, int* ier, const int* report);
void tarsel_2014_mp_ucalc_unstd_2014_(const double* x, const double* t, const double* phi, double* uloc,
                                      double* coef, const int* n, int* ier, const int* report);

void tarsel_2016_mp_ucalc_std_2016_(const double* h, const double* phi, double* uloc, double* p, double* alfa,
                                    double* phi0, const int* nmax, const int* n, int* ier, const int* report);
void tarsel_2016_mp_ucalc_unstd_2016_(const double* x, const double* t, const double* phi, double* uloc,
                                      double* coef, const int* n, int* ier, const int* report);

void tarsel_2023_mp_ucalc_std_2023_(const double* h, const double* phi, double* uloc, double* p, double* alfa,
                                    double* phi0, const int* nmax, const int* n, int* ier, const int* report);
void tarsel_2023_mp_ucalc_iter_2023_(const double* h, const double* phi, double* uloc, double* p, double* alfa,
                                     double* phi0, const int* nmax, const int* n, int* ier, const int* report);
void tarsel_2023_mp_ucalc_unstd_2023_(const double* x, const double* t, const double* phi, double* uloc,
                                      double* coef, const int* n, int* ier, const int* report);
/* Unweighted residual standard deviation of the steady form ifit (0..3) with (phi0, alfa, p) over the first
   n points (h already scaled by the reference step): sqrt(S/(n-2)) for ifit 1 and 2 (no finite value for
   n = 2), else sqrt(S/(n-3)) and 0 for n = 3, S the sum of the squared residuals. Fewer points than the
   form has parameters (n < 2 for ifit 1 and 2, n < 3 otherwise) give NaN, no deviation. Ends the process
   for a kind outside 0..3 with n > 3. */
double tarsel_2023_mp_stdev_std_(const int* ifit, const int* n, const double* h, const double* phi,
                                 const double* phi0, const double* alfa, const double* p);
/* Unweighted residual standard deviation of the space-and-time form ifit (0..15) with coef[5] over the n
   points: sqrt(S/(n - npar)) with npar the form's number of parameters (3 to 5), 0 for n = npar, NaN for
   fewer points (no deviation). Ends the process for a kind outside 0..15, whatever n (see above). */
double tarsel_2023_mp_stdev_unstd_(const int* ifit, const int* n, const double* x, const double* t,
                                   const double* phi, const double* coef);

/* Value of the steady form ifit (0..3) at the step size h; ends the process for another kind. */
double tarsel_tools_mp_fit_std_(const int* ifit, const double* phi0, const double* alfa, const double* p,
                                const double* h);
/* Value of the space-and-time form ifit (0..15) with coef[5] at (x, t); ends the process for another kind. */
double tarsel_tools_mp_fit_unstd_(const int* ifit, const double* coef, const double* x, const double* t);
/* Iterative error from the changes dphi[niter] over the window of in1 points ending at index iend (1-based):
   ier 0 converging, 1 diverging (err_it 1e20), -1 window outside the data or shorter than 3 points, which
   leave no scatter to measure (err_it -1e10, nothing else written). */
void tarsel_tools_mp_error_iterative_(double* err_it, const double* dphi, double* p, double* dphi_fit,
                                      const int* iend, const int* in1, const int* niter, int* ier);

#ifdef __cplusplus
}
#endif

#endif /* VELKOR_MODULES_H */
