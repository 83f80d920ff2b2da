// Throughput of the formatter on the hot writers' fields: fields per second on one core.
#include "util/fortran_format.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<double> sample_values() {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> expo(-8.0, 8.0);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::vector<double> v(4096);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double x = mant(rng) * std::pow(10.0, std::floor(expo(rng)));
        v[i] = (i % 3 == 0) ? -x : x;
    }
    return v;
}

// One field per write, the way the report writers call the formatter.
void one_field(benchmark::State& state, const char* layout_text) {
    const velkor::FortranLayout layout = velkor::fmt_parse(layout_text);
    const std::vector<double> values = sample_values();
    std::string out;
    out.reserve(1 << 16);
    std::size_t i = 0;
    for (auto _ : state) {
        if (out.size() > 60000) out.clear();
        velkor::fmt_append(out, layout, values[i]);
        i = (i + 1) & (values.size() - 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_E15_6E3(benchmark::State& state) { one_field(state, "(1P,E15.6E3)"); }
void BM_G23_15(benchmark::State& state) { one_field(state, "(G23.15)"); }
void BM_F12_3(benchmark::State& state) { one_field(state, "(F12.3)"); }

// A row of six fields through a repeated group, as a data-file writer emits it.
void BM_Row_6xE15_6E3(benchmark::State& state) {
    const velkor::FortranLayout layout = velkor::fmt_parse("(1P,6(E15.6E3))");
    const std::vector<double> values = sample_values();
    std::vector<velkor::FmtItem> row(values.begin(), values.begin() + 6);
    std::string out;
    out.reserve(1 << 16);
    std::size_t i = 0;
    for (auto _ : state) {
        if (out.size() > 60000) out.clear();
        for (std::size_t k = 0; k < 6; ++k) row[k].d = values[(i + k) & (values.size() - 1)];
        velkor::fmt_write(out, layout, row);
        i = (i + 6) & (values.size() - 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 6);
}

}  // namespace

BENCHMARK(BM_E15_6E3);
BENCHMARK(BM_G23_15);
BENCHMARK(BM_F12_3);
BENCHMARK(BM_Row_6xE15_6E3);
