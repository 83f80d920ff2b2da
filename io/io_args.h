// The command line of velkor: the INI input file and an output format that overrides the input file's.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace velkor {

// The five lines of the usage text, each ending in a line feed.
std::string velkor_usage_text();

// Why an argument of the command line is not used.
enum class UnusedArgument {
    misplaced,    // a positional argument that is neither the input file nor the output format
    replaced,     // an input file or output format that a later argument replaces
    dropped,      // an input file or output format that a later -i or -o without a value (the last argument,
                  // or one before a blank argument) drops
    after_blank,  // an argument after the blank argument that ends the scan
};

struct ArgumentNotUsed {
    std::size_t index;  // in the arguments, from 0
    UnusedArgument why;
    std::size_t option = 0;  // dropped: the index of the option without a value
};

struct ArgsScan {
    bool help = false;                    // a help option was met: the scan stopped there
    std::vector<ArgumentNotUsed> unused;  // in the order of the arguments; empty after a help option
};

// Scans the arguments (without the program name) by position and updates the two texts: "-i"/"--input"
// and "-o"/"--output" (any case) take the next argument as the input file or the output format; a
// positional first argument is the input file, and a positional argument right after the argument that gave
// the input file is the output format; other positional arguments are not used. Later options replace
// earlier values; an option without a value (at the end, or before a blank argument) sets its value blank,
// so that an earlier input file or output format is dropped. A blank argument ends the scan; the arguments
// after it are not used. Values are stored as given (the output format is matched later). A help option
// ("-h", "--help", "-?", any case) stops the scan. Returns whether a help option was met and which arguments
// the rule did not use, and why. The option names themselves and a blank argument are never counted as not
// used.
ArgsScan scan_args(std::span<const std::string> args, std::string& inputfile, std::string& outputformat);

// scan_args on the process's arguments; on a help option the usage text goes to standard output and the
// program stops quietly (exit status 0). Otherwise every argument that is not used is named in one WARNING
// line on standard output, and the run goes on.
void io_get_args(std::span<const std::string> args, std::string& inputfile, std::string& outputformat);

}  // namespace velkor
