// velkor_wrapper: the functions of velkor.h and the empty entry point of every exported module.
#include "library/velkor.h"

#include "library/export_support.h"
#include "util/version.h"

extern "C" {

VELKOR_EXPORT void velkor_toolversion(int* major, int* minor, int* patch) {
    // The numbers are read from the version text at compile time (util/version.h).
    *major = velkor::version_numbers.major;
    *minor = velkor::version_numbers.minor;
    *patch = velkor::version_numbers.patch;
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
