// The exports of the procedure and kernel modules: each takes every argument by reference, as
// velkor_modules.h declares, and calls the internal routine with spans and values. The names come from
// export_names.inc; a kernel of set `module` runs with that set's limits (velkor::module##_limits).
#include "library/velkor_modules.h"

#include "fit/fit_numerics.h"
#include "fit/fit_weights.h"
#include "fit/kernel_limits.h"
#include "fit/steady_kernels.h"
#include "fit/tarsel_tools.h"
#include "fit/unsteady_kernels.h"
#include "library/export_support.h"
#include "procedures/ucalc_iter.h"
#include "procedures/ucalc_std.h"
#include "procedures/ucalc_unstd.h"

namespace {

using velkor::lib::coef_array;
using velkor::lib::guarded;
using velkor::lib::guarded_value;
using velkor::lib::in_array;
using velkor::lib::out_array;
using velkor::lib::report_flag;

}  // namespace

// For every exported routine: its parameter list (PARAMS_routine) and the body of its export
// (CALL_routine). Kernel bodies see `limits`, the limits of the set they are exported from. A subroutine's
// body runs the internal call through guarded(), naming the status argument that a failure sets; a
// function's body is an expression.

// Helpers of the kernels
#define PARAMS_gauss (double* a, double* b, const int* neq, const int* lda, int* ier)
// The matrix view is lda*neq values when both counts are positive and empty otherwise, so a zero
// or negative count never turns into a huge unsigned size (lda 4, neq 3 gives 12 values; lda -1
// gives 0). b takes neq values. A failure inside the call stores the default failure status 1 in
// ier.
#define CALL_gauss                                                                                      \
    guarded([&] {                                                                                       \
        const std::size_t size = *lda > 0 && *neq > 0 ? static_cast<std::size_t>(*lda) * *neq : 0;     \
        velkor::gauss(std::span<double>(a, size), out_array(b, *neq), *neq, *lda, *ier);                \
    }, ier)

// med is the single output; v holds n values.
#define PARAMS_rmedian (double* med, const double* v, const int* n)
// rmedian has no status argument, so guarded() is given none: an exception is caught and dropped,
// and nothing tells the caller that med was not produced.
#define CALL_rmedian guarded([&] { velkor::rmedian(*med, in_array(v, *n), *n); })

// Every array here holds count values; the fit parameters phi0, alfa1, p1, alfa2 and p2 are
// scalars read through their pointers.
#define PARAMS_calc_weights_std                                                                            \
    (const double* h, const double* phi, const double* phi0, const double* alfa1, const double* p1,        \
     const double* alfa2, const double* p2, const int* weight_mode, double* w, const int* count)
// Inputs become read-only spans and w a writable span of count values. With no status argument, a
// failure leaves w as the call left it and reports nothing.
#define CALL_calc_weights_std                                                                           \
    guarded([&] {                                                                                       \
        velkor::calc_weights_std(in_array(h, *count), in_array(phi, *count), *phi0, *alfa1, *p1, *alfa2, \
                                 *p2, *weight_mode, out_array(w, *count));                              \
    })

// coef points to the five coefficients of a space-and-time fit; x, t, phi and w hold count values.
#define PARAMS_calc_weights_unstd                                                                          \
    (const double* x, const double* t, const double* phi, const double* coef, const int* ifit,              \
     const int* weight_mode, double* w, const int* count)
// coef_array wraps coef as a fixed span of exactly five values, so the caller must supply at least
// five doubles whatever count is. A failure, as for the steady weights, is swallowed without a
// status.
#define CALL_calc_weights_unstd                                                                          \
    guarded([&] {                                                                                        \
        velkor::calc_weights_unstd(in_array(x, *count), in_array(t, *count), in_array(phi, *count),      \
                                   coef_array(coef), *ifit, *weight_mode, out_array(w, *count));         \
    })

// Steady kernels and their robust wrappers.
#define PARAMS_calc_ordp                                                                                   \
    (const double* h, const double* phi, double* p, double* alfa, double* phi0, const int* nmax, const int* n, \
     int* ier, const int* report)
