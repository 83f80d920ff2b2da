/*
 * Writes whole lines to standard output and standard error under one file-local mutex, so text
 * from concurrent threads never interleaves; console_flush takes the same mutex.
 */
#include "util/console.h"

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

namespace velkor {
namespace {

std::mutex console_lock;

// The line and its feed are built before the lock is taken, so only the single write call is
// serialised.
void write_whole(std::ostream& stream, std::string_view text, bool newline) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    if (newline) line.push_back('\n');
    std::lock_guard<std::mutex> guard(console_lock);
    stream.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace

void out_line(std::string_view text) { write_whole(std::cout, text, true); }
void err_line(std::string_view text) {
    write_whole(std::cerr, text, true);
}
void out_text(std::string_view text) { write_whole(std::cout, text, false); }

void console_flush() {
    std::lock_guard<std::mutex> guard(console_lock);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

}  // namespace velkor
