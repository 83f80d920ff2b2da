// The hot writers against the formatter's own time for their fields.
//
// An unsteady Tecplot file is dominated by 10,000 fit rows of four G23.15 fields; its writer should cost
// little more than formatting those fields (buffered output, no allocation per field). A FIELD result file of
// 200,000 points is 200,000 rows of E15.5E3 fields.
#include "io/field_results.h"
#include "io/io.h"
#include "io/tecplot.h"
#include "util/fortran_format.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace velkor;

// Runs the benchmarks in a scratch directory, removed at the end.
struct ScratchDir {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path path;
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velkor_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
        std::filesystem::current_path(path);
    }
    ~ScratchDir() {
        std::filesystem::current_path(previous);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

ua_type unsteady_variable() {
    ua_type ua;
    initialize(ua, "2024.11.0");
    ua.CaseName = "bench";
    ua.IsUnsteady = true;
    ua.nvar = 1;
    ua.nphi = 9;
    io_construct(ua);
    ua.VARNAME[0] = "C_D";
    for (int k = 0; k < 9; ++k) {
        ua.h[k] = 1.0 + 0.25 * (k % 3);
        ua.t[k] = 1.0 + 0.5 * (k / 3);
        at(ua.phi, 9, k, 0) = 0.0123 + 0.001 * ua.h[k] * ua.h[k] + 0.0004 * ua.t[k];
        at(ua.uloc, 9, k, 0) = 1e-4 * (k + 1);
    }
    const double coef[5] = {0.0123, 0.001, 0.0004, 1.87, 1.03};
    for (int c = 0; c < 5; ++c) fitpar(ua, 0, c) = coef[c];
    ua.ShowAllUncertainties = true;
    ua.phi_exp[0] = 0.0121;
    return ua;
}

// The formatter alone: the 10,000 fit rows' 40,000 G23.15 fields, the rows' values precomputed.
void BM_FitRowsFormatterOnly(benchmark::State& state) {
    const ua_type ua = unsteady_variable();
    std::vector<FitPoint> points;
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j) points.push_back(calcfitpoint(ua, 0, i, j));
    }
    const FortranLayout row4 = fmt_parse("(4(1X,G23.15))");
    std::string out;
    out.reserve(98 * points.size());
    for (auto _ : state) {
        out.clear();
        for (const FitPoint& p : points) {
            fmt_append(out, row4, p.xfit, p.tfit, p.phifit, 0.0);
            out.push_back('\n');
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 40000);
}

// The whole unsteady Tecplot file: fit evaluation, all zones, the file written.
void BM_UnsteadyTecplotFile(benchmark::State& state) {
    ScratchDir dir;
    const ua_type ua = unsteady_variable();
    int ierr = 0;
    for (auto _ : state) {
        io_w_tecplot(ua, 0, ierr);
        benchmark::DoNotOptimize(ierr);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 40000);
}

// FIELD data of three quantities at 200,000 points, one solution: io_w_fielddata_files writes three fit files
// and two uncertainty files, each of 200,000 rows.
ua_type field_data() {
    ua_type ua;
    initialize(ua, "2024.11.0");
    ua.CaseName = "bench";
    set(ua, {.inputformat = "FIELD"});
    ua.io_option_output = io_output_files;
    ua.nVariables = 3;
    ua.nPoints = 200000;
    ua.nphi = 1;
    io_construct(ua);
    ua.nvar = ua.nVariables * ua.nPoints;
    ua.VARNAME[0] = std::string("p");
    ua.VARNAME[1] = std::string("Cf");
    ua.VARNAME[2] = std::string("u");
    ua.fieldfile = {"fine/points.dat"};
    for (std::size_t i = 0; i < ua.coords.size(); ++i) ua.coords[i] = 0.001 * static_cast<double>(i) - 17.5;
    for (int j = 0; j < ua.nvar; ++j) {
        for (int c = 0; c < 3; ++c) fitpar(ua, j, c) = 1.0 + 1e-6 * j + c;
        ua.iconv[j] = j % 4;
        at(ua.uloc, 1, 0, j) = 1e-3 * (1.0 + 1e-5 * j);
        at(ua.uloc_pct, 1, 0, j) = 0.1 * (1.0 + 1e-5 * j);
    }
    return ua;
}

void BM_FieldResultFiles(benchmark::State& state) {
    ScratchDir dir;
    const ua_type ua = field_data();
    // The progress line goes to /dev/null while the benchmark runs.
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    for (auto _ : state) io_w_fielddata_files(ua);
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(null);
    ::close(saved);
    state.counters["files"] = 5;
    state.counters["time_per_file"] = benchmark::Counter(5.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

// The formatter alone for one uncertainty file's rows: 200,000 × six E15.5E3 fields.
void BM_FieldRowsFormatterOnly(benchmark::State& state) {
    const ua_type ua = field_data();
    const FortranLayout layout = fmt_parse("(1P,3(E15.5E3),3E15.5E3)");
    std::vector<FmtItem> row(6, FmtItem(0.0));
    std::string out;
    out.reserve(200000 * 91);
    for (auto _ : state) {
        out.clear();
        for (int k = 0; k < ua.nPoints; ++k) {
            for (int c = 0; c < 3; ++c) row[c].d = at(ua.coords, 1, 0, 3 * k + c);
            for (int v = 0; v < 3; ++v) row[3 + v].d = at(ua.uloc, 1, 0, 3 * k + v);
            fmt_write(out, layout, row);
            out.push_back('\n');
        }
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(BM_FitRowsFormatterOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsteadyTecplotFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldRowsFormatterOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldResultFiles)->Unit(benchmark::kMillisecond);
