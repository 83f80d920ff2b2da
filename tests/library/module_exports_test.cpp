// The by-reference exports of the kernel and tools modules, reached through dlopen, give bit for bit the
// results of the internal routines with the limits of their own set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fit/fit_numerics.h"
#include "fit/fit_weights.h"
#include "fit/kernel_limits.h"
#include "fit/steady_kernels.h"
#include "fit/tarsel_tools.h"
#include "fit/unsteady_kernels.h"
#include "library_host.h"

namespace velkor::lib_test {
namespace {

// Checks that every by-reference export of the kernel and tools modules, looked up in the loaded
// library with LibraryHost::symbol, returns exactly what the internal C++ routine returns when it
// is called directly with the same KernelLimits. kSets pairs each module prefix with its limits,
// and export_name turns a prefix and a routine into the symbol name. Each trial gives both calls
// identical inputs and identical sentinel outputs, packs everything written into an Outcome of
// doubles, and compares the two with same_bits. Further tests check that each set runs only its
// own limits, that calc_ordp writes its report by the logical-flag rule, and what happens on bad
// fit kinds: some calls end the process and others return.
struct KernelSet {
    const char* module;
    const KernelLimits& limits;
};
// The three sets that every per-set test loops over. EachSetRunsItsOwnLimits tells the entries
// apart by address, so both of its loops must run over this one array.
const KernelSet kSets[] = {
    {"tarsel_2014", tarsel_2014_limits},
    {"tarsel_2016", tarsel_2016_limits},
    {"tarsel_2023", tarsel_2023_limits},
};

// Builds the symbol name "<module>_mp_<routine>_". For example, "tarsel_2016" with "gauss" gives
// "tarsel_2016_mp_gauss_", the same form export_names_test builds for kernels, routines and
// functions.
std::string export_name(const char* module, const char* routine) {
    return std::string(module) + "_mp_" + routine + "_";
}

// Everything a call wrote, as doubles (statuses converted exactly), compared bit for bit.
using Outcome = std::vector<double>;

::testing::AssertionResult same_bits(const Outcome& a, const Outcome& b) {
    // Sizes must match and the bytes must be identical, so this is stricter than operator==: -0.0
    // and 0.0 count as different, and a NaN matches only a NaN with the same bit pattern.
    if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0) {
        return ::testing::AssertionSuccess();
    }
    // The failure message lists every index, not only the ones that differ, so the reader sees the
    // whole layout of both outcomes.
    auto r = ::testing::AssertionFailure();
    r << "outcomes differ:";
    // Runs to the longer length, so an entry missing on one side shows up as a blank.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        r << "\n  [" << i << "] ";
        // Hexfloat prints every mantissa bit, so two values that look the same in decimal still
        // show how they differ.
        if (i < a.size()) r << std::hexfloat << a[i];
        r << "  vs  ";
        if (i < b.size()) r << std::hexfloat << b[i];
    }
    return r;
}

// Space-and-time series on a 3 x 3 grid of (x, t): exact form-A data, noisy data, one outlier.
struct Series {
    const char* name;
    std::vector<double> phi;
};
// The grid is stored point by point: point i is (kX[i], kT[i]). For example, i = 5 is (x 4, t 2),
// the point the outlier series lifts.
const std::vector<double> kX = {1, 2, 4, 1, 2, 4, 1, 2, 4};
const std::vector<double> kT = {1, 1, 1, 2, 2, 2, 4, 4, 4};

std::vector<Series> unsteady_series() {
    std::vector<Series> s;
    Series exact{"exact", {}};
    // phi = 1 + 0.1 x^1.5 + 0.2 t^1.2. At point 0 (x 1, t 1) this gives 1 + 0.1 + 0.2 = 1.3.
    for (std::size_t i = 0; i < kX.size(); ++i) {
        exact.phi.push_back(1.0 + 0.1 * std::pow(kX[i], 1.5) + 0.2 * std::pow(kT[i], 1.2));
    }
    // Copies the exact values and then raises only point 5 by 0.3, so the robust weights have one
    // clear point to push down.
    Series outlier{"outlier", exact.phi};
    outlier.phi[5] += 0.3;
    s.push_back(exact);
    s.push_back(outlier);
    // Noisy data on which the robust wrappers settle differently under each set's limits.
    s.push_back({"noisy", {1.4122875408463891, 1.4843177457440488, 1.9494896780094142, 1.4350595056867561,
                           1.84836410418172, 2.386588447930023, 2.0867529345765843, 2.3268560479689677,
                           2.7502039792362387}});
    // Tests pick series by position: [1] is the outlier series and [2] the noisy one. Reordering
    // the pushes would silently change what those tests run on.
    return s;
}

// These are the five numbers that generate the exact series (1.0, 0.1, 0.2, 1.5, 1.2). A fit on
// that series therefore starts at its own solution.
const std::array<double, 5> kStartCoef = {1.0, 0.1, 0.2, 1.5, 1.2};

// Logicals as a host passes them: true when the lowest bit is set.
const int kTrue = 1, kAllBits = -1, kFalse = 0, kTwo = 2;

using FitExport = void (*)(const double*, const double*, const double*, double*, double*, double*, const int*,
                           int*);
using FitWExport = void (*)(const double*, const double*, const double*, const double*, double*, double*,
                            const int*, int*);
using RobExport = void (*)(const double*, const double*, const double*, double*, double*, const int*, int*,
                           const int*);
// The internal kernels as the exports call them: without a power store.
using FitInternal = void (*)(const KernelLimits&, std::span<const double>, std::span<const double>,
                             std::span<const double>, std::span<double>, std::span<double, 5>, double&, int, int&,
                             SpaceTimePowers*);
using FitWInternal = void (*)(const KernelLimits&, std::span<const double>, std::span<const double>,
                              std::span<const double>, std::span<const double>, std::span<double, 5>, double&,
                              int, int&, SpaceTimePowers*);
using RobInternal = void (*)(const KernelLimits&, std::span<const double>, std::span<const double>,
                             std::span<const double>, std::span<double, 5>, double&, int, int&, int,
                             SpaceTimePowers*);

