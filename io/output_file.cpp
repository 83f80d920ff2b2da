/*
 * Writes a text as a whole file; a nonzero write_file code is reported on standard output, then
 * returned.
 */
#include "io/output_file.h"

#include "util/console.h"
#include "util/file_channels.h"

namespace velkor {

void report_open_error(std::string_view name, int code) {
    std::string text = fmt_free("Error opening output file " + std::string(name));
    // Both lines go out together in one out_text call.
    text.push_back('\n');
    text += fmt_free("Error code =", code);
    text.push_back('\n');
    out_text(text);
}

int write_output_file(const std::string& name, std::string_view text) {
    const int code = write_file(name, text);
    if (code != 0) report_open_error(name, code);
    return code;
}

}  // namespace velkor
