/*
 * Splits and joins path names on a separator held in an atomic, tests whether a file or a wildcard
 * match in one directory exists, and reads text lines from the file channels. io_readline skips
 * comment lines after io_read_text_line has dropped a byte-order mark and a carriage return. The
 * name helpers ignore trailing blanks.
 */
#include "util/fileio.h"

#include "util/file_channels.h"
#include "util/stringfunctions.h"
#include "util/text_trim.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace velkor {
namespace {

// The directory separator. Atomic so that a name split on one thread never races with a change on
// another; the programs never change it.
std::atomic<char> io_ds{'/'};

char separator() { return io_ds.load(std::memory_order_relaxed); }

// Whole-name match of `name` against `pattern`: "*" any run (also empty), "?" one byte, everything else
// literal. Greedy with a return to the last "*": on a mismatch the last star takes one character more.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;  // position of the last "*" seen in the pattern
    std::size_t mark = 0;                      // name position that star currently matches up to
    while (n < name.size()) {
        // Example: pattern "a*c" against "abc": "a" matches, the star records name position 1, "c"
        // fails on "b", the star then takes "b" and "c" matches "c", so the match succeeds.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// True when an entry of directory `dir` matches `pattern`; false also when the directory cannot be read.
bool directory_has_match(const std::string& dir, std::string_view pattern) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // Only the file name of each entry is compared; directory_iterator lists neither "." nor
        // "..".
        if (wildcard_match(pattern, it->path().filename().native())) return true;
    }
    return false;
}

}  // namespace

bool io_fileexists(std::string_view name) {
    const std::string_view trimmed = trim_right(name);
    if (trimmed.find_first_of("*?") != std::string_view::npos) {
        const std::size_t slash = trimmed.rfind('/');
        if (slash == std::string_view::npos) return directory_has_match(".", trimmed);
        const std::string dir = slash == 0 ? std::string("/") : std::string(trimmed.substr(0, slash));
        return directory_has_match(dir, trimmed.substr(slash + 1));
    }
    if (trimmed.empty()) return false;
    struct stat info {};
    return ::stat(std::string(trimmed).c_str(), &info) == 0;
}

std::string io_getfilename(std::string_view name) {
    const std::string_view s = trim_right(name);
    const char ds = separator();
    const std::size_t sep = s.rfind(ds);
    if (sep != std::string_view::npos) return std::string(s.substr(sep + 1));
    // With a backslash separator a drive prefix is dropped too: "C:a.txt" gives "a.txt".
    if (ds == '\\') {
        const std::size_t colon = s.rfind(':');
        if (colon != std::string_view::npos) return std::string(s.substr(colon + 1));
    }
    return std::string(s);
}

std::string io_getfilenameroot(std::string_view name) {
    std::string part = io_getfilename(name);
    const std::size_t dot = part.find('.');
    // Cut at the first dot, so "a.tar.gz" gives "a" and ".ini" gives an empty root.
    if (dot != std::string::npos) part.resize(dot);
    return part;
}

std::string io_getfilepath(std::string_view name) {
    const std::string_view s = trim_right(name);
    const char ds = separator();
    const std::size_t sep = s.rfind(ds);
    if (sep != std::string_view::npos) {
        // Blanks before the separator are trimmed; with a backslash separator C:\x gives C:\, not
        // the drive-relative C:.
        std::string path(trim_right(s.substr(0, sep)));
        if (!path.empty() && path.back() == ':') path.push_back(ds);  // a drive root keeps its separator
        return path;
    }
    if (s.size() >= 2 && s[1] == ':') return std::string(s.substr(0, 2));
    return std::string();
}

std::string io_getfileextension(std::string_view name, std::optional<std::string_view> skip) {
    std::string part = io_getfilename(name);
    if (skip.has_value()) {
        const std::size_t dot = part.rfind('.');
        // The skipped extension is compared without case; "data.csv.gz" with skip "GZ" gives
        // "csv". A dot at position 0 never starts an extension.
        if (dot != std::string::npos && dot >= 1 &&
            str_upcase(std::string_view(part).substr(dot + 1)) == str_upcase(*skip)) {
            part.resize(dot);
        }
    }
    const std::size_t dot = part.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::string();
    return std::string(trim_right(std::string_view(part).substr(dot + 1)));
}

std::string io_mergepathfile(std::string_view dir, std::string_view file) {
    const std::string_view d = trim_right(dir);
    const std::string_view f = trim_right(file);
    const char ds = separator();
    std::string out(d);
    // A separator is added unless the directory is empty, already ends in one, or is a bare drive
    // such as C:; with '/', "out" and "a.txt" give "out/a.txt".
    if (!d.empty() && d.back() != ds && !(d.size() == 2 && d[1] == ':')) out.push_back(ds);
    out.append(f);
    return out;
}

int io_read_text_line(int unit, std::string& line) {
    static constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    bool from_start = false;
    const int rc = channel_read_line(unit, line, from_start);
    if (rc != 0) return rc;
    // The byte-order mark is removed only from the first line since the open or a rewind, and
    // before the carriage return of a CRLF ending.
    if (from_start && line.starts_with(byte_order_mark)) line.erase(0, byte_order_mark.size());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return 0;
}

std::string io_readline(int unit, char comment, bool upcase, int* status) {
    std::string line;
    for (;;) {
        const int rc = io_read_text_line(unit, line);
        if (rc != 0) {
            // The status is -1 at the end of the file or a positive errno, and the returned line
            // is empty.
            if (status != nullptr) *status = rc;
            line.clear();
            return line;
        }
        // Only blanks lead up to the comment character: a tab before it makes the line an ordinary one.
        const std::size_t first = line.find_first_not_of(' ');
        // A line of blanks only, or an empty line, is not a comment and is returned.
        if (first != std::string::npos && line[first] == comment) continue;
        if (status != nullptr) *status = 0;
        return upcase ? str_upcase(line) : line;
    }
}

int io_nul_line(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return 0;
    std::vector<char> block(1 << 16);
    long long lines_before = 0;
    long long nul_line = 0;
    for (;;) {
        const std::size_t n = std::fread(block.data(), 1, block.size(), f);
        if (n == 0) break;
        const auto end = block.begin() + static_cast<std::ptrdiff_t>(n);
        const auto nul = std::find(block.begin(), end, '\0');
        lines_before += std::count(block.begin(), nul, '\n');
        if (nul != end) {
            nul_line = lines_before + 1;
            break;
        }
    }
    std::fclose(f);
    return static_cast<int>(std::min<long long>(nul_line, INT_MAX));
}

int io_getfreeunit(std::span<const int> exclude) {
    const auto ispresent = [exclude](int unit) {
        return std::find(exclude.begin(), exclude.end(), unit) != exclude.end();
    };
    int unit = 0;
    while (channel_reserved(unit) || channel_is_open(unit) || ispresent(unit)) ++unit;
    return unit;
}

void io_setdirectoryseparatornamed(char c) {
    // Any other character becomes the separator as given.
    char ds = c;
    if (c == 'D' || c == 'd') ds = '\\';
    if (c == 'U' || c == 'u') ds = '/';
    io_ds.store(ds, std::memory_order_relaxed);
}

char io_getdirectoryseparator() { return separator(); }

}  // namespace velkor
