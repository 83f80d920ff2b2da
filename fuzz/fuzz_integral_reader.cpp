// Fuzz target of the INTEGRAL data-file reader: the first byte chooses the options (fuzz_support.h), the
// rest is the data file. A reading may end in a message, never in a crash, a hang, a sanitizer report or
// an inconsistent object with dataok set.
#include "fuzz_support.h"
#include "io/io.h"
#include "io/readdata.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velkor;
    if (size < 1) return 0;
    const std::string file = fuzzing::work_dir() + "/data.dat";
    fuzzing::write_bytes(file, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    ua_type ua;
    initialize(ua, "fuzz");
    fuzzing::set_options(ua, data[0]);
    ua.DatafileName = file;
    readdata(ua, std::size_t{4} << 20);
    fuzzing::check_read_object(ua);
    return 0;
}
