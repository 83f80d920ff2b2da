// The powers h_i^q and h_i^(2q) at the scan exponents q = k·0.01 and q = k·(−0.01), k = 1..800, of
// pfitlw's order search. They depend on the step sizes only, so the passes of one robust fit, which call
// pfitlw again and again on the same h, compute them once: rows are filled on demand, in scan order, with
// the very pow calls an uncached scan makes, so the results are the same to the bit.
#pragma once

#include <span>
#include <vector>

#include "fit/kernel_limits.h"

namespace velkor {

struct ScanPowers {
    // Per sign (0 positive, 1 negative): row k−1 holds h_i^q for i < n, then h_i^(2q) for i < n.
    std::vector<double> rows[2];
    int filled[2] = {0, 0};
    int n = -1;  // the series length the rows were made for
};

// pfitlw (see steady_kernels.h) with the scan powers taken from, and added to, `powers`. Every call that
// shares `powers` must pass the same step sizes h.
void pfitlw_with_powers(const KernelLimits& limits, ScanPowers& powers, std::span<const double> h,
                        std::span<const double> phi, std::span<double> w, double& p, double& alfa,
                        double& phi0, double& sd, int nd, int n, int& ier);

}  // namespace velkor
