// Reading FIELD input: a master file and three Tecplot point files of 200,000 points each (x y z and two
// variables per point, values such as -1.234567890123E-03). The figure is the point-file bytes read per
// second; the reading is bound by the number scanner.
#include "io/io.h"
#include "io/readdata.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;

constexpr int npoints = 200000;
constexpr int nvariables = 2;
constexpr int nsolutions = 3;

void append_number(std::string& out, double v) {
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 12);
    for (char* p = buf; p != res.ptr; ++p) out += *p == 'e' ? 'E' : *p;
}

// The files, written once into a temporary folder that is removed at the end of the program.
struct FieldFiles {
    fs::path dir;
    std::string master;
    std::size_t point_bytes = 0;

    FieldFiles() {
        dir = fs::temp_directory_path() / ("velkor_field_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::mt19937_64 rng(11);
        std::uniform_real_distribution<double> mant(-9.99, 9.99);
        std::uniform_int_distribution<int> expo(-6, 6);
        std::string master_text = "bench\n" + std::to_string(nvariables) + " " + std::to_string(npoints) + "\n";
        for (int s = 0; s < nsolutions; ++s) {
            std::string text = "TITLE = \"bench\"\nVARIABLES = \"x\" \"y\" \"z\" \"p\" \"u\"\nZONE T=\"s\", I=" +
                               std::to_string(npoints) + ", F=POINT\n";
            for (int p = 0; p < npoints; ++p) {
                for (int c = 0; c < 3 + nvariables; ++c) {
                    if (c > 0) text += ' ';
                    append_number(text, mant(rng) * std::pow(10.0, expo(rng)));
                }
                text += '\n';
            }
            const fs::path file = dir / ("sol" + std::to_string(s) + ".dat");
            std::ofstream(file, std::ios::binary) << text;
            point_bytes += text.size();
            master_text += std::to_string(1000 * (s + 1)) + " " + file.string() + "\n";
        }
        master = (dir / "master.dat").string();
        std::ofstream(master, std::ios::binary) << master_text;
    }
    ~FieldFiles() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

const FieldFiles& files() {
    static const FieldFiles f;
    return f;
}

void BM_ReadFieldInput(benchmark::State& state) {
    const FieldFiles& f = files();
    // The reader's progress lines go to /dev/null while it runs.
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    bool ok = true;
    for (auto _ : state) {
        ua_type ua;
        initialize(ua, "bench");
        ua.DatafileName = f.master;
        ua.io_option_input = io_input_field;
        ua.GridStepsizeMethod = 3;
        readdata(ua);
        ok = ok && ua.dataok;
        benchmark::DoNotOptimize(ua.phi.data());
    }
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(null);
    if (!ok) state.SkipWithError("the files were not read");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.point_bytes));
}

BENCHMARK(BM_ReadFieldInput)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velkor
