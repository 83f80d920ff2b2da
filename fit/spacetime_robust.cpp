// The eleven space-and-time robust wrappers: each binds its kernel, its start and its set's limits to one
// of the two reweighting drivers. The passes (and the start searches) of a wrapper share the power stores
// of the caller, or a pair of the wrapper's own.
#include "fit/spacetime_robust.h"

#include "fit/power_store.h"
#include "fit/unsteady_kernels.h"

namespace velkor {
namespace {

using Start = FreeExponentStart;

// A kernel of the set as a callable with the kernels' argument list, reading the powers from `powers`.
template <auto K>
struct Bound {
    // Held by reference, so a Bound lives only inside the wrapper call that built it from its
    // caller's limits record.
    const KernelLimits& limits;
    // The same store pointer goes to every call of K, so the start search, the first pass and each
    // refit read powers of the same x and t.
    SpaceTimePowers* powers;
    void operator()(std::span<const double> phi, std::span<const double> x, std::span<const double> t,
                    std::span<double> w, std::span<double, 5> coef, double& sd, int n, int& ier) const {
        // The driver's ier goes in as its mode and comes back as the kernel's status; the kernel
        // gets limits first and powers last.
        K(limits, phi, x, t, w, coef, sd, n, ier, powers);
    }
};

// The stores of the caller when they hold x[0..n) and t[0..n), else `own`, bound to them.
SpaceTimePowers* powers_for(SpaceTimePowers* given, std::span<const double> x, std::span<const double> t, int n,
                            SpaceTimePowers& own) {
    // A negative n becomes 0 so that first(m) gets a valid count; both drivers fail on n < 1
    // before any kernel call.
    const auto m = static_cast<std::size_t>(n > 0 ? n : 0);
    // The result may point into `own`, so it stays valid only while the wrapper's `own` lives.
    return &space_time_powers_for(given, x.first(m), t.first(m), own);
}

// Free-exponent kernels share one store between the kernel and the pfitxtpq start fit used by the
// grid and trials searches.
template <auto K>
void free_wrapper(const KernelLimits& limits, const Start& start, std::span<const double> phi,
                  std::span<const double> x, std::span<const double> t, std::span<double, 5> coef, double& sd,
                  int n, int& ier, int weight_mode, SpaceTimePowers* powers) {
    // Declared here so it outlives the whole driver call, during which both Bound objects hold ps.
    SpaceTimePowers own;
    SpaceTimePowers* ps = powers_for(powers, x, t, n, own);
    // The second callable is the start fit; an own_kernel start calls the first one instead.
    robust_free_exponent(limits, start, Bound<K>{limits, ps}, Bound<pfitxtpq>{limits, ps}, phi, x, t, coef, sd, n,
                         ier, weight_mode);
}

// Fixed-exponent kernels make no start search, so only the kernel is bound.
template <auto K>
void fixed_wrapper(const KernelLimits& limits, bool failed_pass_continues, std::span<const double> phi,
                   std::span<const double> x, std::span<const double> t, std::span<double, 5> coef, double& sd,
                   int n, int& ier, int weight_mode, SpaceTimePowers* powers) {
    // Same lifetime rule as in free_wrapper: `own` must outlive robust_fixed_exponent.
    SpaceTimePowers own;
    robust_fixed_exponent(limits, failed_pass_continues, Bound<K>{limits, powers_for(powers, x, t, n, own)}, phi,
                          x, t, coef, sd, n, ier, weight_mode);
}

}  // namespace

void pfitxtrob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
               int weight_mode, SpaceTimePowers* powers) {
    // Grid start: px and pt each run over 0.5 … 2.1, pt inside, and the first pass then runs on
    // coef, not on the start.
    free_wrapper<pfitxt>(limits, {Start::Kind::grid, 3, 4, 0.0}, phi, x, t, coef, sd, n, ier, weight_mode, powers);
}

void pfitx1trob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode, SpaceTimePowers* powers) {
    // 0-based slot 4 (pt) runs over the trial exponents, 0.5 at k = 1 up to 2.1, while slot 3 (px)
    // is held at 1.0 for every start fit.
    free_wrapper<pfitx1t>(limits, {Start::Kind::trials, 4, 3, 1.0}, phi, x, t, coef, sd, n, ier, weight_mode, powers);
}

void pfitx2trob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode, SpaceTimePowers* powers) {
    // As pfitx1trob, with px held at 2.0.
    free_wrapper<pfitx2t>(limits, {Start::Kind::trials, 4, 3, 2.0}, phi, x, t, coef, sd, n, ier, weight_mode, powers);
}

void pfitx12trob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                 std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                 int weight_mode, SpaceTimePowers* powers) {
    // Slot 4 starts at 0.5 and pfitx12t itself makes the start fit; imposed_slot −1 marks no
    // imposed exponent.
    free_wrapper<pfitx12t>(limits, {Start::Kind::own_kernel, 4, -1, 0.0}, phi, x, t, coef, sd, n, ier,
                           weight_mode, powers);
}

void pfitxt1rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode, SpaceTimePowers* powers) {
    // The roles swap: slot 3 (px) runs over the trial exponents and slot 4 (pt) is held at 1.0.
    free_wrapper<pfitxt1>(limits, {Start::Kind::trials, 3, 4, 1.0}, phi, x, t, coef, sd, n, ier, weight_mode, powers);
}

void pfitxt2rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode, SpaceTimePowers* powers) {
    // As pfitxt1rob, with pt held at 2.0.
    free_wrapper<pfitxt2>(limits, {Start::Kind::trials, 3, 4, 2.0}, phi, x, t, coef, sd, n, ier, weight_mode, powers);
}

void pfitxt12rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                 std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                 int weight_mode, SpaceTimePowers* powers) {
    // Slot 3 starts at 0.5; pfitxt12 makes its own start fit.
    free_wrapper<pfitxt12>(limits, {Start::Kind::own_kernel, 3, -1, 0.0}, phi, x, t, coef, sd, n, ier,
                           weight_mode, powers);
}

void pfitxtpqrob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                 std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                 int weight_mode, SpaceTimePowers* powers) {
    // true: a failed pass inside the loop is skipped and the next pass runs, but it still counts
    // toward reweight_passes, so repeated failures end at the pass limit.
    fixed_wrapper<pfitxtpq>(limits, true, phi, x, t, coef, sd, n, ier, weight_mode, powers);
}

void pfitx12t12rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                   std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                   int weight_mode, SpaceTimePowers* powers) {
    // false: any failed pass after the first ends the fit at once with sd = 1e30.
    fixed_wrapper<pfitx12t12>(limits, false, phi, x, t, coef, sd, n, ier, weight_mode, powers);
}

void pfitx12tqrob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                  std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                  int weight_mode, SpaceTimePowers* powers) {
    // Same stopping rule as pfitx12t12rob: a failed pass ends the fit.
    fixed_wrapper<pfitx12tq>(limits, false, phi, x, t, coef, sd, n, ier, weight_mode, powers);
}

void pfitxpt12rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                  std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                  int weight_mode, SpaceTimePowers* powers) {
    // Same stopping rule as pfitx12t12rob; only the bound kernel differs.
    fixed_wrapper<pfitxpt12>(limits, false, phi, x, t, coef, sd, n, ier, weight_mode, powers);
}

}  // namespace velkor
