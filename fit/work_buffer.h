// Work storage of one kernel call: up to 64 values on the stack, the heap only for longer series.
// Refinement series hold a handful of points, so the kernels in the hot loops never allocate.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace velkor {

template <std::size_t N = 64>
class WorkBuffer {
public:
    explicit WorkBuffer(std::size_t n) {
        if (n <= N) {
            view_ = std::span<double>(local_, n);
        } else {
            heap_.resize(n);
            view_ = std::span<double>(heap_);
        }
    }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    std::span<double> span() { return view_; }
    double& operator[](std::size_t i) { return view_[i]; }

private:
    double local_[N];
    std::vector<double> heap_;
    std::span<double> view_;
};

}  // namespace velkor
