// velkor_std, velkor_unstd and velkor_toolversion as a host reaches them (dlopen), and the procedure exports:
// dispatch by version, refusals, the report files, the report flag and calls from several threads.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "library_host.h"
#include "procedures/ucalc_iter.h"
#include "procedures/ucalc_std.h"
#include "procedures/ucalc_unstd.h"
#include "util/version.h"

namespace velkor::lib_test {
namespace {

using ToolversionFn = void (*)(int*, int*, int*);
using StdFn = void (*)(int, int, const double*, const double*, int, double*, double*, double*, double*, int*);
using UnstdFn = void (*)(int, int, const double*, const double*, const double*, double*, double*, int*);
using StdExport = void (*)(const double*, const double*, double*, double*, double*, double*, const int*, const int*,
                           int*, const int*);
using UnstdExport = void (*)(const double*, const double*, const double*, double*, double*, const int*, int*,
                             const int*);
using StdInternal = void (*)(std::span<const double>, std::span<const double>, std::span<double>, double&, double&,
                             double&, int, int, int&, bool);
using UnstdInternal = void (*)(std::span<const double>, std::span<const double>, std::span<const double>,
                               std::span<double>, std::span<double, 5>, int, int&, bool);

StdFn velkor_std_fn() { return LibraryHost::get().symbol<StdFn>("velkor_std"); }
UnstdFn velkor_unstd_fn() { return LibraryHost::get().symbol<UnstdFn>("velkor_unstd"); }

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// A steady series: step sizes (finest first, not scaled), solutions, and the number fitted.
struct SteadyCase {
    const char* name;
    std::vector<double> h;
    std::vector<double> phi;
    int n;
};
std::vector<SteadyCase> steady_cases() {
    SteadyCase power{"power law", {0.01, 0.02, 0.04, 0.08}, {}, 4};
    for (double h : power.h) power.phi.push_back(1.0 + 2.0 * std::pow(h / 0.01, 1.5));
    return {power,
            {"noisy", {1, 1.5, 2.25, 3.375, 5.0625, 7.59375},
             {1.0464137312012842, 1.0828641921702902, 1.1443896728751977, 1.2418051829675265, 1.3929663992446961,
              1.7006263482924244}, 6},
            {"scattered, one solution not fitted", {1, 1.25, 1.6, 2.0, 2.5, 3.2},
             {0.5120, 0.5163, 0.5151, 0.5247, 0.5309, 0.5600}, 5},
            {"oscillating", {1, 1.5, 2.25, 3.375, 5.0625, 7.59375}, {1.0, 1.2, 0.9, 1.25, 0.85, 1.3}, 6}};
}

struct UnsteadyCase {
    const char* name;
    std::vector<double> x, t, phi;
};
std::vector<UnsteadyCase> unsteady_cases() {
    const std::vector<double> x = {1, 2, 4, 1, 2, 4, 1, 2, 4};
    const std::vector<double> t = {1, 1, 1, 2, 2, 2, 4, 4, 4};
    UnsteadyCase exact{"exact", x, t, {}};
    for (std::size_t i = 0; i < x.size(); ++i) {
        exact.phi.push_back(1.0 + 0.1 * std::pow(x[i], 1.5) + 0.2 * std::pow(t[i], 1.2));
    }
    return {exact,
            {"noisy", x, t,
             {1.4122875408463891, 1.4843177457440488, 1.9494896780094142, 1.4350595056867561, 1.84836410418172,
              2.386588447930023, 2.0867529345765843, 2.3268560479689677, 2.7502039792362387}},
            {"five solutions", {1, 2, 4, 1, 2}, {1, 1, 1, 2, 2}, {1.31, 1.48, 1.95, 1.52, 1.69}}};
}

struct Version {
    int year;
    const char* module;
    StdInternal ucalc_std;
    UnstdInternal ucalc_unstd;
};
const Version kVersions[] = {
    {2014, "tarsel_2014", ucalc_std_2014, ucalc_unstd_2014},
    {2016, "tarsel_2016", ucalc_std_2016, ucalc_unstd_2016},
    {2023, "tarsel_2023", ucalc_std_2023, ucalc_unstd_2023},
};

// The outcome of a steady call: uloc, p, alfa, phi0, ier and the report it wrote.
struct SteadyOutcome {
    std::vector<double> values;
    std::string report;
};

SteadyOutcome run_velkor_std(int procedure, const SteadyCase& c) {
    WorkDir dir;
    const int nmax = static_cast<int>(c.h.size());
    std::vector<double> uloc(nmax, -1.0);
    double p = -1, alfa = -1, phi0 = -1;
    int ier = -9;
    velkor_std_fn()(procedure, nmax, c.h.data(), c.phi.data(), c.n, uloc.data(), &p, &alfa, &phi0, &ier);
    uloc.insert(uloc.end(), {p, alfa, phi0, double(ier)});
    return {uloc, dir.read("report_std.out")};
}

SteadyOutcome run_internal_std(StdInternal procedure, const SteadyCase& c) {
    WorkDir dir;
    const int nmax = static_cast<int>(c.h.size());
    std::vector<double> uloc(nmax, -1.0);
    double p = -1, alfa = -1, phi0 = -1;
    int ier = -9;
    procedure(c.h, c.phi, uloc, p, alfa, phi0, nmax, c.n, ier, true);
    uloc.insert(uloc.end(), {p, alfa, phi0, double(ier)});
    return {uloc, dir.read("report_std.out")};
}

SteadyOutcome run_velkor_unstd(int procedure, const UnsteadyCase& c) {
    WorkDir dir;
    const int n = static_cast<int>(c.phi.size());
    std::vector<double> uloc(n, -1.0);
    std::array<double, 5> coef = {-1, -1, -1, -1, -1};
    int ier = -9;
    velkor_unstd_fn()(procedure, n, c.x.data(), c.t.data(), c.phi.data(), uloc.data(), coef.data(), &ier);
    uloc.insert(uloc.end(), coef.begin(), coef.end());
    uloc.push_back(ier);
    return {uloc, dir.read("report_unstd.out")};
}

SteadyOutcome run_internal_unstd(UnstdInternal procedure, const UnsteadyCase& c) {
    WorkDir dir;
    const int n = static_cast<int>(c.phi.size());
    std::vector<double> uloc(n, -1.0);
    std::array<double, 5> coef = {-1, -1, -1, -1, -1};
    int ier = -9;
    procedure(c.x, c.t, c.phi, uloc, coef, n, ier, true);
    uloc.insert(uloc.end(), coef.begin(), coef.end());
    uloc.push_back(ier);
    return {uloc, dir.read("report_unstd.out")};
}

TEST(VelkorWrapper, ToolversionReadsTheVersionText) {
    int major = -1, minor = -1, patch = -1;
    LibraryHost::get().symbol<ToolversionFn>("velkor_toolversion")(&major, &minor, &patch);
    EXPECT_EQ(major, 2024);
    EXPECT_EQ(minor, 11);
    EXPECT_EQ(patch, 0);
    EXPECT_EQ(version_text, "2024.11.0");
}

// velkor_std and velkor_unstd run the procedure of the requested version: the same results, bit for bit,
// and the same report as the internal procedure called with the report on.
TEST(VelkorWrapper, DispatchesToTheRequestedVersion) {
    for (const Version& v : kVersions) {
        for (const SteadyCase& c : steady_cases()) {
            SCOPED_TRACE(std::to_string(v.year) + " steady " + c.name);
            const SteadyOutcome lib = run_velkor_std(v.year, c);
            const SteadyOutcome internal = run_internal_std(v.ucalc_std, c);
            EXPECT_TRUE(same_bits(lib.values, internal.values));
            EXPECT_FALSE(lib.report.empty());
            EXPECT_EQ(lib.report, internal.report);
        }
        for (const UnsteadyCase& c : unsteady_cases()) {
            SCOPED_TRACE(std::to_string(v.year) + " unsteady " + c.name);
            const SteadyOutcome lib = run_velkor_unstd(v.year, c);
            const SteadyOutcome internal = run_internal_unstd(v.ucalc_unstd, c);
            EXPECT_TRUE(same_bits(lib.values, internal.values));
            EXPECT_FALSE(lib.report.empty());
            EXPECT_EQ(lib.report, internal.report);
        }
    }
}

// Each version's report starts with its own version line, so a mix-up of versions shows in the file.
TEST(VelkorWrapper, ReportsCarryTheirVersion) {
    const SteadyCase c = steady_cases()[1];
    for (const Version& v : kVersions) {
        const std::string report = run_velkor_std(v.year, c).report;
        EXPECT_EQ(report.rfind(" Version " + std::to_string(v.year) + "\n", 0), 0u) << report.substr(0, 40);
    }
}

// Any other version: ier = -1, every other output untouched, no report file.
TEST(VelkorWrapper, UnknownProcedureIsRefused) {
    const SteadyCase s = steady_cases()[0];
    const UnsteadyCase u = unsteady_cases()[0];
    for (int procedure : {2015, 0, -1, 2013, 2024, 2022}) {
        SCOPED_TRACE(procedure);
        WorkDir dir;
        const int nmax = static_cast<int>(s.h.size());
        std::vector<double> uloc(nmax, 7.5);
        double p = 7.5, alfa = 7.5, phi0 = 7.5;
        int ier = 99;
        velkor_std_fn()(procedure, nmax, s.h.data(), s.phi.data(), s.n, uloc.data(), &p, &alfa, &phi0, &ier);
        EXPECT_EQ(ier, -1);
        EXPECT_EQ(uloc, std::vector<double>(nmax, 7.5));
        EXPECT_EQ(p, 7.5);
        EXPECT_EQ(alfa, 7.5);
        EXPECT_EQ(phi0, 7.5);

        const int n = static_cast<int>(u.phi.size());
        std::vector<double> uloc_u(n, 7.5);
        std::array<double, 5> coef = {7.5, 7.5, 7.5, 7.5, 7.5};
        ier = 99;
        velkor_unstd_fn()(procedure, n, u.x.data(), u.t.data(), u.phi.data(), uloc_u.data(), coef.data(), &ier);
        EXPECT_EQ(ier, -1);
        EXPECT_EQ(uloc_u, std::vector<double>(n, 7.5));
        EXPECT_EQ(coef, (std::array<double, 5>{7.5, 7.5, 7.5, 7.5, 7.5}));
        EXPECT_TRUE(dir.empty());
    }
}

// The procedures' own refusals come back through the library unchanged, without a report.
TEST(VelkorWrapper, ProcedureRefusalsPassThrough) {
    for (const Version& v : kVersions) {
        SCOPED_TRACE(v.year);
        WorkDir dir;
        // More solutions to fit than the arrays hold: uloc all 0, nothing else written.
        const SteadyCase s = steady_cases()[1];
        const int nmax = 4;
        std::vector<double> uloc(nmax, 7.5);
        double p = 7.5, alfa = 7.5, phi0 = 7.5;
        int ier = 99;
        velkor_std_fn()(v.year, nmax, s.h.data(), s.phi.data(), nmax + 1, uloc.data(), &p, &alfa, &phi0, &ier);
        EXPECT_EQ(ier, -1);
        EXPECT_EQ(uloc, std::vector<double>(nmax, 0.0));
        EXPECT_EQ(p, 7.5);
        EXPECT_EQ(alfa, 7.5);
        EXPECT_EQ(phi0, 7.5);
        // Four unsteady solutions: uloc 1000.0 each, coef untouched.
        const UnsteadyCase u = unsteady_cases()[0];
        std::vector<double> uloc_u(5, 7.5);
        std::array<double, 5> coef = {7.5, 7.5, 7.5, 7.5, 7.5};
        ier = 99;
        velkor_unstd_fn()(v.year, 4, u.x.data(), u.t.data(), u.phi.data(), uloc_u.data(), coef.data(), &ier);
        EXPECT_EQ(ier, -1);
        EXPECT_EQ(uloc_u, (std::vector<double>{1000.0, 1000.0, 1000.0, 1000.0, 7.5}));
        EXPECT_EQ(coef, (std::array<double, 5>{7.5, 7.5, 7.5, 7.5, 7.5}));
        EXPECT_TRUE(dir.empty());
    }
}

// Counts the procedures cannot use, through velkor_std and the procedure exports (report flag absent, so
// on): ier -1, uloc[0..nmax-1] 0 and nothing beyond them, p, alfa, phi0 untouched, no report file. The
// steady series is the drag coefficient of examples/steady/forces.dat against its step sizes; h and phi hold
// exactly max(nmax, 0) values (none: null pointers), so a read past them shows in the sanitizer build.
TEST(VelkorWrapper, CountsTheProceduresCannotUseGiveNoEstimate) {
    const std::vector<double> h_all = {1.0, 1.25, 1.5625, 1.953125, 2.44140625};
    const std::vector<double> cd_all = {0.0254351, 0.0255802, 0.0258163, 0.0261528, 0.0266683};
    struct Count {
        const char* what;
        int nmax, n;
        bool only_2023;
    };
    const Count counts[] = {
        {"n = 1", 5, 1, false},
        {"n = 0", 5, 0, false},
        {"n = -1", 5, -1, false},
        {"n = INT_MIN", 5, std::numeric_limits<int>::min(), false},
        {"nmax = 0, n = 0", 0, 0, false},
        {"nmax = 0, n = 1", 0, 1, false},
        {"nmax = 1, n = 1", 1, 1, false},
        {"nmax = -1, n = -1", -1, -1, false},
        {"n > nmax", 4, 5, false},
        {"n = 2 (2023)", 5, 2, true},
    };
    const LibraryHost& lib = LibraryHost::get();
    for (const Version& v : kVersions) {
        auto exported = lib.symbol<StdExport>(
            (std::string(v.module) + "_mp_ucalc_std_" + std::to_string(v.year) + "_").c_str());
        ASSERT_NE(exported, nullptr);
        for (const Count& c : counts) {
            if (c.only_2023 && v.year != 2023) continue;
            for (const bool through_export : {false, true}) {
                SCOPED_TRACE(std::to_string(v.year) + " " + c.what + (through_export ? " export" : " velkor_std"));
                WorkDir dir;
                const std::size_t m = c.nmax > 0 ? static_cast<std::size_t>(c.nmax) : 0;
                const std::vector<double> h(h_all.begin(), h_all.begin() + static_cast<std::ptrdiff_t>(m));
                const std::vector<double> phi(cd_all.begin(), cd_all.begin() + static_cast<std::ptrdiff_t>(m));
                std::vector<double> uloc(m + 2, 7.5);
                double p = 7.5, alfa = 7.5, phi0 = 7.5;
                int ier = 99;
                if (through_export) {
                    exported(h.data(), phi.data(), uloc.data(), &p, &alfa, &phi0, &c.nmax, &c.n, &ier, nullptr);
                } else {
                    velkor_std_fn()(v.year, c.nmax, h.data(), phi.data(), c.n, uloc.data(), &p, &alfa, &phi0, &ier);
                }
                EXPECT_EQ(ier, -1);
                std::vector<double> want(m, 0.0);
                want.insert(want.end(), {7.5, 7.5});
                EXPECT_EQ(uloc, want);
                EXPECT_EQ(p, 7.5);
                EXPECT_EQ(alfa, 7.5);
                EXPECT_EQ(phi0, 7.5);
                EXPECT_TRUE(dir.empty());
            }
        }
    }
}

// Fewer than five unsteady solutions, down to none and negative counts: ier -1, uloc[0..n-1] 1000.0 and
// nothing beyond them, coef untouched, no report file; x, t, phi hold exactly max(n, 0) values.
TEST(VelkorWrapper, UnsteadyCountsBelowFiveGiveNoEstimate) {
    const UnsteadyCase u = unsteady_cases()[0];
    const LibraryHost& lib = LibraryHost::get();
    for (const Version& v : kVersions) {
        auto exported = lib.symbol<UnstdExport>(
            (std::string(v.module) + "_mp_ucalc_unstd_" + std::to_string(v.year) + "_").c_str());
        ASSERT_NE(exported, nullptr);
        for (const int n : {4, 1, 0, -1, std::numeric_limits<int>::min()}) {
            for (const bool through_export : {false, true}) {
                SCOPED_TRACE(std::to_string(v.year) + " n = " + std::to_string(n) +
                             (through_export ? " export" : " velkor_unstd"));
                WorkDir dir;
                const auto m = static_cast<std::ptrdiff_t>(n > 0 ? n : 0);
                const std::vector<double> x(u.x.begin(), u.x.begin() + m), t(u.t.begin(), u.t.begin() + m);
                const std::vector<double> phi(u.phi.begin(), u.phi.begin() + m);
                std::vector<double> uloc(static_cast<std::size_t>(m) + 2, 7.5);
                std::array<double, 5> coef = {7.5, 7.5, 7.5, 7.5, 7.5};
                int ier = 99;
                if (through_export) {
                    exported(x.data(), t.data(), phi.data(), uloc.data(), coef.data(), &n, &ier, nullptr);
                } else {
                    velkor_unstd_fn()(v.year, n, x.data(), t.data(), phi.data(), uloc.data(), coef.data(), &ier);
                }
                EXPECT_EQ(ier, -1);
                std::vector<double> want(static_cast<std::size_t>(m), 1000.0);
                want.insert(want.end(), {7.5, 7.5});
                EXPECT_EQ(uloc, want);
                EXPECT_EQ(coef, (std::array<double, 5>{7.5, 7.5, 7.5, 7.5, 7.5}));
                EXPECT_TRUE(dir.empty());
            }
        }
    }
}

// Successive calls append whole reports in the order of the calls; nothing is truncated.
TEST(VelkorWrapper, SuccessiveCallsAppendTheirReports) {
    const std::vector<SteadyCase> cases = steady_cases();
    const std::string first = run_velkor_std(2023, cases[0]).report;
    const std::string second = run_velkor_std(2016, cases[1]).report;
    const std::string third = run_velkor_std(2014, cases[2]).report;
    WorkDir dir;
    for (auto [year, c] : {std::pair{2023, &cases[0]}, std::pair{2016, &cases[1]}, std::pair{2014, &cases[2]}}) {
        const int nmax = static_cast<int>(c->h.size());
        std::vector<double> uloc(nmax);
        double p, alfa, phi0;
        int ier;
        velkor_std_fn()(year, nmax, c->h.data(), c->phi.data(), c->n, uloc.data(), &p, &alfa, &phi0, &ier);
    }
    EXPECT_EQ(dir.read("report_std.out"), first + second + third);
}

// A report file that cannot be written (here a directory stands in its place) is skipped; the results are
// those of a call whose report was written.
TEST(VelkorWrapper, UnwritableReportIsSkipped) {
    const SteadyCase s = steady_cases()[1];
    const UnsteadyCase u = unsteady_cases()[1];
    for (const Version& v : kVersions) {
        SCOPED_TRACE(v.year);
        const SteadyOutcome steady_written = run_velkor_std(v.year, s);
        const SteadyOutcome unsteady_written = run_velkor_unstd(v.year, u);
        WorkDir dir;
        std::filesystem::create_directory("report_std.out");
        std::filesystem::create_directory("report_unstd.out");
        const int nmax = static_cast<int>(s.h.size());
        std::vector<double> uloc(nmax, -1.0);
        double p = -1, alfa = -1, phi0 = -1;
        int ier = -9;
        velkor_std_fn()(v.year, nmax, s.h.data(), s.phi.data(), s.n, uloc.data(), &p, &alfa, &phi0, &ier);
        uloc.insert(uloc.end(), {p, alfa, phi0, double(ier)});
        EXPECT_TRUE(same_bits(uloc, steady_written.values));

        const int n = static_cast<int>(u.phi.size());
        std::vector<double> uloc_u(n, -1.0);
        std::array<double, 5> coef = {-1, -1, -1, -1, -1};
        ier = -9;
        velkor_unstd_fn()(v.year, n, u.x.data(), u.t.data(), u.phi.data(), uloc_u.data(), coef.data(), &ier);
        uloc_u.insert(uloc_u.end(), coef.begin(), coef.end());
        uloc_u.push_back(ier);
        EXPECT_TRUE(same_bits(uloc_u, unsteady_written.values));
    }
}

// The report flag of the procedure exports is an optional logical: null (absent) and any value with the
// lowest bit set report; 0 and 2 do not, and then no file is created.
TEST(ProcedureExports, ReportFlagFollowsTheLowestBit) {
    const LibraryHost& lib = LibraryHost::get();
    const SteadyCase s = steady_cases()[1];
    const UnsteadyCase u = unsteady_cases()[0];
    const int nmax = static_cast<int>(s.h.size());
    const int n_u = static_cast<int>(u.phi.size());
    struct Flag {
        const char* name;
        const int* value;
        bool reports;
    };
    static const int zero = 0, one = 1, two = 2, all_bits = -1, three = 3;
    const Flag flags[] = {{"absent", nullptr, true}, {"0", &zero, false}, {"2", &two, false},
                          {"1", &one, true},         {"-1", &all_bits, true}, {"3", &three, true}};
    struct SteadyExport {
        const char* name;
        const char* file;
    };
    const SteadyExport steady[] = {{"tarsel_2014_mp_ucalc_std_2014_", "report_std.out"},
                                   {"tarsel_2016_mp_ucalc_std_2016_", "report_std.out"},
                                   {"tarsel_2023_mp_ucalc_std_2023_", "report_std.out"},
                                   {"tarsel_2014_mp_ucalc_iter_2014_", "report_iterative.out"},
                                   {"tarsel_2023_mp_ucalc_iter_2023_", "report_iterative.out"}};
    const char* unsteady[] = {"tarsel_2014_mp_ucalc_unstd_2014_", "tarsel_2016_mp_ucalc_unstd_2016_",
                              "tarsel_2023_mp_ucalc_unstd_2023_"};
    for (const Flag& f : flags) {
        SCOPED_TRACE(std::string("report flag ") + f.name);
        for (const SteadyExport& e : steady) {
            SCOPED_TRACE(e.name);
            auto fn = lib.symbol<StdExport>(e.name);
            ASSERT_NE(fn, nullptr);
            WorkDir dir;
            std::vector<double> uloc(nmax);
            double p, alfa, phi0;
            int ier = 99;
            fn(s.h.data(), s.phi.data(), uloc.data(), &p, &alfa, &phi0, &nmax, &s.n, &ier, f.value);
            EXPECT_NE(ier, 99);
            EXPECT_EQ(dir.exists(e.file), f.reports);
            if (f.reports) {
                EXPECT_FALSE(dir.read(e.file).empty());
            } else {
                EXPECT_TRUE(dir.empty());
            }
        }
        for (const char* name : unsteady) {
            SCOPED_TRACE(name);
            auto fn = lib.symbol<UnstdExport>(name);
            ASSERT_NE(fn, nullptr);
            WorkDir dir;
            std::vector<double> uloc(n_u);
            std::array<double, 5> coef{};
            int ier = 99;
            fn(u.x.data(), u.t.data(), u.phi.data(), uloc.data(), coef.data(), &n_u, &ier, f.value);
            EXPECT_NE(ier, 99);
            EXPECT_EQ(dir.exists("report_unstd.out"), f.reports);
            if (!f.reports) {
                EXPECT_TRUE(dir.empty());
            }
        }
    }
}

// The by-reference procedure exports give the internal procedures' results bit for bit.
TEST(ProcedureExports, MatchTheInternalProcedures) {
    const LibraryHost& lib = LibraryHost::get();
    static const int off = 0;
    struct SteadyPair {
        const char* name;
        StdInternal internal;
    };
    const SteadyPair steady[] = {{"tarsel_2014_mp_ucalc_std_2014_", ucalc_std_2014},
                                 {"tarsel_2016_mp_ucalc_std_2016_", ucalc_std_2016},
                                 {"tarsel_2023_mp_ucalc_std_2023_", ucalc_std_2023},
                                 {"tarsel_2014_mp_ucalc_iter_2014_", ucalc_iter_2014},
                                 {"tarsel_2023_mp_ucalc_iter_2023_", ucalc_iter_2023}};
    for (const SteadyPair& e : steady) {
        auto fn = lib.symbol<StdExport>(e.name);
        ASSERT_NE(fn, nullptr);
        for (const SteadyCase& c : steady_cases()) {
            SCOPED_TRACE(std::string(e.name) + " " + c.name);
            const int nmax = static_cast<int>(c.h.size());
            std::vector<double> u1(nmax, -1.0), u2(nmax, -1.0);
            double p1 = -1, a1 = -1, f1 = -1, p2 = -1, a2 = -1, f2 = -1;
            int ier1 = -9, ier2 = -9;
            fn(c.h.data(), c.phi.data(), u1.data(), &p1, &a1, &f1, &nmax, &c.n, &ier1, &off);
            e.internal(c.h, c.phi, u2, p2, a2, f2, nmax, c.n, ier2, false);
            u1.insert(u1.end(), {p1, a1, f1, double(ier1)});
            u2.insert(u2.end(), {p2, a2, f2, double(ier2)});
            EXPECT_TRUE(same_bits(u1, u2));
        }
    }
    for (const Version& v : kVersions) {
        auto fn = lib.symbol<UnstdExport>((std::string(v.module) + "_mp_ucalc_unstd_" + std::to_string(v.year) + "_").c_str());
        ASSERT_NE(fn, nullptr);
        for (const UnsteadyCase& c : unsteady_cases()) {
            SCOPED_TRACE(std::to_string(v.year) + " " + c.name);
            const int n = static_cast<int>(c.phi.size());
            std::vector<double> u1(n, -1.0), u2(n, -1.0);
            std::array<double, 5> c1 = {-1, -1, -1, -1, -1}, c2 = c1;
            int ier1 = -9, ier2 = -9;
            fn(c.x.data(), c.t.data(), c.phi.data(), u1.data(), c1.data(), &n, &ier1, &off);
            v.ucalc_unstd(c.x, c.t, c.phi, u2, c2, n, ier2, false);
            u1.insert(u1.end(), c1.begin(), c1.end());
            u2.insert(u2.end(), c2.begin(), c2.end());
            u1.push_back(ier1);
            u2.push_back(ier2);
            EXPECT_TRUE(same_bits(u1, u2));
        }
    }
}

// The two deviation exports of the 2023 module, as a host finds them.
using StdevStdExport = double (*)(const int*, const int*, const double*, const double*, const double*, const double*,
                                  const double*);
using StdevUnstdExport = double (*)(const int*, const int*, const double*, const double*, const double*,
                                    const double*);
struct StdevExports {
    StdevStdExport stdev_std_fn = LibraryHost::get().symbol<StdevStdExport>("tarsel_2023_mp_stdev_std_");
    StdevUnstdExport stdev_unstd_fn = LibraryHost::get().symbol<StdevUnstdExport>("tarsel_2023_mp_stdev_unstd_");
};

TEST(ProcedureExports, StandardDeviationsMatchTheInternalOnes) {
    const StdevExports e;
    ASSERT_NE(e.stdev_std_fn, nullptr);
    ASSERT_NE(e.stdev_unstd_fn, nullptr);
    const SteadyCase s = steady_cases()[1];
    const double phi0 = 1.0, alfa = 0.05, p = 1.3;
    for (int ifit = 0; ifit <= 3; ++ifit) {
        for (int n : {3, 4, 6}) {
            const double a = e.stdev_std_fn(&ifit, &n, s.h.data(), s.phi.data(), &phi0, &alfa, &p);
            const double b = stdev_std(ifit, n, std::span(s.h).first(n), std::span(s.phi).first(n), phi0, alfa, p);
            EXPECT_TRUE(same_bits({a}, {b})) << ifit << " " << n;
        }
    }
    const UnsteadyCase u = unsteady_cases()[1];
    const int n = static_cast<int>(u.phi.size());
    const std::array<double, 5> coef = {1.0, 0.1, 0.2, 1.5, 1.2};
    for (int ifit = 0; ifit <= 15; ++ifit) {
        const double a = e.stdev_unstd_fn(&ifit, &n, u.x.data(), u.t.data(), u.phi.data(), coef.data());
        const double b = stdev_unstd(ifit, n, u.x, u.t, u.phi, coef);
        EXPECT_TRUE(same_bits({a}, {b})) << ifit;
    }
}

// Fewer points than the form has parameters give NaN, no deviation; the arrays of a count below 1 may be
// null, nothing is read.
TEST(ProcedureExports, StandardDeviationsOfTooFewPointsAreNaN) {
    const StdevExports e;
    ASSERT_NE(e.stdev_std_fn, nullptr);
    ASSERT_NE(e.stdev_unstd_fn, nullptr);
    const SteadyCase s = steady_cases()[1];
    const UnsteadyCase u = unsteady_cases()[1];
    const double phi0 = 1.0, alfa = 0.05, p = 1.3;
    const std::array<double, 5> coef = {1.0, 0.1, 0.2, 1.5, 1.2};
    struct Case {
        int ifit, n;
    };
    for (const Case& c : {Case{0, 2}, Case{3, 2}, Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{3, -1}}) {
        const bool none = c.n < 1;
        EXPECT_TRUE(std::isnan(e.stdev_std_fn(&c.ifit, &c.n, none ? nullptr : s.h.data(), none ? nullptr : s.phi.data(),
                                              &phi0, &alfa, &p)))
            << c.ifit << " " << c.n;
    }
    // Kind 0 has five parameters, kind 1 four, kind 7 three.
    for (const Case& c : {Case{0, 4}, Case{1, 3}, Case{7, 2}, Case{15, 0}, Case{7, -1}}) {
        const bool none = c.n < 1;
        EXPECT_TRUE(std::isnan(e.stdev_unstd_fn(&c.ifit, &c.n, none ? nullptr : u.x.data(), none ? nullptr : u.t.data(),
                                                none ? nullptr : u.phi.data(), coef.data())))
            << c.ifit << " " << c.n;
    }
}

TEST(ProcedureExportsDeathTest, StdevUnstdWithABadKindEndsTheHostWithTheErrorStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using StdevUnstdExport = double (*)(const int*, const int*, const double*, const double*, const double*,
                                        const double*);
    auto fn = LibraryHost::get().symbol<StdevUnstdExport>("tarsel_2023_mp_stdev_unstd_");
    ASSERT_NE(fn, nullptr);
    const UnsteadyCase u = unsteady_cases()[0];
    const int n = static_cast<int>(u.phi.size());
    const std::array<double, 5> coef = {1, 1, 1, 1, 1};
    for (int ifit : {-1, 16}) {
        EXPECT_EXIT(fn(&ifit, &n, u.x.data(), u.t.data(), u.phi.data(), coef.data()), ::testing::ExitedWithCode(1),
                    "");
    }
}

// Eight host threads call velkor_std at once, each on its own series, several times: every call gets the
// results of a serial call, and the shared report file is a sequence of whole reports, each one of the
// serial reports, every call's report present once.
TEST(VelkorWrapper, EightThreadsGetSerialResultsAndWholeReports) {
    const std::vector<SteadyCase> cases = steady_cases();
    const int versions[] = {2014, 2016, 2023};
    constexpr int threads = 8;
    constexpr int calls_per_thread = 6;
    auto case_of = [&](int thread, int call) { return (thread + call) % static_cast<int>(cases.size()); };
    auto version_of = [&](int thread, int call) { return versions[(thread * 7 + call) % 3]; };

    std::map<std::pair<int, int>, SteadyOutcome> serial;  // (version, case) -> outcome
    for (int v : versions) {
        for (int c = 0; c < static_cast<int>(cases.size()); ++c) serial[{v, c}] = run_velkor_std(v, cases[c]);
    }

    WorkDir dir;
    std::vector<std::vector<std::vector<double>>> results(threads);
    std::vector<std::thread> pool;
    const StdFn fn = velkor_std_fn();
    for (int th = 0; th < threads; ++th) {
        pool.emplace_back([&, th] {
            for (int call = 0; call < calls_per_thread; ++call) {
                const SteadyCase& c = cases[case_of(th, call)];
                const int nmax = static_cast<int>(c.h.size());
                std::vector<double> uloc(nmax, -1.0);
                double p = -1, alfa = -1, phi0 = -1;
                int ier = -9;
                fn(version_of(th, call), nmax, c.h.data(), c.phi.data(), c.n, uloc.data(), &p, &alfa, &phi0, &ier);
                uloc.insert(uloc.end(), {p, alfa, phi0, double(ier)});
                results[th].push_back(uloc);
            }
        });
    }
    for (std::thread& t : pool) t.join();

    std::map<std::string, int> expected_reports;
    for (int th = 0; th < threads; ++th) {
        for (int call = 0; call < calls_per_thread; ++call) {
            const SteadyOutcome& s = serial[{version_of(th, call), case_of(th, call)}];
            EXPECT_TRUE(same_bits(results[th][call], s.values)) << "thread " << th << " call " << call;
            ++expected_reports[s.report];
        }
    }
    // Split the file at the first line of every report (its version line) and count the pieces.
    const std::string file = dir.read("report_std.out");
    std::map<std::string, int> found_reports;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t next = file.find("\n Version ", start);
        next = next == std::string::npos ? file.size() : next + 1;
        ++found_reports[file.substr(start, next - start)];
        start = next;
    }
    EXPECT_EQ(found_reports, expected_reports);
}

}  // namespace
}  // namespace velkor::lib_test
