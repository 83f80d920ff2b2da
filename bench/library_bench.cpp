// The cost of the library's C interface: velkor_std through the loaded libvelkor against the internal
// ucalc_std_2023 on the same series (both reporting, each call appending to report_std.out in a temporary
// directory), and the by-reference procedure export against the internal call with the report off.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "procedures/ucalc_std.h"

namespace {

using StdFn = void (*)(int, int, const double*, const double*, int, double*, double*, double*, double*, int*);
using StdExport = void (*)(const double*, const double*, double*, double*, double*, double*, const int*, const int*,
                           int*, const int*);

// A typical five-grid series whose free-order fit is accepted.
const std::vector<double> kH = {1.0, 1.5, 2.25, 3.375, 5.0625};
const std::vector<double> kPhi = {1.0464137312012842, 1.0828641921702902, 1.1443896728751977, 1.2418051829675265,
                                  1.3929663992446961};
constexpr int kN = 5;

void* library() {
    static void* handle = [] {
        void* h = dlopen(VELKOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) {
            std::fprintf(stderr, "dlopen: %s\n", dlerror());
            std::abort();
        }
        return h;
    }();
    return handle;
}

// Runs a benchmark in a fresh working directory (the report files go there) and removes it after.
class ScratchDir {
public:
    ScratchDir() : previous_(std::filesystem::current_path()) {
        std::string templ = (std::filesystem::temp_directory_path() / "velkor_bench_XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) std::abort();
        dir_ = templ;
        std::filesystem::current_path(dir_);
    }
    ~ScratchDir() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

private:
    std::filesystem::path previous_, dir_;
};

void BM_velkor_std_library(benchmark::State& state) {
    const auto fn = reinterpret_cast<StdFn>(dlsym(library(), "velkor_std"));
    ScratchDir dir;
    std::vector<double> uloc(kN);
    double p, alfa, phi0;
    int ier;
    for (auto _ : state) {
        fn(2023, kN, kH.data(), kPhi.data(), kN, uloc.data(), &p, &alfa, &phi0, &ier);
        benchmark::DoNotOptimize(uloc.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_velkor_std_library);

void BM_ucalc_std_2023_internal_reporting(benchmark::State& state) {
    ScratchDir dir;
    std::vector<double> uloc(kN);
    double p, alfa, phi0;
    int ier;
    for (auto _ : state) {
        velkor::ucalc_std_2023(kH, kPhi, uloc, p, alfa, phi0, kN, kN, ier, true);
        benchmark::DoNotOptimize(uloc.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ucalc_std_2023_internal_reporting);

void BM_ucalc_std_2023_export_quiet(benchmark::State& state) {
    const auto fn = reinterpret_cast<StdExport>(dlsym(library(), "tarsel_2023_mp_ucalc_std_2023_"));
    std::vector<double> uloc(kN);
    double p, alfa, phi0;
    int ier;
    const int nmax = kN, n = kN, off = 0;
    for (auto _ : state) {
        fn(kH.data(), kPhi.data(), uloc.data(), &p, &alfa, &phi0, &nmax, &n, &ier, &off);
        benchmark::DoNotOptimize(uloc.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ucalc_std_2023_export_quiet);

void BM_ucalc_std_2023_internal_quiet(benchmark::State& state) {
    std::vector<double> uloc(kN);
    double p, alfa, phi0;
    int ier;
    for (auto _ : state) {
        velkor::ucalc_std_2023(kH, kPhi, uloc, p, alfa, phi0, kN, kN, ier, false);
        benchmark::DoNotOptimize(uloc.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ucalc_std_2023_internal_quiet);

}  // namespace
