// Writer tests: a fresh working directory per test, made the working directory (the writers write to the working directory), file
// contents, and the comparison with reviewed golden files under tests/io/data.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velkor::testing_support {

// Makes a new empty directory the working directory for its lifetime, then returns and removes it.
class WorkDir {
public:
    WorkDir() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "velkor_writer_XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~WorkDir() {
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    // Names of the files in the directory, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

inline std::string read_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << name;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a text; a final line feed ends the last line (a text that ends without one keeps its last
// line too, so the two cases differ only in the flag).
inline std::vector<std::string> split_lines(const std::string& text, bool* ends_with_newline = nullptr) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    if (ends_with_newline != nullptr) *ends_with_newline = !text.empty() && text.back() == '\n';
    return lines;
}

inline std::string golden_path(const std::string& name) { return std::string(VELKOR_TEST_DATA_DIR) + "/" + name; }

// Compares a written file with a golden file line by line. A golden line "<<< n lines >>>" stands for n
// lines of the written file that another check of the test verifies (the bulk of a large zone).
inline void expect_matches_golden(const std::string& written, const std::string& golden) {
    bool written_nl = false;
    bool golden_nl = false;
    const std::vector<std::string> got = split_lines(read_text(written), &written_nl);
    const std::vector<std::string> want = split_lines(read_text(golden_path(golden)), &golden_nl);
    EXPECT_EQ(written_nl, golden_nl) << written << ": final line feed";
    std::size_t g = 0;
    for (std::size_t w = 0; w < want.size(); ++w) {
        const std::string& line = want[w];
        if (line.rfind("<<< ", 0) == 0) {
            g += static_cast<std::size_t>(std::stoul(line.substr(4)));
            continue;
        }
        ASSERT_LT(g, got.size()) << written << " ends before golden line " << w + 1;
        EXPECT_EQ(got[g], line) << written << " line " << g + 1 << " (golden line " << w + 1 << ")";
        ++g;
    }
    EXPECT_EQ(g, got.size()) << written << " has more lines than " << golden;
}

}  // namespace velkor::testing_support
