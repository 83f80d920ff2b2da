// What every procedure of the steady interface shares: the argument check, the scaling of the step sizes,
// the data range, the constant-data end, the report head and trial lines, and the uncertainty loop with
// its report tail. The fit selection of each version lives in ucalc_std.cpp and ucalc_iter.cpp.
//
// The steady interface (ucalc_std): h, phi, uloc hold nmax values each (finest grid first); the first n
// solutions are fitted; p, alfa, phi0 and ier are outputs; report appends a report of the call.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "fit/report_unit.h"

namespace velkor {

// Working data of one call: the fitted part of the series, scaled by the first step size.
struct SteadySeries {
    int n = 0;
    double r = 0.0;              // 1/h_1, formed once
    std::vector<double> x;       // x_i = h_i * r, i < n
    std::vector<double> phi;     // copy of the first n solutions
    std::vector<double> w;       // weights the kernels fill
    double phi_min = 0.0;
    double phi_max = 0.0;
};

// Entry of every steady-interface procedure. Zeros uloc(1..nmax), then ends the call with ier = -1 when
// the arguments do not allow it to run: n > nmax, fewer than min_points solutions to fit (so also nmax
// below min_points), arrays shorter than nmax, a step size that is not finite or not above 0, a solution
// that is not finite. Returns true when the call goes on; nothing else is written and no report is opened
// otherwise.
bool steady_entry(std::span<const double> h, std::span<const double> phi, std::span<double> uloc, int nmax,
                  int n, int& ier, int min_points);

// Scales the first n step sizes by the reciprocal of h_1 and finds the smallest and largest solution; n is
// at least the least count that steady_entry let through.
SteadySeries steady_scale(std::span<const double> h, std::span<const double> phi, int n);

// Report head: the optional version line, " New variable", the column titles, one line per fitted
// solution and the largest and smallest value. wide selects the E16.8 layouts of the iterative reports
// instead of E12.4.
void report_series_head(ReportSink& sink, std::string_view version_line, std::span<const double> h,
                        const SteadySeries& s, bool wide);

// The values line of a fit: phi0, alfa, p (or the imposed order) and sd as 4(1P,E12.4).
void report_fit4(ReportSink& sink, double phi0, double alfa, double p, double sd);
// The values line of a two-term fit as 5(1P,E12.4): four values (versions 2014 and 2016) or five (2023).
void report_fit5(ReportSink& sink, std::span<const double> values);

// Constant-data end: when the range of the fitted solutions is below the threshold, every uloc gets
// uloc_value, phi0 the midpoint, p = p_value and alfa = 0, and the call returns true (it ends there).
bool constant_data_end(const SteadySeries& s, double threshold, double uloc_value, double p_value,
                       std::span<double> uloc, int nmax, double& p, double& alfa, double& phi0);

// The chosen fit of a steady procedure and everything its report tail shows.
struct SteadyChoice {
    int ier = -1;            // fit kind 0..3
    int fit_id = -1;         // 10 * weight_mode + ifit
    double p = 0.0, alfa = 0.0, phi0 = 0.0;
    double best_std = 1e30;  // weighted deviation of the chosen fit
    double nw_std = 0.0;     // unweighted deviation (shown by version 2023 only)
    bool show_nw_std = false;
    double rp = 0.0;
    double safety_factor = 0.0;
};

// How the uncertainty of a solution is formed from its error and noise terms.
enum class NoisyRule {
    uncapped_above_one,  // rp > 1: ((err + noise) * Fs) * rp
    capped_above_one,    // rp > 1: Fs * min(rp * (err + noise), range)
    capped_from_one,     // rp >= 1: Fs * min(rp * (err + noise), range)
};

// Uncertainty of every solution i = 1..nmax from the chosen fit (evaluated by fit_std), with the summary
// lines written before the first point block and the point blocks of every solution.
void steady_uncertainty(std::span<const double> h, std::span<const double> phi, std::span<double> uloc,
                        int nmax, const SteadySeries& s, const SteadyChoice& c, NoisyRule rule,
                        ReportSink& sink);

// The line written when the data range ratio exceeds 1.
void report_noisy(ReportSink& sink, double rp);

}  // namespace velkor