// Pairs a routine name with the internal kernel that its export is checked against.
struct FitKernel {
    const char* routine;
    FitInternal internal;
};
// Eleven kernels that share the FitExport argument order. pfitxt5 has a different signature and is
// tested separately.
const FitKernel kFitKernels[] = {
    {"pfitxtpq", pfitxtpq}, {"pfitx12tq", pfitx12tq}, {"pfitxpt12", pfitxpt12}, {"pfitx12t12", pfitx12t12},
    {"pfitxt", pfitxt},     {"pfitx1t", pfitx1t},     {"pfitx2t", pfitx2t},     {"pfitx12t", pfitx12t},
    {"pfitxt1", pfitxt1},   {"pfitxt2", pfitxt2},     {"pfitxt12", pfitxt12},
};

struct FitWKernel {
    const char* routine;
    FitWInternal internal;
};
// The three kernels that take weights from the caller rather than computing them.
const FitWKernel kFitWKernels[] = {
    {"pfitxtpqw", pfitxtpqw}, {"pfitxt12qw", pfitxt12qw}, {"pfitxtp12w", pfitxtp12w}};

struct RobWrapper {
    const char* routine;
    RobInternal internal;
};
// Eleven robust wrappers. Each takes its start flag through the status argument and its weight
// mode as a separate trailing argument.
const RobWrapper kRobWrappers[] = {
    {"pfitxtrob", pfitxtrob},     {"pfitx1trob", pfitx1trob},       {"pfitx2trob", pfitx2trob},
    {"pfitx12trob", pfitx12trob}, {"pfitxt1rob", pfitxt1rob},       {"pfitxt2rob", pfitxt2rob},
    {"pfitxt12rob", pfitxt12rob}, {"pfitxtpqrob", pfitxtpqrob},     {"pfitx12t12rob", pfitx12t12rob},
    {"pfitx12tqrob", pfitx12tqrob}, {"pfitxpt12rob", pfitxpt12rob},
};

// Layout: five coefficients, then sd, then ier (an int, which converts to double exactly), then
// any weights. Without weights this gives 7 entries; with nine weights it gives 16.
Outcome outcome(const std::array<double, 5>& coef, double sd, int ier, const std::vector<double>& w = {}) {
    Outcome o(coef.begin(), coef.end());
    o.push_back(sd);
    o.push_back(ier);
    o.insert(o.end(), w.begin(), w.end());
    return o;
}

// For each set, series and routine, the export and the internal kernel must write identical
// coefficients, sd, status and weights.
TEST(ModuleExports, SpaceTimeFittingKernelsMatchTheInternalOnes) {
    const LibraryHost& lib = LibraryHost::get();
    for (const KernelSet& set : kSets) {
        for (const Series& s : unsteady_series()) {
            // The exports take counts through a pointer to int, so n is kept as an int whose
            // address can be passed.
            const int n = static_cast<int>(s.phi.size());
            // The status argument goes in carrying the weight mode and comes back as the status.
            // Both sides therefore start with the same value, and all four modes are tried.
            for (int weight_mode = 0; weight_mode <= 3; ++weight_mode) {
                for (const FitKernel& k : kFitKernels) {
                    SCOPED_TRACE(export_name(set.module, k.routine) + " " + s.name + " weight_mode " +
                                 std::to_string(weight_mode));
                    // The lookup is repeated for every series and mode. A missing symbol stops
                    // this test through the ASSERT below.
                    auto fn = lib.symbol<FitExport>(export_name(set.module, k.routine).c_str());
                    ASSERT_NE(fn, nullptr);
                    std::array<double, 5> c1 = kStartCoef, c2 = kStartCoef;
                    // The sentinel -1 makes a weight that one side writes and the other leaves
                    // alone show up as a difference.
                    std::vector<double> w1(n, -1.0), w2(n, -1.0);
                    double sd1 = -1.0, sd2 = -1.0;
                    int ier1 = weight_mode, ier2 = weight_mode;
                    fn(s.phi.data(), kX.data(), kT.data(), w1.data(), c1.data(), &sd1, &n, &ier1);
                    // nullptr stands for the power store, which FitInternal's comment says the
                    // exports call without.
                    k.internal(set.limits, s.phi, kX, kT, w2, c2, sd2, n, ier2, nullptr);
                    EXPECT_TRUE(same_bits(outcome(c1, sd1, ier1, w1), outcome(c2, sd2, ier2, w2)));
                }
            }
            // The kernels that take their weights from the caller.
            std::vector<double> w(n);
            // Caller weights 1/(x + t). For example, point 0 (x 1, t 1) gets 0.5 and point 8 (x 4,
            // t 4) gets 0.125.
            for (int i = 0; i < n; ++i) w[i] = 1.0 / (kX[i] + kT[i]);
            for (const FitWKernel& k : kFitWKernels) {
                SCOPED_TRACE(export_name(set.module, k.routine) + " " + s.name);
                auto fn = lib.symbol<FitWExport>(export_name(set.module, k.routine).c_str());
                ASSERT_NE(fn, nullptr);
                std::array<double, 5> c1 = kStartCoef, c2 = kStartCoef;
                double sd1 = -1.0, sd2 = -1.0;
                // Both calls start from the same status value, so the only thing compared is how
                // each one changes it.
                int ier1 = 7, ier2 = 7;
                // The weighted kernels write no weights back, so w is shared by both calls and
                // left out of the Outcome.
                fn(s.phi.data(), kX.data(), kT.data(), w.data(), c1.data(), &sd1, &n, &ier1);
                k.internal(set.limits, s.phi, kX, kT, w, c2, sd2, n, ier2, nullptr);
                EXPECT_TRUE(same_bits(outcome(c1, sd1, ier1), outcome(c2, sd2, ier2)));
            }
            // pfitxt5 reads the first five points.
            {
                SCOPED_TRACE(export_name(set.module, "pfitxt5") + " " + s.name);
                using Fit5Export = void (*)(const double*, const double*, const double*, double*, double*, int*);
                // pfitxt5 takes neither a count nor an sd. Its export reads exactly five points.
                auto fn = lib.symbol<Fit5Export>(export_name(set.module, "pfitxt5").c_str());
                ASSERT_NE(fn, nullptr);
                std::array<double, 5> c1 = kStartCoef, c2 = kStartCoef;
                // Only five weights, matching the five points read.
                std::vector<double> w1(5, -1.0), w2(5, -1.0);
                int ier1 = 3, ier2 = 3;
                fn(s.phi.data(), kX.data(), kT.data(), w1.data(), c1.data(), &ier1);
                // The spans cover grid points 0 to 4: x 1, 2, 4, 1, 2 and t 1, 1, 1, 2, 2.
                pfitxt5(set.limits, std::span(s.phi).first(5), std::span(kX).first(5), std::span(kT).first(5), w2,
                        c2, ier2);
                // Since neither call writes an sd, both outcomes hold 0.0 in that slot.
                EXPECT_TRUE(same_bits(outcome(c1, 0.0, ier1, w1), outcome(c2, 0.0, ier2, w2)));
            }
        }
    }
}

