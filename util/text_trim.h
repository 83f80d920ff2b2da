// Blanks at the ends of a text: the texts of the system carry no padding, and trailing blanks are never
// significant. A blank is the space character only (a tab is an ordinary character here).
#pragma once

#include <string_view>

namespace velkor {

inline std::string_view trim_right(std::string_view s) {
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

inline std::string_view trim_left(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

inline std::string_view trim(std::string_view s) { return trim_right(trim_left(s)); }

}  // namespace velkor
