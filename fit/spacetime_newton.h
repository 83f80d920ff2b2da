// The damped Newton driver behind the space-and-time fits with free exponents (pfitxt, pfitxt5 and the six
// one-exponent kernels). The members differ only in a small policy: which exponent slots are free, fixed
// or hold a second-order constant, their start vector, their start-fit and refit kernel, the degrees of
// freedom and the passes a start may run. The driver can report what it did to an observer (tests).
#pragma once

#include <array>
#include <span>
#include <vector>

#include "fit/kernel_limits.h"
#include "fit/power_store.h"

namespace velkor {

// The Newton system a member solves.
enum class NewtonForm {
    a,       // c1 + c2·x^c4 + c3·t^c5, normal equations (E4, E5 divided by c2, c3)
    b,       // c1 + c2·x + c4·x² + c3·t^c5, pt free
    c,       // c1 + c2·x^c4 + c3·t + c5·t², px free
    points,  // form A through five points: one equation per point (pfitxt5)
};

struct NewtonMember {
    NewtonForm form;
    bool px_free;                   // slot 4 (0-based 3) is a free exponent
    bool pt_free;                   // slot 5 (0-based 4) is a free exponent
    int imposed_slot;               // 0-based slot of an imposed exponent, -1 for none
    double imposed_value;           // its value
    std::array<double, 5> start;    // cold at the start
    int weight_ifit;                // fit form under which the incoming coef sets robust weights
    int params;                     // fitted parameters: the fewest points it takes; sd uses n − params
                                    // degrees of freedom
    int fixed_pass_limit;           // passes a start may complete; 0: the set's newton_passes
};

extern const NewtonMember newton_pfitxt;
extern const NewtonMember newton_pfitx1t;
extern const NewtonMember newton_pfitx2t;
extern const NewtonMember newton_pfitx12t;
extern const NewtonMember newton_pfitxt1;
extern const NewtonMember newton_pfitxt2;
extern const NewtonMember newton_pfitxt12;
extern const NewtonMember newton_pfitxt5;

// What one call did: the passes of every start (the start fit and each restart), counting a pass that
// ended in a restart, and the trial exponent of every restart made (a 71st, which fails, is not made).
// For every pass also the point at which its equations were formed and the point right after its step
// (before the restart test; the same point when the system was singular).
struct NewtonTrace {
    std::vector<int> passes_per_start;
    std::vector<double> restart_exponents;
    std::vector<std::array<double, 5>> pass_begin;
    std::vector<std::array<double, 5>> pass_stepped;
};

// The equations e and their Jacobian jac (5×5, by columns) of a member at coef, as one pass forms them.
void spacetime_newton_system(const NewtonMember& member, std::span<const double> phi, std::span<const double> x,
                             std::span<const double> t, std::span<const double> w, int n,
                             std::span<const double, 5> coef, std::span<double, 25> jac, std::span<double, 5> e);

// A member with the argument list of pfitxt (not newton_pfitxt5); powers as the kernels take it.
void spacetime_newton(const NewtonMember& member, const KernelLimits& limits, std::span<const double> phi,
                      std::span<const double> x, std::span<const double> t, std::span<double> w,
                      std::span<double, 5> coef, double& sd, int n, int& ier, NewtonTrace* trace,
                      SpaceTimePowers* powers = nullptr);

// pfitxt5 with an observer.
void spacetime_newton5(const KernelLimits& limits, std::span<const double> phi, std::span<const double> x,
                       std::span<const double> t, std::span<double> w, std::span<double, 5> coef, int& ier,
                       NewtonTrace* trace);

}  // namespace velkor
