// The data-file readers of velkor: the INTEGRAL data file (a table of solutions) and the FIELD input (a
// master file that lists one Tecplot point file per solution).
//
// readdata counts the solutions, finds out whether the file lists them finest or coarsest first, sizes the
// run object once (io_construct), stores the solutions finest grid first, turns the grid (and time) column
// into relative step sizes and sets dataok. FIELD input: the master file's rows and the names of the first
// point file are checked before the run object is sized; then every point file is read. Every fault of the file ends in a message on standard output and
// dataok false; values stored before the fault stay in the object.
#pragma once

#include <cstddef>

namespace velkor {

struct ua_type;

// Reads the file DatafileName as io_option_input says (INTEGRAL or FIELD), with IsUnsteady,
// GridStepsizeMethod, TimeStepsizeMethod and UncertaintySolution as the INI reader set them. The arrays of
// the run object may take at most the machine's physical memory.
void readdata(ua_type& ua);

// The same with an upper bound on the bytes the run object's arrays may take: data that need more are
// reported as arrays that cannot be allocated.
void readdata(ua_type& ua, std::size_t memory_limit);

}  // namespace velkor
