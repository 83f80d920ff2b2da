// The points a fit can use: at least as many as the coefficients it determines, with step sizes it can
// raise to powers and take logarithms of.
//
// A fit determines one unknown per coefficient of its form: phi0 + alfa·h^p with p free has three, with p
// given two, the two-term form phi0 + alfa_1·h + alfa_2·h² three; a space-and-time form has one for each
// coefficient it fits (three to five). With fewer points than unknowns the normal equations are singular
// in exact arithmetic, and what rounding makes of them is a curve that misses its points, not a fit: every
// kernel refuses such a count with its failure status, as it refuses a singular system. A step size of 0,
// below 0, infinite or not a number makes logarithms, powers or the weights 1/h meaningless and is refused
// the same way.
#pragma once

#include <cfloat>
#include <cstddef>
#include <span>

namespace velkor {

// Unknowns of the steady forms.
inline constexpr int free_order_unknowns = 3;   // phi0, alfa, p (pfitlw)
inline constexpr int fixed_order_unknowns = 2;  // phi0, alfa (pfitpw)
inline constexpr int two_term_unknowns = 3;     // phi0, alfa_1, alfa_2 (pfit12w)

// A step size a fit can use: above 0 and finite (a NaN fails both comparisons).
inline bool usable_step(double h) { return h > 0.0 && h <= DBL_MAX; }

// Whether the first n points of h can determine `unknowns` coefficients: at least that many points, all
// within the array, each with a usable step size.
inline bool usable_points(std::span<const double> h, int n, int unknowns) {
    if (n < unknowns || h.size() < static_cast<std::size_t>(n)) return false;
    for (int i = 0; i < n; ++i)
        if (!usable_step(h[i])) return false;
    return true;
}

// The same for space-and-time points: both the grid step x and the time step t of every point.
inline bool usable_points(std::span<const double> x, std::span<const double> t, int n, int unknowns) {
    return usable_points(x, n, unknowns) && usable_points(t, n, unknowns);
}

}  // namespace velkor
