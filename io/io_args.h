// The command line of velkor: the INI input file and an output format that overrides the input file's.
#pragma once

#include <span>
#include <string>

namespace velkor {

// The five lines of the usage text, each ending in a line feed.
std::string velkor_usage_text();

// Scans the arguments (without the program name) by position and updates the two texts: "-i"/"--input"
// and "-o"/"--output" (any case) take the next argument as the input file or the output format; a
// positional first argument is the input file, and a positional argument right after the argument that gave
// the input file is the output format; other positional arguments are ignored. A blank argument ends the
// scan. Values are stored as given (the output format is matched later). Returns true when a help option
// ("-h", "--help", "-?", any case) was met: the scan stops there.
bool scan_args(std::span<const std::string> args, std::string& inputfile, std::string& outputformat);

// scan_args on the process's arguments; on a help option the usage text goes to standard output and the
// program stops quietly (exit status 0).
void io_get_args(std::span<const std::string> args, std::string& inputfile, std::string& outputformat);

}  // namespace velkor
