#include "util/std_streams.h"

#include "util/console.h"
#include "util/quiet_stop.h"

#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

namespace velkor {
namespace {

bool closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// Opens the null device on `fd`. The descriptors below it are open, so the open returns `fd` itself; the
// move by dup2 only guards that assumption.
bool open_null_on(int fd, const char* null_device) {
    const int got = ::open(null_device, fd == 0 ? O_RDONLY : O_WRONLY);
    if (got < 0) return false;
    if (got == fd) return true;
    const bool moved = ::dup2(got, fd) == fd;
    ::close(got);
    return moved;
}

}  // namespace

void std_streams_open(const char* null_device) {
    static constexpr const char* names[3] = {"standard input", "standard output", "standard error"};
    for (int fd = 0; fd <= 2; ++fd) {
        if (!closed(fd)) continue;
        if (!open_null_on(fd, null_device)) {
            err_free("Error: " + std::string(names[fd]) + " is closed and cannot be opened on " +
                     std::string(null_device));
            quiet_stop(StopStatus::error);
        }
        if (fd == 1) std::cout.setstate(std::ios::badbit);
    }
}

}  // namespace velkor