// Covers every robust wrapper for both start flags and for weight modes 2 and 3, under each set
// and each series.
TEST(ModuleExports, SpaceTimeRobustWrappersMatchTheInternalOnes) {
    const LibraryHost& lib = LibraryHost::get();
    for (const KernelSet& set : kSets) {
        for (const Series& s : unsteady_series()) {
            const int n = static_cast<int>(s.phi.size());
            for (const RobWrapper& k : kRobWrappers) {
                // The lookup happens once per wrapper, outside the flag and mode loops, because
                // the symbol does not depend on them.
                auto fn = lib.symbol<RobExport>(export_name(set.module, k.routine).c_str());
                ASSERT_NE(fn, nullptr);
                // The start flag travels in through the status argument. The export and the
                // internal wrapper both receive it that way.
                for (int start_flag : {0, 1}) {
                    // Only the two robust weight modes are tried here.
                    for (int weight_mode : {2, 3}) {
                        SCOPED_TRACE(export_name(set.module, k.routine) + " " + s.name + " start " +
                                     std::to_string(start_flag) + " weight_mode " + std::to_string(weight_mode));
                        std::array<double, 5> c1 = kStartCoef, c2 = kStartCoef;
                        double sd1 = -1.0, sd2 = -1.0;
                        int ier1 = start_flag, ier2 = start_flag;
                        // The export takes the weight mode by pointer as its last argument, while
                        // the internal wrapper takes it by value before the power store.
                        fn(s.phi.data(), kX.data(), kT.data(), c1.data(), &sd1, &n, &ier1, &weight_mode);
                        k.internal(set.limits, s.phi, kX, kT, c2, sd2, n, ier2, weight_mode, nullptr);
                        EXPECT_TRUE(same_bits(outcome(c1, sd1, ier1), outcome(c2, sd2, ier2)));
                    }
                }
            }
        }
    }
}

// On the noisy series the bisquare wrapper of kind 2 ends differently under each set's refit limit, so an
// export that ran another set's limits would show here.
TEST(ModuleExports, EachSetRunsItsOwnLimits) {
    const LibraryHost& lib = LibraryHost::get();
    // Index 2 is the noisy series, the one on which the refit limit of each set leads to a
    // different ending.
    const Series noisy = unsteady_series()[2];
    const int n = static_cast<int>(noisy.phi.size());
    const int weight_mode = 3;
    // Runs the internal pfitx2trob under any set's limits, with start flag 1 and mode 3, and
    // without passing a power store.
    auto internal = [&](const KernelLimits& limits) {
        std::array<double, 5> c = kStartCoef;
        double sd = -1.0;
        int ier = 1;
        pfitx2trob(limits, noisy.phi, kX, kT, c, sd, n, ier, weight_mode);
        return outcome(c, sd, ier);
    };
    for (const KernelSet& set : kSets) {
        SCOPED_TRACE(set.module);
        // The export of set `set` is called once and then compared against the internal run under
        // every set.
        auto fn = lib.symbol<RobExport>(export_name(set.module, "pfitx2trob").c_str());
        ASSERT_NE(fn, nullptr);
        std::array<double, 5> c = kStartCoef;
        double sd = -1.0;
        int ier = 1;
        fn(noisy.phi.data(), kX.data(), kT.data(), c.data(), &sd, &n, &ier, &weight_mode);
        const Outcome exported = outcome(c, sd, ier);
        for (const KernelSet& other : kSets) {
            // Sets are matched by address, which is why both loops must run over the same kSets
            // array.
            if (&other == &set) {
                EXPECT_TRUE(same_bits(exported, internal(other.limits)));
            } else {
                // The result must differ from the other two sets. If two sets ever led to the same
                // result on this series, this check would fail even though the exports were
                // correct.
                EXPECT_FALSE(same_bits(exported, internal(other.limits))) << "same as " << other.module;
            }
        }
    }
}

