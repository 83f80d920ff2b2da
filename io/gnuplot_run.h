// The runs of the external programs after the gnuplot script is complete: one gnuplot run makes every plot
// of the run; for TEX and PDF output one epstopdf run per variable turns its eps or ps picture into pdf.
//
// The programs are started without a shell, from an argument vector (the program is searched in PATH), and
// awaited. File names come from data-file headers and the INI file: in a shell command line they could run
// any command. A non-zero exit status of a program (a plot it could not make) does not stop the run; the runs
// return it, so that the run can end with the status of a missing output. A program that ends with status 0
// has not always made its plots (a full disk may leave them empty or cut short without a word), and one that
// ends with an error status may have stopped before some of them or in the middle of one: after every run,
// whatever its status, every plot file it was asked to make is looked at (plot_files.h), and one that is
// missing, empty or cut short is named in a line "WARNING: plot <file> not made: gnuplot left it empty" (or
// "did not write it", "left it cut short"; "epstopdf" for a pdf) and counts as a missing output. A program
// that cannot be started, or whose child reports it as not found (exit status 127), ends the process with a
// message on standard error and exit status 124; standard output, standard error and every open file channel
// (the TeX table among them) are flushed first, so nothing written before is lost.
#pragma once

#include "io/gnuplot.h"
#include "io/io.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// One run of an external program.
struct ExternalCommand {
    std::vector<std::string> argv;  // argv[0] is the program, searched in PATH
    std::string fontpath;           // given to the program as GDFONTPATH when not empty
    std::string text;               // the command as a shell line would read, for messages
};

// gnuplot on the script: {"gnuplot", "plot_kvr.gplot"}, with "-persist" before the script for WIN. Text:
// "gnuplot " + option + " " + script ("gnuplot  plot_kvr.gplot" without option), preceded by
// "export GDFONTPATH=<dir>;" when a font directory is given.
ExternalCommand gnuplot_command(int outformat, std::string_view fontpath = {});

// epstopdf on one plot file: {"epstopdf", file} (TEX), {"epstopdf", "--autorotate=PageByPage", file} (PDF).
ExternalCommand epstopdf_command(int outformat, std::string_view plotfile);

// TrueType font directories for drevane's plots, tried in this order.
inline constexpr std::array<std::string_view, 2> gnuplot_font_dirs = {"/usr/share/fonts/truetype/orvaly-corefonts",
                                                                      "/usr/share/fonts/msttcorefonts"};
// The first of the directories that exists (the names tested literally), or empty.
std::string gnuplot_fontpath(std::span<const std::string_view> dirs);

// Starts the command and waits for it; returns its exit status (−1 when a signal ended it, 0 when it cannot
// be awaited and its status is unknown). Flushes standard output and standard error first. A command that
// cannot be run does not return (see above).
int run_command(const ExternalCommand& command);

// velkor, steady data: " Running gnuplot...", gnuplot on the script (-persist for WIN), and the plot files of
// the script looked at (for TEX the .tex and the .eps of each); then for TEX and PDF, per variable in order
// (one left out of the analysis too, whose plot shows its data), but for the variables in `left_out` (whose
// plots are not in the script) and those whose eps or ps picture gnuplot did not make whole (only their old
// pdf is deleted, when there is one), its "Converting ... to pdf" line, the old pdf deleted, epstopdf, the pdf
// looked at, and the eps or ps file deleted when epstopdf ended with status 0 and the pdf is whole. Nothing
// for TEC, FILES and FIELD input. A script that could not be written whole runs nothing (not gnuplot, which
// would plot what the script holds, an earlier run's blocks among it, nor any step of the conversion): the
// line "WARNING: plots not made: the gnuplot script plot_kvr.gplot could not be written" instead. True when
// every program run ended with exit status 0 and left its plot files whole (also when none ran because the
// format makes no plots); false when the script failed.
bool io_do_gnuplot(const ua_type& ua, const GnuplotScript& script, std::span<const int> left_out = {});

// One of drevane's plots: the variable's name as the screen shows it, and the root of its file names
// (gnu_<file_root>.eps), which the caller makes safe as a file name.
struct IterrPlot {
    std::string name;
    std::string file_root;
};

// drevane: " Running gnuplot...", gnuplot with GDFONTPATH set to the first font directory that exists, and
// its plot files looked at as in io_do_gnuplot; for TEX per plot (but those whose picture gnuplot did not
// make whole) its "Converting eps to pdf for variable <name>..." line, one epstopdf run on "gnu_" +
// file_root + ".eps" and its pdf looked at, without any deletion. A script that could not be written whole
// runs nothing, as in io_do_gnuplot. True when every program run ended with exit status 0 and left its plot
// files whole; false when the script failed.
bool io_do_gnuplot_iterr(int outformat, const GnuplotScript& script, std::span<const IterrPlot> plots);

}  // namespace velkor
