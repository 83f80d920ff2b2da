// What a plotting program left of a plot file, judged from the file's bytes alone, for the trials that fill a
// disk while the real programs write their plots. The expected WARNING lines are built from it, independently
// of the code that looks at the plot files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velkor::testing_support {

// What gnuplot left of a plot that a run on an ample disk makes as `whole`, as its WARNING line names it:
// "did not write it" when it is missing, "" when it is that plot, "left it empty", or "left it cut short",
// when it must be a first part of that plot.
inline std::string fault_left(const std::filesystem::path& file, const std::string& whole) {
    if (!std::filesystem::exists(file)) return "did not write it";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    if (bytes == whole) return "";
    if (bytes.empty()) return "left it empty";
    EXPECT_LT(bytes.size(), whole.size()) << file;
    EXPECT_EQ(bytes, whole.substr(0, bytes.size())) << file;
    return "left it cut short";
}

}  // namespace velkor::testing_support
