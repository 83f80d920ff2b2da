// Reading data rows with the shared number scanner: rows of 8 values such as 1.234567890123E-03.
#include "util/number_scanner.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace velkor {
namespace {

// A block of rows of `columns` values in exponent form with 13 significant digits, one row per line.
std::vector<std::string> make_rows(std::size_t count, std::size_t columns, char letter, const char* separator) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mant(-9.99, 9.99);
    std::uniform_int_distribution<int> expo(-12, 12);
    std::vector<std::string> rows;
    rows.reserve(count);
    for (std::size_t r = 0; r < count; ++r) {
        std::string row;
        for (std::size_t c = 0; c < columns; ++c) {
            if (c > 0) row += separator;
            char buf[64];
            const double v = mant(rng) * std::pow(10.0, expo(rng));
            const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 12);
            for (char* p = buf; p != res.ptr; ++p) row += (*p == 'e' ? letter : *p);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void read_rows(benchmark::State& state, char letter, const char* separator) {
    const std::vector<std::string> rows = make_rows(4096, 8, letter, separator);
    std::size_t bytes = 0;
    for (const std::string& r : rows) bytes += r.size() + 1;  // one newline per row in the file
    std::array<double, 8> values{};
    for (auto _ : state) {
        for (const std::string& r : rows) {
            NumberScanner s{std::string_view(r)};
            std::size_t count = 0;
            if (scan_doubles(s, values, count) != ScanStatus::ok) state.SkipWithError("row not read");
            benchmark::DoNotOptimize(values);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ScanRowsBlankE(benchmark::State& state) { read_rows(state, 'E', "  "); }
void BM_ScanRowsCommaD(benchmark::State& state) { read_rows(state, 'D', ", "); }

BENCHMARK(BM_ScanRowsBlankE);
BENCHMARK(BM_ScanRowsCommaD);

}  // namespace
}  // namespace velkor
