// Writing an output file whole, with the report of a failed write that every writer of the io module shares.
#pragma once

#include <string>
#include <string_view>

namespace velkor {

// The two free-format lines on standard output for a file that could not be opened or written:
// "Error opening output file <name>" and "Error code =" with the code.
void report_open_error(std::string_view name, int code);

// Writes the text as the whole file `name` (created or replaced); on failure reports it as above. Returns 0
// or the error code.
int write_output_file(const std::string& name, std::string_view text);

}  // namespace velkor
