#include "apps/velkor/velkor_main.h"
#include "util/std_streams.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // First of all, so that no file of the run takes the number of a closed standard stream.
    velkor::std_streams_open();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    velkor::velkor_main(args);
}
