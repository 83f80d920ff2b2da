// Fuzz target of the FIELD reader: the first byte chooses the options (fuzz_support.h); the rest is the
// master file and up to eight point files, separated by lines "%%". The point files are p1.dat … p8.dat in
// the target's folder, which the master file writes as "@" ("@/p1.dat"). A reading may end in a message,
// never in a crash, a hang, a sanitizer report or an inconsistent object with dataok set.
#include "fuzz_support.h"
#include "io/io.h"
#include "io/readdata.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velkor;
    constexpr std::size_t max_point_files = 8;
    if (size < 1) return 0;
    const std::string& dir = fuzzing::work_dir();
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t sep = rest.find("\n%%\n");
        if (sep == std::string_view::npos || parts.size() == max_point_files) {
            parts.push_back(rest);
            break;
        }
        parts.push_back(rest.substr(0, sep + 1));
        rest.remove_prefix(sep + 4);
    }
    std::string master;
    for (char c : parts[0]) {
        if (c == '@') {
            master += dir;
        } else {
            master += c;
        }
    }
    fuzzing::write_bytes(dir + "/master.dat", master);
    for (std::size_t i = 1; i <= max_point_files; ++i) {
        const std::string name = dir + "/p" + std::to_string(i) + ".dat";
        if (i < parts.size()) {
            fuzzing::write_bytes(name, parts[i]);
        } else {
            ::unlink(name.c_str());
        }
    }
    ua_type ua;
    initialize(ua, "fuzz");
    fuzzing::set_options(ua, data[0]);
    ua.io_option_input = io_input_field;
    ua.DatafileName = dir + "/master.dat";
    readdata(ua, std::size_t{4} << 20);
    fuzzing::check_read_object(ua);
    return 0;
}
