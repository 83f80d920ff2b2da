// A whole FIELD study as velkor runs it: 50,000 points × 4 quantities × 5 solutions (200,000 variables),
// version 2023, FILES output. Reading (master file and point files), the steady analysis loop on 1 and on 8
// threads (the 8-thread results must equal the 1-thread ones bit for bit), and writing the FIELD result
// files are timed separately, each phase once.
#include "apps/velkor/analysis_loops.h"
#include "io/field_results.h"
#include "io/io.h"
#include "io/readdata.h"
#include "util/console.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;

constexpr int npoints = 50000;
constexpr int nquantities = 4;
constexpr int nsolutions = 5;

void append_number(std::string& out, double v) {
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 10);
    out.append(buf, res.ptr);
}

// The study, written once into a temporary folder (removed at the end): per point and quantity a
// converging series phi = a + b·h^p with p between 1 and 2.2 and a little scatter, on h = 1.25^j.
struct Study {
    fs::path dir;
    Study() {
        dir = fs::temp_directory_path() / ("velkor_field_study_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::mt19937_64 rng(5);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::vector<double> a(npoints * nquantities), b(a.size()), p(a.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            a[i] = 2.0 * u(rng) - 1.0;
            b[i] = 0.05 * (u(rng) + 0.1);
            p[i] = 1.0 + 1.2 * u(rng);
        }
        std::string master = "field study\n" + std::to_string(nquantities) + " " + std::to_string(npoints) + "\n";
        for (int s = 0; s < nsolutions; ++s) {
            const double h = std::pow(1.25, s);
            std::string text = "TITLE = \"study\"\nVARIABLES = \"x\" \"y\" \"z\" \"p\" \"u\" \"v\" \"T\"\nZONE\n";
            for (int pt = 0; pt < npoints; ++pt) {
                append_number(text, 0.001 * pt);
                text += ' ';
                append_number(text, 0.5);
                text += " 0";
                for (int q = 0; q < nquantities; ++q) {
                    const std::size_t i = static_cast<std::size_t>(pt) * nquantities + q;
                    text += ' ';
                    append_number(text, a[i] + b[i] * std::pow(h, p[i]) * (1.0 + 0.002 * (u(rng) - 0.5)));
                }
                text += '\n';
            }
            const std::string name = "sol" + std::to_string(s) + ".dat";
            std::ofstream(dir / name, std::ios::binary) << text;
            master += std::to_string(h) + " " + (dir / name).string() + "\n";
        }
        std::ofstream(dir / "master.dat") << master;
    }
    ~Study() { fs::remove_all(dir); }
};

Study& study() {
    static Study s;
    return s;
}

ua_type read_study() {
    ua_type ua;
    initialize(ua, "bench");
    ua.io_option_input = io_input_field;
    ua.io_option_output = io_output_files;
    ua.SuppressTables = true;
    ua.GridStepsizeMethod = -1;
    ua.DatafileName = (study().dir / "master.dat").string();
    readdata(ua);
    return ua;
}

// The read study and the one-thread results, shared by the benchmarks (they run in the order below).
std::unique_ptr<ua_type>& read_object() {
    static std::unique_ptr<ua_type> ua;
    return ua;
}
std::unique_ptr<ua_type>& one_thread_results() {
    static std::unique_ptr<ua_type> ua;
    return ua;
}

// The program's lines (progress, messages) are not shown while a phase runs; the benchmark's own report
// is written to standard output afterwards.
struct QuietStdout {
    std::ofstream sink{"/dev/null"};
    std::streambuf* previous = std::cout.rdbuf(sink.rdbuf());
    ~QuietStdout() { std::cout.rdbuf(previous); }
};

void BM_FieldStudyRead(benchmark::State& state) {
    const QuietStdout quiet;
    study();
    for (auto _ : state) {
        read_object() = std::make_unique<ua_type>(read_study());
    }
    if (!read_object()->dataok) state.SkipWithError("the study was not read");
    state.counters["variables"] = read_object()->nvar;
}

void BM_FieldStudyAnalysis(benchmark::State& state) {
    const QuietStdout quiet;
    const int threads = static_cast<int>(state.range(0));
    if (!read_object()) read_object() = std::make_unique<ua_type>(read_study());
    ua_type ua;
    for (auto _ : state) {
        state.PauseTiming();
        ua = *read_object();
        ua.OMPthreads = threads;
        omp_set_num_threads(threads);
        LoopFlags flags;
        state.ResumeTiming();
        steady_loop(ua, steady_procedure(2023), progress_interval(ua.nvar), ua.nvar < 100, flags);
    }
    if (threads == 1) {
        one_thread_results() = std::make_unique<ua_type>(ua);
    } else if (one_thread_results() &&
               (ua.uloc != one_thread_results()->uloc || ua.fitpars != one_thread_results()->fitpars ||
                ua.iconv != one_thread_results()->iconv || ua.uloc_pct != one_thread_results()->uloc_pct)) {
        state.SkipWithError("results differ from the one-thread run");
    }
    state.counters["variables"] = ua.nvar;
}

void BM_FieldStudyWrite(benchmark::State& state) {
    const QuietStdout quiet;
    if (!one_thread_results()) {
        state.SkipWithError("run the one-thread analysis first");
        return;
    }
    const fs::path out = study().dir / "out";
    fs::create_directories(out);
    const fs::path previous = fs::current_path();
    fs::current_path(out);
    for (auto _ : state) io_w_fielddata_files(*one_thread_results());
    fs::current_path(previous);
}

BENCHMARK(BM_FieldStudyRead)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FieldStudyAnalysis)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FieldStudyWrite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace velkor
