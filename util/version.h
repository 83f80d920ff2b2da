// The version of the system: one text shared by the programs' banners, the run object and the library.
// The build reads the version from this file too (top-level CMakeLists.txt), so it is written only here.
#pragma once

#define VELKOR_VERSION_TEXT "2024.11.0"

#ifdef __cplusplus
#include <string_view>

namespace velkor {

inline constexpr std::string_view version_text = VELKOR_VERSION_TEXT;

// The three integers of a version text "major.minor.patch", read as the library's version query does:
// the text before the first dot, between the first and the last dot, and after the last dot, each read
// as one integer (surrounding blanks allowed). Fewer than two dots give 1.0.0.
struct VersionNumbers {
    int major;
    int minor;
    int patch;
    bool ok;  // false when a part is not an integer
};

namespace version_detail {

// One integer from a part of the text, as a free-format read takes it: blanks around, an optional sign.
constexpr bool read_int(std::string_view s, int& value) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::size_t digits = 0;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i++] - '0');
        if (v > 2147483647LL) return false;
        ++digits;
    }
    while (i < s.size() && s[i] == ' ') ++i;
    if (digits == 0 || i != s.size()) return false;
    value = static_cast<int>(negative ? -v : v);
    return true;
}

}  // namespace version_detail

constexpr VersionNumbers parse_version(std::string_view text) {
    const std::size_t first = text.find('.');
    const std::size_t last = text.rfind('.');
    if (first == std::string_view::npos || first >= last) return {1, 0, 0, true};
    VersionNumbers v{0, 0, 0, true};
    v.ok = version_detail::read_int(text.substr(0, first), v.major) &&
           version_detail::read_int(text.substr(first + 1, last - first - 1), v.minor) &&
           version_detail::read_int(text.substr(last + 1), v.patch);
    return v;
}

inline constexpr VersionNumbers version_numbers = parse_version(version_text);
static_assert(version_numbers.ok, "the version text must read as three integers");

}  // namespace velkor
#endif
