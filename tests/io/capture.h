// Captures what a piece of code writes to standard output or standard error (through std::cout/std::cerr
// and C stdio alike).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace velkor::testing_support {

template <class F>
std::string capture_stdout(F&& f) {
    std::cout.flush();
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    f();
    std::cout.flush();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

template <class F>
std::string capture_stderr(F&& f) {
    std::cerr.flush();
    std::fflush(stderr);
    ::testing::internal::CaptureStderr();
    f();
    std::cerr.flush();
    std::fflush(stderr);
    return ::testing::internal::GetCapturedStderr();
}

}  // namespace velkor::testing_support
