/*
 * Holds a fixed table of the sixteen space-and-time fit kinds, indexed by ifit, and three lookups
 * over it. Each entry pairs a kind's report texts with its four coefficient lines, its start
 * exponents, the exponent slots written before the unweighted trial, the slot checked on
 * acceptance, its two-term flag and its parameter count. Entries share the label constants, so
 * kinds that report the same coefficient print the same text. The two weight functions turn a
 * weight kind, or an accepted fit id, into report text.
 */
#include "procedures/unsteady_kinds.h"

namespace velkor {

namespace {

// Labels of the coefficient lines; every one is padded so that "=" stands in column 45.
constexpr std::string_view k_const_space = " Error constant in space                    =";
constexpr std::string_view k_const_time = " Error constant in time                     =";
constexpr std::string_view k_first_space = " First order error constant in space        =";
constexpr std::string_view k_first_time = " First order error constant in time         =";
constexpr std::string_view k_second_space = " Second order error constant in space       =";
constexpr std::string_view k_second_time = " Second order error constant in time        =";
constexpr std::string_view k_obs_px = " Observed order of grid convergence      px =";
constexpr std::string_view k_obs_pt = " Observed order of time convergence      pt =";
constexpr std::string_view k_imp_px = " Imposed order of grid convergence       px =";
constexpr std::string_view k_imp_pt = " Imposed order of time convergence       pt =";
// Only kind 6 uses this label, in its third line. Its space order there is fitted while time has
// two terms.
constexpr std::string_view k_obs_space = " Observed order of space convergence        =";
// Kinds 13 and 14 use this label in their third line, where the space order is imposed (1 or 2)
// rather than fitted.
constexpr std::string_view k_imp_space = " Imposed order of space convergence      px =";

constexpr UnsteadyCoefLine C(std::string_view s) { return {s, false}; }
constexpr UnsteadyCoefLine O(std::string_view s) { return {s, true}; }

// Indexed by ifit. The failure text of kind 12 reads "q time 2": that is the text users see.
const UnsteadyKind k_kinds[16] = {
    {0, "Fit px space and pt time,", "Impossible to obtain px for space and pt for time",
     " p determined in space and time",
     {C(k_const_space), C(k_const_time), O(k_obs_px), O(k_obs_pt)}, 2.0, 2.0, false, false, -1, false, 5},
    {1, "px space 1, fit pt time,", "Impossible to obtain pt for time with px space 1",
     " pt determined in time with px space 1",
     {C(k_const_space), C(k_const_time), O(k_imp_px), O(k_obs_pt)}, 1.0, 2.0, true, false, 4, false, 4},
    {2, "px space 2, fit pt time,", "Impossible to obtain pt for time with px space 2",
     " pt determined in time with px space 2",
     {C(k_const_space), C(k_const_time), O(k_imp_px), O(k_obs_pt)}, 2.0, 2.0, true, false, 4, false, 4},
    {3, "2 terms space, fit pt time,", "Impossible to obtain pt time with 2 terms in space",
     " pt determined in time with 2 terms in space",
     {C(k_first_space), C(k_const_time), C(k_second_space), O(k_obs_pt)}, 2.0, 2.0, false, false, 4, true, 5},
    {4, "Fit px space, pt time 1,", "Impossible to obtain px for space with pt time 1",
     " px determined in space with pt time 1",
     {C(k_const_space), C(k_const_time), O(k_obs_px), O(k_imp_pt)}, 2.0, 1.0, false, true, 3, false, 4},
    {5, "Fit px space, pt time 2,", "Impossible to obtain px for space with pt time 2",
     " px determined in space with pt time 2",
     {C(k_const_space), C(k_const_time), O(k_obs_px), O(k_imp_pt)}, 2.0, 2.0, false, true, 3, false, 4},
    {6, "2 terms time, fit px space,", "Impossible to obtain px space with 2 terms in time",
     " px determined in space with 2 terms in time",
     {C(k_const_space), C(k_first_time), O(k_obs_space), C(k_second_time)}, 2.0, 2.0, false, false, 3, true, 5},
    {7, "px space 1, pt time 1,", "Impossible to obtain with px space 1 and pt time 1", " px space 1 and pt time 1",
     {C(k_const_space), C(k_const_time), O(k_imp_px), O(k_imp_pt)}, 1.0, 1.0, true, true, -1, false, 3},
    {8, "px space 2, pt time 1,", "Impossible to obtain with px space 2 and pt time 1", " px space 2 and pt time 1",
     {C(k_const_space), C(k_const_time), O(k_imp_px), O(k_imp_pt)}, 2.0, 1.0, true, true, -1, false, 3},
    {9, "px space 1, pt time 2,", "Impossible to obtain with px space 1 and pt time 2", " px space 1 and pt time 2",
     {C(k_const_space), C(k_const_time), O(k_imp_px), O(k_imp_pt)}, 1.0, 2.0, true, true, -1, false, 3},
    {10, "px space 2, pt time 2,", "Impossible to obtain with px space 2 and pt time 2", " px space 2 and pt time 2",
     {C(k_const_space), C(k_const_time), O(k_imp_px), O(k_imp_pt)}, 2.0, 2.0, true, true, -1, false, 3},
    {11, "2 terms space with pt time 1,", "Impossible to obtain with 2 terms in space and pt time 1",
     " 2 terms in space and pt time 1",
     {C(k_first_space), C(k_const_time), C(k_second_space), O(k_imp_pt)}, 2.0, 1.0, false, true, -1, true, 4},
    {12, "2 terms space with pt time 2,", "Impossible to obtain with 2 terms in space and q time 2",
     " 2 terms in space and pt time 2",
     {C(k_first_space), C(k_const_time), C(k_second_space), O(k_imp_pt)}, 2.0, 2.0, false, true, -1, true, 4},
    {13, "2 terms time with px space 1,", "Impossible to obtain with 2 terms in time and px space 1",
     " px space 1 and 2 terms in time",
     {C(k_const_space), C(k_first_time), O(k_imp_space), C(k_second_time)}, 1.0, 2.0, true, false, -1, true, 4},
    {14, "2 terms time with px space 2,", "Impossible to obtain with 2 terms in time and px space 2",
     " px space 2 and 2 terms in time",
     {C(k_const_space), C(k_first_time), O(k_imp_space), C(k_second_time)}, 2.0, 2.0, true, false, -1, true, 4},
    {15, "2 terms space and time,", "Impossible to obtain with 2 terms in space and time", " 2 terms in space and time",
     {C(k_first_space), C(k_first_time), C(k_second_space), C(k_second_time)}, 2.0, 2.0, false, false, -1, true, 5},
};

}  // namespace

// ifit must lie in 0..15: it indexes the table directly, and entry ifit carries the same number in
// its ifit field.
const UnsteadyKind& unsteady_kind(int ifit) { return k_kinds[ifit]; }

// Weight kinds 0 and 1 belong to the plain kernels and 2 and 3 to the robust ones. Any weight_mode
// other than 0, 1 or 2 falls to the bisquare text. Only kind 0 with weight kind 1 drops the "and":
// ifit 0 gives " weights from hi ti", while ifit 4 gives " weights from hi and ti".
std::string_view unsteady_weight_suffix(int ifit, int weight_mode) {
    switch (weight_mode) {
        case 0: return " no weights";
        case 1: return ifit == 0 ? " weights from hi ti" : " weights from hi and ti";
        case 2: return " Huber weights";
        default: return " Bisquare weights";
    }
}

// unsteady_accept builds fit_id as 16*wm + ifit, so each band of sixteen ids is one weight kind.
// For example, ifit 5 with wm 2 gives 37, which lands in the Huber band. Any id of 48 or more
// reads as bisquare. An id below 0, such as the initial -1, reads as " No weights".
std::string_view unsteady_weight_label(int fit_id) {
    if (fit_id < 16) return " No weights";
    if (fit_id < 32) return " Weights from hi and ti";
    if (fit_id < 48) return " Huber weights";
    return " Bisquare weights";
}

}  // namespace velkor
