// Temporary stand-in for the formatter while its library is not in this branch: layouts parse to nothing
// and write nothing. Weak, so the real formatter takes over once linked; removed when it is merged.
#include "util/fortran_format.h"

namespace velkor {

[[gnu::weak]] FortranLayout fmt_parse(std::string_view layout) { return FortranLayout{{}, std::string(layout)}; }
[[gnu::weak]] void fmt_write(std::string&, const FortranLayout&, std::span<const FmtItem>) {}
[[gnu::weak]] void fmt_write_free(std::string&, std::span<const FmtItem>) {}

}  // namespace velkor

#include "fit/steady_kernels.h"

namespace velkor {
// Stand-in for the real kernel sets until they are merged: an empty set.
[[gnu::weak]] SteadyKernelSet steady_kernel_set(const KernelLimits& limits) { return SteadyKernelSet{limits, {}, {}, {}, {}, {}, {}}; }
}  // namespace velkor
