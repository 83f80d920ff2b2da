#include "util/std_streams.h"

#include "util/quiet_stop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace velkor {
namespace {

// True when `fd` is open on the null device with the access mode `mode`.
bool on_null_device(int fd, int mode) {
    struct stat null_device {};
    struct stat opened {};
    if (::stat("/dev/null", &null_device) != 0 || ::fstat(fd, &opened) != 0) return false;
    const int flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) == mode && S_ISCHR(opened.st_mode) &&
           opened.st_rdev == null_device.st_rdev;
}

// In a child process the descriptors are closed, the guard runs, and the run ends normally: every closed
// descriptor is then open on the null device (0 read-only, 1 and 2 write-only), a file opened afterwards
// gets a number above 2, and a standard output that was closed makes the normal end one with status 2 and
// its line on standard error (where that is open). A check that fails ends the child with status 3.
TEST(StdStreamsDeathTest, ClosedDescriptorsAreOpenedOnTheNullDevice) {
    struct Case {
        std::vector<int> closed;
        int status;
        std::string err;  // a pattern of standard error
    };
    const std::vector<Case> cases = {
        {{}, 0, "^$"},
        {{0}, 0, "^$"},
        {{1}, 2, "^ Error: standard output could not be written: the screen report is incomplete\n$"},
        {{2}, 0, "^$"},
        {{1, 2}, 2, "^$"},
        {{0, 1, 2}, 2, "^$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.closed));
        EXPECT_EXIT(
            {
                for (const int fd : c.closed) ::close(fd);
                std_streams_open();
                for (const int fd : c.closed) {
                    if (!on_null_device(fd, fd == 0 ? O_RDONLY : O_WRONLY)) ::_exit(3);
                }
                const int next = ::open("/dev/null", O_RDONLY);
                if (next <= 2) ::_exit(3);
                quiet_stop(StopStatus::normal);
            },
            ::testing::ExitedWithCode(c.status), c.err);
    }
}

// A null device that cannot be opened for a closed descriptor stops the run with status 1 and a line that
// names the stream; it is not needed while every descriptor is open.
TEST(StdStreamsDeathTest, ANullDeviceThatCannotBeOpenedStopsTheRun) {
    EXPECT_EXIT(
        {
            ::close(1);
            std_streams_open("/nonexistent/null");
            quiet_stop(StopStatus::normal);
        },
        ::testing::ExitedWithCode(1),
        "^ Error: standard output is closed and cannot be opened on /nonexistent/null\n$");
    EXPECT_EXIT(
        {
            std_streams_open("/nonexistent/null");
            quiet_stop(StopStatus::normal);
        },
        ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace velkor
