#include "util/inifile.h"

#include "util/file_channels.h"
#include "tests/util/temp_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;

class IniTest : public TempFiles {
protected:
    // Parses `text` from a file into `ini`; returns the status.
    int parse(IniFile& ini, const std::string& text, const std::string& name = "t.ini") const {
        int status = 0;
        inifile_openfilename(ini, write_file(name, text), status);
        return status;
    }
};

// Section names in order, and each section's lines.
std::vector<std::string> section_names(const IniFile& ini) {
    std::vector<std::string> names;
    for (const Section& s : ini.Section) names.push_back(s.Name);
    return names;
}

// The stored lines split at the header lines (first character "[", last "]"), as the sections must hold
// them: the invariant of every accepted file.
void expect_sections_partition_lines(const IniFile& ini) {
    int total = ini.NumSections;
    for (const Section& s : ini.Section) total += s.NumLines;
    EXPECT_EQ(total, ini.NumLines);
    ASSERT_EQ(static_cast<int>(ini.Section.size()), ini.NumSections);
    ASSERT_EQ(static_cast<int>(ini.Buffer.size()), ini.NumLines);
    std::vector<std::vector<std::string>> expected;
    for (const std::string& line : ini.Buffer) {
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            expected.emplace_back();
        } else {
            ASSERT_FALSE(expected.empty()) << "a line before the first header: " << line;
            expected.back().push_back(line);
        }
    }
    ASSERT_EQ(expected.size(), ini.Section.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ini.Section[i].Buffer, expected[i]) << ini.Section[i].Name;
        EXPECT_EQ(ini.Section[i].NumLines, static_cast<int>(expected[i].size()));
    }
}

struct ParseCase {
    std::string what;
    std::string text;
    int status;
    std::string message;  // "@" stands for the file name
    std::vector<std::string> sections;
    std::vector<std::string> stored;  // the stored lines of an accepted file
};

