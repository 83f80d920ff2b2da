// What the three unsteady procedure versions share: the argument check, the data range and report head,
// the constant-data end, the trial runner (start values, kernel call, trial report lines), acceptance
// bookkeeping, the no-fit end and the result tail (uncertainty per solution and its report block).
// The version files hold only their selection rules and safety factors.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "fit/power_store.h"
#include "fit/report_unit.h"
#include "fit/unsteady_kernels.h"

namespace velkor {

// The working state of one unsteady procedure call.
struct UnsteadyCall {
    std::span<const double> x, t, phi;  // the first n values of the caller's arrays
    int n = 0;
    std::span<double, 5> coef;          // the caller's coef: the accepted fit (or the start values)
    ReportSink report;
    double phi_min = 1e30, phi_max = -1e30;
    double range = 0.0;                 // phi_max - phi_min
    double mid = 0.0;                   // (phi_min + phi_max)*0.5
    double data_range = 0.0;            // range/(n - 1), used by version 2023
    std::vector<double> w;              // weights work array of the plain kernels
    SpaceTimePowers powers;             // the powers of x and t, shared by every trial of the call
    std::array<double, 5> cwork{};      // coefficients of the current trial
    int ier = 0;
    double best_std = 1e30;
    int fit_id = -1;
    double pbig = 3.0;

    UnsteadyCall(std::span<const double> x_, std::span<const double> t_, std::span<const double> phi_, int n_,
                 std::span<double, 5> coef_, bool report_on);
};

// True when the call can run: n >= 5, arrays of at least n values, every x_i and t_i finite and > 0, every
// phi_i finite. Otherwise sets ier = -1 and uloc(1..n) = 1000.0 (nothing for n <= 0; at most uloc's length)
// and returns false; coef is not touched.
bool unsteady_check(std::span<const double> x, std::span<const double> t, std::span<const double> phi,
                    std::span<double> uloc, int n, int& ier);

// Writes the report head, sets coef = (mid, 0, 0, 2, 2) and, for constant data (range < 1e-20), sets
// uloc(1..n) = 3e-20 and returns true: the call then ends with ier 0.
bool unsteady_start(UnsteadyCall& c, std::string_view version_line, std::span<double> uloc);

struct UnsteadyTrial {
    int status;
    double sd;
    double nw_std;  // two-term kinds with ratio on: sd (weight kind 0) or stdev_unstd of the trial; else 0
};

// Runs one trial of kind ifit with weight kind wm (0, 1: plain kernel; 2, 3: robust wrapper):
//  - start values: robust trials of kinds 0..6 start from coef, every other trial from what the previous
//    trial left in cwork; while no fit is accepted cwork is reset to the kind's start vector; the unweighted
//    trial writes the kind's fixed exponents;
//  - the kernel call (status in: wm for a plain kernel, start_flag for a wrapper);
//  - a status 0 with a coefficient or deviation that is not finite counts as a failure (1, sd 1e30);
//  - the report lines (an empty line before the kind's unweighted trial, the title, the result line).
// two_term_ratio: version 2023's two-term rule (unweighted deviation and a seventh number on the line).
UnsteadyTrial unsteady_trial(UnsteadyCall& c, const UnsteadyKernelSet& kernels, int ifit, int wm,
                             int start_flag, bool two_term_ratio);

// Makes cwork the accepted fit: coef = cwork, ier = ifit, best_std = sd, fit_id = 16*wm + ifit.
void unsteady_accept(UnsteadyCall& c, int ifit, int wm, double sd);

// No fit accepted: the report line, ier = -2 (coef keeps the start values, uloc is not written).
void unsteady_no_fit(UnsteadyCall& c, int& ier);

enum class UnsteadyNoisyRule {
    uncapped,  // rp > 1: (e + d)*Fs*rp
    capped,    // rp > 1: Fs*min(rp*(e + d), range), a product that is not a number giving range
};

// The result: the noisy-data line, the uncertainty of every solution and the result block of the report.
// nw_std is written on its own line when given (version 2023).
void unsteady_finish(UnsteadyCall& c, std::span<double> uloc, double fs, double rp, std::optional<double> nw_std,
                     UnsteadyNoisyRule rule);

}  // namespace velkor
