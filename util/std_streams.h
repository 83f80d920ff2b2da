// The three standard streams of a program run: descriptors 0, 1 and 2 held open from the start.
//
// A program started with one of them closed (`velkor wing.ini >&-`) would hand that number to the first
// file it opens: the screen report or the error lines would then be written into an output file, and a
// started program (gnuplot, epstopdf) would inherit the file as its own standard stream. Both programs
// therefore call std_streams_open first thing in main, before anything else opens a file.
#pragma once

namespace velkor {

// Opens every one of the descriptors 0, 1 and 2 that is closed on the null device: read-only for 0,
// write-only for 1 and 2. A standard output that was closed is a screen report that cannot be written:
// its C++ stream is marked bad, so that the run's normal end becomes the end of a run that lost an output
// (quiet_stop). When the null device cannot be opened, the run stops with status 1 after a line on
// standard error (where that is open). `null_device` is "/dev/null" except in tests.
void std_streams_open(const char* null_device = "/dev/null");

}  // namespace velkor
