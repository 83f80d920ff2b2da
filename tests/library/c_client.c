/* A host program written in C: uses libvelkor through velkor.h only, in an empty working directory. */
#include <velkor.h>
#include <velkor_modules.h>

#include <stdio.h>
#include <stdlib.h>

static int failures = 0;

#define CHECK(cond)                                                          \
    do {                                                                     \
        if (!(cond)) {                                                       \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                      \
        }                                                                    \
    } while (0)

static void check_version(void) {
    int major = -1, minor = -1, patch = -1;
    velkor_toolversion(&major, &minor, &patch);
    CHECK(major == 2024);
    CHECK(minor == 11);
    CHECK(patch == 0);
}

int main(void) {
    check_version();
    if (failures != 0) {
        fprintf(stderr, "%d check(s) failed\n", failures);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
