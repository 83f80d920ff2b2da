// The sixteen space-and-time fit kinds as the unsteady procedures see them: report texts, start vectors,
// fixed exponent slots, acceptance bounds and parameter counts. One table serves the versions 2014, 2016
// and 2023 and both report layouts.
#pragma once

#include <array>
#include <string_view>

namespace velkor {

// One coefficient line of the result block: the label up to "=" and whether the value is an order
// (written F5.1) or a constant (written 1P,E12.4).
struct UnsteadyCoefLine {
    std::string_view text;
    bool order;
};

struct UnsteadyKind {
    int ifit;
    std::string_view title;          // trial title, before the weighting suffix
    std::string_view failure;        // failure text of a trial (written after one blank)
    std::string_view result_label;   // fit-kind label of the result block
    std::array<UnsteadyCoefLine, 4> coef_lines;  // lines for coef(2) .. coef(5)
    double start4, start5;           // start (reset) values of coef(4), coef(5)
    bool fixed4, fixed5;             // slots written with their start value before the unweighted trial
    int order_slot;                  // 0-based coef slot of the free exponent checked on acceptance, -1 none
    bool two_term;                   // kinds 3, 6, 11 .. 15: at least one two-term series
    int npar;                        // number of fitted parameters
};

// The kind with this ifit (0 .. 15).
const UnsteadyKind& unsteady_kind(int ifit);

// The order in which the later phases try the kinds other than 0: 1, 2, 4, 5, 7, 8, 9, 10, then
// 3, 6, 11, 12, 13, 14, 15 (the one-term kinds first, the two-term kinds from index 8 on).
inline constexpr std::array<int, 15> unsteady_kind_order{1, 2, 4, 5, 7, 8, 9, 10, 3, 6, 11, 12, 13, 14, 15};
inline constexpr int unsteady_first_two_term = 8;

// Suffix of a trial title line for this kind and weight kind 0 .. 3.
std::string_view unsteady_weight_suffix(int ifit, int weight_mode);

// Weighting label of the result block for fit_id 0 .. 63.
std::string_view unsteady_weight_label(int fit_id);

}  // namespace velkor
