// Platform texts, text replacement, file deletion and the elapsed-time line, shared by both programs.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace velkor {

// 1 Windows, 2 Linux; this build returns 2.
int get_operating_system();
// The compiler that built the program and its version, e.g. "GNU C++, version 120200".
std::string get_compiler_name();
// "64 bit".
std::string get_platform();
// "Release".
std::string get_configuration();

// The start-up lines both programs print after their banner: "Linux version (64 bit Release)" (the
// platform line, layout (A,' (',A,TR1,A,')')), then "Compiler: " and the compiler text with an empty line
// after it (A,/). Each line ends in a line feed.
std::string platform_lines();

// Every occurrence of `old_text` in `text` replaced by `new_text`, left to right, without overlap and
// without rescanning replaced text ("aaa", "aa" → "b" gives "ba"). `old_text` is searched at its full
// length; the read position advances past it by its length without trailing blanks (its full length when
// it is all blanks), and `new_text` is written without its trailing blanks (all of it when it is all
// blanks; an empty new text removes). The result holds at most twice as many characters as `text` (more is
// cut); trailing blanks are dropped. An empty `old_text` returns the text unchanged.
std::string strrep(std::string_view text, std::string_view old_text, std::string_view new_text);
// The same with the result cut at `limit` characters instead of twice the text's length.
std::string strrep_limited(std::string_view text, std::string_view old_text, std::string_view new_text,
                           std::size_t limit);

// Deletes the file. When it cannot be opened for writing (missing, not writable) or cannot be removed, two
// lines go to standard error ("Error: cannot open file <name> for deletion" or "Error: cannot delete file
// <name>", then the error code) and the file stays; the caller goes on.
void filedelete(std::string_view name);

// The line "Analysis took" with the time since `start` in seconds, minutes (above 60 s) or hours (above
// 3600 s), F5.2, on standard output. The second form takes the end time (tests inject it).
void showduration(std::chrono::steady_clock::time_point start);
void showduration(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point now);
// The text of that line.
std::string duration_line(double seconds);

}  // namespace velkor
