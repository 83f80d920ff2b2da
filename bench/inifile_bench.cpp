// INI parsing and reading: both must stay linear in the file. A file of n lines (data sections of 20
// keys, some values continued or in braces over two lines) ends with a [Velkor] section of 17 keys,
// read in file order as the program's input reader does; after the first read finds the section, each
// read finds its key through the look-ahead at the first comparison.
#include "util/inifile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace velkor {
namespace {

constexpr int velkor_keys = 17;

std::string key_name(int i) { return "key" + std::to_string(i + 1); }

std::string make_file(long lines) {
    std::string text = "; generated input\n";
    long written = 1;
    for (int section = 1; written < lines - velkor_keys - 1; ++section) {
        text += "[Data" + std::to_string(section) + "]\n";
        ++written;
        for (int k = 0; k < 20 && written < lines - velkor_keys - 1; ++k) {
            if (k % 7 == 3) {
                text += "list" + std::to_string(k) + " = {1.5, 2.5,\n    3.5, 4.5}\n";
                written += 2;
            } else {
                text += "value" + std::to_string(k) + " = " + std::to_string(section * 100 + k) + " ; note\n";
                ++written;
            }
        }
    }
    text += "[Velkor]\n";
    for (int i = 0; i < velkor_keys; ++i) text += key_name(i) + " = " + std::to_string(i) + "\n";
    return text;
}

// One file per size, written once into a temporary directory that is removed at exit.
struct Files {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velkor_inifile_bench_" + std::to_string(::getpid()));
    std::map<long, std::string> names;

    ~Files() { std::filesystem::remove_all(dir); }

    const std::string& get(long lines) {
        auto it = names.find(lines);
        if (it != names.end()) return it->second;
        std::filesystem::create_directories(dir);
        const std::string name = (dir / ("input_" + std::to_string(lines) + ".ini")).string();
        std::ofstream(name, std::ios::binary) << make_file(lines);
        return names[lines] = name;
    }
};

Files& files() {
    static Files f;
    return f;
}

void BM_IniParse(benchmark::State& state) {
    const std::string& name = files().get(state.range(0));
    for (auto _ : state) {
        IniFile ini;
        int status = 0;
        inifile_openfilename(ini, name, status);
        if (status != 0) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(ini.NumLines);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IniParse)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void BM_IniParseAndRead17(benchmark::State& state) {
    const std::string& name = files().get(state.range(0));
    for (auto _ : state) {
        IniFile ini;
        int status = 0;
        inifile_openfilename(ini, name, status);
        std::int32_t sum = 0;
        for (int i = 0; i < velkor_keys; ++i) sum += inifile_readinteger(ini, "Velkor", key_name(i), -1);
        if (status != 0 || sum != velkor_keys * (velkor_keys - 1) / 2) state.SkipWithError("wrong values");
        inifile_destruct(ini);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IniParseAndRead17)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The 17 reads alone on a parsed 10,000-line file: each read after the first takes its key line from
// the look-ahead.
void BM_IniRead17InFileOrder(benchmark::State& state) {
    IniFile ini;
    int status = 0;
    inifile_openfilename(ini, files().get(10000), status);
    for (auto _ : state) {
        std::int32_t sum = 0;
        for (int i = 0; i < velkor_keys; ++i) sum += inifile_readinteger(ini, "Velkor", key_name(i), -1);
        benchmark::DoNotOptimize(sum);
    }
    inifile_destruct(ini);
}
BENCHMARK(BM_IniRead17InFileOrder)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velkor