// calc_ordp receives the limits of the module set it is exported from and the report flag, where a
// null report pointer means true. A failure sets ier to -1, not 1, so it reads like the status of
// unusable arguments.
#define CALL_calc_ordp                                                                                    \
    guarded([&] {                                                                                         \
        velkor::calc_ordp(limits, in_array(h, *n), in_array(phi, *n), *p, *alfa, *phi0, *nmax, *n, *ier, \
                          report_flag(report));                                                           \
    }, ier, -1)

// w is an output here: the kernel computes the weights and returns them in the caller's n-value
// array.
#define PARAMS_pfitlw                                                                                     \
    (const double* h, const double* phi, double* w, double* p, double* alfa, double* phi0, double* sd,    \
     const int* nd, const int* n, int* ier)
// p, alfa, phi0 and sd are written straight through the caller's pointers. An exception inside the
// kernel sets ier to 1.
#define CALL_pfitlw                                                                                         \
    guarded([&] {                                                                                           \
        velkor::pfitlw(limits, in_array(h, *n), in_array(phi, *n), out_array(w, *n), *p, *alfa, *phi0, *sd, \
                       *nd, *n, *ier);                                                                      \
    }, ier)

// Every sum is a scalar output passed by reference, and p is read, not fitted. There is no status
// argument.
#define PARAMS_psumw                                                                                        \
    (const double* h, const double* phi, const double* w, const double* p, double* alfa, double* phi0,      \
     double* shp, double* sfhp, double* sh2p, double* sf, double* shpl, double* sfhpl, double* sh2pl,        \
     const int* nd, const int* n)
// Without ier, a failure inside psumw is caught and leaves no status; the sums hold whatever the
// kernel wrote before it stopped.
#define CALL_psumw                                                                                        \
    guarded([&] {                                                                                         \
        velkor::psumw(limits, in_array(h, *n), in_array(phi, *n), in_array(w, *n), *p, *alfa, *phi0, *shp, \
                      *sfhp, *sh2p, *sf, *shpl, *sfhpl, *sh2pl, *nd, *n);                                  \
    })

// Unlike pfitlw, p is read-only: the order is given, and only alfa, phi0 and sd are fitted.
#define PARAMS_pfitpw                                                                                       \
    (const double* h, const double* phi, double* w, const double* p, double* alfa, double* phi0, double* sd, \
     const int* nd, const int* n, int* ier)
#define CALL_pfitpw                                                                                         \
    guarded([&] {                                                                                           \
        velkor::pfitpw(limits, in_array(h, *n), in_array(phi, *n), out_array(w, *n), *p, *alfa, *phi0, *sd, \
                       *nd, *n, *ier);                                                                      \
    }, ier)

// A two-term fit: alfa_1 and alfa_2 are the two error constants, and s12 and sd are scalar
// outputs.
#define PARAMS_pfit12w                                                                                    \
    (const double* h, const double* phi, double* w, double* s12, double* sd, double* phi0, double* alfa_1, \
     double* alfa_2, const int* nd, const int* n, int* ier)
#define CALL_pfit12w                                                                                         \
    guarded([&] {                                                                                            \
        velkor::pfit12w(limits, in_array(h, *n), in_array(phi, *n), out_array(w, *n), *s12, *sd, *phi0,      \
                        *alfa_1, *alfa_2, *nd, *n, *ier);                                                    \
    }, ier)

// The robust wrappers take no weight array; weight_mode is passed by value, and p, alfa, phi0 and
// sd are outputs.
#define PARAMS_pfitrob                                                                                   \
    (const double* h, const double* phi, double* p, double* alfa, double* phi0, double* sd, const int* nd, \
     const int* n, int* ier, const int* weight_mode)
#define CALL_pfitrob                                                                                     \
    guarded([&] {                                                                                        \
        velkor::pfitrob(limits, in_array(h, *n), in_array(phi, *n), *p, *alfa, *phi0, *sd, *nd, *n, *ier, \
                        *weight_mode);                                                                   \
    }, ier)

