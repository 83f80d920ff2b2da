/* A host program written in C that calls the kernel and procedure exports of libvelkor (velkor.h and
 * velkor_modules.h) with counts below what a fit can use and with step sizes it cannot use, in an empty
 * working directory. No such call returns a success status, writes a result, reads beyond the arrays (the
 * calls with a count of 0 or below pass null arrays) or leaves a report behind; a series with two points
 * still gets the fixed-order estimate that two points allow. */
#include <velkor.h>
#include <velkor_modules.h>

#include "c_client_checks.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* Five solutions, finest grid first, on step sizes growing by 1.25. */
static const double h5[5] = {1.0, 1.25, 1.5625, 1.953125, 2.44140625};
static const double phi5[5] = {0.0254351, 0.0255802, 0.0258163, 0.0261528, 0.0266683};

static const int no_report = 0;

/* Whether phi0 + alfa*h^p goes through the first two solutions. */
static int through_two_points(double p, double alfa, double phi0) {
    int i;
    for (i = 0; i < 2; ++i)
        if (!(fabs(phi0 + alfa * pow(h5[i], p) - phi5[i]) < 1e-15)) return 0;
    return 1;
}

/* velkor_std with two fitted solutions: versions 2014 and 2016 take a fixed order through both points (the
 * two-term fit needs three), version 2023 refuses two points as it did. */
static void check_two_point_procedures(void) {
    static const int procedures[] = {2014, 2016};
    double uloc[5], p, alfa, phi0;
    int k, i, ier;
    for (k = 0; k < 2; ++k) {
        ier = 42;
        velkor_std(procedures[k], 5, h5, phi5, 2, uloc, &p, &alfa, &phi0, &ier);
        CHECK_IN(ier == 1 || ier == 2, "procedure", procedures[k]);
        CHECK_IN(p == ier, "procedure", procedures[k]);
        CHECK_IN(through_two_points(p, alfa, phi0), "procedure", procedures[k]);
        for (i = 0; i < 5; ++i) CHECK_IN(isfinite(uloc[i]) && uloc[i] > 0.0, "procedure", procedures[k]);
        remove("report_std.out");
    }
    ier = 42;
    velkor_std(2023, 5, h5, phi5, 2, uloc, &p, &alfa, &phi0, &ier);
    CHECK(ier == -1);
    for (i = 0; i < 5; ++i) CHECK(uloc[i] == 0.0);
    CHECK(!file_exists("report_std.out"));
}

typedef void (*steady_procedure)(const double*, const double*, double*, double*, double*, double*, const int*,
                                 const int*, int*, const int*);

/* The iterative extrapolations: two points give version 2014's fixed-order end (ier -1 with an estimate)
 * and version 2023's p = 1 fit; fewer than two give ier -1 with uloc all 0, nothing else and no report. */
static void check_iterative_procedures(void) {
    static const steady_procedure iter[2] = {tarsel_2014_mp_ucalc_iter_2014_, tarsel_2023_mp_ucalc_iter_2023_};
    static const int counts[] = {1, 0, -1};
    const int nmax = 5, two = 2;
    double uloc[5], p, alfa, phi0;
    int k, c, i, ier;

    ier = 42;
    iter[0](h5, phi5, uloc, &p, &alfa, &phi0, &nmax, &two, &ier, &no_report);
    CHECK(ier == -1);
    CHECK(p > 0.0 && p <= 3.0);
    CHECK(through_two_points(p, alfa, phi0));
    for (i = 0; i < 5; ++i) CHECK(isfinite(uloc[i]) && uloc[i] > 0.0);
    ier = 42;
    iter[1](h5, phi5, uloc, &p, &alfa, &phi0, &nmax, &two, &ier, &no_report);
    CHECK(ier == 1);
    CHECK(p == 1.0);
    CHECK(through_two_points(p, alfa, phi0));

    for (k = 0; k < 2; ++k) {
        for (c = 0; c < 3; ++c) {
            double u[5] = {7, 7, 7, 7, 7};
            p = alfa = phi0 = 7.0;
            ier = 42;
            iter[k](h5, phi5, u, &p, &alfa, &phi0, &nmax, &counts[c], &ier, NULL); /* report on */
            CHECK_IN(ier == -1, "count", counts[c]);
            for (i = 0; i < 5; ++i) CHECK_IN(u[i] == 0.0, "count", counts[c]);
            CHECK_IN(p == 7.0 && alfa == 7.0 && phi0 == 7.0, "count", counts[c]);
        }
    }
    CHECK(!file_exists("report_iterative.out"));
}

