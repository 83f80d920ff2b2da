// Helpers of the export shims: the visibility of an exported name, the C boundary that no exception may
// cross, and the conversions from by-reference arguments to the internal spans and flags.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>

#define VELKOR_EXPORT __attribute__((visibility("default")))

namespace velkor::lib {

// An array argument of `count` values; a negative count is an empty array.
inline std::span<const double> in_array(const double* a, int count) {
    return {a, static_cast<std::size_t>(std::max(count, 0))};
}
inline std::span<double> out_array(double* a, int count) {
    return {a, static_cast<std::size_t>(std::max(count, 0))};
}
inline std::span<double, 5> coef_array(double* a) { return std::span<double, 5>(a, 5); }
inline std::span<const double, 5> coef_array(const double* a) { return std::span<const double, 5>(a, 5); }

// An optional logical: absent (null) counts as true; otherwise true when the lowest bit is set.
inline bool report_flag(const int* report) { return report == nullptr || (*report & 1) != 0; }

// Runs an internal call at the C boundary. The routines report failures as statuses; the only exception
// they can meet is a failed allocation of work storage, which becomes the routine's failure status
// (when it has one) instead of unwinding into the caller's frames.
template <class Call>
void guarded(Call&& call, int* status = nullptr, int failure = 1) noexcept {
    try {
        call();
    } catch (...) {
        if (status != nullptr) *status = failure;
    }
}

// The same for a routine with a real result: a failure gives NaN.
template <class Call>
double guarded_value(Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

}  // namespace velkor::lib
