// The INI input file of velkor: the study options of section "Velkor" read into the run object.
#pragma once

#include <string_view>

#include "io/io.h"

namespace velkor {

// Reads the keys of section "Velkor" (a missing key keeps the current value), applies the output and
// input format names through set, checks the procedure version and the options that would make the run
// unusable, normalises the thread count and reconciles the output format with FIELD and unsteady input.
// status: 0 accepted; 1 missing or malformed file, or the errno of a failed open ("Error opening input
// file" and the code are printed), also 1 for a file that holds a NUL byte (with its own message); −1 a
// rejected option (its message block is printed). Runs on the main thread at start-up.
void readiniinput(ua_type& ua, std::string_view filename, int& status);

// The thread count for a requested value and the runtime's maximum m: a value below 1 counts back from m
// (0 all threads, −1 all but one), never below 1; a larger value is capped at m.
int normalise_threads(int requested, int available);

}  // namespace velkor
