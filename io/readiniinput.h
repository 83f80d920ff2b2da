// The INI input file of velkor: the study options of section "Velkor" read into the run object.
#pragma once

#include <string_view>

#include "io/io.h"

namespace velkor {

// Reads the keys of section "Velkor" (a missing key keeps the current value), applies the output and input format
// names through set, names the lines of the file it does not use in WARNING lines (keys it does not know, keys
// given again, further or missing sections "Velkor"), checks the procedure version and the options that would make
// the run unusable, normalises the thread count and reconciles the output format with FIELD and unsteady input.
// status: 0 accepted; 1 missing or malformed file, or the errno of a failed open ("Error opening input
// file" and the code are printed), also 1 for a file that holds a NUL byte (with its own message); −1 a
// rejected option (its message block is printed). Runs on the main thread at start-up.
void readiniinput(ua_type& ua, std::string_view filename, int& status);

// FIELD and unsteady data have Tecplot or FILES outputs only. For another output format (a plot format)
// writes the warning of the data kind (an empty line, the text, an empty line; the FIELD one for unsteady
// FIELD data) and returns the format that the INI reader puts in its place: FILES for FIELD data, TEC for
// unsteady data. Returns the output format unchanged, without a warning, when the data can take it. The
// format given on the command line gets the warning too but stays in force.
int output_format_warning(const ua_type& ua);

// The thread count for a requested value and the runtime's maximum m: a value below 1 counts back from m
// (0 all threads, −1 all but one), never below 1; a larger value is capped at m.
int normalise_threads(int requested, int available);

}  // namespace velkor
