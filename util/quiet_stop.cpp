#include "util/quiet_stop.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace velkor {

void quiet_stop(StopStatus status) {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
    // Standard output that could not take the screen report (a full disk, a closed output) has lost an
    // output of the run: a run that would end normally ends with the status of a missing output. The error
    // state of the stream stays set from the first failed write, so a loss at any time is found here; a
    // standard output that was closed at the start has its C++ stream marked bad by std_streams_open.
    if (status == StopStatus::normal && (std::ferror(stdout) != 0 || std::cout.bad())) {
        std::fputs(" Error: standard output could not be written: the screen report is incomplete\n", stderr);
        std::fflush(stderr);
        status = StopStatus::incomplete;
    }
    std::exit(static_cast<int>(status));
}

}  // namespace velkor
