#include "io/io_args.h"

#include "util/console.h"
#include "util/quiet_stop.h"
#include "util/stringfunctions.h"
#include "util/text_trim.h"

#include <algorithm>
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

ArgsScan scan_args(std::span<const std::string> args, std::string& inputfile, std::string& outputformat) {
    ArgsScan scan;
    std::size_t i = 1;
    std::size_t n = 0;       // position of the argument that gave the input file
    std::size_t format = 0;  // position of the argument that gave the output format
    // The value given at position `from` (0: the start value, which is no argument) gets a new one: from the
    // option at position `option` (0: from a positional argument). An option without a value (the end of the
    // arguments, or a blank argument) gives a blank one: it drops the earlier value rather than replace it.
    auto replaced = [&](std::size_t from, std::size_t option) {
        if (from < 1 || from > args.size()) return;
        if (option > 0 && blank(argument(args, option + 1))) {
            scan.unused.push_back({from - 1, UnusedArgument::dropped, option - 1});
        } else {
            scan.unused.push_back({from - 1, UnusedArgument::replaced});
        }
    };
    // The scan ends at the blank argument at position `blank_at`: every later argument is not used.
    auto end_at = [&](std::size_t blank_at) {
        for (std::size_t later = blank_at + 1; later <= args.size(); ++later) {
            scan.unused.push_back({later - 1, UnusedArgument::after_blank});
        }
        std::sort(scan.unused.begin(), scan.unused.end(),
                  [](const ArgumentNotUsed& a, const ArgumentNotUsed& b) { return a.index < b.index; });
        return scan;
    };
    for (;;) {
        const std::string arg = argument(args, i);
        if (blank(arg)) return end_at(i);
        // Trailing blanks removed and upper-cased; a leading blank stays, so " -h" is no option.
        const std::string option = str_upcase(arg);
        std::string last = arg;
        if (option == "--HELP" || option == "-H" || option == "-?") return {.help = true, .unused = {}};
        if (option == "-I" || option == "--INPUT") {
            replaced(n, i);
            ++i;
            last = argument(args, i);
            inputfile = last;
            n = i;
        } else if (option == "-O" || option == "--OUTPUT") {
            replaced(format, i);
            ++i;
            last = argument(args, i);
            outputformat = last;
            format = i;
        } else {
            bool used = false;
            if (i == 1) {
                inputfile = arg;
                n = 1;
                used = true;
            }
            if (i == n + 1) {
                replaced(format, 0);
                outputformat = arg;
                format = i;
                used = true;
            }
            if (!used) scan.unused.push_back({i - 1, UnusedArgument::misplaced});
        }
        if (blank(last)) return end_at(i);
        ++i;
    }
}

void io_get_args(std::span<const std::string> args, std::string& inputfile, std::string& outputformat) {
    const ArgsScan scan = scan_args(args, inputfile, outputformat);
    if (scan.help) {
        out_text(velkor_usage_text());
        quiet_stop(StopStatus::normal);
    }
    for (const ArgumentNotUsed& a : scan.unused) {
        const std::string quoted = "\"" + args[a.index] + "\"";
        switch (a.why) {
            case UnusedArgument::misplaced:
                out_free("WARNING: argument " + quoted +
                         " is not used (the input file comes first or after -i, the format right after it or "
                         "after -o)");
                break;
            case UnusedArgument::replaced:
                out_free("WARNING: argument " + quoted + " is not used (a later argument replaces it)");
                break;
            case UnusedArgument::dropped:
                // The option as it was matched: without trailing blanks.
                out_free("WARNING: argument " + quoted + " is not used (the " +
                         std::string(trim_right(args[a.option])) + " after it has no value and drops it)");
                break;
            case UnusedArgument::after_blank:
                out_free("WARNING: argument " + quoted + " is not used (a blank argument before it ends the "
                         "command line)");
                break;
        }
    }
}

}  // namespace velkor
