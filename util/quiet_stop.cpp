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
    std::exit(static_cast<int>(status));
}

}  // namespace velkor