// Compares gauss, rmedian and both weight routines through their exports against the internal
// ones, for every set.
TEST(ModuleExports, HelpersMatchTheInternalOnes) {
    const LibraryHost& lib = LibraryHost::get();
    // The outlier series serves as data for rmedian and calc_weights_unstd.
    const Series outlier = unsteady_series()[1];
    const int n = static_cast<int>(outlier.phi.size());
    for (const KernelSet& set : kSets) {
        SCOPED_TRACE(set.module);
        // gauss: a 3 x 3 system stored by columns with leading dimension 4, and a singular one.
        using GaussExport = void (*)(double*, double*, const int*, const int*, int*);
        auto gauss_fn = lib.symbol<GaussExport>(export_name(set.module, "gauss").c_str());
        ASSERT_NE(gauss_fn, nullptr);
        // Both matrices are 3 x 3, stored column by column with a fourth padding row of 9. In the
        // second one, column 2 (2, 4, 6) is twice column 1 (1, 2, 3), which makes it singular.
        for (const std::vector<double>& matrix :
             {std::vector<double>{4, 1, 2, 9, 1, 5, 1, 9, 2, 1, 6, 9}, std::vector<double>{1, 2, 3, 9, 2, 4, 6, 9, 0, 1, 1, 9}}) {
            std::vector<double> a1 = matrix, a2 = matrix, b1 = {1, 2, 3}, b2 = b1;
            const int neq = 3, lda = 4;
            // The status starts at -5 so that a status written by only one side shows up.
            int ier1 = -5, ier2 = -5;
            gauss_fn(a1.data(), b1.data(), &neq, &lda, &ier1);
            gauss(a2, b2, neq, lda, ier2);
            // The whole matrix, padding included, goes into the comparison, because gauss receives
            // it by pointer and may overwrite it.
            Outcome o1 = a1, o2 = a2;
            o1.insert(o1.end(), b1.begin(), b1.end());
            o2.insert(o2.end(), b2.begin(), b2.end());
            o1.push_back(ier1);
            o2.push_back(ier2);
            EXPECT_TRUE(same_bits(o1, o2));
        }
        // rmedian of an odd and an even count.
        using MedianExport = void (*)(double*, const double*, const int*);
        auto median_fn = lib.symbol<MedianExport>(export_name(set.module, "rmedian").c_str());
        ASSERT_NE(median_fn, nullptr);
        // Counts of 9 (odd) and 8 (even). The count of 8 drops the last value of the series.
        for (int count : {n, n - 1}) {
            double m1 = -1.0, m2 = -1.0;
            median_fn(&m1, outlier.phi.data(), &count);
            rmedian(m2, outlier.phi, count);
            // Brace lists make one-entry Outcomes, so a single double is compared through the same
            // bit check.
            EXPECT_TRUE(same_bits({m1}, {m2}));
        }
        // The weights, every kind; the count is the trailing argument of the exports.
        using WeightsStdExport = void (*)(const double*, const double*, const double*, const double*, const double*,
                                          const double*, const double*, const int*, double*, const int*);
        using WeightsUnstdExport = void (*)(const double*, const double*, const double*, const double*, const int*,
                                            const int*, double*, const int*);
        auto wstd = lib.symbol<WeightsStdExport>(export_name(set.module, "calc_weights_std").c_str());
        auto wunstd = lib.symbol<WeightsUnstdExport>(export_name(set.module, "calc_weights_unstd").c_str());
        ASSERT_NE(wstd, nullptr);
        ASSERT_NE(wunstd, nullptr);
        // Step sizes grow by a factor of 1.5 per entry.
        const std::vector<double> h = {1.0, 1.5, 2.25, 3.375, 5.0625};
        const std::vector<double> phi = {1.02, 1.05, 1.11, 1.35, 1.37};
        const double phi0 = 1.0, alfa1 = 0.02, p1 = 1.7, alfa2 = 0.001, p2 = 2.0;
        const std::array<double, 5> coef = {1.0, 0.1, 0.2, 1.5, 1.2};
        for (int weight_mode = 0; weight_mode <= 3; ++weight_mode) {
            SCOPED_TRACE(weight_mode);
            const int hn = static_cast<int>(h.size());
            std::vector<double> w1(hn, -1.0), w2(hn, -1.0);
            // Unlike the internal calc_weights_std, which takes the weight vector itself, the
            // export gets the count by pointer after w.
            wstd(h.data(), phi.data(), &phi0, &alfa1, &p1, &alfa2, &p2, &weight_mode, w1.data(), &hn);
            calc_weights_std(h, phi, phi0, alfa1, p1, alfa2, p2, weight_mode, w2);
            EXPECT_TRUE(same_bits(w1, w2));
            // Four fit kinds out of the 0 to 15 range that fit_unstd accepts, each tried under
            // every weight mode.
            for (int ifit : {0, 3, 6, 15}) {
                std::vector<double> u1(n, -1.0), u2(n, -1.0);
                // The export receives the nine grid points with the outlier values and the count
                // n.
                wunstd(kX.data(), kT.data(), outlier.phi.data(), coef.data(), &ifit, &weight_mode, u1.data(), &n);
                calc_weights_unstd(kX, kT, outlier.phi, coef, ifit, weight_mode, u2);
                EXPECT_TRUE(same_bits(u1, u2));
            }
        }
    }
}

// fit_std, fit_unstd and error_iterative belong to the single tarsel_tools module, so they are
// looked up by fixed names rather than once per set.
TEST(ModuleExports, ToolsMatchTheInternalOnes) {
    const LibraryHost& lib = LibraryHost::get();
    using FitStdExport = double (*)(const int*, const double*, const double*, const double*, const double*);
    using FitUnstdExport = double (*)(const int*, const double*, const double*, const double*);
    using ErrorIterativeExport = void (*)(double*, const double*, double*, double*, const int*, const int*,
                                          const int*, int*);
    auto fit_std_fn = lib.symbol<FitStdExport>("tarsel_tools_mp_fit_std_");
    auto fit_unstd_fn = lib.symbol<FitUnstdExport>("tarsel_tools_mp_fit_unstd_");
    auto error_fn = lib.symbol<ErrorIterativeExport>("tarsel_tools_mp_error_iterative_");
    ASSERT_NE(fit_std_fn, nullptr);
    ASSERT_NE(fit_unstd_fn, nullptr);
    ASSERT_NE(error_fn, nullptr);

    const double phi0 = 1.25, alfa = -0.3, p = 1.37, h = 2.7;
    // Kinds 0 to 3 are the ones fit_std defines. The death test below uses -1 and 4 as the bad
    // ones.
    for (int ifit = 0; ifit <= 3; ++ifit) {
        EXPECT_TRUE(same_bits({fit_std_fn(&ifit, &phi0, &alfa, &p, &h)}, {fit_std(ifit, phi0, alfa, p, h)})) << ifit;
    }
    const std::array<double, 5> coef = {1.0, 0.1, 0.2, 1.5, 1.2};
    const double x = 1.9, t = 3.1;
    // Kinds 0 to 15 are the ones fit_unstd defines. The death test uses -1 and 16 as the bad ones.
    for (int ifit = 0; ifit <= 15; ++ifit) {
        EXPECT_TRUE(same_bits({fit_unstd_fn(&ifit, coef.data(), &x, &t)}, {fit_unstd(ifit, coef, x, t)})) << ifit;
    }

    // Changes decaying geometrically (converging), growing (diverging), and a window outside the data.
    std::vector<double> decay, growth;
    for (int i = 0; i < 12; ++i) {
        // The factor 1 + 0.05 * ((i % 3) - 1) cycles through 0.95, 1.0 and 1.05. For example, i =
        // 0 gives 0.0095 and i = 1 gives 0.006.
        decay.push_back(1e-2 * std::pow(0.6, i) * (1.0 + 0.05 * ((i % 3) - 1)));
        // The values grow by 30 percent per step, starting from 1e-6.
        growth.push_back(1e-6 * std::pow(1.3, i));
    }
    // Both series hold twelve changes, and niter tells the routine so.
    const int niter = 12;
    struct Window {
        const std::vector<double>* dphi;
        int iend, in1;
    };
    // The three windows are: decay ending at 12 and starting at 6, growth ending at 10 and
    // starting at 5, and decay ending at 13, which the comment above calls a window outside the
    // data.
    for (const Window& win : {Window{&decay, 12, 6}, Window{&growth, 10, 5}, Window{&decay, 13, 4}}) {
        SCOPED_TRACE(win.iend);
        // All four outputs start at -7 on both sides, so a value written by only one call shows
        // up.
        double e1 = -7, p1 = -7, f1 = -7, e2 = -7, p2 = -7, f2 = -7;
        int ier1 = -7, ier2 = -7;
        error_fn(&e1, win.dphi->data(), &p1, &f1, &win.iend, &win.in1, &niter, &ier1);
        error_iterative(e2, *win.dphi, p2, f2, win.iend, win.in1, niter, ier2);
        EXPECT_TRUE(same_bits({e1, p1, f1, double(ier1)}, {e2, p2, f2, double(ier2)}));
    }
}

