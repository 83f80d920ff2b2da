// The iteration limits in which the three kernel sets differ. Every kernel is written once and takes the
// limits of the set it is called through; the sets tarsel_2014, tarsel_2016 and tarsel_2023 are these
// three records.
#pragma once

namespace velkor {

struct KernelLimits {
    int bisection_steps;  // pfitlw: bisection steps of the order search
    int reweight_passes;  // pfitrob, pfitprob, pfit12rob and the fixed-exponent unsteady wrappers
    int newton_passes;    // Newton iterations before a restart of the one-exponent unsteady kernels
    int robust_refits;    // reweighted refits of the free-exponent unsteady wrappers
};

inline constexpr KernelLimits tarsel_2014_limits{100, 100, 1000, 20001};
inline constexpr KernelLimits tarsel_2016_limits{100, 100, 1000, 101};
inline constexpr KernelLimits tarsel_2023_limits{200, 200, 2000, 201};

}  // namespace velkor
