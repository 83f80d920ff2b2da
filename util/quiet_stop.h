// The orderly end of a program run: every stop of the programs, also after an error message, ends here.
//
// Flushes standard output and every open C stream, then ends the process with exit status 0. Text written
// through a C++ file stream must be flushed or closed by its owner before the stop: such streams are
// not reachable from here.
#pragma once

namespace velkor {

[[noreturn]] void quiet_stop();

}  // namespace velkor
