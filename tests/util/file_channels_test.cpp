#include "util/file_channels.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;

class FileChannels : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("velkor_channels_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write_file(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    fs::path dir;
};

// Lines come back without their line feed, also a last line without one; then -1 at the end, and again
// from the start after a rewind.
TEST_F(FileChannels, ReadsLinesRewindsAndEnds) {
    write_file("a.txt", "first\n\nthird line\r\nlast");
    int unit = 0;
    ASSERT_EQ(channel_open_new(path("a.txt"), ChannelMode::read, unit), 0);
    std::string line;
    const std::vector<std::string> expected = {"first", "", "third line\r", "last"};
    for (const std::string& e : expected) {
        ASSERT_EQ(channel_read_line(unit, line), 0);
        EXPECT_EQ(line, e);
    }
    EXPECT_EQ(channel_read_line(unit, line), -1);
    EXPECT_EQ(channel_read_line(unit, line), -1);
    ASSERT_EQ(channel_rewind(unit), 0);
    ASSERT_EQ(channel_read_line(unit, line), 0);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(channel_close(unit), 0);
    EXPECT_FALSE(channel_is_open(unit));
}

// Numbers are handed out lowest first, never 0, 5 or 6; a closed number is free again.
TEST_F(FileChannels, HandsOutFreeNumbersAroundTheStandardStreams) {
    write_file("b.txt", "x\n");
    std::vector<int> units;
    for (int i = 0; i < 6; ++i) {
        int unit = 0;
        ASSERT_EQ(channel_open_new(path("b.txt"), ChannelMode::read, unit), 0);
        units.push_back(unit);
    }
    EXPECT_EQ(units, (std::vector<int>{1, 2, 3, 4, 7, 8}));
    channel_close(3);
    int unit = 0;
    ASSERT_EQ(channel_open_new(path("b.txt"), ChannelMode::read, unit), 0);
    EXPECT_EQ(unit, 3);
    units.push_back(3);
    for (int u : units) channel_close(u);
}

TEST_F(FileChannels, RefusesDirectoriesMissingFilesReservedAndBusyNumbers) {
    int unit = 0;
    EXPECT_EQ(channel_open_new(dir.string(), ChannelMode::read, unit), EISDIR);
    EXPECT_EQ(channel_open_new(path("missing.txt"), ChannelMode::read, unit), ENOENT);
    EXPECT_EQ(unit, 0);
    write_file("c.txt", "x\n");
    EXPECT_EQ(channel_open(5, path("c.txt"), ChannelMode::read), EBADF);
    EXPECT_EQ(channel_open(-1, path("c.txt"), ChannelMode::read), EBADF);
    ASSERT_EQ(channel_open(12, path("c.txt"), ChannelMode::read), 0);
    EXPECT_EQ(channel_open(12, path("c.txt"), ChannelMode::read), EBUSY);
    std::string line;
    EXPECT_EQ(channel_read_line(13, line), EBADF);
    EXPECT_EQ(channel_close(12), 0);
    EXPECT_EQ(channel_close(12), 0);
}

// Write replaces, append adds; flush makes the text visible before the close; close-delete removes the file.
TEST_F(FileChannels, WritesAppendsFlushesAndDeletes) {
    write_file("d.txt", "old content\n");
    ASSERT_EQ(channel_open(20, path("d.txt"), ChannelMode::write), 0);
    ASSERT_EQ(channel_write(20, "one\n"), 0);
    ASSERT_EQ(channel_flush(20), 0);
    {
        std::ifstream in(path("d.txt"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "one\n");
    }
    ASSERT_EQ(channel_close(20), 0);
    ASSERT_EQ(channel_open(20, path("d.txt"), ChannelMode::append), 0);
    ASSERT_EQ(channel_write(20, "two\n"), 0);
    ASSERT_EQ(channel_close(20), 0);
    {
        std::ifstream in(path("d.txt"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "one\ntwo\n");
    }
    ASSERT_EQ(channel_open(20, path("d.txt"), ChannelMode::read), 0);
    EXPECT_EQ(channel_close_delete(20), 0);
    EXPECT_FALSE(fs::exists(path("d.txt")));
}

}  // namespace
}  // namespace velkor

namespace velkor {
namespace {

TEST_F(FileChannels, WritesWholeFiles) {
    ASSERT_EQ(velkor::write_file(path("w.txt"), "a\nb\n"), 0);
    ASSERT_EQ(velkor::write_file(path("w.txt"), "c\n", true), 0);
    std::ifstream in(path("w.txt"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "a\nb\nc\n");
    ASSERT_EQ(velkor::write_file(path("w.txt"), "d\n"), 0);
    std::ifstream again(path("w.txt"));
    std::string replaced((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(replaced, "d\n");
    EXPECT_EQ(velkor::write_file(dir.string(), "x"), EISDIR);
    EXPECT_EQ(velkor::write_file(path("no/such/dir.txt"), "x"), ENOENT);
}

// A write that fails only after its first bytes reached the file, as on a disk that fills up (here a
// file-size limit of 50 bytes, with the signal it raises ignored): a channel's write lands in its buffer and
// succeeds, the failure shows at the close, which returns it; write_file returns it for the whole file.
TEST_F(FileChannels, LateWriteFailuresAreReturned) {
    const std::string text(100, 'x');
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{50, 50};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
        int failed = 0;
        if (channel_open(20, path("c.txt"), ChannelMode::write) != 0) ::_exit(91);
        if (channel_write(20, text) != 0) failed |= 1;
        if (channel_close(20) != EFBIG) failed |= 2;
        if (velkor::write_file(path("w.txt"), text) != EFBIG) failed |= 4;
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the buffered write failed, 2: the close did not fail, 4: write_file";
    EXPECT_EQ(fs::file_size(path("c.txt")), 50u);
    EXPECT_EQ(fs::file_size(path("w.txt")), 50u);
}

}  // namespace
}  // namespace velkor