// As pfitrob, but with p as a fixed input order.
#define PARAMS_pfitprob                                                                                    \
    (const double* h, const double* phi, const double* p, double* alfa, double* phi0, double* sd,           \
     const int* nd, const int* n, int* ier, const int* weight_mode)
#define CALL_pfitprob                                                                                     \
    guarded([&] {                                                                                         \
        velkor::pfitprob(limits, in_array(h, *n), in_array(phi, *n), *p, *alfa, *phi0, *sd, *nd, *n, *ier, \
                         *weight_mode);                                                                   \
    }, ier)

// The robust form of the two-term fit, with the same scalar outputs as pfit12w.
#define PARAMS_pfit12rob                                                                                 \
    (const double* h, const double* phi, double* s12, double* sd, double* phi0, double* alfa_1,           \
     double* alfa_2, const int* nd, const int* n, int* ier, const int* weight_mode)
#define CALL_pfit12rob                                                                                   \
    guarded([&] {                                                                                        \
        velkor::pfit12rob(limits, in_array(h, *n), in_array(phi, *n), *s12, *sd, *phi0, *alfa_1, *alfa_2, \
                          *nd, *n, *ier, *weight_mode);                                                  \
    }, ier)

// Space-and-time fitting kernels: (phi, x, t, w, coef, sd, n, ier), w computed and returned or, for the
// kernels ending in w, supplied by the caller.
#define PARAMS_UNSTEADY_FIT                                                                              \
    (const double* phi, const double* x, const double* t, double* w, double* coef, double* sd, const int* n, \
     int* ier)
// Here w is const: the caller supplies the weights, and the kernel only reads them.
#define PARAMS_UNSTEADY_FIT_W                                                                            \
    (const double* phi, const double* x, const double* t, const double* w, double* coef, double* sd,      \
     const int* n, int* ier)
// kernel is pasted after velkor::, and weights names the helper that wraps w: out_array when the
// kernel writes the weights, in_array when it reads them. Each routine's PARAMS macro must give w
// the matching const-ness. For example, CALL_pfitxtpq becomes velkor::pfitxtpq(limits, ...,
// out_array(w, *n), coef_array(coef), *sd, *n, *ier).
#define CALL_UNSTEADY_FIT(kernel, weights)                                                           \
    guarded([&] {                                                                                    \
        velkor::kernel(limits, in_array(phi, *n), in_array(x, *n), in_array(t, *n), weights(w, *n), \
                       coef_array(coef), *sd, *n, *ier);                                             \
    }, ier)
