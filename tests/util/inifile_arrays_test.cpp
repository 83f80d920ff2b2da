#include "util/inifile.h"

#include "tests/util/temp_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

namespace velkor {
namespace {

class IniLists : public TempFiles {
protected:
    void SetUp() override {
        TempFiles::SetUp();
        int status = 0;
        inifile_openfilename(ini, write_file("lists.ini", lists_file), status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        inifile_destruct(ini);
        TempFiles::TearDown();
    }

    static constexpr const char* lists_file =
        "[Lists]\n"
        "three = {1, 2, 3}\n"
        "bare = 1, 2, 3\n"
        "gap = {1,,3}\n"
        "two_lines = {1, 2,\n"
        "3}\n"
        "joined = {1, 2\n"
        "3}\n"
        "matrix = {1,2,3,4,5,6}\n"
        "flags = {yep, 0, maybe}\n"
        "words = {TRUE, yes, On, off, N, 0, 1, one}\n"
        "names = { a , b c ,d}\n"
        "[Empty]\n"
        "[Run1]\n"
        "grid = 1\n"
        "[Run2]\n"
        "grid =\n"
        "[Run3]\n"
        "other = 1\n"
        "[Run4]\n"
        "grid = 4\n";

    IniFile ini;
};

struct ListCase {
    std::string key;
    std::size_t size;
    int error_in;
    std::vector<double> values;
    bool found;
    int error_out;
    std::string message;  // the error text afterwards; "-" for a message that is not written
};

TEST_F(IniLists, FixedSizeReaderTable) {
    const double d = -9;  // the default
    const std::string sizes = ": Warning: the output array and the array in the Ini-file have different sizes";
    const std::vector<ListCase> cases = {
        {"three", 3, 0, {1, 2, 3}, true, 0, ""},
        {"three", 4, 0, {1, 2, 3, d}, true, -1, "Section: Lists, key: three" + sizes},
        {"three", 2, 0, {1, 2}, true, -1, "Section: Lists, key: three" + sizes},
        {"bare", 3, 0, {1, 2, 3}, true, 0, ""},
        {"gap", 3, 0, {1, d, 3}, true, -1, "Section: Lists, key: gap: Warning: found an empty element in the array"},
        {"two_lines", 3, 0, {1, 2, 3}, true, 0, ""},
        {"joined", 2, 0, {1, 23}, true, 0, ""},
        {"missing", 2, 0, {d, d}, false, 0, ""},
        {"three", 3, -1, {1, 2, 3}, true, 0, ""},  // a warning of an earlier read is replaced
        {"three", 3, 2, {0, 0, 0}, true, 2, "IniFile_ReadDoubleArray called while error > 0"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.key + " into " + std::to_string(c.size) + ", error " + std::to_string(c.error_in));
        int status = 0;
        inifile_openfilename(ini, path("lists.ini"), status);  // blanks the error text
        std::vector<double> values(c.size, 42.0);
        bool found = true;  // a refused read leaves it
        int error = c.error_in;
        inifile_readdoublearray(ini, "Lists", c.key, d, values, &found, &error);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(error, c.error_out);
        EXPECT_EQ(geterrormessage(), c.message);
    }
}

TEST_F(IniLists, OtherElementTypesAndTwoDimensions) {
    std::array<float, 3> reals{};
    inifile_readrealarray(ini, "Lists", "three", 0.0f, reals);
    EXPECT_EQ(reals, (std::array<float, 3>{1, 2, 3}));

    std::array<std::string, 3> names;
    int error = 0;
    inifile_readstringarray(ini, "Lists", "names", "none", names, nullptr, &error);
    EXPECT_EQ(names, (std::array<std::string, 3>{"a", "b c", "d"}));
    EXPECT_EQ(error, 0);

    // Row by row: the first three elements are the first row.
    std::array<std::int32_t, 6> matrix{};
    inifile_readintegerarray2(ini, "Lists", "matrix", 0, matrix, 2, 3);
    EXPECT_EQ(matrix, (std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 6}));
    error = 1;
    inifile_readintegerarray2(ini, "Lists", "matrix", 7, matrix, 2, 3, nullptr, &error);
    EXPECT_EQ(matrix, (std::array<std::int32_t, 6>{}));
    EXPECT_EQ(geterrormessage(), "IniFile_ReadIntegerArray2 called while error > 0");

