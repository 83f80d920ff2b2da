// The eleven space-and-time robust wrappers: each binds its kernel, its start and its set's limits to one
// of the two reweighting drivers.
#include "fit/spacetime_robust.h"

#include "fit/unsteady_kernels.h"

namespace velkor {
namespace {

using Start = FreeExponentStart;

// A kernel of the set as a callable with the kernels' argument list.
template <auto K>
struct Bound {
    const KernelLimits& limits;
    void operator()(std::span<const double> phi, std::span<const double> x, std::span<const double> t,
                    std::span<double> w, std::span<double, 5> coef, double& sd, int n, int& ier) const {
        K(limits, phi, x, t, w, coef, sd, n, ier);
    }
};

template <auto K>
void free_wrapper(const KernelLimits& limits, const Start& start, std::span<const double> phi,
                  std::span<const double> x, std::span<const double> t, std::span<double, 5> coef, double& sd,
                  int n, int& ier, int weight_mode) {
    robust_free_exponent(limits, start, Bound<K>{limits}, Bound<pfitxtpq>{limits}, phi, x, t, coef, sd, n, ier,
                         weight_mode);
}

template <auto K>
void fixed_wrapper(const KernelLimits& limits, bool failed_pass_continues, std::span<const double> phi,
                   std::span<const double> x, std::span<const double> t, std::span<double, 5> coef, double& sd,
                   int n, int& ier, int weight_mode) {
    robust_fixed_exponent(limits, failed_pass_continues, Bound<K>{limits}, phi, x, t, coef, sd, n, ier,
                          weight_mode);
}

}  // namespace

void pfitxtrob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
               std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
               int weight_mode) {
    free_wrapper<pfitxt>(limits, {Start::Kind::grid, 3, 4, 0.0}, phi, x, t, coef, sd, n, ier, weight_mode);
}

void pfitx1trob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode) {
    free_wrapper<pfitx1t>(limits, {Start::Kind::trials, 4, 3, 1.0}, phi, x, t, coef, sd, n, ier, weight_mode);
}

void pfitx2trob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode) {
    free_wrapper<pfitx2t>(limits, {Start::Kind::trials, 4, 3, 2.0}, phi, x, t, coef, sd, n, ier, weight_mode);
}

void pfitx12trob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                 std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                 int weight_mode) {
    free_wrapper<pfitx12t>(limits, {Start::Kind::own_kernel, 4, -1, 0.0}, phi, x, t, coef, sd, n, ier,
                           weight_mode);
}

void pfitxt1rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode) {
    free_wrapper<pfitxt1>(limits, {Start::Kind::trials, 3, 4, 1.0}, phi, x, t, coef, sd, n, ier, weight_mode);
}

void pfitxt2rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                int weight_mode) {
    free_wrapper<pfitxt2>(limits, {Start::Kind::trials, 3, 4, 2.0}, phi, x, t, coef, sd, n, ier, weight_mode);
}

void pfitxt12rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                 std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                 int weight_mode) {
    free_wrapper<pfitxt12>(limits, {Start::Kind::own_kernel, 3, -1, 0.0}, phi, x, t, coef, sd, n, ier,
                           weight_mode);
}

void pfitxtpqrob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                 std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                 int weight_mode) {
    fixed_wrapper<pfitxtpq>(limits, true, phi, x, t, coef, sd, n, ier, weight_mode);
}

void pfitx12t12rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                   std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                   int weight_mode) {
    fixed_wrapper<pfitx12t12>(limits, false, phi, x, t, coef, sd, n, ier, weight_mode);
}

void pfitx12tqrob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                  std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                  int weight_mode) {
    fixed_wrapper<pfitx12tq>(limits, false, phi, x, t, coef, sd, n, ier, weight_mode);
}

void pfitxpt12rob(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                  std::span<const double> t, std::span<double, 5> coef, double& sd, int n, int& ier,
                  int weight_mode) {
    fixed_wrapper<pfitxpt12>(limits, false, phi, x, t, coef, sd, n, ier, weight_mode);
}

}  // namespace velkor
