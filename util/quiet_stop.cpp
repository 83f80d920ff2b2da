#include "util/quiet_stop.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace velkor {

void quiet_stop() {
    std::cout.flush();
    std::clog.flush();
    std::fflush(nullptr);
    std::exit(0);
}

}  // namespace velkor