// The routines without a trailing w compute their weights, so they pair PARAMS_UNSTEADY_FIT with
// out_array.
#define PARAMS_pfitxtpq PARAMS_UNSTEADY_FIT
#define CALL_pfitxtpq CALL_UNSTEADY_FIT(pfitxtpq, out_array)
// The w-suffixed kernels (pfitxtpqw, pfitxt12qw, pfitxtp12w) read caller weights through in_array.
#define PARAMS_pfitxtpqw PARAMS_UNSTEADY_FIT_W
#define CALL_pfitxtpqw CALL_UNSTEADY_FIT(pfitxtpqw, in_array)
#define PARAMS_pfitxt12qw PARAMS_UNSTEADY_FIT_W
#define CALL_pfitxt12qw CALL_UNSTEADY_FIT(pfitxt12qw, in_array)
#define PARAMS_pfitxtp12w PARAMS_UNSTEADY_FIT_W
#define CALL_pfitxtp12w CALL_UNSTEADY_FIT(pfitxtp12w, in_array)
// The remaining fits below all compute their own weights.
#define PARAMS_pfitx12t12 PARAMS_UNSTEADY_FIT
#define CALL_pfitx12t12 CALL_UNSTEADY_FIT(pfitx12t12, out_array)
#define PARAMS_pfitxt PARAMS_UNSTEADY_FIT
#define CALL_pfitxt CALL_UNSTEADY_FIT(pfitxt, out_array)
#define PARAMS_pfitx1t PARAMS_UNSTEADY_FIT
#define CALL_pfitx1t CALL_UNSTEADY_FIT(pfitx1t, out_array)
#define PARAMS_pfitx2t PARAMS_UNSTEADY_FIT
#define CALL_pfitx2t CALL_UNSTEADY_FIT(pfitx2t, out_array)
#define PARAMS_pfitx12t PARAMS_UNSTEADY_FIT
#define CALL_pfitx12t CALL_UNSTEADY_FIT(pfitx12t, out_array)
#define PARAMS_pfitxt1 PARAMS_UNSTEADY_FIT
#define CALL_pfitxt1 CALL_UNSTEADY_FIT(pfitxt1, out_array)
#define PARAMS_pfitxt2 PARAMS_UNSTEADY_FIT
#define CALL_pfitxt2 CALL_UNSTEADY_FIT(pfitxt2, out_array)
#define PARAMS_pfitxt12 PARAMS_UNSTEADY_FIT
#define CALL_pfitxt12 CALL_UNSTEADY_FIT(pfitxt12, out_array)
#define PARAMS_pfitx12tq PARAMS_UNSTEADY_FIT
#define CALL_pfitx12tq CALL_UNSTEADY_FIT(pfitx12tq, out_array)
#define PARAMS_pfitxpt12 PARAMS_UNSTEADY_FIT
#define CALL_pfitxpt12 CALL_UNSTEADY_FIT(pfitxpt12, out_array)

// pfitxt5: arrays of five values.
#define PARAMS_pfitxt5 (const double* phi, const double* x, const double* t, double* w, double* coef, int* ier)
// Each array has exactly five values, with no count argument and no sd. The caller's arrays must
// hold at least five doubles, since the spans are built with a literal 5.
#define CALL_pfitxt5                                                                                       \
    guarded([&] {                                                                                          \
        velkor::pfitxt5(limits, in_array(phi, 5), in_array(x, 5), in_array(t, 5), out_array(w, 5),        \
                        coef_array(coef), *ier);                                                           \
    }, ier)

// Space-and-time robust wrappers: (phi, x, t, coef, sd, n, ier, weight_mode).
#define PARAMS_UNSTEADY_ROB                                                                            \
    (const double* phi, const double* x, const double* t, double* coef, double* sd, const int* n, int* ier, \
     const int* weight_mode)
// The robust space-and-time wrappers have no weight array; each passes the same spans as the
// fitting kernels, plus weight_mode by value.
#define CALL_UNSTEADY_ROB(wrapper)                                                                     \
    guarded([&] {                                                                                      \
        velkor::wrapper(limits, in_array(phi, *n), in_array(x, *n), in_array(t, *n), coef_array(coef), \
                        *sd, *n, *ier, *weight_mode);                                                  \
    }, ier)
// Each robust wrapper expands with its own name pasted after velkor::.
#define PARAMS_pfitxtrob PARAMS_UNSTEADY_ROB
#define CALL_pfitxtrob CALL_UNSTEADY_ROB(pfitxtrob)
#define PARAMS_pfitx1trob PARAMS_UNSTEADY_ROB
#define CALL_pfitx1trob CALL_UNSTEADY_ROB(pfitx1trob)
#define PARAMS_pfitx2trob PARAMS_UNSTEADY_ROB
#define CALL_pfitx2trob CALL_UNSTEADY_ROB(pfitx2trob)
#define PARAMS_pfitx12trob PARAMS_UNSTEADY_ROB
#define CALL_pfitx12trob CALL_UNSTEADY_ROB(pfitx12trob)
#define PARAMS_pfitxt1rob PARAMS_UNSTEADY_ROB
#define CALL_pfitxt1rob CALL_UNSTEADY_ROB(pfitxt1rob)
#define PARAMS_pfitxt2rob PARAMS_UNSTEADY_ROB
#define CALL_pfitxt2rob CALL_UNSTEADY_ROB(pfitxt2rob)
#define PARAMS_pfitxt12rob PARAMS_UNSTEADY_ROB
#define CALL_pfitxt12rob CALL_UNSTEADY_ROB(pfitxt12rob)
#define PARAMS_pfitxtpqrob PARAMS_UNSTEADY_ROB
#define CALL_pfitxtpqrob CALL_UNSTEADY_ROB(pfitxtpqrob)
#define PARAMS_pfitx12t12rob PARAMS_UNSTEADY_ROB
#define CALL_pfitx12t12rob CALL_UNSTEADY_ROB(pfitx12t12rob)
#define PARAMS_pfitx12tqrob PARAMS_UNSTEADY_ROB
#define CALL_pfitx12tqrob CALL_UNSTEADY_ROB(pfitx12tqrob)
#define PARAMS_pfitxpt12rob PARAMS_UNSTEADY_ROB
#define CALL_pfitxpt12rob CALL_UNSTEADY_ROB(pfitxpt12rob)

