// Shared by the data-reader tests: files written into a fresh temporary folder, and one readdata run on
// them with its standard output captured.
#pragma once

#include "io/io.h"
#include "io/readdata.h"

#include "capture.h"

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace velkor::testing_support {

// A temporary folder, removed with everything in it at the end of the test. Texts may write the folder's
// path as "@", so that a master file can name its point files wherever the folder lies.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("velkor_readdata_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path() const { return path_.string(); }
    // The text with every "@" replaced by the folder's path.
    std::string expand(const std::string& text) const {
        std::string out;
        for (char c : text) {
            if (c == '@') {
                out += path();
            } else {
                out += c;
            }
        }
        return out;
    }
    // Writes the file `name` (relative to the folder, "@" expanded in the content) and returns its path.
    std::string write(const std::string& name, const std::string& content) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << expand(content);
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// Options of one reading, as the INI reader would leave them.
struct ReadOptions {
    int input = io_input_integral;
    bool unsteady = false;
    int grid_method = 3;
    int time_method = -1;
    int uncertainty_solution = 1;
    std::size_t memory_limit = 0;  // 0: readdata's own limit
};

struct ReadResult {
    ua_type ua;
    std::string out;
};

inline ReadResult run_readdata(const std::string& datafile, const ReadOptions& o) {
    ReadResult r;
    initialize(r.ua, "2024.11.0");
    r.ua.DatafileName = datafile;
    r.ua.io_option_input = o.input;
    r.ua.IsUnsteady = o.unsteady;
    r.ua.GridStepsizeMethod = o.grid_method;
    r.ua.TimeStepsizeMethod = o.time_method;
    r.ua.UncertaintySolution = o.uncertainty_solution;
    r.out = capture_stdout([&] {
        if (o.memory_limit == 0) {
            readdata(r.ua);
        } else {
            readdata(r.ua, o.memory_limit);
        }
    });
    return r;
}

// Writes the data file and reads it.
inline ReadResult read_text(const TempDir& dir, const std::string& text, const ReadOptions& o,
                            const std::string& name = "data.dat") {
    return run_readdata(dir.write(name, text), o);
}

}  // namespace velkor::testing_support
