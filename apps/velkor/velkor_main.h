// The main program of velkor: start-up lines, command line, INI input file, data file, the parallel
// analysis, and the output phase with its five output points (A: TeX table opened; B: gnuplot script begun;
// C: steady per-variable outputs and the gnuplot run; D: unsteady per-variable outputs; E: TeX table closed
// and FIELD result files written).
#pragma once

#include <span>
#include <string>

namespace velkor {

// Runs velkor with the command-line arguments (without the program name). Every end is the quiet stop:
// exit status 0 at the normal end and after the help text, 1 after an error message, 2 at the end of a run
// that could not write an output file, whose gnuplot or epstopdf run ended with an error status or that left
// a plot file missing, empty or cut short; an external program that cannot be started ends the process with
// status 124.
[[noreturn]] void velkor_main(std::span<const std::string> args);

}  // namespace velkor
