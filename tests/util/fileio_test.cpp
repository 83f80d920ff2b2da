#include "util/fileio.h"

#include "util/file_channels.h"
#include "tests/util/temp_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;

using FileIo = TempFiles;

struct PatternCase {
    std::vector<std::string> files;  // created in a directory of their own ("sub/x" creates sub)
    std::string pattern;             // relative to that directory
    bool expected;
};

// "*" any run, "?" one character, everything else literal and case-sensitive, whole names only; the
// directory part is taken literally. "[" and "\" have no meaning of their own.
TEST_F(FileIo, WildcardPatternsMatchWholeEntryNames) {
    const std::vector<PatternCase> cases = {
        {{"a.dat"}, "*.dat", true},
        {{"A.DAT"}, "*.dat", false},
        {{"a.dat"}, "a*.dat", true},  // "*" also matches an empty run
        {{"out1.txt"}, "out?.txt", true},
        {{"out12.txt"}, "out?.txt", false},
        {{"out.txt"}, "out?.txt", false},
        {{"sub/xy.dat"}, "sub/x*", true},
        {{"sub/xy.dat"}, "x*", false},
        {{"sub/xy.dat"}, "s?b/xy.dat", false},  // no wildcards in the directory part
        {{"sub/xy.dat"}, "sub*", true},         // a directory is an entry too
        {{"xaxxb"}, "*a*b", true},
        {{"xabx"}, "*a*b", false},
        {{"a.dat.bak"}, "*.dat", false},
        {{"a.dat"}, "[ab].dat", false},
        {{"[ab].dat"}, "[ab].dat", true},
        {{"a\\b.dat"}, "a\\*", true},
        {{"ab.dat"}, "a\\*", false},
        {{}, "*", false},
        {{"a.dat"}, "missing/*", false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string root = "case" + std::to_string(i);
        fs::create_directories(dir / root);
        for (const std::string& f : cases[i].files) write_file(root + "/" + f, "x\n");
        EXPECT_EQ(io_fileexists(path(root) + "/" + cases[i].pattern), cases[i].expected) << cases[i].pattern;
    }
}

// Without a "/" the pattern looks in the working directory; plain names are tested as they are, a
// directory counting as existing, trailing blanks not significant.
TEST_F(FileIo, ExistenceInTheWorkingDirectoryAndOfPlainNames) {
    write_file("a.dat", "x\n");
    fs::create_directories(dir / "sub");
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    EXPECT_TRUE(io_fileexists("*.dat"));
    EXPECT_FALSE(io_fileexists("*.txt"));
    EXPECT_TRUE(io_fileexists("a.dat  "));
    EXPECT_TRUE(io_fileexists("sub"));
    EXPECT_FALSE(io_fileexists("b.dat"));
    EXPECT_FALSE(io_fileexists(""));
    fs::current_path(previous);
}

struct NameCase {
    std::string name;
    std::string filename;
    std::string root;
    std::string path;
    std::string extension;
    std::optional<std::string> skip;
    std::string extension_skipped;  // with `skip`
};

TEST(FileNames, NamePartRootPathAndExtension) {
    const std::vector<NameCase> cases = {
        {"dir/sub/file.txt", "file.txt", "file", "dir/sub", "txt", "TXT", ""},
        {"file.txt", "file.txt", "file", "", "txt", std::nullopt, ""},
        {"dir/a.b.c", "a.b.c", "a", "dir", "c", "C", "b"},
        {"dir/case.run.dat", "case.run.dat", "case", "dir", "dat", "dat", "run"},
        {"in/case.ini", "case.ini", "case", "in", "ini", "dat", "ini"},
        {"archive.tar.gz", "archive.tar.gz", "archive", "", "gz", "GZ", "tar"},
        {"input.INI", "input.INI", "input", "", "INI", std::nullopt, ""},
        {"x.tar.GZ  ", "x.tar.GZ", "x", "", "GZ", "gz  ", "tar"},
        {"dir/.hidden", ".hidden", "", "dir", "", "hidden", ""},  // a leading dot is no extension
        {".gz", ".gz", "", "", "", "gz", ""},
        {"a.gz", "a.gz", "a", "", "gz", "gz", ""},
        {"noext", "noext", "noext", "", "", std::nullopt, ""},
        {"a.b/c", "c", "c", "a.b", "", std::nullopt, ""},  // the dot is in the directory part
        {"/file", "file", "file", "", "", std::nullopt, ""},
        {"C:name", "C:name", "C:name", "C:", "", std::nullopt, ""},
        {"C:/x.y", "x.y", "x", "C:/", "y", std::nullopt, ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(io_getfilename(c.name), c.filename) << c.name;
        EXPECT_EQ(io_getfilenameroot(c.name), c.root) << c.name;
        EXPECT_EQ(io_getfilepath(c.name), c.path) << c.name;
        EXPECT_EQ(io_getfileextension(c.name), c.extension) << c.name;
        if (c.skip) {
            EXPECT_EQ(io_getfileextension(c.name, *c.skip), c.extension_skipped) << c.name;
        }
    }
    EXPECT_EQ(io_mergepathfile("dir", "f"), "dir/f");
    EXPECT_EQ(io_mergepathfile("dir/", "f"), "dir/f");
    EXPECT_EQ(io_mergepathfile("", "f  "), "f");
    EXPECT_EQ(io_mergepathfile("dir  ", "f  "), "dir/f");
    EXPECT_EQ(io_mergepathfile("C:", "f"), "C:f");
}

// With "\" as the separator a drive prefix is dropped from the name part and kept on a drive root.
TEST(FileNames, BackslashSeparatorAndDrives) {
    struct Restore {
        ~Restore() { io_setdirectoryseparatornamed('U'); }
    } restore;
    io_setdirectoryseparatornamed('d');
    EXPECT_EQ(io_getdirectoryseparator(), '\\');
    EXPECT_EQ(io_getfilename("C:\\a\\b.txt"), "b.txt");
    EXPECT_EQ(io_getfilepath("C:\\a\\b.txt"), "C:\\a");
    EXPECT_EQ(io_getfilepath("C:\\b.txt"), "C:\\");
    EXPECT_EQ(io_getfilename("C:b.txt"), "b.txt");
    EXPECT_EQ(io_getfilepath("C:b.txt"), "C:");
    EXPECT_EQ(io_getfilename("a/b.txt"), "a/b.txt");
    EXPECT_EQ(io_mergepathfile("dir", "f"), "dir\\f");
    io_setdirectoryseparatornamed('u');
    EXPECT_EQ(io_getdirectoryseparator(), '/');
    io_setdirectoryseparatornamed('x');
    EXPECT_EQ(io_getdirectoryseparator(), 'x');
}

// 0, 5 and 6 are never handed out; open channels and the exclusion list are passed over.
TEST_F(FileIo, FreeUnitSkipsOpenReservedAndExcludedNumbers) {
    write_file("a.txt", "x\n");
    EXPECT_EQ(io_getfreeunit(), 1);
    ASSERT_EQ(channel_open(1, path("a.txt"), ChannelMode::read), 0);
    ASSERT_EQ(channel_open(2, path("a.txt"), ChannelMode::read), 0);
    EXPECT_EQ(io_getfreeunit(), 3);
    const std::vector<int> exclude = {3, 4};
    EXPECT_EQ(io_getfreeunit(exclude), 7);
    const std::vector<int> exclude_more = {1, 3, 4, 7, 8};
    EXPECT_EQ(io_getfreeunit(exclude_more), 9);
    channel_close(1);
    channel_close(2);
}

struct ReadLineCase {
    std::string text;    // the file
    char comment;
    bool upcase;
    std::vector<std::string> lines;  // returned in turn, then the end of the file
};

// Comment lines are those whose first character after leading blanks (not tabs) is the comment
// character, tested before upper-casing; blank lines are returned; lines are whole; one trailing CR per
// line and a byte-order mark at the start of the file are dropped.
TEST_F(FileIo, ReadLineSkipsCommentLinesOnly) {
    const std::string long_line = "key = " + std::string(300, 'v');
    const std::vector<ReadLineCase> cases = {
        {"  ; comment\n\t; tab first\nkey = value ; note\n\n   \n;\nlast", ';', false,
         {"\t; tab first", "key = value ; note", "", "   ", "last"}},
        {long_line + "\n", ';', false, {long_line}},
        {"\xEF\xBB\xBF[Velkor]\r\nkey = a.dat\r\n; c\r\n\r\nx\r\r\n", ';', false,
         {"[Velkor]", "key = a.dat", "", "x\r"}},
        {"a\n\xEF\xBB\xBF" "b\n", ';', false, {"a", "\xEF\xBB\xBF" "b"}},  // a mark only at the start
        {"c skipped\nC kept\nmixed Case  \n", 'c', true, {"C KEPT", "MIXED CASE"}},
        {"", ';', false, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        write_file("r.txt", cases[i].text);
        int unit = 0;
        ASSERT_EQ(channel_open_new(path("r.txt"), ChannelMode::read, unit), 0);
        int status = 99;
        for (const std::string& expected : cases[i].lines) {
            EXPECT_EQ(io_readline(unit, cases[i].comment, cases[i].upcase, &status), expected) << "case " << i;
            EXPECT_EQ(status, 0);
        }
        EXPECT_EQ(io_readline(unit, cases[i].comment, cases[i].upcase, &status), "");
        EXPECT_EQ(status, -1) << "case " << i;
        channel_close(unit);
    }
    int status = 0;
    io_readline(40, ';', false, &status);  // no file open on the channel
    EXPECT_GT(status, 0);
}

}  // namespace
}  // namespace velkor
