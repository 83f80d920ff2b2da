// Internal to module inifile: the module's error text and the text helpers its two source files share.
#pragma once

#include <string>
#include <string_view>

namespace velkor::inifile_text {

// The module's one error text (geterrormessage returns it).
std::string& errormessage();

// The logical of inifile_readlogical: by the first character of the upper-cased text, 0, F, N false and
// 1, T, Y true; else the whole text ON true and OFF false; anything else `def`.
bool logical_by_first_character(std::string_view text, bool def);

inline std::string_view trim_right(std::string_view s) {
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

inline std::string_view trim_left(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

inline std::string_view trim(std::string_view s) { return trim_right(trim_left(s)); }

inline bool has(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }

}  // namespace velkor::inifile_text