TEST_F(IniTest, ParserTable) {
    const std::vector<ParseCase> cases = {
        {"comments and empty lines only", "; a\n\n  ; b\n\t\n   \n", 1, "IniFile_Open: found 0 lines in file", {}, {}},
        {"no header", "a = 1\nb = 2\n", 1, "IniFile_Open: no sections found in @", {}, {}},
        {"key above the first header", "a = 1\n[S]\nb = 2\n", 1, "IniFile_Open: error while reading the keys", {}, {}},
        {"blanks inside the brackets", "[ Velkor ]\nk = v\n", 0, "", {"Velkor"}, {"[ Velkor ]", "k = v"}},
        {"comment after a header", "[Velkor] ; note\nk = v\n", 0, "", {"Velkor"}, {"[Velkor]", "k = v"}},
        {"text after a header", "[Velkor] x\nk = v\n", 1, "IniFile_Open: no sections found in @", {}, {}},
        {"tabs, comments and leading blanks", "[S]\n\tk\t=\tv ; c ; d\n\t\n\t; tab first\n   x\n", 0, "",
         {"S"}, {"[S]", "k = v ; c", "", "x"}},
        {"CR LF and a byte-order mark", "\xEF\xBB\xBF[S]\r\nk = a.dat\r\n", 0, "", {"S"}, {"[S]", "k = a.dat"}},
        {"empty section", "[A]\n[B]\nk = 1\n", 0, "", {"A", "B"}, {"[A]", "[B]", "k = 1"}},
        {"block over three lines", "[S]\nk = {1,\n2,\n3}\nz = 1\n", 0, "", {"S"}, {"[S]", "k = {1,", "2,", "3}", "z = 1"}},
        {"closing before opening", "[S]\nk = }x{\n", 0, "", {"S"}, {"[S]", "k = }x{"}},
        {"closing line not examined again", "[S]\nk = {1,\n2}}\n", 0, "", {"S"}, {"[S]", "k = {1,", "2}}"}},
        {"header inside a block", "[S]\nk = {1,\n[T]\n3}\n", 1,
         "IniFile_Open: found section [T] before closing bracket", {}, {}},
        {"second opening inside a block", "[S]\nk = {1,\nj = {2\n3}\n", 1,
         "IniFile_Open: found 2nd opening bracket before closing bracket, line: j = {2", {}, {}},
        {"block open at the end", "[S]\nk = {1,\n2,\n", 1,
         "IniFile_Open: could not find corresponding closing bracket of opening bracket at line: k = {1,", {}, {}},
        {"brace on the last line", "[S]\nk = {1,\n", 1,
         "IniFile_Open: could not find corresponding closing bracket of opening bracket at line: k = {1,", {}, {}},
        {"two opening", "[S]\nk = {{1}\n", 1, "IniFile_Open: found two opening brackets, line: k = {{1}", {}, {}},
        {"two closing", "[S]\nk = {1}}\n", 1, "IniFile_Open: found two closing brackets, line: k = {1}}", {}, {}},
        {"closing without opening", "[S]\na = 1\nk = 1}\n", 1,
         "IniFile_Open: found closing bracket without preceeding opening bracket, line: k = 1}", {}, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        IniFile ini;
        const std::string name = write_file("t.ini", c.text);
        int status = 0;
        inifile_openfilename(ini, name, status);
        EXPECT_EQ(status, c.status);
        std::string message = c.message;
        if (const std::size_t at = message.find('@'); at != std::string::npos) message.replace(at, 1, name);
        EXPECT_EQ(geterrormessage(), message);
        EXPECT_EQ(ini.unit, 0);
        EXPECT_FALSE(channel_is_open(1));
        if (c.status != 0) continue;
        EXPECT_EQ(section_names(ini), c.sections);
        EXPECT_EQ(ini.Buffer, c.stored);
        EXPECT_EQ(ini.NumLines, static_cast<int>(c.stored.size()));
        expect_sections_partition_lines(ini);
    }
}

// Every stored line keeps its line in the file, counted from 1 as an editor shows it: comment lines,
// empty lines and blank ones count, a byte-order mark and CR LF line ends do not change the count.
TEST_F(IniTest, StoredLinesKeepTheirFileLines) {
    IniFile ini;
    ASSERT_EQ(parse(ini, "\xEF\xBB\xBF; study\r\n\r\n[A] ; first\r\nk = 1\r\n  ; note\r\n\t\n"
                         "\t; tab first\r\nmore\r\n[B]\r\n[C]\r\nj = {1,\r\n2}\r\n"),
              0);
    ASSERT_EQ(section_names(ini), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(ini.Section[0].HeaderLine, 3);
    EXPECT_EQ(ini.Section[0].FileLine, (std::vector<int>{4, 7, 8}));  // k = 1, the empty line of a tab and ";"
    EXPECT_EQ(ini.Section[1].HeaderLine, 9);
    EXPECT_TRUE(ini.Section[1].FileLine.empty());
    EXPECT_EQ(ini.Section[2].HeaderLine, 10);
    EXPECT_EQ(ini.Section[2].FileLine, (std::vector<int>{11, 12}));
}

// The key line a read took: its index among the section's lines, also for an empty value; -1 without the
// key, the section or a parse. After an in-order read the reader takes a key's later line.
TEST_F(IniTest, ReadersNameTheLineTheyRead) {
    IniFile ini;
    ASSERT_EQ(parse(ini, "[S]\na = 1\nb =\nc = 3\nmore\na = 4\n[S]\nd = 5\n"), 0);
    int line = 99;
    EXPECT_EQ(inifile_readinteger(ini, "S", "a", 0, nullptr, &line), 1);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(inifile_readstring(ini, "s", "B", "d", nullptr, &line), "d");
    EXPECT_EQ(line, 1);
    EXPECT_EQ(inifile_readstring(ini, "S", "c", "", nullptr, &line), "3more");
    EXPECT_EQ(line, 2);
    EXPECT_EQ(inifile_readdouble(ini, "S", "a", 0.0, nullptr, &line), 4.0);  // the line after c's value
    EXPECT_EQ(line, 4);
    line = 99;
    EXPECT_TRUE(inifile_readlogical(ini, "S", "d", true, nullptr, &line));  // only in the second [S]
    EXPECT_EQ(line, -1);
    line = 99;
    EXPECT_EQ(inifile_readreal(ini, "T", "a", 2.0f, nullptr, &line), 2.0f);
    EXPECT_EQ(line, -1);
    IniFile failed;
    ASSERT_EQ(parse(failed, "a = 1\n[S]\n"), 1);
    line = 99;
    inifile_readstring(failed, "S", "a", "", nullptr, &line);
    EXPECT_EQ(line, -1);
}

// A missing file leaves the object as it was; a directory is refused with EISDIR; a non-zero status on
// entry does nothing.
TEST_F(IniTest, MissingFileDirectoryAndStatusOnEntry) {
    IniFile ini;
    ASSERT_EQ(parse(ini, "[S]\nk = v\n"), 0);
    const std::uint64_t generation = ini.generation;
    int status = 0;
    inifile_openfilename(ini, path("missing.ini"), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(geterrormessage(), "");
    EXPECT_EQ(ini.generation, generation);
    EXPECT_EQ(ini.NumLines, 2);
    EXPECT_EQ(inifile_readstring(ini, "S", "k", "none"), "v");

    status = 0;
    inifile_openfilename(ini, dir.string(), status);
    EXPECT_EQ(status, EISDIR);

    status = 7;
    inifile_openfilename(ini, write_file("u.ini", "[U]\n"), status);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(ini.NumLines, 0);  // from the refused directory: the object was reset
}

// Parsing from a caller's channel reads the whole file whatever the channel's position, and keeps the
// channel until inifile_destruct.
TEST_F(IniTest, OpenFileUnitReadsFromTheStartAndKeepsTheChannel) {
    const std::string name = write_file("c.ini", "[A]\na = 1\n[B]\nb = 2\n");
    ASSERT_EQ(channel_open(11, name, ChannelMode::read), 0);
    std::string line;
    channel_read_line(11, line);
    channel_read_line(11, line);
    IniFile ini;
    int status = 0;
    inifile_openfileunit(ini, 11, name, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ini.NumLines, 4);
    EXPECT_EQ(section_names(ini), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ini.unit, 11);
    EXPECT_TRUE(channel_is_open(11));
    inifile_destruct(ini);
    EXPECT_FALSE(channel_is_open(11));
    EXPECT_EQ(ini.unit, 0);
    EXPECT_EQ(ini.NumLines, 0);
    EXPECT_TRUE(ini.Section.empty());

    status = 0;
    inifile_openfileunit(ini, 12, name, status);  // nothing open on 12
    EXPECT_EQ(status, EBADF);
}

const std::string reader_file =
    "[Velkor]\n"
    "casename = run1\n"
    "Key =\n"
    "cont = abc\n"
    "def\n"
    "plain = abc\n"
    "x = 1\n"
    "blk = {1, 2,\n"
    "3}\n"
    "blk2 = {a=1,\n"
    "b=2}\n"
    "closed = {1,2}\n"
    "3\n"
    "int1 = 12.7\n"
    "int2 = abc\n"
    "int3 = ***\n"
    "int4 = ***5\n"
    "real = 2.5e-3\n"
    "last = tail\n"
    "[Empty]\n"
    "[Logical]\n"
    "l0 = 0\nl1 = F\nl2 = FALSE\nl3 = n\nl4 = No\nl5 = NONE\nl6 = off\n"
    "l7 = 1\nl8 = t\nl9 = True\nl10 = y\nl11 = Yes\nl12 = on\n"
    "l13 = .TRUE.\nl14 = 2\nl15 = OUI\nl16 = ONE\nl17 =\n";

struct ReadCase {
    std::string section;
    std::string key;
    std::string value;
    bool found;
};

TEST_F(IniTest, ReadStringTable) {
    IniFile ini;
    ASSERT_EQ(parse(ini, reader_file), 0);
    const std::vector<ReadCase> cases = {
        {"velkor", "CaseName", "run1", true},
        {"Missing", "casename", "dflt", false},
        {"Velkor", "nokey", "dflt", false},
        {"Velkor", "Key", "dflt", true},  // empty value: the default, found
        {"Velkor", "cont", "abcdef", true},
        {"Velkor", "plain", "abc", true},
        {"Velkor", "blk", "{1, 2,3}", true},
        {"Velkor", "blk2", "{a=1,b=2}", true},
        {"Velkor", "closed", "{1,2}3", true},
        {"Velkor", "last", "tail", true},  // the last line of the section
        {"Velkor  ", "casename  ", "run1", true},  // trailing blanks are not significant
        {" Velkor", "casename", "dflt", false},    // leading ones are
        {"Empty", "casename", "dflt", false},
    };
    for (const ReadCase& c : cases) {
        bool found = !c.found;
        EXPECT_EQ(inifile_readstring(ini, c.section, c.key, "dflt", &found), c.value) << c.section << "/" << c.key;
        EXPECT_EQ(found, c.found) << c.section << "/" << c.key;
    }
}

TEST_F(IniTest, TypedReaders) {
    IniFile ini;
    ASSERT_EQ(parse(ini, reader_file), 0);
    bool found = false;
    EXPECT_EQ(inifile_readinteger(ini, "Velkor", "int1", -5, &found), 13);
    EXPECT_TRUE(found);
    EXPECT_EQ(inifile_readinteger(ini, "Velkor", "int2", -5), 0);
    EXPECT_EQ(inifile_readinteger(ini, "Velkor", "int3", -5), -5);
    EXPECT_EQ(inifile_readinteger(ini, "Velkor", "int4", -5), -5);
    EXPECT_EQ(inifile_readinteger(ini, "Velkor", "Key", -5, &found), -5);
    EXPECT_TRUE(found);
    EXPECT_EQ(inifile_readinteger(ini, "Velkor", "nokey", -5, &found), -5);
    EXPECT_FALSE(found);
    EXPECT_EQ(inifile_readdouble(ini, "Velkor", "int1", 0.0), 12.7);
    EXPECT_EQ(inifile_readdouble(ini, "Velkor", "real", 0.0), 2.5e-3);
    EXPECT_EQ(inifile_readreal(ini, "Velkor", "real", 0.0f), 2.5e-3f);

    // Logical: 0/F/N false and 1/T/Y true by the first character, ON and OFF as whole texts, else the
    // default (tried with both defaults).
    const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string key = std::string("l").append(std::to_string(i));
        for (const bool def : {false, true}) {
            const bool want = expected[i] < 0 ? def : expected[i] == 1;
            EXPECT_EQ(inifile_readlogical(ini, "logical", key, def), want) << key;
        }
    }
    EXPECT_TRUE(inifile_readlogical(ini, "logical", "missing", true, &found));
    EXPECT_FALSE(found);
}

// The last line of a key line's value: the lines up to the next line with "=", a block in braces up to its
// "}" (over lines with "="); the key line itself when nothing continues it, and for a line without "=".
TEST_F(IniTest, ValueLastLine) {
    IniFile ini;
    ASSERT_EQ(parse(ini, reader_file), 0);
    const Section& s = ini.Section[0];
    // Lines 0 casename, 1 Key (empty), 2 cont and 3 def, 4 plain, 5 x, 6-7 blk, 8-9 blk2, 10 closed and
    // 11 "3", 12-16 int1 ... real, 17 last.
    const std::vector<std::pair<int, int>> cases = {
        {0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 4}, {6, 7}, {8, 9}, {10, 11}, {11, 11}, {16, 16}, {17, 17},
        {-1, -1}, {18, 18},
    };
    for (const auto& [index, last] : cases) EXPECT_EQ(section_value_lastline(s, index), last) << index;
    IniFile empty_value;
    ASSERT_EQ(parse(empty_value, "[S]\nKey =\ncont\nmore\nz = 1\n"), 0);
    EXPECT_EQ(section_value_lastline(empty_value.Section[0], 0), 2);  // what the key holds, read or not
}

// A failed parse leaves no lines to read: every reader gives its default and found false.
TEST_F(IniTest, ReadersOnAFailedParseGiveTheDefault) {
    IniFile ini;
    ASSERT_EQ(parse(ini, "[S]\nk = {1,\n[T]\n3}\n"), 1);
    bool found = true;
    EXPECT_EQ(inifile_readstring(ini, "S", "k", "d", &found), "d");
    EXPECT_FALSE(found);
    found = true;
    EXPECT_EQ(inifile_readinteger(ini, "S", "k", 4, &found), 4);
    EXPECT_FALSE(found);
    inifile_destruct(ini);
    EXPECT_EQ(inifile_readstring(ini, "S", "k", "d", &found), "d");
}

// Within one object a read starts at the line after the last value when its key is the one there, so
// a key that stands twice is found again at its second line after an in-order read.
TEST_F(IniTest, DuplicateKeysFollowTheReadOrder) {
    IniFile ini;
    ASSERT_EQ(parse(ini, "[S]\na = 1\nb = 2\na = 3\n[T]\nt = 0\n"), 0);
    EXPECT_EQ(inifile_readstring(ini, "S", "a", ""), "1");
    EXPECT_EQ(inifile_readstring(ini, "S", "b", ""), "2");
    EXPECT_EQ(inifile_readstring(ini, "S", "a", ""), "3");
    EXPECT_EQ(inifile_readstring(ini, "S", "a", ""), "3");  // the section's last line stays cached
    EXPECT_EQ(inifile_readstring(ini, "S", "b", ""), "2");  // searched from the first line
    EXPECT_EQ(inifile_readstring(ini, "S", "a", ""), "3");
    EXPECT_EQ(inifile_readstring(ini, "T", "t", ""), "0");
    EXPECT_EQ(inifile_readstring(ini, "S", "a", ""), "1");  // another section was read in between
}

// The cache describes one opening of one object: after the file is opened again, or when another object
// is read, a lookup does not take a line index that belonged to other contents.
TEST_F(IniTest, CacheServesOnlyTheOpeningThatFilledIt) {
    IniFile ini;
    ASSERT_EQ(parse(ini, "[S]\na = 1\nb = 2\nc = 3\n", "one.ini"), 0);
    EXPECT_EQ(inifile_readstring(ini, "S", "a", ""), "1");  // the cache now points at b, line 2
    ASSERT_EQ(parse(ini, "[S]\nx = 9\ny = 8\nb = 7\n", "two.ini"), 0);
    EXPECT_EQ(inifile_readstring(ini, "S", "b", ""), "7");

    IniFile other;
    ASSERT_EQ(parse(other, "[S]\nb = 5\na = 4\n", "three.ini"), 0);
    EXPECT_EQ(inifile_readstring(ini, "S", "x", ""), "9");  // the cache now points at y, line 2
    EXPECT_EQ(inifile_readstring(other, "S", "y", "none"), "none");
    EXPECT_EQ(inifile_readstring(ini, "S", "y", ""), "8");
}

// With unique keys, any order of reads, interleaved with reads of a second object and with reopenings,
// returns the values a fresh read returns. Runs of reads in file order alternate with random reads.
TEST_F(IniTest, AnyReadOrderGivesTheFreshValues) {
    using Where = std::pair<std::string, std::string>;
    struct Fixture {
        std::string text;
        std::vector<Where> order;  // the keys in file order
        std::map<Where, std::string> values;
    };
    // Three sections of six keys each (a permutation of k0 ... k5), with plain, continued and block values.
    const auto make = [](int variant, int stride) {
        Fixture f;
        for (int s = 0; s < 3; ++s) {
            const std::string section = std::string("Sec").append(std::to_string(s));
            f.text += "[" + section + "]\n";
            for (int k = 0; k < 6; ++k) {
                const std::string key = std::string("k").append(std::to_string((k * stride + s) % 6));
                const std::string v = std::to_string(variant) + "_" + std::to_string(s) + "_" + key;
                const Where where{section, key};
                f.order.push_back(where);
                if (k % 3 == 1) {
                    f.text += key + " = " + v + "\nmore\n";
                    f.values[where] = v + "more";
                } else if (k % 3 == 2) {
                    f.text += key + " = {" + v + ",\nx=1}\n";
                    f.values[where] = "{" + v + ",x=1}";
                } else {
                    f.text += key + " = " + v + "\n";
                    f.values[where] = v;
                }
            }
        }
        return f;
    };
    const Fixture a = make(0, 1);
    const Fixture b = make(1, 5);
    IniFile ini_a;
    IniFile ini_b;
    ASSERT_EQ(parse(ini_a, a.text, "a.ini"), 0);
    ASSERT_EQ(parse(ini_b, b.text, "b.ini"), 0);
    std::mt19937 rng(20241);
    std::size_t next_a = 0;  // position in a's file order
    for (int round = 0; round < 600; ++round) {
        const unsigned which = rng() % 10;
        if (which == 0) {
            ASSERT_EQ(parse(ini_a, a.text, "a.ini"), 0);
            continue;
        }
        const bool read_b = which <= 2;
        const Fixture& f = read_b ? b : a;
        const IniFile& ini = read_b ? ini_b : ini_a;
        std::size_t index = rng() % f.order.size();
        if (!read_b && which >= 6) index = next_a;  // in file order
        if (!read_b) next_a = (index + 1) % a.order.size();
        const Where& where = f.order[index];
        EXPECT_EQ(inifile_readstring(ini, where.first, where.second, ""), f.values.at(where))
            << (read_b ? "b " : "a ") << where.first << "/" << where.second << " round " << round;
    }
}

}  // namespace
}  // namespace velkor
