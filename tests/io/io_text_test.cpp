/*
 * These tests cover the text helpers of the reader. readfileline returns the significant lines of
 * an open channel. The word functions split a line at blanks. The name functions collapse blanks,
 * turn tabs into blanks, port backslashes and rewrite labels into file-name text. outfilename
 * joins the case name, a fixed variable name and an extension. The Lines fixture writes a
 * temporary file and opens it as a read channel, and its all() method drains that channel one line
 * at a time until the status turns nonzero.
 */
#include "io/io_text.h"

#include "io/io.h"
#include "util/file_channels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// The file name depends only on the process id, so two Lines alive at once would share one file.
// Each test keeps its Lines in its own braces so the file is closed and removed before the next
// one is written.
struct Lines {
    std::string name;
    int unit = 0;
    explicit Lines(const std::string& text) {
        name = (fs::temp_directory_path() / ("velkor_lines_" + std::to_string(::getpid()) + ".txt")).string();
        std::ofstream(name, std::ios::binary) << text;
        EXPECT_EQ(channel_open_new(name, ChannelMode::read, unit), 0);
    }
    ~Lines() {
        channel_close(unit);
        fs::remove(name);
    }
    // Every significant line, then the final status.
    std::vector<std::string> all(bool keephash, int& last_status) const {
        std::vector<std::string> out;
        for (;;) {
            // At the end of the file readfileline gives an empty line with a nonzero status. The
            // loop stops on the first nonzero status, so that empty line is never collected.
            const std::string line = readfileline(unit, last_status, keephash);
            if (last_status != 0) {
                EXPECT_EQ(line, "");
                return out;
            }
            out.push_back(line);
        }
    }
};

// Comments ("#", "!", "//"), tabs, blank runs, CR LF, blank lines; "#" kept on request.
TEST(Readfileline, CommentsBlanksAndLineEnds) {
    const std::string long_line(600, 'x');
    // Expected results: "#", "!" and "//" cut the rest of a line, also inside a word as in
    // "dir//x". Runs of blanks and tabs become one blank, ends are trimmed, a CR is dropped and
    // lines left empty are skipped. The 604-character line comes back whole.
    const std::string text = "   x = 1    # note\n"
                             "a // b ! c\n"
                             "dir//x\n"
                             "# title\n"
                             " \t \t \n"
                             "\tlead\n"
                             "a\t\tb\n"
                             "crlf  row\r\n"
                             "\n" +
                             long_line + " 1.5\n" +
                             "#only comments left\n"
                             "   ! and this\n";
    {
        Lines f(text);
        int status = 0;
        EXPECT_EQ(f.all(false, status), (std::vector<std::string>{"x = 1", "a", "dir", "lead", "a b", "crlf row",
                                                                   long_line + " 1.5"}));
        EXPECT_EQ(status, -1);
    }
    {
        Lines f(text);
        int status = 0;
        // With keephash set, a "#" comment stays, its blanks collapsed as in "x = 1 # note". "!"
        // and "//" still cut, so "   ! and this" vanishes.
        EXPECT_EQ(f.all(true, status),
                  (std::vector<std::string>{"x = 1 # note", "a", "dir", "# title", "lead", "a b", "crlf row",
                                            long_line + " 1.5", "#only comments left"}));
        EXPECT_EQ(status, -1);
    }
}

struct WordCase {
    std::string line;
    std::string word;
    std::string rest;
};

TEST(Words, ExtractFirstWordAndCount) {
    const std::vector<WordCase> cases = {
        {"abc def", "abc", "def"},
        {"abc", "abc", ""},
        {"", "", ""},
        {" abc", "", "abc"},
        {"a   b c", "a", "b c"},
        {"1.0,2.0 3.0", "1.0,2.0", "3.0"},
    };
    for (const WordCase& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(extractfirstword(line), c.word) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
    EXPECT_EQ(countwords("a b   c"), 3);
    EXPECT_EQ(countwords(""), 0);
    EXPECT_EQ(countwords("    "), 0);
    EXPECT_EQ(countwords(" a"), 1);
    EXPECT_EQ(countwords("1.0,2.0 3.0"), 2);
    EXPECT_EQ(countwords("a\tb"), 1);  // a tab is no separator here
}

TEST(Names, BlanksTabsAndFileNames) {
    // One leading blank survives and trailing blanks go: "  a   b  " gives " a b".
    EXPECT_EQ(removedoublespc("  a   b  "), " a b");
    EXPECT_EQ(removedoublespc("a b"), "a b");
    EXPECT_EQ(tabtospc("a\tb\t"), "a b");
    EXPECT_EQ(tabtospc(std::string(1100, 'y')), std::string(1024, 'y'));
    EXPECT_EQ(portfilename("run\\a\\b.dat"), "run/a/b.dat");
    EXPECT_EQ(portfilename("run\\a b.dat"), "run/a b.dat");

    const std::vector<std::pair<std::string, std::string>> fixes = {
        {"p'/<sub>x</sub>\\", "pprimedivx"},
        {"u/U_{ref}", "udivU_{ref}"},
        {"case_CD.dat", "case_CD.dat"},
        {"<su\\b>x", "x"},           // the backslash goes first
        {"a</sub>b", "ab"},          // the slash of </sub> never becomes div
        {"''", "primeprime"},        // growth beyond twice a short name is kept
        {"C_{D}\\alpha", "C_{D}alpha"},
    };
    for (const auto& [name, fixed] : fixes) EXPECT_EQ(fixfilename(name), fixed) << name;
    // Cut at 256 characters, before and after the replacements.
    EXPECT_EQ(fixfilename(std::string(300, 'a')), std::string(256, 'a'));
    // Each quote becomes "prime", so 250 + 2·5 = 260 characters, which are cut back to 256,
    // leaving "primep".
    EXPECT_EQ(fixfilename(std::string(250, 'a') + "''"), std::string(250, 'a') + "primep");
}

TEST(Names, OutfilenameJoinsCaseVariableAndExtension) {
    ua_type ua;
    initialize(ua, "x");
    ua.nvar = 2;
    ua.nphi = 3;
    // VARNAME is assigned after io_construct. outfilename(ua, 1, ...) reads index 1 and fixes "p'"
    // to "pprime", giving "run_pprime.dat".
    io_construct(ua);
    ua.CaseName = "run";
    ua.VARNAME[1] = "p'";
    EXPECT_EQ(outfilename(ua, 1, ".dat"), "run_pprime.dat");
}

}  // namespace
}  // namespace velkor