// Steady series against relative step sizes: an exact power law, noisy data on which the reweighting
// ends differently under the 2023 pass limit, and oscillating data that no free order fits.
struct SteadySeries {
    const char* name;
    std::vector<double> h;
    std::vector<double> phi;
};
std::vector<SteadySeries> steady_series() {
    // Step sizes 1 to 7.59375, growing by a factor of 1.5 per entry.
    const std::vector<double> h = {1, 1.5, 2.25, 3.375, 5.0625, 7.59375};
    SteadySeries exact{"exact", h, {}};
    // phi = 1 + 0.05 h^1.3. For example, h = 1 gives 1.05. These are the values SteadyStart starts
    // from.
    for (double v : h) exact.phi.push_back(1.0 + 0.05 * std::pow(v, 1.3));
    // Tests pick series by position, [1] being the noisy one, so the order here matters.
    return {exact,
            {"noisy", h,
             {1.0464137312012842, 1.0828641921702902, 1.1443896728751977, 1.2418051829675265, 1.3929663992446961,
              1.7006263482924244}},
            {"oscillating", h, {1.0, 1.2, 0.9, 1.25, 0.85, 1.3}}};
}

using SteadyFitExport = void (*)(const double*, const double*, double*, double*, double*, double*, double*,
                                 const int*, const int*, int*);
using SteadyFit12Export = void (*)(const double*, const double*, double*, double*, double*, double*, double*,
                                   double*, const int*, const int*, int*);
using SteadyRobExport = void (*)(const double*, const double*, double*, double*, double*, double*, const int*,
                                 const int*, int*, const int*);
using SteadyRob12Export = void (*)(const double*, const double*, double*, double*, double*, double*, double*,
                                   const int*, const int*, int*, const int*);

// The working values a steady trial starts from: p, alfa, phi0 (alfa_1, alfa_2 for the two-term forms).
struct SteadyStart {
    // p 1.3, alfa 0.05 and phi0 1.0 are the values that generate the exact series. alfa_2 is used
    // only by the two-term forms.
    double p = 1.3, alfa = 0.05, phi0 = 1.0, alfa_2 = 0.01;
};

// Compares pfitlw, pfitpw and pfit12w under every weight mode, and the robust pfitrob, pfitprob
// and pfit12rob under modes 2 and 3, for each set and series.
TEST(ModuleExports, SteadyKernelsMatchTheInternalOnes) {
    const LibraryHost& lib = LibraryHost::get();
    for (const KernelSet& set : kSets) {
        auto pfitlw_fn = lib.symbol<SteadyFitExport>(export_name(set.module, "pfitlw").c_str());
        auto pfitpw_fn = lib.symbol<SteadyFitExport>(export_name(set.module, "pfitpw").c_str());
        auto pfit12w_fn = lib.symbol<SteadyFit12Export>(export_name(set.module, "pfit12w").c_str());
        auto pfitrob_fn = lib.symbol<SteadyRobExport>(export_name(set.module, "pfitrob").c_str());
        auto pfitprob_fn = lib.symbol<SteadyRobExport>(export_name(set.module, "pfitprob").c_str());
        auto pfit12rob_fn = lib.symbol<SteadyRob12Export>(export_name(set.module, "pfit12rob").c_str());
        // All six symbols must be present before any series runs.
        ASSERT_TRUE(pfitlw_fn && pfitpw_fn && pfit12w_fn && pfitrob_fn && pfitprob_fn && pfit12rob_fn);
        for (const SteadySeries& s : steady_series()) {
            // n is passed for both count arguments of each steady routine.
            const int n = static_cast<int>(s.h.size());
            for (int weight_mode = 0; weight_mode <= 3; ++weight_mode) {
                SCOPED_TRACE(std::string(set.module) + " " + s.name + " weight_mode " + std::to_string(weight_mode));
                {  // pfitlw and pfitpw share the argument list
                    for (const bool free_order : {true, false}) {
                        SCOPED_TRACE(free_order ? "pfitlw" : "pfitpw");
                        // pfitlw and pfitpw share one signature, so the loop swaps only the export
                        // and the internal routine it is checked against.
                        const SteadyFitExport fn = free_order ? pfitlw_fn : pfitpw_fn;
                        SteadyStart a, b;
                        std::vector<double> w1(n, -1.0), w2(n, -1.0);
                        double sd1 = -1.0, sd2 = -1.0;
                        int ier1 = weight_mode, ier2 = weight_mode;
                        // Both counts point at the same n. The status carries the weight mode in.
                        fn(s.h.data(), s.phi.data(), w1.data(), &a.p, &a.alfa, &a.phi0, &sd1, &n, &n, &ier1);
                        if (free_order) {
                            pfitlw(set.limits, s.h, s.phi, w2, b.p, b.alfa, b.phi0, sd2, n, n, ier2);
                        } else {
                            pfitpw(set.limits, s.h, s.phi, w2, b.p, b.alfa, b.phi0, sd2, n, n, ier2);
                        }
                        // The results go in the order p, alfa, phi0, sd, ier, followed by the
                        // weights.
                        Outcome o1 = {a.p, a.alfa, a.phi0, sd1, double(ier1)}, o2 = {b.p, b.alfa, b.phi0, sd2, double(ier2)};
                        o1.insert(o1.end(), w1.begin(), w1.end());
                        o2.insert(o2.end(), w2.begin(), w2.end());
                        EXPECT_TRUE(same_bits(o1, o2));
                    }
                }
                {
                    SteadyStart a, b;
                    std::vector<double> w1(n, -1.0), w2(n, -1.0);
                    double s1 = -1.0, s2 = -1.0, sd1 = -1.0, sd2 = -1.0;
                    int ier1 = weight_mode, ier2 = weight_mode;
                    // pfit12w puts its s and sd outputs before phi0, alfa and alfa_2, an order
                    // unlike pfitlw's.
                    pfit12w_fn(s.h.data(), s.phi.data(), w1.data(), &s1, &sd1, &a.phi0, &a.alfa, &a.alfa_2, &n, &n, &ier1);
                    pfit12w(set.limits, s.h, s.phi, w2, s2, sd2, b.phi0, b.alfa, b.alfa_2, n, n, ier2);
                    Outcome o1 = {s1, sd1, a.phi0, a.alfa, a.alfa_2, double(ier1)};
                    Outcome o2 = {s2, sd2, b.phi0, b.alfa, b.alfa_2, double(ier2)};
                    o1.insert(o1.end(), w1.begin(), w1.end());
                    o2.insert(o2.end(), w2.begin(), w2.end());
                    EXPECT_TRUE(same_bits(o1, o2)) << "pfit12w";
                }
                // The robust wrappers run only under the robust weight modes, 2 and 3.
                if (weight_mode < 2) continue;
                for (int start_flag : {0, 1}) {
                    SCOPED_TRACE("start flag " + std::to_string(start_flag));
                    {
                        SteadyStart a, b;
                        double sd1 = -1.0, sd2 = -1.0;
                        // The start flag goes in through the status argument, and the weight mode
                        // is the trailing pointer argument.
                        int ier1 = start_flag, ier2 = start_flag;
                        pfitrob_fn(s.h.data(), s.phi.data(), &a.p, &a.alfa, &a.phi0, &sd1, &n, &n, &ier1, &weight_mode);
                        pfitrob(set.limits, s.h, s.phi, b.p, b.alfa, b.phi0, sd2, n, n, ier2, weight_mode);
                        EXPECT_TRUE(same_bits({a.p, a.alfa, a.phi0, sd1, double(ier1)},
                                              {b.p, b.alfa, b.phi0, sd2, double(ier2)}))
                            << "pfitrob";
                    }
                    {
                        SteadyStart a, b;
                        double sd1 = -1.0, sd2 = -1.0;
                        int ier1 = start_flag, ier2 = start_flag;
                        pfitprob_fn(s.h.data(), s.phi.data(), &a.p, &a.alfa, &a.phi0, &sd1, &n, &n, &ier1, &weight_mode);
                        pfitprob(set.limits, s.h, s.phi, b.p, b.alfa, b.phi0, sd2, n, n, ier2, weight_mode);
                        EXPECT_TRUE(same_bits({a.p, a.alfa, a.phi0, sd1, double(ier1)},
                                              {b.p, b.alfa, b.phi0, sd2, double(ier2)}))
                            << "pfitprob";
                    }
                    {
                        SteadyStart a, b;
                        double s1 = -1.0, s2 = -1.0, sd1 = -1.0, sd2 = -1.0;
                        int ier1 = start_flag, ier2 = start_flag;
                        // pfit12rob follows pfit12w's order of outputs, followed by the status and
                        // the weight mode.
                        pfit12rob_fn(s.h.data(), s.phi.data(), &s1, &sd1, &a.phi0, &a.alfa, &a.alfa_2, &n, &n, &ier1,
                                     &weight_mode);
                        pfit12rob(set.limits, s.h, s.phi, s2, sd2, b.phi0, b.alfa, b.alfa_2, n, n, ier2, weight_mode);
                        EXPECT_TRUE(same_bits({s1, sd1, a.phi0, a.alfa, a.alfa_2, double(ier1)},
                                              {s2, sd2, b.phi0, b.alfa, b.alfa_2, double(ier2)}))
                            << "pfit12rob";
                    }
                }
            }
        }
    }
}

