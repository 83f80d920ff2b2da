// Private directories for tests that write files into the working directory, and child processes for
// tests that change the working directory, PATH or end the process.
//
// Tests run in parallel (each in its own process), so every test gets a directory of its own, named
// after the test and the process. The working directory is changed in the test's own process only under
// a guard that restores it; PATH is changed only in a child process.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "util/console.h"

namespace velkor::testing_support {

// A fresh, empty directory for the running test, removed with everything in it when the object ends.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "velkor_" + tag + "_" + std::to_string(::getpid());
        if (info != nullptr) name += std::string("_") + info->test_suite_name() + "_" + info->name();
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Makes `dir` the working directory until the guard ends.
class ScopedWorkdir {
public:
    explicit ScopedWorkdir(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedWorkdir() { std::filesystem::current_path(previous_); }
    ScopedWorkdir(const ScopedWorkdir&) = delete;
    ScopedWorkdir& operator=(const ScopedWorkdir&) = delete;

private:
    std::filesystem::path previous_;
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Runs `body` in a child process whose working directory is `workdir`, whose PATH is `path`, and whose
// standard output and error go to the files `out` and `err`. Returns the child's exit status (−1 when a
// signal ended it). A body that returns ends the child with status 0, after flushing every stream.
template <class F>
int run_in_child(const std::filesystem::path& workdir, const std::string& path, const std::filesystem::path& out,
                 const std::filesystem::path& err, F&& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        if (::chdir(workdir.c_str()) != 0) ::_exit(90);
        if (::setenv("PATH", path.c_str(), 1) != 0) ::_exit(91);
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) ::_exit(92);
        if (std::freopen(err.c_str(), "w", stderr) == nullptr) ::_exit(93);
        body();
        console_flush();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velkor::testing_support
