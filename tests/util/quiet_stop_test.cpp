#include "util/quiet_stop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace velkor {
namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stop ends with the status it is given and loses nothing that was written to standard output
// (through C++ and C streams alike), to standard error or to another open C stream.
TEST(QuietStop, FlushesOutputAndExitsWithItsStatus) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("velkor_quiet_stop_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const auto screen = dir / "screen.txt";
    const auto errors = dir / "errors.txt";
    const auto file = dir / "file.txt";
    struct Case {
        StopStatus status;
        int code;
    };
    for (const Case c : {Case{StopStatus::normal, 0}, Case{StopStatus::error, 1}, Case{StopStatus::incomplete, 2},
                         Case{StopStatus::cannot_run, 124}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EXIT(
            {
                if (std::freopen(screen.c_str(), "w", stdout) == nullptr) std::abort();
                if (std::freopen(errors.c_str(), "w", stderr) == nullptr) std::abort();
                std::FILE* f = std::fopen(file.c_str(), "w");
                if (f == nullptr) std::abort();
                std::fputs("unflushed file line\n", f);
                std::cout << "through cout\n";
                std::fputs("through stdout\n", stdout);
                std::cerr << "through cerr\n";
                quiet_stop(c.status);
            },
            ::testing::ExitedWithCode(c.code), "");
        EXPECT_EQ(slurp(screen), "through cout\nthrough stdout\n");
        EXPECT_EQ(slurp(errors), "through cerr\n");
        EXPECT_EQ(slurp(file), "unflushed file line\n");
    }
    std::filesystem::remove_all(dir);
}

// Standard output that could not take what was written (a full disk): a normal end becomes the end of a
// run that lost an output, with a line on standard error; the other statuses stay.
TEST(QuietStop, LostScreenOutputTurnsANormalEndIntoAnIncompleteOne) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const auto errors = std::filesystem::temp_directory_path() /
                        ("velkor_quiet_stop_full_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    struct Case {
        StopStatus status;
        int code;
        std::string err;
    };
    const std::string lost = " Error: standard output could not be written: the screen report is incomplete\n";
    for (const Case& c : {Case{StopStatus::normal, 2, lost}, Case{StopStatus::error, 1, ""},
                          Case{StopStatus::incomplete, 2, ""}, Case{StopStatus::cannot_run, 124, ""}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EXIT(
            {
                if (std::freopen("/dev/full", "w", stdout) == nullptr) std::abort();
                if (std::freopen(errors.c_str(), "w", stderr) == nullptr) std::abort();
                std::cout << "a screen line\n";
                quiet_stop(c.status);
            },
            ::testing::ExitedWithCode(c.code), "");
        EXPECT_EQ(slurp(errors), c.err);
    }
    std::filesystem::remove(errors);
}

}  // namespace
}  // namespace velkor