// psumw must write the same nine sums through its export for three orders p, under each set.
TEST(ModuleExports, SteadySumsMatchTheInternalOnes) {
    const LibraryHost& lib = LibraryHost::get();
    using PsumwExport = void (*)(const double*, const double*, const double*, const double*, double*, double*,
                                 double*, double*, double*, double*, double*, double*, double*, const int*,
                                 const int*);
    const SteadySeries s = steady_series()[1];
    const int n = static_cast<int>(s.h.size());
    // Uniform weights of 1/6 over the six steps of the noisy series.
    const std::vector<double> w(n, 1.0 / n);
    for (const KernelSet& set : kSets) {
        auto fn = lib.symbol<PsumwExport>(export_name(set.module, "psumw").c_str());
        ASSERT_NE(fn, nullptr);
        for (double p : {0.7, 1.3, 2.0}) {
            // The nine sums start at -1 on both sides, so a sum written by only one call shows up.
            std::array<double, 9> a{}, b{};
            a.fill(-1.0);
            b.fill(-1.0);
            // Both counts point at the same n.
            fn(s.h.data(), s.phi.data(), w.data(), &p, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8],
               &n, &n);
            psumw(set.limits, s.h, s.phi, w, p, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], n, n);
            EXPECT_TRUE(same_bits(Outcome(a.begin(), a.end()), Outcome(b.begin(), b.end()))) << set.module << " " << p;
        }
    }
}

// calc_ordp: the same results and the same report; its optional report flag follows the logical rule.
TEST(ModuleExports, CalcOrdpMatchesTheInternalOneWithItsReport) {
    // For each set and series, the internal calc_ordp is run once with its report on. Each export
    // call is then compared with it in its own fresh directory.
    const LibraryHost& lib = LibraryHost::get();
    using CalcOrdpExport = void (*)(const double*, const double*, double*, double*, double*, const int*, const int*,
                                    int*, const int*);
    for (const KernelSet& set : kSets) {
        auto fn = lib.symbol<CalcOrdpExport>(export_name(set.module, "calc_ordp").c_str());
        ASSERT_NE(fn, nullptr);
        for (const SteadySeries& s : steady_series()) {
            SCOPED_TRACE(std::string(set.module) + " " + s.name);
            const int n = static_cast<int>(s.h.size());
            // Step sizes as given (calc_ordp scales them itself).
            std::vector<double> h = s.h;
            // Scales the steps by 0.02. For example, 1.5 becomes 0.03.
            for (double& v : h) v *= 0.02;
            double p2 = -1, a2 = -1, f2 = -1;
            int ier2 = -9;
            std::string expected_report;
            {
                // The internal run writes report_std.out into a fresh directory. Closing the block
                // restores the previous directory and removes this one.
                WorkDir dir;
                calc_ordp(set.limits, h, s.phi, p2, a2, f2, n, n, ier2, true);
                expected_report = dir.read("report_std.out");
            }
            // The expected report must not be empty, or the comparisons below would pass without
            // proving anything.
            ASSERT_FALSE(expected_report.empty());
            // The flags tried are absent, 1, -1 (all bits set), 0 and 2.
            for (const int* flag : {static_cast<const int*>(nullptr), &kTrue, &kAllBits, &kFalse, &kTwo}) {
                WorkDir dir;
                double p1 = -1, a1 = -1, f1 = -1;
                int ier1 = -9;
                fn(h.data(), s.phi.data(), &p1, &a1, &f1, &n, &n, &ier1, flag);
                EXPECT_TRUE(same_bits({p1, a1, f1, double(ier1)}, {p2, a2, f2, double(ier2)}));
                // The report is on when the flag is absent or its lowest bit is set. For example,
                // 1 and -1 turn it on, while 0 and 2 turn it off.
                const bool on = flag == nullptr || (*flag & 1) != 0;
                if (on) {
                    EXPECT_EQ(dir.read("report_std.out"), expected_report);
                } else {
                    // With the report off, nothing at all may be written into the working
                    // directory.
                    EXPECT_TRUE(dir.empty());
                }
            }
        }
    }
}

