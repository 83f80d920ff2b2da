// drevane: the iterative error of every quantity of a flow solver's convergence history (the change per
// iteration over the last iterations). The main program, as the sequence of its steps.
#pragma once

#include "util/quiet_stop.h"

#include <istream>
#include <span>
#include <string>

namespace velkor {

// Start-up: the program line, the banner, the platform line, the compiler line and an empty line.
void drevane_startup_lines();

// The whole program on the arguments (without the program name) and the prompt answers on `in`: start-up,
// arguments, history, changes, start line, analysis, plots. Returns normal, or incomplete when an output
// file could not be written, a variable was left out with an ERROR line, or gnuplot ended with an error
// status or left a plot file missing, empty or cut short; the caller ends with it (quiet_stop). The other ends
// do not return: exit status 0 after the usage text, 1 after an error message on standard output or one line
// on standard error for an answer or data line that is not a number, 124 when gnuplot cannot be run.
StopStatus drevane_program(std::span<const std::string> args, std::istream& in);

}  // namespace velkor