typedef void (*steady_fit)(const double*, const double*, double*, double*, double*, double*, double*,
                           const int*, const int*, int*);
typedef void (*given_order_fit)(const double*, const double*, double*, const double*, double*, double*, double*,
                                const int*, const int*, int*);
typedef void (*two_term_fit)(const double*, const double*, double*, double*, double*, double*, double*, double*,
                             const int*, const int*, int*);
typedef void (*order_search)(const double*, const double*, double*, double*, double*, const int*, const int*,
                             int*, const int*);

static const steady_fit pfitlw[3] = {tarsel_2014_mp_pfitlw_, tarsel_2016_mp_pfitlw_, tarsel_2023_mp_pfitlw_};
static const given_order_fit pfitpw[3] = {tarsel_2014_mp_pfitpw_, tarsel_2016_mp_pfitpw_, tarsel_2023_mp_pfitpw_};
static const two_term_fit pfit12w[3] = {tarsel_2014_mp_pfit12w_, tarsel_2016_mp_pfit12w_,
                                        tarsel_2023_mp_pfit12w_};
static const order_search calc_ordp[3] = {tarsel_2014_mp_calc_ordp_, tarsel_2016_mp_calc_ordp_,
                                          tarsel_2023_mp_calc_ordp_};

/* A steady fit with fewer points than unknowns (free order and two terms: 3, given order: 2), in every
 * set, with every weighting: its failure status, coefficients and weights untouched; null arrays below one
 * point. */
static void check_steady_fits(void) {
    int set, n, mode;
    for (set = 0; set < 3; ++set) {
        for (n = 2; n >= -1; --n) {
            const double* h = n > 0 ? h5 : NULL;
            const double* phi = n > 0 ? phi5 : NULL;
            for (mode = 0; mode <= 3; ++mode) {
                double w[5] = {-7, -7, -7, -7, -7}, p = 2.0, alfa = 0.5, phi0 = 0.02, sd = -1, s12 = -3, a2 = 0.25;
                double* wp = n > 0 ? w : NULL;
                int ier = mode, i;
                pfitlw[set](h, phi, wp, &p, &alfa, &phi0, &sd, &n, &n, &ier);
                CHECK_IN(ier == 1 && sd == 1e10, "pfitlw n", n);
                CHECK_IN(p == 2.0 && alfa == 0.5 && phi0 == 0.02, "pfitlw n", n);

                ier = mode;
                sd = -1;
                pfit12w[set](h, phi, wp, &s12, &sd, &phi0, &alfa, &a2, &n, &n, &ier);
                CHECK_IN(ier == 1 && sd == 1e30, "pfit12w n", n);
                CHECK_IN(s12 == -3 && phi0 == 0.02 && alfa == 0.5 && a2 == 0.25, "pfit12w n", n);

                if (n < 2) {
                    /* One point with p = 2 and bisquare weights included. */
                    ier = mode;
                    sd = -1;
                    pfitpw[set](h, phi, wp, &p, &alfa, &phi0, &sd, &n, &n, &ier);
                    CHECK_IN(ier == 1 && sd == 1e30, "pfitpw n", n);
                    CHECK_IN(alfa == 0.5 && phi0 == 0.02, "pfitpw n", n);
                }
                for (i = 0; i < 5; ++i) CHECK_IN(w[i] == -7, "weights n", n);
            }
        }
    }
}

