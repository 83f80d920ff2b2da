/* A host program written in C: uses libvelkor through velkor.h only, in an empty working directory. */
#include <velkor.h>
#include <velkor_modules.h>

#include "c_client_checks.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A steady series: four grids, phi = 1 + 2 (h/h1)^1.5, and a second, noisier one. */
static const double h_a[4] = {0.01, 0.02, 0.04, 0.08};
static double phi_a[4];
static const double h_b[6] = {1.0, 1.25, 1.6, 2.0, 2.5, 3.2};
static const double phi_b[6] = {0.5120, 0.5163, 0.5151, 0.5247, 0.5309, 0.5600};

static void check_version(void) {
    int major = -1, minor = -1, patch = -1;
    velkor_toolversion(&major, &minor, &patch);
    CHECK(major == 2024);
    CHECK(minor == 11);
    CHECK(patch == 0);
}

static void check_unknown_procedure(void) {
    static const int procedures[] = {2015, 0, -1};
    double x[5] = {1, 2, 4, 1, 2}, t[5] = {1, 1, 1, 2, 2}, phi[5] = {1.31, 1.48, 1.95, 1.52, 1.69};
    size_t k;
    int i;
    for (k = 0; k < sizeof procedures / sizeof procedures[0]; ++k) {
        double uloc[4] = {5, 5, 5, 5}, p = 5, alfa = 5, phi0 = 5;
        double uloc5[5] = {5, 5, 5, 5, 5}, coef[5] = {5, 5, 5, 5, 5};
        int ier = 42;
        velkor_std(procedures[k], 4, h_a, phi_a, 4, uloc, &p, &alfa, &phi0, &ier);
        CHECK(ier == -1);
        for (i = 0; i < 4; ++i) CHECK(uloc[i] == 5);
        CHECK(p == 5 && alfa == 5 && phi0 == 5);
        ier = 42;
        velkor_unstd(procedures[k], 5, x, t, phi, uloc5, coef, &ier);
        CHECK(ier == -1);
        for (i = 0; i < 5; ++i) CHECK(uloc5[i] == 5 && coef[i] == 5);
    }
    CHECK(!file_exists("report_std.out"));
    CHECK(!file_exists("report_unstd.out"));
}

static void check_refusals(void) {
    double uloc[4] = {5, 5, 5, 5}, p = 5, alfa = 5, phi0 = 5;
    double x[4] = {1, 2, 4, 1}, t[4] = {1, 1, 1, 2}, phi[4] = {1.31, 1.48, 1.95, 1.52};
    double uloc4[5] = {5, 5, 5, 5, 5}, coef[5] = {5, 5, 5, 5, 5};
    int ier = 42, i;
    /* n > nmax: ier -1, uloc all 0, no report. */
    velkor_std(2023, 4, h_a, phi_a, 5, uloc, &p, &alfa, &phi0, &ier);
    CHECK(ier == -1);
    for (i = 0; i < 4; ++i) CHECK(uloc[i] == 0.0);
    CHECK(!file_exists("report_std.out"));
    /* Four unsteady solutions: ier -1, uloc 1000 each, coef untouched, no report. */
    ier = 42;
    velkor_unstd(2023, 4, x, t, phi, uloc4, coef, &ier);
    CHECK(ier == -1);
    for (i = 0; i < 4; ++i) CHECK(uloc4[i] == 1000.0);
    CHECK(uloc4[4] == 5);
    for (i = 0; i < 5; ++i) CHECK(coef[i] == 5);
    CHECK(!file_exists("report_unstd.out"));
}

/* One steady call of version 2023; returns its report and leaves no file behind. */
static char* report_of_one_call(const double* h, const double* phi, int nmax, int n) {
    double uloc[6], p, alfa, phi0;
    int ier = 42;
    char* report;
    velkor_std(2023, nmax, h, phi, n, uloc, &p, &alfa, &phi0, &ier);
    CHECK(ier >= 0 && ier <= 3);
    report = read_file("report_std.out");
    CHECK(report != NULL);
    remove("report_std.out");
    return report;
}

static void check_successive_reports(void) {
    char* first = report_of_one_call(h_a, phi_a, 4, 4);
    char* second = report_of_one_call(h_b, phi_b, 6, 5);
    double uloc[6], p, alfa, phi0;
    int ier;
    char* both;
    if (first == NULL || second == NULL) {
        free(first);
        free(second);
        return;
    }
    CHECK(strcmp(first, second) != 0);
    velkor_std(2023, 4, h_a, phi_a, 4, uloc, &p, &alfa, &phi0, &ier);
    velkor_std(2023, 6, h_b, phi_b, 5, uloc, &p, &alfa, &phi0, &ier);
    both = read_file("report_std.out");
    CHECK(both != NULL);
    if (both != NULL) {
        size_t a = strlen(first);
        CHECK(strlen(both) == a + strlen(second));
        CHECK(strncmp(both, first, a) == 0);
        CHECK(strcmp(both + a, second) == 0);
    }
    free(first);
    free(second);
    free(both);
}

static void check_estimate(void) {
    double uloc[4], p = 0, alfa = 0, phi0 = 0;
    int ier = 42;
    velkor_std(2016, 4, h_a, phi_a, 4, uloc, &p, &alfa, &phi0, &ier);
    CHECK(ier == 0);
    CHECK(fabs(p - 1.5) < 1e-6);
    CHECK(fabs(phi0 - 1.0) < 1e-6);
    remove("report_std.out");
}

int main(void) {
    int i;
    for (i = 0; i < 4; ++i) phi_a[i] = 1.0 + 2.0 * pow(h_a[i] / h_a[0], 1.5);
    check_version();
    check_unknown_procedure();
    check_refusals();
    check_estimate();
    check_successive_reports();
    return client_status();
}