// The steady robust wrappers end differently on the noisy series under the 2023 pass limit (200) and under
// that of 2014 and 2016 (100).
TEST(ModuleExports, EachSteadySetRunsItsOwnLimits) {
    const LibraryHost& lib = LibraryHost::get();
    // Index 1 is the noisy steady series.
    const SteadySeries s = steady_series()[1];
    const int n = static_cast<int>(s.h.size());
    const int weight_mode = 3;
    // Runs the internal pfitrob under any set's limits, with start flag 1 and mode 3.
    auto internal = [&](const KernelLimits& limits) {
        SteadyStart a;
        double sd = -1.0;
        int ier = 1;
        pfitrob(limits, s.h, s.phi, a.p, a.alfa, a.phi0, sd, n, n, ier, weight_mode);
        return Outcome{a.p, a.alfa, a.phi0, sd, double(ier)};
    };
    for (const KernelSet& set : kSets) {
        SCOPED_TRACE(set.module);
        auto fn = lib.symbol<SteadyRobExport>(export_name(set.module, "pfitrob").c_str());
        ASSERT_NE(fn, nullptr);
        SteadyStart a;
        double sd = -1.0;
        int ier = 1;
        fn(s.h.data(), s.phi.data(), &a.p, &a.alfa, &a.phi0, &sd, &n, &n, &ier, &weight_mode);
        const Outcome exported{a.p, a.alfa, a.phi0, sd, double(ier)};
        for (const KernelSet& other : kSets) {
            // Sets that share a reweight pass limit must give the same result. So 2014 and 2016
            // must match each other, and both must differ from 2023.
            if (other.limits.reweight_passes == set.limits.reweight_passes) {
                EXPECT_TRUE(same_bits(exported, internal(other.limits))) << other.module;
            } else {
                EXPECT_FALSE(same_bits(exported, internal(other.limits))) << "same as " << other.module;
            }
        }
    }
}

// A fit kind outside the defined ones ends the host process with the error status (1) after its one line on
// standard output: every export that can do so, with the condition velkor_modules.h gives for it. The
// child joins its standard output to standard error, where the death test reads it.
TEST(ModuleExportsDeathTest, BadFitKindEndsTheHostWithTheErrorStatusAndItsLine) {
    // The threadsafe style runs each death test in a newly started child rather than forking the
    // current state. The child therefore loads the library again through LibraryHost::get.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const LibraryHost& lib = LibraryHost::get();
    using FitStdExport = double (*)(const int*, const double*, const double*, const double*, const double*);
    using FitUnstdExport = double (*)(const int*, const double*, const double*, const double*);
    using StdevStdExport = double (*)(const int*, const int*, const double*, const double*, const double*,
                                      const double*, const double*);
    using StdevUnstdExport = double (*)(const int*, const int*, const double*, const double*, const double*,
                                        const double*);
    using WeightsUnstdExport = void (*)(const double*, const double*, const double*, const double*, const int*,
                                        const int*, double*, const int*);
    auto fit_std_fn = lib.symbol<FitStdExport>("tarsel_tools_mp_fit_std_");
    auto fit_unstd_fn = lib.symbol<FitUnstdExport>("tarsel_tools_mp_fit_unstd_");
    // stdev_std and stdev_unstd are taken from tarsel_2023 only.
    auto stdev_std_fn = lib.symbol<StdevStdExport>("tarsel_2023_mp_stdev_std_");
    auto stdev_unstd_fn = lib.symbol<StdevUnstdExport>("tarsel_2023_mp_stdev_unstd_");
    ASSERT_TRUE(fit_std_fn && fit_unstd_fn && stdev_std_fn && stdev_unstd_fn);

    const double v = 1.0;
    const std::array<double, 5> coef = {1.0, 0.1, 0.2, 1.5, 1.2};
    const std::vector<double> phi = unsteady_series()[1].phi;
    // Named ints, so the lambdas can pass counts by address as the exports expect.
    const int nine = 9, four = 4, zero = 0, one = 1;
    // Each Ending pairs a label for the trace, a call that should end the process, and the exact
    // line that must appear in the output.
    struct Ending {
        std::string what;
        std::function<void()> call;
        const char* line;
    };
    std::vector<Ending> endings;
    // -1 and 4 lie just outside fit_std's kinds 0 to 3. The expected line must match the spacing
    // around the number exactly.
    for (int ifit : {-1, 4}) {
        // Each lambda captures ifit and the function pointer by value, so every Ending keeps its
        // own kind after the loop moves on.
        endings.push_back({"fit_std " + std::to_string(ifit), [=] { fit_std_fn(&ifit, &v, &v, &v, &v); },
                           ifit < 0 ? " Error in fit_std: ifit value           -1  not implemented"
                                    : " Error in fit_std: ifit value            4  not implemented"});
    }
    // -1 and 16 lie just outside fit_unstd's kinds 0 to 15.
    for (int ifit : {-1, 16}) {
        endings.push_back({"fit_unstd " + std::to_string(ifit), [=] { fit_unstd_fn(&ifit, coef.data(), &v, &v); },
                           ifit < 0 ? " Error in fit_unstd: ifit value           -1  not implemented"
                                    : " Error in fit_unstd: ifit value           16  not implemented"});
    }
    // stdev_std reaches fit_std, and so its stop, with more than three points only.
    for (int ifit : {-1, 4}) {
        // Four points is one more than three, enough to reach fit_std. The lambda captures phi by
        // reference, which stays valid because every Ending runs before phi leaves scope.
        endings.push_back({"stdev_std " + std::to_string(ifit),
                           [=, &phi] { stdev_std_fn(&ifit, &four, kX.data(), phi.data(), &v, &v, &v); },
                           ifit < 0 ? " Error in fit_std: ifit value           -1  not implemented"
                                    : " Error in fit_std: ifit value            4  not implemented"});
    }
    // stdev_unstd checks the kind first, whatever the count.
    for (const int* n : {&nine, &zero}) {
        for (int ifit : {-1, 16}) {
            // Counts of nine and zero both must end the process, because the kind is checked
            // before the count matters.
            endings.push_back({"stdev_unstd " + std::to_string(ifit) + " n " + std::to_string(*n),
                               [=, &phi] { stdev_unstd_fn(&ifit, n, kX.data(), kT.data(), phi.data(), coef.data()); },
                               ifit < 0 ? " Error in stdev_unstd: ifit value           -1  not implemented"
                                        : " Error in stdev_unstd: ifit value           16  not implemented"});
        }
    }
    // calc_weights_unstd of every set evaluates the form for the robust weights, down to a single point.
    for (const KernelSet& set : kSets) {
        auto weights_fn = lib.symbol<WeightsUnstdExport>(export_name(set.module, "calc_weights_unstd").c_str());
        ASSERT_NE(weights_fn, nullptr);
        for (int weight_mode : {2, 3}) {
            for (const int* count : {&nine, &one}) {
                // Mode 2 gets kind 16 and mode 3 gets kind -1, so each robust mode tests one side
                // of the valid range.
                const int ifit = weight_mode == 2 ? 16 : -1;
                endings.push_back(
                    {export_name(set.module, "calc_weights_unstd") + " weight_mode " + std::to_string(weight_mode) +
                         " count " + std::to_string(*count),
                     [=, &phi] {
                         // Nine slots, enough for the largest count tried.
                         std::vector<double> w(9);
                         weights_fn(kX.data(), kT.data(), phi.data(), coef.data(), &ifit, &weight_mode, w.data(),
                                    count);
                     },
                     ifit < 0 ? " Error in fit_unstd: ifit value           -1  not implemented"
                              : " Error in fit_unstd: ifit value           16  not implemented"});
            }
        }
    }
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        // Each Ending must exit with code 1. The child points standard output at standard error
        // before the call, because the death test reads standard error. The pattern demands that
        // the line appear as a whole line.
        EXPECT_EXIT(
            {
                if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) std::abort();
                e.call();
            },
            ::testing::ExitedWithCode(1), std::string("(^|\n)") + e.line + "\n");
    }
}