// tarsel_tools
#define PARAMS_fit_std (const int* ifit, const double* phi0, const double* alfa, const double* p, const double* h)
// A function export: the expression's value is returned through guarded_value in VELKOR_FUNCTION,
// so an exception comes back as a quiet NaN.
#define CALL_fit_std velkor::fit_std(*ifit, *phi0, *alfa, *p, *h)

#define PARAMS_fit_unstd (const int* ifit, const double* coef, const double* x, const double* t)
// h, x and t here are single values, not arrays; only coef is a five-value block.
#define CALL_fit_unstd velkor::fit_unstd(*ifit, coef_array(coef), *x, *t)

#define PARAMS_error_iterative                                                                             \
    (double* err_it, const double* dphi, double* p, double* dphi_fit, const int* iend, const int* in1,     \
     const int* niter, int* ier)
// dphi is read as niter values. As with the procedures, a failure stores -1 in ier.
#define CALL_error_iterative                                                                              \
    guarded([&] {                                                                                         \
        velkor::error_iterative(*err_it, in_array(dphi, *niter), *p, *dphi_fit, *iend, *in1, *niter, *ier); \
    }, ier, -1)

// The procedures. Steady ones (h, phi, uloc, p, alfa, phi0, nmax, n, ier, report): arrays of nmax values.
// Unsteady ones (x, t, phi, uloc, coef, n, ier, report): arrays of n values. report is an optional logical.
#define PARAMS_STEADY_PROCEDURE                                                                           \
    (const double* h, const double* phi, double* uloc, double* p, double* alfa, double* phi0, const int* nmax, \
     const int* n, int* ier, const int* report)
// Every array spans nmax values, while n is only passed on as the count of leading solutions to
// fit. With nmax 6 and n 4, h, phi and uloc are 6-value spans, and the procedure gets n = 4. A
// failure gives ier -1, and report follows report_flag.
#define CALL_STEADY_PROCEDURE(procedure)                                                                  \
    guarded([&] {                                                                                         \
        velkor::procedure(in_array(h, *nmax), in_array(phi, *nmax), out_array(uloc, *nmax), *p, *alfa,    \
                          *phi0, *nmax, *n, *ier, report_flag(report));                                   \
    }, ier, -1)
// All five steady procedures share one argument list, the iterative ones included, so each differs
// only by the routine name pasted in.
#define PARAMS_ucalc_std_2014 PARAMS_STEADY_PROCEDURE
#define CALL_ucalc_std_2014 CALL_STEADY_PROCEDURE(ucalc_std_2014)
#define PARAMS_ucalc_std_2016 PARAMS_STEADY_PROCEDURE
#define CALL_ucalc_std_2016 CALL_STEADY_PROCEDURE(ucalc_std_2016)
#define PARAMS_ucalc_std_2023 PARAMS_STEADY_PROCEDURE
#define CALL_ucalc_std_2023 CALL_STEADY_PROCEDURE(ucalc_std_2023)
#define PARAMS_ucalc_iter_2014 PARAMS_STEADY_PROCEDURE
#define CALL_ucalc_iter_2014 CALL_STEADY_PROCEDURE(ucalc_iter_2014)
#define PARAMS_ucalc_iter_2023 PARAMS_STEADY_PROCEDURE
#define CALL_ucalc_iter_2023 CALL_STEADY_PROCEDURE(ucalc_iter_2023)