/* The robust wrappers fail with their kernels: pfitprob with one point (bisquare, every set), pfitrob and
 * pfit12rob with two. */
static void check_steady_robust_fits(void) {
    typedef void (*rob_fit)(const double*, const double*, double*, double*, double*, double*, const int*,
                            const int*, int*, const int*);
    typedef void (*rob_fixed)(const double*, const double*, const double*, double*, double*, double*,
                              const int*, const int*, int*, const int*);
    typedef void (*rob_two_term)(const double*, const double*, double*, double*, double*, double*, double*,
                                 const int*, const int*, int*, const int*);
    static const rob_fit pfitrob[3] = {tarsel_2014_mp_pfitrob_, tarsel_2016_mp_pfitrob_,
                                       tarsel_2023_mp_pfitrob_};
    static const rob_fixed pfitprob[3] = {tarsel_2014_mp_pfitprob_, tarsel_2016_mp_pfitprob_,
                                          tarsel_2023_mp_pfitprob_};
    static const rob_two_term pfit12rob[3] = {tarsel_2014_mp_pfit12rob_, tarsel_2016_mp_pfit12rob_,
                                              tarsel_2023_mp_pfit12rob_};
    const int one = 1, two = 2, bisquare = 3, start_search = -1;
    const double order = 2.0;
    int set;
    for (set = 0; set < 3; ++set) {
        double p = 1.5, alfa = 0.5, phi0 = 0.02, sd = -1, s12 = -3, a2 = 0.25;
        int ier = 0;
        pfitprob[set](h5, phi5, &order, &alfa, &phi0, &sd, &one, &one, &ier, &bisquare);
        CHECK_IN(ier == 1 && sd == 1e30 && alfa == 0.5 && phi0 == 0.02, "pfitprob set", set);
        ier = start_search;
        pfitrob[set](h5, phi5, &p, &alfa, &phi0, &sd, &two, &two, &ier, &bisquare);
        CHECK_IN(ier == 1 && sd >= 1e10 && p == 1.5 && alfa == 0.5 && phi0 == 0.02, "pfitrob set", set);
        ier = 0;
        pfit12rob[set](h5, phi5, &s12, &sd, &phi0, &alfa, &a2, &two, &two, &ier, &bisquare);
        CHECK_IN(ier == 1 && sd == 1e30 && phi0 == 0.02 && alfa == 0.5 && a2 == 0.25, "pfit12rob set", set);
    }
}

/* calc_ordp: two points take p = 1 or p = 2 (never a "found" order); fewer points, a step of 0 (every
 * step, or the first) or one that is not a number give -1 with nothing written and no report. */
static void check_calc_ordp(void) {
    const double zeros[4] = {0, 0, 0, 0};
    double with_nan[4] = {1.0, 1.25, 0.0, 1.953125};
    const int nmax = 5, two = 2, four = 4;
    static const int few[] = {1, 0, -1};
    int set, k;
    with_nan[2] = nan("");
    for (set = 0; set < 3; ++set) {
        double p = 7, alfa = 7, phi0 = 7;
        int ier = 42;
        calc_ordp[set](h5, phi5, &p, &alfa, &phi0, &nmax, &two, &ier, &no_report);
        CHECK_IN(ier == 1 || ier == 2, "set", set);
        CHECK_IN(p == ier && through_two_points(p, alfa, phi0), "set", set);

        for (k = 0; k < 3; ++k) {
            p = alfa = phi0 = 7;
            ier = 42;
            calc_ordp[set](few[k] > 0 ? h5 : NULL, few[k] > 0 ? phi5 : NULL, &p, &alfa, &phi0, &nmax, &few[k],
                           &ier, NULL);
            CHECK_IN(ier == -1 && p == 7 && alfa == 7 && phi0 == 7, "count", few[k]);
        }
        p = alfa = phi0 = 7;
        ier = 42;
        calc_ordp[set](zeros, phi5, &p, &alfa, &phi0, &nmax, &four, &ier, NULL);
        CHECK_IN(ier == -1 && p == 7 && alfa == 7 && phi0 == 7, "every step 0, set", set);
        ier = 42;
        calc_ordp[set](with_nan, phi5, &p, &alfa, &phi0, &nmax, &four, &ier, NULL);
        CHECK_IN(ier == -1 && p == 7 && alfa == 7 && phi0 == 7, "a step not a number, set", set);
    }
    CHECK(!file_exists("report_std.out"));
}

