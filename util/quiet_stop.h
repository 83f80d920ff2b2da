// The orderly end of a program run: every stop of the programs ends here, with the exit status that says
// how the run ended.
//
// Flushes standard output, standard error and every open C stream, then ends the process with the status.
// A normal end whose standard output could not be written (found when it is flushed here, or by any
// earlier write) becomes an incomplete one, with a line on standard error.
// Text written through a C++ file stream must be flushed or closed by its owner before the stop: such
// streams are not reachable from here.
#pragma once

namespace velkor {

// Exit statuses of both programs, so that scripts and batch jobs can tell a failed run from a good one.
enum class StopStatus : int {
    normal = 0,        // the normal end, and the help text
    error = 1,         // a stop after an error message (bad input of any kind, an internal guard)
    incomplete = 2,    // the run finished without an output it should have written: a file or the screen
                       // report that could not be written, or a plot program that ended with an error status
    cannot_run = 124,  // an external program (gnuplot, epstopdf) cannot be started
};

[[noreturn]] void quiet_stop(StopStatus status);

}  // namespace velkor
