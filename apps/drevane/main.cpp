// drevane: the iterative error of every quantity of a convergence history. The program's steps live in
// the library drevane_app; this only starts them.
#include "apps/drevane/drevane_main.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return velkor::drevane_program(args, std::cin);
}