    // The fixed-size logical reader looks at the first character, the sizing one at whole words.
    std::array<bool, 3> flags{};
    inifile_readlogicalarray(ini, "Lists", "flags", false, flags);
    EXPECT_EQ(flags, (std::array<bool, 3>{true, false, false}));
    std::vector<bool> sized;
    inifile_readlogicalarrayptr(ini, "Lists", "flags", false, sized);
    EXPECT_EQ(sized, (std::vector<bool>{false, false, false}));
    std::array<bool, 8> words{};
    inifile_readlogicalarray(ini, "Lists", "words", true, words);
    EXPECT_EQ(words, (std::array<bool, 8>{true, true, true, false, false, false, true, true}));
    inifile_readlogicalarrayptr(ini, "Lists", "words", false, sized);
    EXPECT_EQ(sized, (std::vector<bool>{true, true, true, false, false, false, true, false}));
}

// The sizing readers size the array by the list; a missing key gives one default element (a string
// array keeps its size); a value without braces is one element.
TEST_F(IniLists, SizingReaders) {
    std::vector<double> values = {5, 5, 5, 5};
    bool found = false;
    int error = 0;
    inifile_readdoublearrayptr(ini, "Lists", "three", -1.0, values, &error, &found);
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(found);
    EXPECT_EQ(error, 0);
    inifile_readdoublearrayptr(ini, "Lists", "gap", -1.0, values);
    EXPECT_EQ(values, (std::vector<double>{1, 0, 3}));  // an empty element is a text that is not a number
    inifile_readdoublearrayptr(ini, "Lists", "missing", -1.0, values, &error, &found);
    EXPECT_EQ(values, (std::vector<double>{-1}));
    EXPECT_FALSE(found);
    inifile_readdoublearrayptr(ini, "Lists", "bare", -1.0, values);
    EXPECT_EQ(values, (std::vector<double>{1}));  // the one element "1, 2, 3" reads as its first number
    std::vector<std::int32_t> integers;
    error = 3;
    inifile_readintegerarrayptr(ini, "Lists", "three", 0, integers, &error);
    EXPECT_TRUE(integers.empty());  // refused

    std::vector<std::string> texts;
    inifile_readstringarrayptr(ini, "Lists", "names", "-", texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b c", "d"}));
    inifile_readstringarrayptr(ini, "Lists", "missing", "-", texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"-", "-", "-"}));
    texts.clear();
    inifile_readstringarrayptr(ini, "Lists", "missing", "-", texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"-"}));
    inifile_readstringarrayptr(ini, "Lists", "gap", "-", texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "", "3"}));
}

// A value with only one brace is reported in seven lines on standard output; the array stays. (The
// parser refuses such a value in a file; here it is set on the section's last line, where a value that
// opens a brace ends.)
TEST_F(IniLists, IllegalListIsReported) {
    bool replaced = false;
    inifile_setstring(ini, "Lists", "names", "{a, b", &replaced);
    ASSERT_TRUE(replaced);
    std::vector<std::string> texts = {"x"};
    int error = 0;
    ::testing::internal::CaptureStdout();
    inifile_readstringarrayptr(ini, "Lists", "names", "-", texts, &error);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              " ERROR in ReadStringArrayPtr!  Illegal array found \n"
              " in [Lists] names\n"
              "\n"
              " Value is: \n"
              " {a, b\n"
              "\n"
              " Max character length of array:       100000\n");
    EXPECT_EQ(error, -1);
    EXPECT_EQ(texts, (std::vector<std::string>{"x"}));

    std::vector<double> values = {1, 2};
    error = 0;
    ::testing::internal::CaptureStdout();
    inifile_readdoublearrayptr(ini, "Lists", "names", 8.0, values, &error);
    EXPECT_FALSE(::testing::internal::GetCapturedStdout().empty());
    EXPECT_EQ(error, -1);
    EXPECT_EQ(values, (std::vector<double>{8}));
}

TEST_F(IniLists, NumberedSectionsAndQueries) {
    EXPECT_EQ(inifile_getnrofsections(ini, "Run", "grid"), 2);  // Run2 holds the key with an empty value
    EXPECT_EQ(inifile_getnrofsections(ini, "Run", "other"), 0);

    int status = 0;
    EXPECT_TRUE(inifile_issectionpresent(ini, "lists", status));
    EXPECT_FALSE(inifile_issectionpresent(ini, "nothing", status));
    EXPECT_EQ(status, 0);
    status = 2;
    EXPECT_FALSE(inifile_issectionpresent(ini, "lists", status));
    IniFile empty;
    status = 0;
    EXPECT_FALSE(inifile_issectionpresent(empty, "lists", status));
    EXPECT_EQ(status, 1);

    const Section* run4 = inifile_getsection_by_name(ini, "RUN4");
    ASSERT_NE(run4, nullptr);
    EXPECT_EQ(run4, inifile_getsection_by_index(ini, 5));
    EXPECT_EQ(inifile_getsection_by_index(ini, 6), nullptr);
    EXPECT_EQ(inifile_getsection_by_index(ini, -1), nullptr);
    EXPECT_EQ(inifile_getsection_by_name(ini, "Run5"), nullptr);
    const Section* lists = inifile_getsection_by_index(ini, 0);
    ASSERT_NE(lists, nullptr);
    const std::string* line = section_getline_by_keyword(*lists, "GAP  ");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(*line, "gap = {1,,3}");
    EXPECT_EQ(section_getline_by_keyword(*lists, "gapp"), nullptr);
    EXPECT_EQ(section_getline_by_index(*lists, 4), "3}");
    EXPECT_EQ(section_getline_by_index(*lists, 99), "");
    std::string name;
    int lines = 0;
    inifile_get_sectionclass(*lists, &name, &lines);
    EXPECT_EQ(name, "Lists");
    EXPECT_EQ(lines, 11);
}

