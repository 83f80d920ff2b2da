// Unsteady procedures of versions 2014 and 2016: one selection, the two versions as a configuration.
//
// Phase 1 fits kind 0 (both exponents free); when none of its trials is accepted, phase 2 tries the one-term
// kinds 1, 2, 4, 5, 7 .. 10 behind gates that read the largest converged kind-0 exponents, and phase 3 the
// two-term kinds 3, 6, 11 .. 15, only when no kind-0 trial converged within the lower bound (anyok != 0).
// Version 2016 fits every kind four times (no weights, step-size weights, Huber, bisquare); version 2014
// only twice (no robust reweighting), has no safety-factor clamp for small rp and leaves the noisy-data
// uncertainty uncapped.
#include <algorithm>

#include "procedures/ucalc_unstd.h"
#include "procedures/unsteady_kinds.h"
#include "procedures/unsteady_skeleton.h"

namespace velkor {

namespace {

struct Unsteady1416Version {
    std::string_view version_line;
    bool robust;          // the Huber and bisquare trials
    bool small_rp_clamp;  // Fs = 1.25 when rp <= 0.01
    UnsteadyNoisyRule noisy;
};

constexpr Unsteady1416Version k_2014{" Version 2014", false, false, UnsteadyNoisyRule::uncapped};
constexpr Unsteady1416Version k_2016{" Version 2016", true, true, UnsteadyNoisyRule::capped};

// The phase-2 gates: an exponent of 1 in space (time) is tried only when no converged kind-0 trial showed
// px (pt) of 0.5 or more.
bool gate_open(int ifit, double pxmax, double ptmax) {
    switch (ifit) {
        case 1: return pxmax < 0.5;
        case 4: return ptmax < 0.5;
        case 7: return pxmax < 0.5 && ptmax < 0.5;
        case 8: return ptmax < 0.5;
        case 9: return pxmax < 0.5;
        default: return true;
    }
}

// Kinds 1 .. 15: the free exponent within 0.5 < p <= 2.0 (none for the kinds without one) and a strictly
// smaller deviation; the status is not looked at (a failed fit carries sd = 1e30).
bool accepted_1416(const UnsteadyCall& c, const UnsteadyKind& kind, double sd) {
    if (!(sd < c.best_std)) return false;
    if (kind.order_slot < 0) return true;
    const double p = c.cwork[static_cast<std::size_t>(kind.order_slot)];
    return 0.5 < p && p <= 2.0;
}

void try_kind(UnsteadyCall& c, const UnsteadyKernelSet& kernels, const Unsteady1416Version& v, int ifit) {
    const UnsteadyKind& kind = unsteady_kind(ifit);
    int s[4] = {0, 0, 0, 0};
    const int last_wm = v.robust ? 3 : 1;
    for (int wm = 0; wm <= last_wm; ++wm) {
        // Start flag of the wrappers: kinds 1 .. 6 the smallest earlier status of the kind; kinds 7 .. 15
        // (whose wrappers do not read it) the status just returned.
        int flag = 0;
        if (wm == 2) flag = ifit <= 6 ? std::min(s[0], s[1]) : s[1];
        if (wm == 3) flag = ifit <= 6 ? std::min({s[0], s[1], s[2]}) : s[2];
        const UnsteadyTrial r = unsteady_trial(c, kernels, ifit, wm, flag, false);
        s[wm] = r.status;
        if (accepted_1416(c, kind, r.sd)) unsteady_accept(c, ifit, wm, r.sd);
    }
}

void ucalc_unstd_1416(const Unsteady1416Version& v, const UnsteadyKernelSet& kernels, std::span<const double> x,
                      std::span<const double> t, std::span<const double> phi, std::span<double> uloc,
                      std::span<double, 5> coef, int n, int& ier, bool report) {
    if (!unsteady_check(x, t, phi, uloc, n, ier)) return;
    UnsteadyCall c(x, t, phi, n, coef, report);
    if (unsteady_start(c, v.version_line, uloc)) {
        ier = 0;
        return;
    }

    // Phase 1: kind 0.
    double pxmax = -1e30, ptmax = -1e30;
    int anyok = 0;
    const int last_wm = v.robust ? 3 : 1;
    for (int wm = 0; wm <= last_wm; ++wm) {
        const UnsteadyTrial r = unsteady_trial(c, kernels, 0, wm, c.ier, false);
        const double px = c.cwork[3], pt = c.cwork[4];
        const double pmin = std::min(px, pt), pmax = std::max(px, pt);
        if (wm == 0) {
            if (r.status == 0) {
                pxmax = px;
                ptmax = pt;
            }
            const int adjusted = (r.status == 0 && pmin < 0.5) ? 1 : r.status;
            anyok = adjusted;
            if (adjusted == 0 && pmax > 2.0) c.pbig = pmax;
            // No deviation test on the first trial: together with the lower bound 0.5 <= px, pt <= 2.0.
            if (adjusted == 0 && pmax <= 2.0)
                unsteady_accept(c, 0, wm, r.sd);
            else
                c.ier = -1;
        } else {
            const bool smaller = r.sd < c.best_std;  // best_std as before this trial
            if (r.status == 0) {
                pxmax = std::max(pxmax, px);
                ptmax = std::max(ptmax, pt);
            }
            const int adjusted = (r.status == 0 && pmin < 0.5 && smaller) ? 1 : r.status;
            anyok = std::min(anyok, adjusted);
            if (adjusted == 0 && pmax > 2.1 && smaller) c.pbig = pmax;
            if (adjusted == 0 && pmax <= 2.0 && smaller) unsteady_accept(c, 0, wm, r.sd);
        }
    }

    if (c.ier < 0) {
        // Phase 2: the one-term kinds behind their gates.
        for (int k = 0; k < unsteady_first_two_term; ++k) {
            const int ifit = unsteady_kind_order[static_cast<std::size_t>(k)];
            if (gate_open(ifit, pxmax, ptmax)) try_kind(c, kernels, v, ifit);
        }
        // Phase 3: the two-term kinds, when no kind-0 trial was clean.
        if (anyok != 0)
            for (std::size_t k = unsteady_first_two_term; k < unsteady_kind_order.size(); ++k)
                try_kind(c, kernels, v, unsteady_kind_order[k]);
    }

    if (c.fit_id == -1) {
        unsteady_no_fit(c, ier);
        return;
    }

    const double rp = static_cast<double>(n - 1) * c.best_std / c.range;
    double fs;
    if (c.ier == 0)
        fs = 1.25;
    else if (c.pbig < 2.1 && rp <= 1.0)
        fs = 1.25;
    else
        fs = 3.0;
    if (v.small_rp_clamp && rp <= 0.01) fs = 1.25;  // <= here, where the steady procedure uses <

    unsteady_finish(c, uloc, fs, rp, std::nullopt, v.noisy);
    ier = c.ier;
}

}  // namespace

void ucalc_unstd_2014(const UnsteadyKernelSet& kernels, std::span<const double> x, std::span<const double> t,
                      std::span<const double> phi, std::span<double> uloc, std::span<double, 5> coef, int n,
                      int& ier, bool report) {
    ucalc_unstd_1416(k_2014, kernels, x, t, phi, uloc, coef, n, ier, report);
}

void ucalc_unstd_2016(const UnsteadyKernelSet& kernels, std::span<const double> x, std::span<const double> t,
                      std::span<const double> phi, std::span<double> uloc, std::span<double, 5> coef, int n,
                      int& ier, bool report) {
    ucalc_unstd_1416(k_2016, kernels, x, t, phi, uloc, coef, n, ier, report);
}

}  // namespace velkor
