/* What every C client of the installed library uses to check its calls: a count of failed checks, the
 * check macros that name the failed condition, and file helpers for the report files. Each client includes
 * it once. */
#ifndef C_CLIENT_CHECKS_H
#define C_CLIENT_CHECKS_H

#include <stdio.h>
#include <stdlib.h>

static int failures = 0;

#define CHECK(cond)                                                                      \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);     \
            ++failures;                                                                  \
        }                                                                                \
    } while (0)

/* The same, naming the case of a table: what it varies and its value. */
#define CHECK_IN(cond, what, k)                                                                      \
    do {                                                                                             \
        if (!(cond)) {                                                                               \
            fprintf(stderr, "%s:%d: check failed: %s (%s %d)\n", __FILE__, __LINE__, #cond, what, k); \
            ++failures;                                                                              \
        }                                                                                            \
    } while (0)

static inline int file_exists(const char* name) {
    FILE* f = fopen(name, "rb");
    if (f == NULL) return 0;
    fclose(f);
    return 1;
}

/* The whole content of a file (to be freed), or NULL when it does not exist. */
static inline char* read_file(const char* name) {
    FILE* f = fopen(name, "rb");
    char* text;
    long size;
    if (f == NULL) return NULL;
    fseek(f, 0, SEEK_END);
    size = ftell(f);
    fseek(f, 0, SEEK_SET);
    text = malloc((size_t)size + 1);
    if (text == NULL || fread(text, 1, (size_t)size, f) != (size_t)size) {
        fclose(f);
        free(text);
        return NULL;
    }
    text[size] = '\0';
    fclose(f);
    return text;
}

/* The exit status of a client: failure when any check failed, with their count on standard error. */
static inline int client_status(void) {
    if (failures != 0) {
        fprintf(stderr, "%d check(s) failed\n", failures);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

#endif