TEST_F(IniLists, SetStringReplacesOrReports) {
    bool found = false;
    inifile_setstring(ini, "lists", "NAMES", "x, y  ", &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(*section_getline_by_keyword(ini.Section[0], "names"), "names = x, y");
    EXPECT_EQ(geterrormessage(), "");

    inifile_setstring(ini, "Lists", "nokey", "1", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(geterrormessage(), "\n\rCannot find keyword nokey");
    inifile_setstring(ini, "Nowhere", "k", "1", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(geterrormessage(), "\n\rCannot find keyword nokey\n\rCannot find section Nowhere\n\rCannot find keyword k");
    inifile_setstring(ini, "Empty", "k", "1", &found);  // a section without lines: nothing replaced
    EXPECT_FALSE(found);
}

using IniEdit = TempFiles;

// A line rewritten while a read's look-ahead points at it reads with its new "=" position.
TEST_F(IniEdit, SetStringUnderTheReadCache) {
    IniFile ini;
    int status = 0;
    inifile_openfilename(ini, write_file("e.ini", "[S]\na = 1\nkey      = long value\nc = 3\n"), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(inifile_readstring(ini, "S", "a", ""), "1");  // the look-ahead now holds the key line
    inifile_setstring(ini, "S", "key", "v2");
    EXPECT_EQ(inifile_readstring(ini, "S", "key", ""), "v2");
    EXPECT_EQ(inifile_readstring(ini, "S", "c", ""), "3");
}

// Sections in order, each "[Name]" and its lines, an empty line between sections.
TEST_F(IniEdit, WriteLayoutAndFailure) {
    IniFile ini;
    int status = 0;
    inifile_openfilename(ini, write_file("in.ini", "; head\n[ A ]\na = 1 ; one\n\n  b = {1,\n2}\n[B]\nc = 3\n"), status);
    ASSERT_EQ(status, 0);
    inifile_write(ini, path("out.ini"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file("out.ini"), "[A]\na = 1\nb = {1,\n2}\n\n[B]\nc = 3\n");

    inifile_write(ini, dir.string(), status);
    EXPECT_EQ(status, EISDIR);
    EXPECT_EQ(geterrormessage(), "\n\rCannot write inifile");
}

// Writing a parsed file and parsing it again gives the same sections and lines (for files whose lines
// hold at most one ";" and no tab before a comment: those lines change on the first parse).
TEST_F(IniEdit, WriteThenParseGivesTheSameObject) {
    const std::vector<std::string> files = {
        "[ Velkor ]\ncasename = run1 ; the case\n\n\tnthreads\t= 4\n[Empty]\n[B]\nx = {1,\n2}\n  y = 3\nz\n",
        "\xEF\xBB\xBF[A]\r\nk = a.dat\r\n[A]\r\nk = b.dat\r\n",
        "[Only]\n",
    };
    for (const std::string& text : files) {
        IniFile first;
        IniFile second;
        int status = 0;
        inifile_openfilename(first, write_file("first.ini", text), status);
        ASSERT_EQ(status, 0);
        inifile_write(first, path("written.ini"), status);
        ASSERT_EQ(status, 0);
        inifile_openfilename(second, path("written.ini"), status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(second.NumLines, first.NumLines);
        EXPECT_EQ(second.NumSections, first.NumSections);
        ASSERT_EQ(second.Section.size(), first.Section.size());
        for (std::size_t i = 0; i < first.Section.size(); ++i) {
            EXPECT_EQ(second.Section[i].Name, first.Section[i].Name);
            EXPECT_EQ(second.Section[i].Buffer, first.Section[i].Buffer);
        }
    }
}

}  // namespace
}  // namespace velkor
