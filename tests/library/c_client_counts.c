/* A host program written in C, built against the installed library: counts that leave the procedures
 * nothing to fit give no estimate. The steady series are the drag coefficients of examples/steady/forces.dat
 * (five grids of a 3-D study, step sizes from the cell counts as velkor forms them). */
#include <velkor.h>
#include <velkor_modules.h>

#include "c_client_checks.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static const double cells[5] = {8000000, 4096000, 2097152, 1073742, 549756};
static const double c_d[5] = {0.0254351, 0.0255802, 0.0258163, 0.0261528, 0.0266683};
static double h[5];

static const int versions[3] = {2014, 2016, 2023};

/* A refused steady call: ier -1, the first nmax uncertainties 0 and the rest untouched, p, alfa, phi0
 * untouched, no report. */
static void check_refused(const char* what, int version, int nmax, int n, int ier, const double* uloc,
                          double p, double alfa, double phi0) {
    int i;
    int ok = ier == -1 && p == 5 && alfa == 5 && phi0 == 5 && !file_exists("report_std.out");
    for (i = 0; i < 5; ++i) ok = ok && uloc[i] == (i < nmax ? 0.0 : 5.0);
    if (!ok) {
        fprintf(stderr, "%s, version %d, nmax %d, n %d: ier %d, uloc[0] %g, phi0 %g\n", what, version, nmax, n, ier,
                uloc[0], phi0);
        ++failures;
    }
    remove("report_std.out");
}

/* The reported calls: n = 1, 0, -1 on the five rows, every version, through velkor_std. */
static void check_velkor_std_counts(void) {
    static const int counts[3] = {1, 0, -1};
    size_t k, j;
    int i;
    for (k = 0; k < 3; ++k) {
        for (j = 0; j < 3; ++j) {
            double uloc[5], p = 5, alfa = 5, phi0 = 5;
            int ier = 42;
            for (i = 0; i < 5; ++i) uloc[i] = 5;
            velkor_std(versions[k], 5, h, c_d, counts[j], uloc, &p, &alfa, &phi0, &ier);
            check_refused("velkor_std", versions[k], 5, counts[j], ier, uloc, p, alfa, phi0);
        }
    }
    /* Two solutions: too few for version 2023. */
    {
        double uloc[5] = {5, 5, 5, 5, 5}, p = 5, alfa = 5, phi0 = 5;
        int ier = 42;
        velkor_std(2023, 5, h, c_d, 2, uloc, &p, &alfa, &phi0, &ier);
        check_refused("velkor_std", 2023, 5, 2, ier, uloc, p, alfa, phi0);
    }
}

/* No solutions at all (nmax 0, null arrays), and more to fit than the arrays hold. */
static void check_velkor_std_nmax(void) {
    size_t k;
    for (k = 0; k < 3; ++k) {
        double uloc[5] = {5, 5, 5, 5, 5}, p = 5, alfa = 5, phi0 = 5;
        int ier = 42;
        velkor_std(versions[k], 0, NULL, NULL, 0, NULL, &p, &alfa, &phi0, &ier);
        check_refused("nmax 0", versions[k], 0, 0, ier, uloc, p, alfa, phi0);
        ier = 42;
        velkor_std(versions[k], 3, h, c_d, 4, uloc, &p, &alfa, &phi0, &ier);
        check_refused("n > nmax", versions[k], 3, 4, ier, uloc, p, alfa, phi0);
    }
}

/* The procedure exports, with the report flag left out (so on): the same refusals. */
static void check_procedure_exports(void) {
    typedef void (*SteadyExport)(const double*, const double*, double*, double*, double*, double*, const int*,
                                 const int*, int*, const int*);
    static const SteadyExport exports[3] = {tarsel_2014_mp_ucalc_std_2014_, tarsel_2016_mp_ucalc_std_2016_,
                                            tarsel_2023_mp_ucalc_std_2023_};
    static const int counts[3] = {1, 0, -1};
    const int nmax = 5;
    size_t k, j;
    for (k = 0; k < 3; ++k) {
        for (j = 0; j < 3; ++j) {
            double uloc[5] = {5, 5, 5, 5, 5}, p = 5, alfa = 5, phi0 = 5;
            int ier = 42;
            exports[k](h, c_d, uloc, &p, &alfa, &phi0, &nmax, &counts[j], &ier, NULL);
            check_refused("export", versions[k], nmax, counts[j], ier, uloc, p, alfa, phi0);
        }
    }
}

/* No unsteady solutions, or a negative count: ier -1 and nothing else written. */
static void check_velkor_unstd_counts(void) {
    static const int counts[2] = {0, -1};
    size_t k, j;
    int i;
    for (k = 0; k < 3; ++k) {
        for (j = 0; j < 2; ++j) {
            double uloc[5] = {5, 5, 5, 5, 5}, coef[5] = {5, 5, 5, 5, 5};
            int ier = 42;
            velkor_unstd(versions[k], counts[j], NULL, NULL, NULL, uloc, coef, &ier);
            CHECK(ier == -1);
            for (i = 0; i < 5; ++i) CHECK(uloc[i] == 5 && coef[i] == 5);
        }
    }
    CHECK(!file_exists("report_unstd.out"));
}

/* The deviations of too few points are no numbers, so no limit accepts them. */
static void check_deviations(void) {
    const double phi0 = 0.025, alfa = 0.001, p = 1.5;
    const double coef[5] = {0.025, 0.001, 0.001, 1.5, 1.5};
    int ifit = 0, n = 2;
    CHECK(isnan(tarsel_2023_mp_stdev_std_(&ifit, &n, h, c_d, &phi0, &alfa, &p)));
    n = 0;
    CHECK(isnan(tarsel_2023_mp_stdev_std_(&ifit, &n, NULL, NULL, &phi0, &alfa, &p)));
    n = 4;
    CHECK(isnan(tarsel_2023_mp_stdev_unstd_(&ifit, &n, h, h, c_d, coef)));
}

/* All five rows: every version gives an estimate, and its report. */
static void check_estimates(void) {
    size_t k;
    for (k = 0; k < 3; ++k) {
        double uloc[5], p, alfa, phi0;
        int ier = 42;
        velkor_std(versions[k], 5, h, c_d, 5, uloc, &p, &alfa, &phi0, &ier);
        CHECK(ier >= 0 && ier <= 3);
        CHECK(uloc[0] > 0.0 && uloc[0] < 1e-2);
        CHECK(file_exists("report_std.out"));
        remove("report_std.out");
    }
}

int main(void) {
    int i;
    for (i = 0; i < 5; ++i) h[i] = pow(cells[0] / cells[i], 1.0 / 3);
    check_velkor_std_counts();
    check_velkor_std_nmax();
    check_procedure_exports();
    check_velkor_unstd_counts();
    check_deviations();
    check_estimates();
    return client_status();
}
