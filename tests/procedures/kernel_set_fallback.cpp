// Temporary stand-in for the real steady kernel sets while they are not in this branch: an empty set.
// Removed as soon as the kernels are merged (a weak definition here would otherwise shadow them).
#include "fit/steady_kernels.h"

namespace velkor {
[[gnu::weak]] SteadyKernelSet steady_kernel_set(const KernelLimits& limits) {
    return SteadyKernelSet{limits, {}, {}, {}, {}, {}, {}};
}
}  // namespace velkor
