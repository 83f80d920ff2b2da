// Shared by the reader fuzz targets: a private folder for the files an input becomes, and the checks of
// what a reading that reports success must have stored.
#pragma once

#include "io/io.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace velkor::fuzzing {

// A folder of this process under the temporary folder, removed when the fuzzer ends.
struct WorkDir {
    std::string path;
    WorkDir() {
        path = (std::filesystem::temp_directory_path() / "velkor_fuzz_XXXXXX").string();
        if (mkdtemp(path.data()) == nullptr) std::abort();
    }
    ~WorkDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::string& work_dir() {
    static const WorkDir dir;
    return dir.path;
}

inline void write_bytes(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
}

// The options of one reading from one byte: unsteady data (bit 0), GridStepsizeMethod (bits 1-3),
// TimeStepsizeMethod (bits 4-5), UncertaintySolution (bits 6-7).
inline void set_options(ua_type& ua, std::uint8_t b) {
    static constexpr int grid[8] = {-2, -1, 0, 1, 2, 3, -1, 3};
    static constexpr int time[4] = {-1, 0, 1, -2};
    static constexpr int reported[4] = {1, 0, 2, 7};
    ua.IsUnsteady = (b & 1) != 0;
    ua.GridStepsizeMethod = grid[(b >> 1) & 7];
    ua.TimeStepsizeMethod = time[(b >> 4) & 3];
    ua.UncertaintySolution = reported[(b >> 6) & 3];
}

// A reading that set dataok must leave a consistent object: enough solutions, finite step sizes of at
// least 1 with the finest 1 (steady data sorted finest first), the reported row inside the data, nresults
// 0 or 2 … nphi, names without blanks, finite values. Anything else is a fault of the reader.
inline void check_read_object(const ua_type& ua) {
    if (!ua.dataok) return;
    const auto fault = [] { __builtin_trap(); };
    const std::size_t nphi = static_cast<std::size_t>(ua.nphi);
    if (ua.nphi < ua.nphimin || ua.nphimin < 3) fault();
    if (ua.h.size() != nphi || (ua.IsUnsteady && ua.t.size() != nphi)) fault();
    double hmin = ua.h[0];
    for (std::size_t k = 0; k < nphi; ++k) {
        if (!std::isfinite(ua.h[k]) || ua.h[k] < 1.0) fault();
        if (k > 0 && !ua.IsUnsteady && ua.h[k] < ua.h[k - 1]) fault();
        if (ua.IsUnsteady && (!std::isfinite(ua.t[k]) || ua.t[k] < 1.0)) fault();
        hmin = std::fmin(hmin, ua.h[k]);
    }
    if (hmin != 1.0) fault();
    if (ua.UncertaintySolution < 1 || ua.UncertaintySolution > ua.nphi) fault();
    const std::size_t nc = static_cast<std::size_t>(ncolumns(ua));
    if (ua.io_option_input == io_input_field) {
        if (static_cast<std::int64_t>(ua.nvar) != static_cast<std::int64_t>(ua.nPoints) * ua.nVariables) fault();
        if (ua.coords.size() != nphi * 3 * static_cast<std::size_t>(ua.nPoints)) fault();
        for (double c : ua.coords) {
            if (!std::isfinite(c)) fault();
        }
    }
    if (static_cast<std::size_t>(ua.nvar) != nc || ua.phi.size() != nphi * nc) fault();
    for (std::size_t v = 0; v < nc; ++v) {
        if (ua.iref[v] < 0 || ua.iref[v] >= ua.nphi) fault();
        if (ua.nresults[v] != 0 && (ua.nresults[v] < 2 || ua.nresults[v] > ua.nphi)) fault();
        if (ua.VARNAME[v].find(' ') != std::string::npos) fault();
    }
    for (double p : ua.phi) {
        if (!std::isfinite(p)) fault();
    }
}

}  // namespace velkor::fuzzing
