// The public entry points of the unsteady procedures: each version with the real kernels of its set.
#include "procedures/ucalc_unstd.h"

namespace velkor {

// Forwards to the kernel-set overload, which does all checks and writes every output; this
// overload only picks the version's real kernels.
void ucalc_unstd_2014(std::span<const double> x, std::span<const double> t, std::span<const double> phi,
                      std::span<double> uloc, std::span<double, 5> coef, int n, int& ier, bool report) {
    // Built once, on the first call (a function-local static is initialized thread-safely), from
    // the 2014 limits; every later call reuses it.
    static const UnsteadyKernelSet kernels = unsteady_kernel_set(tarsel_2014_limits);
    ucalc_unstd_2014(kernels, x, t, phi, uloc, coef, n, ier, report);
}

void ucalc_unstd_2016(std::span<const double> x, std::span<const double> t, std::span<const double> phi,
                      std::span<double> uloc, std::span<double, 5> coef, int n, int& ier, bool report) {
    // The same once-built set, here from the 2016 limits.
    static const UnsteadyKernelSet kernels = unsteady_kernel_set(tarsel_2016_limits);
    ucalc_unstd_2016(kernels, x, t, phi, uloc, coef, n, ier, report);
}

void ucalc_unstd_2023(std::span<const double> x, std::span<const double> t, std::span<const double> phi,
                      std::span<double> uloc, std::span<double, 5> coef, int n, int& ier, bool report) {
    // Likewise from the 2023 limits, shared by all later calls.
    static const UnsteadyKernelSet kernels = unsteady_kernel_set(tarsel_2023_limits);
    ucalc_unstd_2023(kernels, x, t, phi, uloc, coef, n, ier, report);
}

}  // namespace velkor
