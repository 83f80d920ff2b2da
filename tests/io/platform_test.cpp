/*
 * These tests check several platform helpers. strrep is checked against a table of texts, and the
 * platform, configuration and compiler texts against the build. filedelete is checked for deleting
 * a file and for what it reports on standard error when the file is gone. The duration text is
 * checked for its choice of unit and its fixed-width layout.
 */
#include "io/platform.h"

#include "capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::capture_stderr;
using testing_support::capture_stdout;

struct RepCase {
    std::string text, old_text, new_text, result;
};

// Matching resumes after each replacement, so "aaa" with "aa" yields "ba". The leftover "a" is
// never matched again.
TEST(Strrep, ReplacesLeftToRightWithoutOverlap) {
    const std::vector<RepCase> cases = {
        {"a/b/c", "/", "_", "a_b_c"},
        {"abc", "x", "y", "abc"},
        {"abc", "b", "", "ac"},
        {"     ", "a", "b", ""},
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "zz", "abc"},          // an empty old text changes nothing
        {"a b", " ", "  ", "a  b"},        // an all-blank new text is inserted whole
        {"xx", "x", "abcd", "abcd"},       // cut at twice the text's length
        {"ab  ", "b", "c", "ac"},          // trailing blanks are not significant
    };
    for (const RepCase& c : cases) {
        EXPECT_EQ(strrep(c.text, c.old_text, c.new_text), c.result)
            << '"' << c.text << "\" \"" << c.old_text << "\" \"" << c.new_text << '"';
    }
}

TEST(Platform, Texts) {
    EXPECT_EQ(get_operating_system(), 2);
    EXPECT_EQ(get_platform(), "64 bit");
    EXPECT_EQ(get_configuration(), "Release");
    // The version number packs major·10000 + minor·100 + patch, so version 12.2.0 gives 120200.
    const std::string expected = "GNU C++, version " + std::to_string(__GNUC__ * 10000 + __GNUC_MINOR__ * 100 +
                                                                      __GNUC_PATCHLEVEL__);
    EXPECT_EQ(get_compiler_name(), expected);
}

TEST(Filedelete, DeletesOrReportsOnStandardError) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("velkor_delete_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "plot.pdf").string();
    std::ofstream(file) << "x";
    std::string err = capture_stderr([&] { filedelete(file); });
    EXPECT_EQ(err, "");
    EXPECT_FALSE(fs::exists(file));

    // The first call has already removed the file, so this second call must fail and write its
    // two-line report to standard error.
    err = capture_stderr([&] { filedelete(file); });
    EXPECT_EQ(err, " Error: cannot open file " + file + " for deletion\n" +
                       "        error code            2\n");
    fs::remove_all(dir);
}

TEST(Showduration, UnitsAndLayout) {
    // Up to 60 s the unit is seconds; 61 s is 61/60 ≈ 1.0167, shown as " 1.02 minutes", and 5400 s
    // is 1.5 hours. Values fill a five-wide field with two decimals, so 400 hours, which needs six
    // characters, prints as asterisks.
    const std::vector<std::pair<double, std::string>> cases = {
        {60.0, "Analysis took 60.00 seconds"},
        {61.0, "Analysis took  1.02 minutes"},
        {3600.0, "Analysis took 60.00 minutes"},
        {5400.0, "Analysis took  1.50 hours"},
        {0.25, "Analysis took  0.25 seconds"},
        {400.0 * 3600.0, "Analysis took ***** hours"},
    };
    for (const auto& [seconds, line] : cases) EXPECT_EQ(duration_line(seconds), line) << seconds;

    // Only the difference between the two time points matters, so the default epoch serves as the
    // start.
    const auto start = std::chrono::steady_clock::time_point{};
    const std::string out = capture_stdout([&] { showduration(start, start + std::chrono::seconds(61)); });
    EXPECT_EQ(out, "Analysis took  1.02 minutes\n");
}

}  // namespace
}  // namespace velkor
