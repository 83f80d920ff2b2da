#include "apps/drevane/drevane_history.h"

#include "io/io.h"
#include "io/io_text.h"
#include "io/labels.h"
#include "io/platform.h"
#include "util/console.h"
#include "util/file_channels.h"
#include "util/fileio.h"
#include "util/fortran_format.h"
#include "util/number_scanner.h"
#include "util/stringfunctions.h"
#include "util/text_trim.h"

#include <algorithm>

namespace velkor {
namespace {

bool blank(std::string_view s) { return trim_right(s).empty(); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Argument i (1-based); a position beyond the last argument gives an empty text.
std::string argument(std::span<const std::string> args, std::size_t i) {
    return i <= args.size() ? args[i - 1] : std::string();
}

// One answer line from the terminal, without its line feed and one carriage return; false at the end of
// the input.
bool answer_line(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string input_ended(std::string_view prompt) {
    return "drevane: standard input ended at the prompt \"" + std::string(prompt) + "\"";
}

// The item a free-format read takes next from the scanner's text: blanks and one separating comma passed
// over, then everything up to a blank, comma or slash. Empty for a null item (a comma where a value should
// stand).
std::string_view next_item_text(const NumberScanner& s) {
    const std::string_view t = s.text;
    std::size_t pos = s.pos;
    auto skip_blanks = [&] {
        while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
    };
    skip_blanks();
    if (pos < t.size() && t[pos] == ',' && s.comma_open) {
        ++pos;
        skip_blanks();
    }
    const std::size_t start = pos;
    while (pos < t.size() && t[pos] != ' ' && t[pos] != '\t' && t[pos] != ',' && t[pos] != '/') ++pos;
    if (pos == start && pos < t.size() && t[pos] == '/') return t.substr(pos, 1);
    return t.substr(start, pos - start);
}

// Why a free-format read of a number failed at the item `item`.
std::string bad_item(ScanStatus status, std::string_view item, std::string_view kind) {
    static const FortranLayout slash = fmt_parse(R"fmt(('a "/" where ',A,' is due'))fmt");
    static const FortranLayout empty = fmt_parse("('an empty item where ',A,' is due')");
    static const FortranLayout word = fmt_parse(R"fmt(('"',A,'" is not ',A))fmt");
    if (status == ScanStatus::slash || item == "/") return fmt_str(slash, kind);
    if (item.empty()) return fmt_str(empty, kind);
    return fmt_str(word, item, kind);
}

// The text without the blanks around it: spaces, tabs and line ends, as the number reader passes over them.
std::string_view without_blanks(std::string_view text) {
    static constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The text of an it_0 or tolerance without the blanks around it, in double quotes.
std::string quoted(std::string_view text) {
    std::string out(1, '"');
    out.append(without_blanks(text));
    out.push_back('"');
    return out;
}

// it_0 from a text that must be one number as a whole; false with the reason (after the quoted text)
// when it is not, or when it is a number but no 32-bit integer.
bool itbegin_from(std::string_view text, std::int32_t& itbegin, std::string& why) {
    std::int32_t status = 0;
    itbegin = str_wholetoint(text, &status);
    if (status == 0) return true;
    status = 0;
    str_wholetodouble(text, &status);
    why = status == 0 ? " is beyond the integer range" : " is not a number";
    return false;
}

// The tolerance from a text that must be one number as a whole or "auto" in any letter case (blanks around
// either aside); false when it is neither.
bool tolerance_from(std::string_view text, DrevaneRun& run) {
    const std::string_view word = without_blanks(text);
    run.auto_mode = str_upcase(word) == "AUTO";
    run.tolerance = tiny_value;
    if (run.auto_mode) return true;
    std::int32_t status = 0;
    run.tolerance = str_wholetodouble(word, &status);
    return status == 0;
}

// The next answer line from the terminal that is not blank (a free-format read passes over blank lines).
RunStatus answer(std::istream& in, std::string_view prompt, std::string& line, std::string& error) {
    out_line(prompt);
    for (;;) {
        if (!answer_line(in, line)) {
            error = input_ended(prompt);
            return RunStatus::input_error;
        }
        if (!without_blanks(line).empty()) return RunStatus::go_on;
    }
}

// The next data line of the history, or passes over the lines before the first one: a line that holds
// TITLE= (in any case) or VARIABLES= is a header line. Status as readfileline.
std::string first_data_line(int unit, int& status) {
    for (;;) {
        std::string line = readfileline(unit, status);
        if (status != 0) return line;
        if (!contains(str_upcase(line), "TITLE=") && !contains(line, "VARIABLES=")) return line;
    }
}

// One line of the file as it stands (no comment removal), without a UTF-8 byte-order mark at the start of
// the file and one trailing carriage return.
bool raw_line(int unit, std::string& line) { return io_read_text_line(unit, line) == 0; }

// The names line of the file's header, from its first two lines; empty when there is none.
//   ## ...                      -> line 2 begins with "##": line 2 without every "## Counter"
//   ... TITLE= ...              -> line 2 holds VARIABLES=: line 2 without "VARIABLES=", each "Counter"
//                                  in double quotes and every other double quote becoming a blank
bool header_names(int unit, std::string& names) {
    std::string line1;
    std::string line2;
    if (channel_rewind(unit) != 0 || !raw_line(unit, line1)) return false;
    if (line1.rfind("##", 0) == 0) {
        if (!raw_line(unit, line2) || line2.rfind("##", 0) != 0) return false;
        names = strrep(line2, "## Counter", "");
        return true;
    }
    if (contains(line1, "TITLE=")) {
        if (!raw_line(unit, line2) || !contains(line2, "VARIABLES=")) return false;
        names = strrep(line2, "VARIABLES=", "");
        names = strrep(names, "\"Counter\"", " ");
        names = strrep(names, "\"", " ");
        return true;
    }
    return false;
}

// Closes the history file however the reader ends.
struct ChannelGuard {
    int unit;
    ~ChannelGuard() { channel_close(unit); }
};

// Reads IT and the nvar values of data line i (0-based) from its text; `extra` receives the number of
// values after them, which are ignored.
RunStatus read_data_line(DrevaneRun& run, int i, std::string_view line, std::size_t& extra, std::string& error) {
    static const FortranLayout where = fmt_parse("('drevane: ',A,', data line ',I0,': ',A)");
    auto fail = [&](const std::string& why) {
        error = fmt_str(where, run.datafile, i + 1, why);
        return RunStatus::input_error;
    };
    static const FortranLayout too_few = fmt_parse("(I0,' numbers where ',I0,' are due')");
    const std::int32_t due = run.nvar + 1;
    NumberScanner s(line);
    std::string item(next_item_text(s));
    ScanStatus status = scan_int(s, run.IT[static_cast<std::size_t>(i)]);
    if (status == ScanStatus::end) return fail(fmt_str(too_few, 0, due));
    if (status != ScanStatus::ok) return fail("iteration number: " + bad_item(status, item, "an integer"));
    for (int j = 0; j < run.nvar; ++j) {
        item = next_item_text(s);
        status = scan_double(s, at(run.PHI, run.niter, i, j));
        if (status == ScanStatus::ok) continue;
        if (status == ScanStatus::end) return fail(fmt_str(too_few, j + 1, due));
        return fail(bad_item(status, item, "a number"));
    }
    extra = scan_items_left(s);
    return RunStatus::go_on;
}

}  // namespace

std::string drevane_usage_text() {
    return "usage: drevane <datafile> <it_0> <tolerance>\n"
           "\n"
           "<datafile>:  name of the input data file\n"
           "<it_0>:      starting iteration number\n"
           "<tolerance>: tolerance level (real value or \"auto\")\n"
           "\n";
}

bool drevane_help_word(std::string_view argument) {
    const std::string word = str_upcase(argument);
    return word == "--HELP" || word == "-H" || word == "-?" || word == "/H" || word == "/?";
}

RunStatus drevane_arguments(std::span<const std::string> args, std::istream& in, DrevaneRun& run,
                            std::string& error) {
    static const FortranLayout int_echo = fmt_parse("(A,I0)");
    static const FortranLayout tolerance_echo = fmt_parse("(A,E10.3)");

    const std::string arg1 = argument(args, 1);
    if (!blank(arg1) && drevane_help_word(arg1)) {
        out_text(drevane_usage_text());
        return RunStatus::done;
    }
    // drevane takes three arguments: a later one is named before anything is asked or read, and the run
    // goes on without it.
    for (std::size_t i = 3; i < args.size(); ++i) {
        out_free("WARNING: argument \"" + args[i] +
                 "\" is not used (drevane takes a data file, it_0 and a tolerance)");
    }
    // The file name is taken whole: an answer is not cut to a line length, so a long name is never
    // silently turned into another one.
    std::string name = arg1;
    if (blank(name)) {
        static constexpr std::string_view prompt = "Enter data file name";
        out_line(prompt);
        if (!answer_line(in, name)) {
            error = input_ended(prompt);
            return RunStatus::input_error;
        }
    }
    name = std::string(trim_right(name));
    if (!io_fileexists(name)) {
        const std::string with_extension = name + ".dat";
        if (!io_fileexists(with_extension)) {
            out_line("Error: datafile " + name + " does not exist");
            return RunStatus::error;
        }
        name = with_extension;
    }
    run.datafile = name;
    run.root = io_getfilenameroot(name);
    run.changes = contains(str_upcase(run.root), "CHANGE");

    // it_0 and the tolerance, given as arguments or answered at their prompts, are taken only when their
    // whole text is one number (or, for the tolerance, auto): a text of which a part could be read as a
    // number ("1,5e-3", "5;x") is refused rather than run with another value than the one meant. A refused
    // argument is named on standard output, a refused answer on standard error.
    // An argument of blanks alone is missing, as a blank answer line is.
    const std::string arg2 = argument(args, 2);
    std::string why;
    if (without_blanks(arg2).empty()) {
        static constexpr std::string_view prompt = "Enter starting iteration number";
        std::string line;
        const RunStatus status = answer(in, prompt, line, error);
        if (status != RunStatus::go_on) return status;
        if (!itbegin_from(line, run.itbegin, why)) {
            error = "drevane: standard input, starting iteration number: " + quoted(line) + why;
            return RunStatus::input_error;
        }
    } else if (!itbegin_from(arg2, run.itbegin, why)) {
        out_free("ERROR: it_0 " + quoted(arg2) + why);
        return RunStatus::error;
    }

    static constexpr std::string_view not_tolerance = " is neither a number nor auto";
    const std::string arg3 = argument(args, 3);
    if (without_blanks(arg3).empty()) {
        static constexpr std::string_view prompt = "Enter tolerance (or auto)";
        std::string line;
        const RunStatus status = answer(in, prompt, line, error);
        if (status != RunStatus::go_on) return status;
        if (!tolerance_from(line, run)) {
            error = "drevane: standard input, tolerance: " + quoted(line) + std::string(not_tolerance);
            return RunStatus::input_error;
        }
    } else if (!tolerance_from(arg3, run)) {
        out_free("ERROR: tolerance " + quoted(arg3) + std::string(not_tolerance));
        return RunStatus::error;
    }

    out_line("datafile  = " + run.datafile);
    out_line("changes   = " + str_logicaltostr(run.changes, "english"));
    out_fmt(int_echo, "itbegin   = ", run.itbegin);
    if (run.auto_mode) {
        out_line("tolerance = Auto");
    } else {
        out_fmt(tolerance_echo, "tolerance = ", run.tolerance);
    }
    return RunStatus::go_on;
}

RunStatus drevane_read_history(DrevaneRun& run, std::string& error) {
    static const FortranLayout int_echo = fmt_parse("(A,I0)");
    const std::string& name = run.datafile;

    if (!io_text_file(name)) return RunStatus::error;
    int unit = -1;
    if (channel_open_new(name, ChannelMode::read, unit) != 0) {
        out_free("ERROR: Cannot open data file " + name);
        return RunStatus::error;
    }
    const ChannelGuard guard{unit};

    int status = 0;
    const std::string first = first_data_line(unit, status);
    if (status != 0) {
        out_free("ERROR: Cannot read from data file " + name);
        return RunStatus::error;
    }
    run.nvar = countwords(first) - 1;
    out_fmt(int_echo, "nvar      = ", run.nvar);
    // The columns are counted in blank-separated words: a first data line that gives no value after the
    // iteration number (values joined by commas) has no variable, and a run without one has no result.
    if (run.nvar < 1) {
        out_free("ERROR: data file " + name + " gives no variable: its first data line \"" + first +
                 "\" holds no value after the iteration number (values are separated by blanks)");
        return RunStatus::error;
    }

    // Labels from the header only for the solver's residual changes, forces and moments.
    std::string names;
    const std::string root = str_upcase(run.root);
    run.varnames = false;
    if (run.changes || contains(root, "FORCE") || contains(root, "MOMENT")) {
        if (header_names(unit, names)) {
            names = std::string(trim_left(removedoublespc(names)));
            run.varnames = countwords(names) == run.nvar;
        }
    }
    out_line("varnames  = " + str_logicaltostr(run.varnames, "English"));

    run.VARNAME.assign(static_cast<std::size_t>(run.nvar), std::string());
    for (int j = 0; j < run.nvar; ++j) {
        std::string& label = run.VARNAME[static_cast<std::size_t>(j)];
        if (run.varnames) {
            label = talvora2tex(extractfirstword(names));
        } else {
            label = std::string(trim_right(str_inttostr(j + 1)));
        }
    }

    // Count the data lines: from the first one to the end of the file. A read error ends the run.
    channel_rewind(unit);
    first_data_line(unit, status);
    run.niter = 1;
    for (;;) {
        readfileline(unit, status);
        if (status < 0) break;
        if (status > 0) {
            out_free("ERROR: reading " + name);
            return RunStatus::error;
        }
        ++run.niter;
    }
    out_fmt(int_echo, "niter     = ", run.niter);

    const std::size_t n = static_cast<std::size_t>(run.niter);
    const std::size_t cells = n * static_cast<std::size_t>(run.nvar);
    run.IT.assign(n, 0);
    run.PHI.assign(cells, 0.0);
    run.DPHI.assign(cells, 0.0);

    channel_rewind(unit);
    std::string line = first_data_line(unit, status);
    // Lines with more values than columns are read as the others, but a decimal comma splits a number
    // and shifts every later value: the first such line is named.
    bool warned = false;
    for (int i = 0; i < run.niter; ++i) {
        if (i > 0) line = readfileline(unit, status);
        if (status != 0) {
            out_free("ERROR: reading " + name);
            return RunStatus::error;
        }
        std::size_t extra = 0;
        const RunStatus read = read_data_line(run, i, line, extra, error);
        if (read != RunStatus::go_on) return read;
        if (extra > 0 && !warned) {
            io_w_extra_values_warning(name, "data line", i + 1, static_cast<std::size_t>(run.nvar) + 1, extra);
            warned = true;
        }
    }
    return RunStatus::go_on;
}

}  // namespace velkor
