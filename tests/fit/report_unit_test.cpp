/*
 * Tests ReportSink, which gathers lines and, when switched on, appends them to a file. A sink that
 * is off must never create the file, and each sink's lines must be in the file once it is
 * destroyed, after those of earlier sinks. report_flush on a path that cannot be opened must drop
 * the gathered text without failing. Sinks used from concurrent threads must each land as one
 * unbroken block.
 */
#include "fit/report_unit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace velkor {
namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TempDir {
    std::filesystem::path dir;
    TempDir() {
        // The random seed and the test name keep tests and runs with different seeds in separate
        // directories; removing first clears anything an earlier run left there.
        dir = std::filesystem::temp_directory_path() /
              ("velkor_report_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~TempDir() { std::filesystem::remove_all(dir); }
};

TEST(ReportUnit, OffNeverTouchesTheFile) {
    TempDir t;
    auto file = (t.dir / "r.out").string();
    {
        ReportSink sink(file, false);
        sink.line("x");
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ReportUnit, AppendsWholeCallsInOrder) {
    TempDir t;
    auto file = (t.dir / "r.out").string();
    {
        ReportSink a(file, true);
        a.line("first");
        a.line("");
    }
    {
        ReportSink b(file, true);
        b.line("second");
    }
    EXPECT_EQ(slurp(file), "first\n\nsecond\n");
}

TEST(ReportUnit, UnwritableFileIsSkipped) {
    TempDir t;
    ReportSink sink((t.dir / "missing" / "r.out").string(), true);
    sink.line("lost");
    // The parent directory does not exist, so the file cannot be opened; the gathered text must
    // still be emptied.
    report_flush(sink);
    EXPECT_TRUE(sink.text.empty());
}

TEST(ReportUnit, ConcurrentCallsNeverInterleave) {
    TempDir t;
    auto file = (t.dir / "r.out").string();
    constexpr int threads = 8, lines = 200;
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k) {
        pool.emplace_back([&, k] {
            ReportSink sink(file, true);
            for (int i = 0; i < lines; ++i) sink.line("call " + std::to_string(k));
        });
    }
    for (auto& th : pool) th.join();
    std::istringstream in(slurp(file));
    std::string line, current;
    // Equal lines are read as runs: each thread writes its own label, so a run shorter than 200 or
    // more runs than threads means two sinks' lines mixed.
    int run = 0, blocks = 0;
    while (std::getline(in, line)) {
        if (line != current) {
            if (!current.empty()) {
                EXPECT_EQ(run, lines);
            }
            current = line;
            run = 0;
            ++blocks;
        }
        ++run;
    }
    // The last run ends with the input and not with a change of label, so the loop never checks
    // it.
    EXPECT_EQ(run, lines);
    EXPECT_EQ(blocks, threads);
}

}  // namespace
}  // namespace velkor
