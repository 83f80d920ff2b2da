// drevane: the iterative error of every quantity of a convergence history. The program's steps live in
// the library drevane_app; this only starts them and ends with their status.
#include "apps/drevane/drevane_main.h"
#include "util/quiet_stop.h"
#include "util/std_streams.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // First of all, so that no file of the run takes the number of a closed standard stream.
    velkor::std_streams_open();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    // The stop also finds a screen report that standard output could not take.
    velkor::quiet_stop(velkor::drevane_program(args, std::cin));
}
