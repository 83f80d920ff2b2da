// Unsteady procedure of version 2023 and the unweighted deviation stdev_unstd.
//
// Kind 0 (both exponents free) is fitted with the four weightings; only when none is accepted are the
// fifteen other kinds tried, all sixty fits, in the fixed order 1, 2, 4, 5, 7 .. 10, 3, 6, 11 .. 15. The
// accepted fit with the smallest weighted deviation wins (strictly; on a tie the earlier stays); a two-term
// kind must also leave an unweighted deviation below 5 % of the data range per interval. The safety factor
// follows the ratio rp of the unweighted deviation to that range through a tanh ramp from 1.25 to 3.0.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <string>

#include "fit/tarsel_tools.h"
#include "procedures/ucalc_unstd.h"
#include "procedures/unsteady_kinds.h"
#include "procedures/unsteady_skeleton.h"
#include "util/fortran_format.h"
#include "util/quiet_stop.h"

namespace velkor {

double stdev_unstd(int ifit, int n, std::span<const double> x, std::span<const double> t,
                   std::span<const double> phi, std::span<const double, 5> coef) {
    if (ifit < 0 || ifit > 15) {
        const std::string msg = fmt_free("Error in stdev_unstd: ifit value ", std::int32_t{ifit}, " not implemented");
        std::fputs(msg.c_str(), stdout);
        std::fputc('\n', stdout);
        quiet_stop(StopStatus::error);
    }
    const int npar = unsteady_kind(ifit).npar;
    // Fewer points than the kind has parameters: no deviation to measure. NaN, which no deviation limit
    // accepts, rather than a 0 that would pass for an exact fit. (Compared before n - npar is formed, which
    // would overflow for the most negative counts.)
    if (n < npar) return std::numeric_limits<double>::quiet_NaN();
    const int dof = n - npar;
    if (dof == 0) return 0.0;
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const double r = phi[i] - fit_unstd(ifit, coef, x[i], t[i]);
        s += r * r;
    }
    return std::sqrt(s / static_cast<double>(dof));
}

namespace {

// Order test of kinds 1 .. 15: the free exponent strictly inside (0.5, 2.05); none for the other kinds.
bool order_ok_2023(const UnsteadyCall& c, const UnsteadyKind& kind) {
    if (kind.order_slot < 0) return true;
    const double p = c.cwork[static_cast<std::size_t>(kind.order_slot)];
    return 0.5 < p && p < 2.05;
}

}  // namespace

void ucalc_unstd_2023(const UnsteadyKernelSet& kernels, std::span<const double> x, std::span<const double> t,
                      std::span<const double> phi, std::span<double> uloc, std::span<double, 5> coef, int n,
                      int& ier, bool report) {
    if (!unsteady_check(x, t, phi, uloc, n, ier)) return;
    UnsteadyCall c(x, t, phi, n, coef, report);
    if (unsteady_start(c, " Version 2023", uloc)) {
        ier = 0;
        return;
    }

    // Kind 0: the first fit is judged without a deviation test; pbig takes the larger exponent above 2.0
    // from it, above 2.1 from the later (better) ones.
    for (int wm = 0; wm <= 3; ++wm) {
        const UnsteadyTrial r = unsteady_trial(c, kernels, 0, wm, c.ier, true);
        const double pmin = std::min(c.cwork[3], c.cwork[4]), pmax = std::max(c.cwork[3], c.cwork[4]);
        const bool clean = r.status == 0 && pmin >= 0.5;
        if (wm == 0) {
            c.pbig = (clean && pmax > 2.0) ? pmax : 3.0;
            if (clean && pmax < 2.05) {
                unsteady_accept(c, 0, 0, r.sd);
            } else {
                c.ier = -1;
                c.fit_id = -1;
                c.best_std = 1e30;
            }
        } else {
            const bool smaller = r.sd < c.best_std;
            if (clean && pmax > 2.1 && smaller) c.pbig = pmax;
            if (clean && pmax < 2.05 && smaller) unsteady_accept(c, 0, wm, r.sd);
        }
    }

    if (c.ier != 0) {
        const double nw_limit = 0.05 * c.data_range;
        for (std::size_t k = 0; k < unsteady_kind_order.size(); ++k) {
            const int ifit = unsteady_kind_order[k];
            const UnsteadyKind& kind = unsteady_kind(ifit);
            int s[4] = {0, 0, 0, 0};
            for (int wm = 0; wm <= 3; ++wm) {
                // Start flags: kinds 1 .. 6 Huber min(wm 0, wm 1), bisquare min(wm 0, Huber); kinds 7 .. 15
                // the status just returned (their wrappers do not read it).
                int flag = 0;
                if (wm == 2) flag = ifit <= 6 ? std::min(s[0], s[1]) : s[1];
                if (wm == 3) flag = ifit <= 6 ? std::min(s[0], s[2]) : s[2];
                const UnsteadyTrial r = unsteady_trial(c, kernels, ifit, wm, flag, true);
                s[wm] = r.status;
                // The status is not tested: a failed fit carries sd = 1e30 and loses.
                if (r.sd < c.best_std && order_ok_2023(c, kind) && (!kind.two_term || r.nw_std < nw_limit))
                    unsteady_accept(c, ifit, wm, r.sd);
            }
        }
    }

    if (c.fit_id == -1) {
        unsteady_no_fit(c, ier);
        return;
    }

    const double nw_std = stdev_unstd(c.ier, n, c.x, c.t, c.phi, c.coef);
    const double rp = nw_std / c.data_range;
    double fs;
    const bool five_par = c.ier == 0 || c.ier == 3 || c.ier == 6 || c.ier == 15;
    if (five_par && n < 6) {
        // No degree of freedom left (nw_std = 0): the factor of the kind instead of the ramp.
        fs = c.ier == 0 ? 1.25 : (c.pbig < 2.1 ? 1.25 : 3.0);
    } else {
        // -(6 x 0.6) as the product rounds, one ulp closer to zero than the double nearest -3.6: do not
        // write -3.6 here.
        constexpr double shift = -3.5999999999999996;
        fs = 2.125 + 0.875 * std::tanh(6.0 * rp + shift);
    }

    unsteady_finish(c, uloc, fs, rp, nw_std, UnsteadyNoisyRule::capped);
    ier = c.ier;
}

}  // namespace velkor
