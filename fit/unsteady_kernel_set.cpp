// The unsteady kernel set: the real kernels bound to one set's limits, indexed by fit kind.
#include "fit/unsteady_kernels.h"

namespace velkor {
namespace {

// Wraps kernel K as an UnsteadyFitFn. The lambda holds its own copy of limits, so the entry does
// not depend on the argument it was built from. The call's arguments pass through to K in the same
// order.
template <auto K>
UnsteadyFitFn bind_fit(const KernelLimits& limits) {
    return [limits](std::span<const double> phi, std::span<const double> x, std::span<const double> t,
                    std::span<double> w, std::span<double, 5> coef, double& sd, int n, int& ier,
                    SpaceTimePowers* powers) { K(limits, phi, x, t, w, coef, sd, n, ier, powers); };
}

// Does the same for a robust wrapper, passing weight_mode through unchanged after ier.
template <auto K>
UnsteadyRobFn bind_rob(const KernelLimits& limits) {
    return [limits](std::span<const double> phi, std::span<const double> x, std::span<const double> t,
                    std::span<double, 5> coef, double& sd, int n, int& ier, int weight_mode,
                    SpaceTimePowers* powers) { K(limits, phi, x, t, coef, sd, n, ier, weight_mode, powers); };
}

}  // namespace

UnsteadyKernelSet unsteady_kernel_set(const KernelLimits& limits) {
    // set.limits holds the same limits that every entry captures. Both arrays start as empty
    // std::function objects. An entry left unassigned would throw std::bad_function_call when
    // called.
    UnsteadyKernelSet set{limits, {}, {}};
    set.fit[0] = bind_fit<pfitxt>(limits);
    set.fit[1] = bind_fit<pfitx1t>(limits);
    set.fit[2] = bind_fit<pfitx2t>(limits);
    set.fit[3] = bind_fit<pfitx12t>(limits);
    set.fit[4] = bind_fit<pfitxt1>(limits);
    set.fit[5] = bind_fit<pfitxt2>(limits);
    set.fit[6] = bind_fit<pfitxt12>(limits);
    set.rob[0] = bind_rob<pfitxtrob>(limits);
    set.rob[1] = bind_rob<pfitx1trob>(limits);
    set.rob[2] = bind_rob<pfitx2trob>(limits);
    set.rob[3] = bind_rob<pfitx12trob>(limits);
    set.rob[4] = bind_rob<pfitxt1rob>(limits);
    set.rob[5] = bind_rob<pfitxt2rob>(limits);
    set.rob[6] = bind_rob<pfitxt12rob>(limits);
    // Each loop's bounds are inclusive, so kinds 0 to 15 all get a fit and a rob entry. Kinds
    // 7..14 share one kernel pair per range.
    for (int kind = 7; kind <= 10; ++kind) {
        set.fit[kind] = bind_fit<pfitxtpq>(limits);
        set.rob[kind] = bind_rob<pfitxtpqrob>(limits);
    }
    for (int kind = 11; kind <= 12; ++kind) {
        set.fit[kind] = bind_fit<pfitx12tq>(limits);
        set.rob[kind] = bind_rob<pfitx12tqrob>(limits);
    }
    for (int kind = 13; kind <= 14; ++kind) {
        set.fit[kind] = bind_fit<pfitxpt12>(limits);
        set.rob[kind] = bind_rob<pfitxpt12rob>(limits);
    }
    set.fit[15] = bind_fit<pfitx12t12>(limits);
    set.rob[15] = bind_rob<pfitx12t12rob>(limits);
    return set;
}

}  // namespace velkor
