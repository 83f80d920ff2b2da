// velkor_wrapper: the functions of velkor.h and the empty entry point of every exported module.
#include "library/velkor.h"

#include "library/export_support.h"
#include "library/velkor_modules.h"
#include "util/version.h"

extern "C" {

VELKOR_EXPORT void velkor_toolversion(int* major, int* minor, int* patch) {
    // The numbers are read from the version text at compile time (util/version.h).
    *major = velkor::version_numbers.major;
    *minor = velkor::version_numbers.minor;
    *patch = velkor::version_numbers.patch;
}

// The procedures of the requested version, with the report on: the flag handed on is a logical with all
// bits set. Any other version is refused with ier = -1 and nothing else written. The calls go to the
// module exports, which the library binds to its own definitions (-Bsymbolic-functions), so a host that
// defines the same names does not divert them.
namespace {
const int report_on = -1;
}  // namespace

VELKOR_EXPORT void velkor_std(int Procedure, int nmax, const double* h, const double* phi, int n, double* uloc,
                              double* p, double* alfa, double* phi0, int* ier) {
    switch (Procedure) {
        case 2014: tarsel_2014_mp_ucalc_std_2014_(h, phi, uloc, p, alfa, phi0, &nmax, &n, ier, &report_on); break;
        case 2016: tarsel_2016_mp_ucalc_std_2016_(h, phi, uloc, p, alfa, phi0, &nmax, &n, ier, &report_on); break;
        case 2023: tarsel_2023_mp_ucalc_std_2023_(h, phi, uloc, p, alfa, phi0, &nmax, &n, ier, &report_on); break;
        default: *ier = -1;
    }
}

VELKOR_EXPORT void velkor_unstd(int Procedure, int n, const double* x, const double* t, const double* phi,
                                double* uloc, double* coef, int* ier) {
    switch (Procedure) {
        case 2014: tarsel_2014_mp_ucalc_unstd_2014_(x, t, phi, uloc, coef, &n, ier, &report_on); break;
        case 2016: tarsel_2016_mp_ucalc_unstd_2016_(x, t, phi, uloc, coef, &n, ier, &report_on); break;
        case 2023: tarsel_2023_mp_ucalc_unstd_2023_(x, t, phi, uloc, coef, &n, ier, &report_on); break;
        default: *ier = -1;
    }
}

}  // extern "C"

// The entry point of a module, named module + "._" (a name C cannot write, hence the assembler name).
// It does nothing; nothing in the library's interface uses it.
#define VELKOR_C_FUNCTION(name)
#define VELKOR_KERNEL(module, routine)
#define VELKOR_ROUTINE(module, routine)
#define VELKOR_FUNCTION(module, routine)
#define VELKOR_MODULE_ENTRY(module)                                                    \
    extern "C" VELKOR_EXPORT void velkor_entry_##module() noexcept __asm__(#module "._"); \
    extern "C" void velkor_entry_##module() noexcept {}
#include "library/export_names.inc"
#undef VELKOR_C_FUNCTION
#undef VELKOR_KERNEL
#undef VELKOR_ROUTINE
#undef VELKOR_FUNCTION
#undef VELKOR_MODULE_ENTRY
