#include "io/io_args.h"

#include "util/console.h"
#include "util/quiet_stop.h"
#include "util/stringfunctions.h"

#include <string_view>

namespace velkor {
namespace {

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Argument i (1-based); a position beyond the last argument gives a blank text.
std::string argument(std::span<const std::string> args, std::size_t i) {
    return i >= 1 && i <= args.size() ? args[i - 1] : std::string();
}

}  // namespace

std::string velkor_usage_text() {
    return "usage: velkor [[-i|--input] <inputfilename>] [[-o|--output] <outputformat>]\n"
           "\n"
           "<inputfilename>: name of the input file (default = input_kvr.ini)\n"
           "<outputformat>:  output format (PS,PNG,TEX,WIN,TEC,PDF, FILES overrides input file)\n"
           "\n";
}

bool scan_args(std::span<const std::string> args, std::string& inputfile, std::string& outputformat) {
    std::size_t i = 1;
    std::size_t n = 0;  // position of the argument that gave the input file
    for (;;) {
        const std::string arg = argument(args, i);
        if (blank(arg)) return false;
        // Trailing blanks removed and upper-cased; a leading blank stays, so " -h" is no option.
        const std::string option = str_upcase(arg);
        std::string last = arg;
        if (option == "--HELP" || option == "-H" || option == "-?") return true;
        if (option == "-I" || option == "--INPUT") {
            ++i;
            last = argument(args, i);
            inputfile = last;
            n = i;
        } else if (option == "-O" || option == "--OUTPUT") {
            ++i;
            last = argument(args, i);
            outputformat = last;
        } else {
            if (i == 1) {
                inputfile = arg;
                n = 1;
            }
            if (i == n + 1) outputformat = arg;
        }
        ++i;
        if (blank(last)) return false;
    }
}

void io_get_args(std::span<const std::string> args, std::string& inputfile, std::string& outputformat) {
    if (scan_args(args, inputfile, outputformat)) {
        out_text(velkor_usage_text());
        quiet_stop(StopStatus::normal);
    }
}

}  // namespace velkor
