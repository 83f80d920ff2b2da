// Report files of the five steady-interface procedures against golden files, and the independence of the
// results from the report and from concurrent calls.
//
// Each golden file holds the report of appended calls on real kernels: a fitted series with fewer fitted
// solutions than solutions, a series whose step sizes are all equal (every fit fails), a noisy series, and
// for the steady versions a series that ends in a two-term result. Set VELKOR_REGENERATE_GOLDEN=1 to
// rewrite them after a deliberate change, then check by hand.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "procedures/ucalc_iter.h"
#include "procedures/ucalc_std.h"
#include "steady_fakes.h"

namespace velkor {
namespace {

using testing::ScratchDir;
using testing::slurp;

using Procedure = void (*)(std::span<const double>, std::span<const double>, std::span<double>, double&, double&,
                           double&, int, int, int&, bool);

struct Series {
    std::vector<double> h, phi;
    int n;
};

struct Golden {
    const char* name;
    Procedure run;
    const char* report_file;
    std::vector<Series> calls;
};

const Series equal_steps{{1, 1, 1, 1}, {1, 2, 3, 4}, 4};
// Ends in a two-term result in every steady version (2016 and 2023 through a robust fit).
const Series two_terms{{1, 1.5, 2, 2.5, 3, 3.5}, {2.454, 2.632, 2.805, 2.935, 3.056, 3.134}, 6};

const std::vector<Golden> goldens = {
    {"ucalc_std_2014", ucalc_std_2014, "report_std.out",
     {{{1, 2, 3, 4, 5}, {1.0, 1.32, 1.21, 1.5, 1.4}, 4}, equal_steps, {{1, 2, 3, 4}, {1, 3, 1, 3}, 4},
      two_terms}},
    {"ucalc_std_2016", ucalc_std_2016, "report_std.out",
     {{{1, 2, 3, 4, 5}, {1.0, 1.32, 1.21, 1.5, 1.4}, 4}, equal_steps, {{1, 2, 3, 4}, {1, 3, 1, 3}, 4},
      two_terms}},
    {"ucalc_std_2023", ucalc_std_2023, "report_std.out",
     {{{1, 2, 3, 4, 5}, {1.0, 1.32, 1.21, 1.5, 1.4}, 4}, equal_steps, {{1, 2, 3, 4}, {1, 3, 1, 3}, 4},
      two_terms}},
    {"ucalc_iter_2014", ucalc_iter_2014, "report_iterative.out",
     {{{1, 1.5, 2, 3, 4}, {0, 1.0 / 3, 0.5, 2.0 / 3, 0.75}, 4}, equal_steps,
      {{1, 2, 3, 4, 5}, {1.0, 1.3, 1.2, 1.5, 1.4}, 4}}},
    {"ucalc_iter_2023", ucalc_iter_2023, "report_iterative.out",
     {{{1, 2, 3, 4, 5}, {1.1, 1.21, 1.29, 1.41, 1.5}, 4}, {{1, 2, 3, 4}, {1, 1.5, 1.7, 1.75}, 4}, equal_steps}},
};

TEST(SteadyReport, GoldenFiles) {
    const bool regenerate = std::getenv("VELKOR_REGENERATE_GOLDEN") != nullptr;
    for (const Golden& g : goldens) {
        SCOPED_TRACE(g.name);
        std::string text;
        {
            ScratchDir dir;
            for (const Series& s : g.calls) {
                const int nmax = static_cast<int>(s.h.size());
                std::vector<double> uloc(s.h.size());
                double p = 0, alfa = 0, phi0 = 0;
                int ier = 0;
                g.run(s.h, s.phi, uloc, p, alfa, phi0, nmax, s.n, ier, true);
            }
            text = slurp(g.report_file);
        }
        const std::filesystem::path golden = std::filesystem::path(VELKOR_TEST_DATA_DIR) / (std::string(g.name) + ".out");
        if (regenerate) {
            std::ofstream(golden, std::ios::binary) << text;
            continue;
        }
        EXPECT_EQ(text, slurp(golden));
    }
}

// A spread of series: power laws, two-term data, noise, few points, fewer fitted than stored.
std::vector<Series> sample_series() {
    std::vector<Series> out;
    const std::vector<double> h6{1, 1.3, 1.7, 2.2, 2.9, 3.8};
    unsigned state = 12345;
    auto noise = [&] {
        state = state * 1103515245u + 12345u;
        return ((state >> 8) % 2001 - 1000.0) * 1e-3;  // in [-1, 1]
    };
    for (double p : {0.4, 0.8, 1.0, 1.6, 2.0, 2.4, 3.5}) {
        for (double amp : {0.0, 0.02, 0.3}) {
            Series s{h6, {}, 6};
            for (double x : h6) s.phi.push_back(1.0 + 0.5 * std::pow(x, p) + amp * noise());
            out.push_back(s);
            Series few = s;
            few.n = 4;
            out.push_back(few);
        }
    }
    out.push_back({{1, 1.5, 2, 2.5, 3}, {1.8, 2.05, 2.2, 2.25, 2.2}, 5});
    out.push_back({{1, 2, 3, 4, 5}, {1.0, 1.3, 1.2, 1.5, 1.4}, 5});
    out.push_back({{1, 2, 3}, {1.0, 1.4, 1.6}, 3});
    return out;
}

struct Result {
    int ier;
    double p, alfa, phi0;
    std::vector<double> uloc;
    bool operator==(const Result&) const = default;
};

Result call(Procedure run, const Series& s, bool report) {
    Result r{0, 0, 0, 0, std::vector<double>(s.h.size())};
    run(s.h, s.phi, r.uloc, r.p, r.alfa, r.phi0, static_cast<int>(s.h.size()), s.n, r.ier, report);
    return r;
}

TEST(SteadyReport, ResultsDoNotDependOnTheReport) {
    const std::vector<Series> series = sample_series();
    ScratchDir dir;
    for (const Golden& g : goldens) {
        for (std::size_t i = 0; i < series.size(); ++i) {
            SCOPED_TRACE(std::string(g.name) + " series " + std::to_string(i));
            EXPECT_EQ(call(g.run, series[i], true), call(g.run, series[i], false));
        }
    }
}

TEST(SteadyReport, ConcurrentCallsWithTheReportOffMatchSerialCalls) {
    const std::vector<Series> series = sample_series();
    ScratchDir dir;
    std::vector<std::vector<Result>> serial(goldens.size());
    for (std::size_t k = 0; k < goldens.size(); ++k)
        for (const Series& s : series) serial[k].push_back(call(goldens[k].run, s, false));

    std::vector<std::vector<std::vector<Result>>> parallel(2, std::vector<std::vector<Result>>(goldens.size()));
    auto worker = [&](int t) {
        for (int round = 0; round < 5; ++round)
            for (std::size_t k = 0; k < goldens.size(); ++k) {
                // The two threads walk the series in opposite orders so that different series overlap.
                std::vector<Result> got(series.size());
                for (std::size_t j = 0; j < series.size(); ++j) {
                    const std::size_t i = t == 0 ? j : series.size() - 1 - j;
                    got[i] = call(goldens[k].run, series[i], false);
                }
                parallel[t][k] = got;
            }
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    for (int t = 0; t < 2; ++t)
        for (std::size_t k = 0; k < goldens.size(); ++k) EXPECT_EQ(parallel[t][k], serial[k]) << goldens[k].name;
    EXPECT_TRUE(std::filesystem::is_empty(dir.dir));
}

}  // namespace
}  // namespace velkor