/* The space-and-time kernels with one point fewer than the coefficients they fit, and with none. */
static void check_space_time_fits(void) {
    typedef void (*st_fit)(const double*, const double*, const double*, double*, double*, double*, const int*,
                           int*);
    typedef void (*st_fit_w)(const double*, const double*, const double*, const double*, double*, double*,
                             const int*, int*);
    typedef void (*st_rob)(const double*, const double*, const double*, double*, double*, const int*, int*,
                           const int*);
    static const struct {
        const char* name;
        st_fit fit;
        int coefficients;
    } fits[] = {
        {"pfitxtpq", tarsel_2023_mp_pfitxtpq_, 3},     {"pfitx12tq", tarsel_2023_mp_pfitx12tq_, 4},
        {"pfitxpt12", tarsel_2023_mp_pfitxpt12_, 4},   {"pfitx12t12", tarsel_2023_mp_pfitx12t12_, 5},
        {"pfitxt", tarsel_2014_mp_pfitxt_, 5},         {"pfitx1t", tarsel_2016_mp_pfitx1t_, 4},
        {"pfitx2t", tarsel_2023_mp_pfitx2t_, 4},       {"pfitx12t", tarsel_2023_mp_pfitx12t_, 5},
        {"pfitxt1", tarsel_2023_mp_pfitxt1_, 4},       {"pfitxt2", tarsel_2023_mp_pfitxt2_, 4},
        {"pfitxt12", tarsel_2023_mp_pfitxt12_, 5},
    };
    static const struct {
        const char* name;
        st_fit_w fit;
        int coefficients;
    } fits_w[] = {
        {"pfitxtpqw", tarsel_2023_mp_pfitxtpqw_, 3},
        {"pfitxt12qw", tarsel_2023_mp_pfitxt12qw_, 4},
        {"pfitxtp12w", tarsel_2023_mp_pfitxtp12w_, 4},
    };
    static const struct {
        const char* name;
        st_rob rob;
        int coefficients;
    } robs[] = {
        {"pfitxtrob", tarsel_2023_mp_pfitxtrob_, 5},       {"pfitx1trob", tarsel_2023_mp_pfitx1trob_, 4},
        {"pfitx12trob", tarsel_2023_mp_pfitx12trob_, 5},   {"pfitxtpqrob", tarsel_2023_mp_pfitxtpqrob_, 3},
        {"pfitx12t12rob", tarsel_2023_mp_pfitx12t12rob_, 5}, {"pfitxpt12rob", tarsel_2014_mp_pfitxpt12rob_, 4},
    };
    const double x[5] = {1, 2, 1, 2, 4}, t[5] = {1, 1, 2, 2, 1}, phi[5] = {1.31, 1.48, 1.52, 1.69, 1.95};
    const double unit[5] = {1, 1, 1, 1, 1};
    const int huber = 2;
    size_t k;
    int round, i;
    for (round = 0; round < 2; ++round) {
        for (k = 0; k < sizeof fits / sizeof fits[0]; ++k) {
            const int n = round == 0 ? fits[k].coefficients - 1 : 0;
            double w[5] = {-7, -7, -7, -7, -7}, coef[5] = {1.0, 0.1, 0.2, 1.0, 2.0}, sd = -1;
            int ier = 1;
            fits[k].fit(n > 0 ? phi : NULL, n > 0 ? x : NULL, n > 0 ? t : NULL, n > 0 ? w : NULL, coef, &sd, &n,
                        &ier);
            CHECK_IN(ier == 1 && sd == 1e30, fits[k].name, n);
            CHECK_IN(coef[0] == 1.0 && coef[1] == 0.1 && coef[2] == 0.2 && coef[3] == 1.0 && coef[4] == 2.0,
                     fits[k].name, n);
            for (i = 0; i < 5; ++i) CHECK_IN(w[i] == -7, fits[k].name, n);
        }
        for (k = 0; k < sizeof fits_w / sizeof fits_w[0]; ++k) {
            const int n = round == 0 ? fits_w[k].coefficients - 1 : 0;
            double coef[5] = {1.0, 0.1, 0.2, 1.0, 2.0}, sd = -1;
            int ier = 0;
            fits_w[k].fit(n > 0 ? phi : NULL, n > 0 ? x : NULL, n > 0 ? t : NULL, n > 0 ? unit : NULL, coef, &sd,
                          &n, &ier);
            CHECK_IN(ier == 1 && sd == 1e30 && coef[0] == 1.0 && coef[1] == 0.1, fits_w[k].name, n);
        }
        for (k = 0; k < sizeof robs / sizeof robs[0]; ++k) {
            const int n = round == 0 ? robs[k].coefficients - 1 : 0;
            int flag;
            for (flag = 0; flag <= 1; ++flag) {
                double coef[5] = {1.0, 0.1, 0.2, 1.0, 2.0}, sd = -1;
                int ier = flag;
                robs[k].rob(n > 0 ? phi : NULL, n > 0 ? x : NULL, n > 0 ? t : NULL, coef, &sd, &n, &ier, &huber);
                CHECK_IN(ier == 1 && sd == 1e30 && coef[0] == 1.0 && coef[1] == 0.1, robs[k].name, n);
            }
        }
    }
    {
        /* A grid step of 0 in a linear fit with enough points. */
        const double x0[5] = {1, 2, 0, 2, 4};
        double w[5], coef[5] = {1.0, 0.1, 0.2, 1.0, 2.0}, sd = -1;
        const int n = 5;
        int ier = 0;
        tarsel_2023_mp_pfitxtpq_(phi, x0, t, w, coef, &sd, &n, &ier);
        CHECK(ier == 1 && sd == 1e30 && coef[0] == 1.0);
    }
}