// The same kinds elsewhere return: stdev_std with three points or fewer, calc_weights_unstd without robust
// weights or without points, and calc_weights_std whatever its weight_mode (unknown ones leave w at 0).
TEST(ModuleExports, BadFitKindWithoutAnEvaluationReturns) {
    // Checks the calls that receive a bad kind but return instead of ending the process.
    const LibraryHost& lib = LibraryHost::get();
    using StdevStdExport = double (*)(const int*, const int*, const double*, const double*, const double*,
                                      const double*, const double*);
    using WeightsStdExport = void (*)(const double*, const double*, const double*, const double*, const double*,
                                      const double*, const double*, const int*, double*, const int*);
    using WeightsUnstdExport = void (*)(const double*, const double*, const double*, const double*, const int*,
                                        const int*, double*, const int*);
    auto stdev_std_fn = lib.symbol<StdevStdExport>("tarsel_2023_mp_stdev_std_");
    ASSERT_NE(stdev_std_fn, nullptr);
    const double v = 1.0;
    const std::vector<double> phi = unsteady_series()[1].phi;
    const int three = 3, two = 2;
    for (int ifit : {-1, 4}) {
        // With three points, stdev_std returns 0.0. With two points, it returns NaN.
        EXPECT_EQ(stdev_std_fn(&ifit, &three, kX.data(), phi.data(), &v, &v, &v), 0.0);
        EXPECT_TRUE(std::isnan(stdev_std_fn(&ifit, &two, kX.data(), phi.data(), &v, &v, &v)));
    }
    const std::array<double, 5> coef = {1.0, 0.1, 0.2, 1.5, 1.2};
    const int n = static_cast<int>(phi.size()), none = 0;
    for (const KernelSet& set : kSets) {
        SCOPED_TRACE(set.module);
        auto wunstd = lib.symbol<WeightsUnstdExport>(export_name(set.module, "calc_weights_unstd").c_str());
        auto wstd = lib.symbol<WeightsStdExport>(export_name(set.module, "calc_weights_std").c_str());
        ASSERT_TRUE(wunstd && wstd);
        // Kind 16 is outside fit_unstd's range, yet modes 0 and 1 must ignore it.
        const int ifit = 16;
        for (int weight_mode : {0, 1}) {
            std::vector<double> w(n, -1.0), want(n, -1.0);
            wunstd(kX.data(), kT.data(), phi.data(), coef.data(), &ifit, &weight_mode, w.data(), &n);
            // The reference run uses kind 0, so the export must give the same weights as a valid
            // kind would.
            calc_weights_unstd(kX, kT, phi, coef, 0, weight_mode, want);
            EXPECT_TRUE(same_bits(w, want)) << weight_mode;
        }
        const int robust = 3;
        std::vector<double> untouched(n, -1.0);
        // A count of zero must leave every weight at its sentinel -1, even under a robust mode.
        wunstd(kX.data(), kT.data(), phi.data(), coef.data(), &ifit, &robust, untouched.data(), &none);
        EXPECT_EQ(untouched, std::vector<double>(n, -1.0));
        for (int weight_mode : {-1, 4, 7}) {
            std::vector<double> w(n, -1.0);
            // kX stands in for the steps and every parameter is 1.0. Unknown modes -1, 4 and 7
            // must set each of the n weights to 0.
            wstd(kX.data(), phi.data(), &v, &v, &v, &v, &v, &weight_mode, w.data(), &n);
            EXPECT_EQ(w, std::vector<double>(n, 0.0)) << weight_mode;
        }
    }
}

}  // namespace
}  // namespace velkor::lib_test
