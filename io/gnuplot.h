// The gnuplot script "plot_kvr.gplot" of both programs: a header written once per run (terminal, sizes,
// fonts, line styles, margins, axes), then one block of plot commands per variable.
//
// The plot commands carry no data: they read the variable's Tecplot data file and select its zones as
// gnuplot data blocks (numbered from 0, separated by one empty line), so the block numbers here follow the
// zone order of the Tecplot writer: Data, Unused data (only when solutions are left out of the fit), Fit,
// Error bar, Exp (only with a reference value).
//
// Names and labels come from data-file headers and are written into gnuplot strings escaped, so that no
// name can end a string early (gnuplot would abort the script, losing every later plot) or run a command
// (gnuplot runs backquoted text inside double quotes). Every single-quoted string built from such a text
// (labels, titles) is written by gnuplot_single_quoted, which also takes a text that begins with a quote.
//
// Every writer opens the script, writes its lines in one go and closes it again. Nothing is written for
// the output formats TEC and FILES, nor for FIELD input, whose plots have no Tecplot data files. The
// writers of one run share a GnuplotScript: the first failed write ends the writing of the script.
#pragma once

#include "io/io.h"

#include <string>
#include <string_view>
#include <vector>

namespace velkor {

inline constexpr std::string_view gnuplot_script_name = "plot_kvr.gplot";

// The text for the inside of a double-quoted gnuplot string: "\" → "\\", '"' → '\"', "`" → "\`".
std::string gnuplot_escape_double(std::string_view text);
// The text for the inside of a single-quoted gnuplot string: "'" → "''".
std::string gnuplot_escape_single(std::string_view text);
// The text as a gnuplot string expression. A text that does not begin with a quote: '<text escaped>'.
// gnuplot takes a leading '' in single quotes for an empty string followed by a stray token, so the
// leading quotes of a text go into a double-quoted string joined by "." to the single-quoted rest:
// 'CD → "'" . 'CD', ''C'D → "''" . 'C''D'; a text of quotes only is the double-quoted string alone ("''").
std::string gnuplot_single_quoted(std::string_view text);

struct GnuplotHeaderArgs {
    bool iterative = false;               // drevane's header: log y axis over [ystart:yend], x label "iteration"
    double ystart = 1e-10;
    double yend = 1.0;
    int inputformat = io_input_integral;  // FIELD input: nothing is written
};

// True when a run with these format codes makes gnuplot plots: not for TEC and FILES, nor for FIELD input.
bool gnuplot_writes_plots(int outformat, int inputformat);

// The script of one run, as its writers have left it. The first write that fails (the script cannot be
// opened, or a write or its close fails) is reported ("Error opening output file plot_kvr.gplot", "Error
// code =") and ends the writing: the later writers write nothing and report nothing, so that no block is
// appended to a script that an earlier run left, and the runs (gnuplot_run.h) start no program on a script
// that is not whole. The plot files that the written blocks ask gnuplot to make are kept, so that the runs
// can look at them once gnuplot has ended.
struct GnuplotScript {
    int error = 0;                        // 0, or the error code of the first failed write
    std::vector<std::string> plot_files;  // the names of the "set output" lines written, in script order
};
bool gnuplot_script_failed(const GnuplotScript& script);

// Every writer returns 0, or the error code of the script's first failed write (reported on standard output
// by the writer that met it); then its lines are missing from the script.

// Creates the script (replacing an old one) and writes the header for the output format code: the terminal
// with its size (PNG in pixels at 300 per inch) and font size (the format's default when font_size < 0),
// the x label, border, the four line styles, key sample length and margins of that format.
int io_w_gnuplot_header(int outformat, GnuplotScript& script, const GnuplotHeaderArgs& args = {});

// Appends the plot block of steady variable ivar (0-based): output file, y label (the name as it stands, in
// TeX math mode for TEX), the solutions, the solutions left out of the fit, the fitted curve titled with its
// order p ("no estimate" for a variable without one), the error bar of the reported solution titled with its
// uncertainty in percent, and the reference point "exp" when there is one.
int io_w_gnuplot(const ua_type& ua, GnuplotScript& script, int ivar);

// Appends drevane's plot block of one variable: the changes per iteration (block 0 of tec_<root>.dat) and
// the fitted decay (block 1), titled "Fit" or "Fit, U=<utext>%" when utext is neither blank nor "-".
// label is the TeX label (drawn in gnuplot's enhanced-text markup outside TEX), root the output root.
int io_w_gnuplot_iterr(int outformat, std::string_view label, std::string_view root, std::string_view utext,
                       GnuplotScript& script);

}  // namespace velkor
