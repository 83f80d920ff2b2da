// drevane's input: the three arguments (from the command line or asked for on the terminal) and the
// convergence-history file.
//
// The history file: an optional header, then one data line per iteration with the iteration number and
// one value per variable, separated by blanks (commas separate numbers too). Comments ("#", "!", "//" to
// the end of the line) and blank lines are passed over. Header, two kinds:
//   ## <anything>                        TITLE= <anything>
//   ## Counter <name> <name> ...         VARIABLES= "Counter" "<name>" "<name>" ...
// The "##" lines are comments for the data; the TITLE=/VARIABLES= lines are passed over where the first
// data line is sought. Names are taken from the header only when the file's root name holds CHANGE, FORCE
// or MOMENT (a history of the solver's residual changes, forces or moments, whose result names become TeX
// labels); other histories number their variables 1, 2, ….
//
// A step that ends the run returns a RunStatus; the caller turns it into the stop.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

enum class RunStatus {
    go_on,        // the run continues
    done,         // the usage text is written: the run ends (exit status 0)
    error,        // an error message is written on standard output: the run ends (exit status 1)
    input_error,  // an answer or a data line is not a number: one line on standard error, exit status 1
};

// The state of one run: what the arguments and the history reader set up, and what the analysis derives.
// Data lines i = 0 … niter−1 and variables j = 0 … nvar−1; the numbers a user sees are 1-based counts.
struct DrevaneRun {
    std::string datafile;      // as given or answered, ".dat" appended when only that name exists
    std::string root;          // io_getfilenameroot of the data file: first part of every output name
    bool changes = false;      // the root, upper-cased, holds CHANGE: the history holds changes already
    std::int32_t itbegin = 0;  // first iteration number that may enter a fit
    bool auto_mode = false;    // tolerance "auto" in any case
    double tolerance = 0.0;    // the given tolerance; tiny in auto mode

    int nvar = 0;                      // words of the first data line minus 1
    std::vector<std::string> VARNAME;  // TeX labels from the header (whole), or "1", "2", …
    bool varnames = false;             // the labels come from the header
    int niter = 0;                     // number of data lines
    std::vector<std::int32_t> IT;      // iteration number of each data line
    std::vector<double> PHI;           // niter × nvar, column by column: at(PHI, niter, i, j)
    std::vector<double> DPHI;          // change per iteration, same shape

    int nskip = 0;  // data lines before the first one whose iteration number is at least itbegin
};

// The six lines of the usage text, each ending in a line feed.
std::string drevane_usage_text();

// True for "--HELP", "-H", "-?", "/H", "/?" after upper-casing and removing trailing blanks.
bool drevane_help_word(std::string_view argument);

// The three arguments (data file, it_0, tolerance; the program name not included), each asked for on `in` when
// missing or blank, the ".dat" fallback for the data file, and the echo lines. A help word: the usage text and
// done. Each argument after the third is named in a WARNING line first, and not used. A data file that does not
// exist: its message and error. `in` ending at a prompt: input_error with the message in `error`. it_0 and the
// tolerance, as arguments or as answers (the first answer line that is not blank; an argument of blanks alone is
// asked for), are taken only when the whole text, blanks around it aside, is one number (str_wholetoint,
// str_wholetodouble) or, for the tolerance, "auto" in any letter case. An argument that is not: its refusal on
// standard output and error; an answer that is not: input_error.
RunStatus drevane_arguments(std::span<const std::string> args, std::istream& in, DrevaneRun& run,
                            std::string& error);

// Reads the history file run.datafile: the number of variables, the labels, the number of data lines, the
// iteration numbers and values, with the echo lines nvar, varnames, niter. A file that cannot be opened or
// read, that holds no data line, or whose first data line holds a single word (no variable): its message
// and error. A data line with a word that is not a number, a
// "/" or an empty item, or fewer than 1 + nvar numbers: input_error with the message in `error`.
RunStatus drevane_read_history(DrevaneRun& run, std::string& error);

}  // namespace velkor