/* The helpers and tools with counts they cannot use. */
static void check_helpers(void) {
    double a[4] = {1, 2, 3, 4}, b[2] = {5, 6}, err_it = 7, p = 7, dphi_fit = 7;
    const double dphi[3] = {1e-2, 1e-3, 1e-4};
    const int two = 2, one = 1, zero = 0, three = 3;
    int ier = 0;
    tarsel_2023_mp_gauss_(a, b, &two, &one, &ier); /* lda below neq */
    CHECK(ier == 1 && a[0] == 1 && a[3] == 4 && b[0] == 5 && b[1] == 6);
    ier = 0;
    tarsel_2014_mp_gauss_(NULL, NULL, &zero, &zero, &ier);
    CHECK(ier == 1);
    /* A window of two points: no scatter to measure, so no estimate; three points are the fewest. */
    ier = 42;
    tarsel_tools_mp_error_iterative_(&err_it, dphi, &p, &dphi_fit, &two, &two, &three, &ier);
    CHECK(ier == -1 && err_it == -1e10 && p == 7 && dphi_fit == 7);
    ier = 42;
    tarsel_tools_mp_error_iterative_(&err_it, NULL, &p, &dphi_fit, &zero, &zero, &zero, &ier);
    CHECK(ier == -1 && err_it == -1e10);
    ier = 42;
    tarsel_tools_mp_error_iterative_(&err_it, dphi, &p, &dphi_fit, &three, &three, &three, &ier);
    CHECK(ier == 0 && fabs(p + 1.0) < 1e-12);
}

int main(void) {
    check_two_point_procedures();
    check_iterative_procedures();
    check_steady_fits();
    check_steady_robust_fits();
    check_calc_ordp();
    check_space_time_fits();
    check_helpers();
    return client_status();
}