// Unsteady procedures size every array by n; coef is the fixed five-value block.
#define PARAMS_UNSTEADY_PROCEDURE                                                                         \
    (const double* x, const double* t, const double* phi, double* uloc, double* coef, const int* n, int* ier, \
     const int* report)
// A failure sets ier to -1, the same status velkor.h gives for unusable unsteady input.
#define CALL_UNSTEADY_PROCEDURE(procedure)                                                               \
    guarded([&] {                                                                                        \
        velkor::procedure(in_array(x, *n), in_array(t, *n), in_array(phi, *n), out_array(uloc, *n),     \
                          coef_array(coef), *n, *ier, report_flag(report));                              \
    }, ier, -1)
// The three unsteady versions differ only by the routine name pasted in.
#define PARAMS_ucalc_unstd_2014 PARAMS_UNSTEADY_PROCEDURE
#define CALL_ucalc_unstd_2014 CALL_UNSTEADY_PROCEDURE(ucalc_unstd_2014)
#define PARAMS_ucalc_unstd_2016 PARAMS_UNSTEADY_PROCEDURE
#define CALL_ucalc_unstd_2016 CALL_UNSTEADY_PROCEDURE(ucalc_unstd_2016)
#define PARAMS_ucalc_unstd_2023 PARAMS_UNSTEADY_PROCEDURE
#define CALL_ucalc_unstd_2023 CALL_UNSTEADY_PROCEDURE(ucalc_unstd_2023)

// A function returning the standard deviation; h and phi are read as n values.
#define PARAMS_stdev_std                                                                                     \
    (const int* ifit, const int* n, const double* h, const double* phi, const double* phi0, const double* alfa, \
     const double* p)
#define CALL_stdev_std velkor::stdev_std(*ifit, *n, in_array(h, *n), in_array(phi, *n), *phi0, *alfa, *p)

#define PARAMS_stdev_unstd                                                                                  \
    (const int* ifit, const int* n, const double* x, const double* t, const double* phi, const double* coef)
// The unsteady form reads x, t and phi as n values and coef as five; an exception yields NaN
// through VELKOR_FUNCTION.
#define CALL_stdev_unstd \
    velkor::stdev_unstd(*ifit, *n, in_array(x, *n), in_array(t, *n), in_array(phi, *n), coef_array(coef))

// The expansion of the table.
#define VELKOR_C_FUNCTION(name)
// These two table entries expand to nothing here, so they produce no export in this file.
#define VELKOR_MODULE_ENTRY(module)
// The exported name is the module, "_mp_", the routine and a trailing underscore (module m and
// routine pfitxt give m_mp_pfitxt_). limits is bound to the module set's limits and marked
// maybe_unused because helper bodies such as gauss and rmedian never use it.
#define VELKOR_KERNEL(module, routine)                                                 \
    extern "C" VELKOR_EXPORT void module##_mp_##routine##_ PARAMS_##routine {          \
        [[maybe_unused]] const velkor::KernelLimits& limits = velkor::module##_limits; \
        CALL_##routine;                                                                \
    }
// No limits are in scope here, so only routines whose CALL_ body does not name limits can be
// listed with this macro.
#define VELKOR_ROUTINE(module, routine) \
    extern "C" VELKOR_EXPORT void module##_mp_##routine##_ PARAMS_##routine { CALL_##routine; }
// The CALL_ expression is wrapped in a lambda so that guarded_value can catch any exception and
// return NaN instead of letting it cross the C boundary.
#define VELKOR_FUNCTION(module, routine)                                    \
    extern "C" VELKOR_EXPORT double module##_mp_##routine##_ PARAMS_##routine { \
        return guarded_value([&] { return CALL_##routine; });               \
    }
#include "library/export_names.inc"
