// What the library tests share: libvelkor loaded as a host program loads it, and a fresh working
// directory for the report files.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velkor::lib_test {

// libvelkor opened with dlopen for the lifetime of the test program.
class LibraryHost {
public:
    static LibraryHost& get() {
        static LibraryHost host;
        return host;
    }
    // The exported symbol `name`, as a pointer of type Fn; a test fails when it is missing.
    template <class Fn>
    Fn symbol(const char* name) const {
        void* s = dlsym(handle_, name);
        EXPECT_NE(s, nullptr) << name << ": " << dlerror();
        return reinterpret_cast<Fn>(s);
    }

private:
    LibraryHost() : handle_(dlopen(VELKOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) ADD_FAILURE() << "dlopen " << VELKOR_LIBRARY_PATH << ": " << dlerror();
    }
    void* handle_;
};

// A fresh, empty working directory for the duration of a test; the previous one is restored after.
class WorkDir {
public:
    WorkDir() : previous_(std::filesystem::current_path()) {
        std::string templ = (std::filesystem::temp_directory_path() / "velkor_lib_XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = templ;
        std::filesystem::current_path(dir_);
    }
    ~WorkDir() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
    bool empty() const { return std::filesystem::is_empty(dir_); }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

}  // namespace velkor::lib_test
