#include "util/stringfunctions.h"

#include "util/fortran_format.h"
#include "util/number_scanner.h"
#include "util/text_trim.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <type_traits>

namespace velkor {
namespace {

// The lock under which str_inttostr formats; no other routine takes it.
std::mutex inttostr_lock;

// Only the first 100 characters after the leading blanks of a text are looked at.
constexpr std::size_t piece_limit = 100;

// The text, cut or blank-padded to n characters.
std::string fit(std::string_view s, std::size_t n) {
    std::string out(s.substr(0, std::min(n, s.size())));
    out.resize(n, ' ');
    return out;
}

// The piece of a text that holds its value: the text without surrounding blanks, cut to 100 characters;
// of it the part before the first ";", else (when both braces are present) the characters between the
// first "{" and the first "}" (none when "}" comes first), else all of it.
std::string_view value_piece(std::string_view text) {
    std::string_view work = trim_right(trim_left(text));
    work = work.substr(0, std::min(work.size(), piece_limit));
    const std::size_t semi = work.find(';');
    if (semi != std::string_view::npos) return work.substr(0, semi);
    const std::size_t open = work.find('{');
    const std::size_t close = work.find('}');
    if (open != std::string_view::npos && close != std::string_view::npos) {
        return close > open ? work.substr(open + 1, close - open - 1) : std::string_view{};
    }
    return work;
}

// Status of a one-item read: a slash before the item reads as 0 without error.
std::int32_t read_status(ScanStatus st) {
    switch (st) {
        case ScanStatus::ok:
        case ScanStatus::slash: return 0;
        case ScanStatus::end: return -1;
        case ScanStatus::bad: break;
    }
    return 1;
}

template <class T>
T text_to_real(std::string_view text, std::int32_t* status) {
    if (status != nullptr && *status != 0) return T(0);
    NumberScanner scanner(value_piece(text));
    T value{};
    ScanStatus st;
    if constexpr (std::is_same_v<T, float>) {
        st = scan_float(scanner, value);
    } else {
        st = scan_double(scanner, value);
    }
    if (st != ScanStatus::ok) value = T(0);
    if (status != nullptr) *status = read_status(st);
    return value;
}

// True when a write with `layout` of one real item cannot succeed into the 100-character work text of
// str_doubletostr: the first data descriptor is not a real one (or there is none), the record has more
// than one line, or it is longer than the work text.
bool real_layout_fails(const FortranLayout& layout) {
    for (const FmtNode& node : layout.nodes) {
        switch (node.op) {
            case FmtNode::Op::fixed:
            case FmtNode::Op::expo:
            case FmtNode::Op::general: return false;
            case FmtNode::Op::int_w:
            case FmtNode::Op::text: return true;
            default: break;
        }
    }
    return true;
}

constexpr std::size_t work_text_length = 100;

// The value in F40.4, or 1P,E40.4 when that overflows; with a layout, the value in that layout, or
// 1P,E40.4 when the write fails. Leading and trailing blanks removed.
std::string number_text(double value, const std::string_view* layout_text) {
    static const FortranLayout fixed_layout = fmt_parse("(F40.4)");
    static const FortranLayout expo_layout = fmt_parse("(1P,E40.4)");
    std::string work;
    bool failed = false;
    if (layout_text != nullptr) {
        const FortranLayout layout = fmt_parse(*layout_text);
        failed = real_layout_fails(layout);
        if (!failed) {
            fmt_append(work, layout, value);
            failed = work.size() > work_text_length || work.find('\n') != std::string::npos;
        }
    } else {
        fmt_append(work, fixed_layout, value);
        failed = !work.empty() && work.front() == '*';
    }
    if (failed) {
        work.clear();
        fmt_append(work, expo_layout, value);
    }
    return std::string(trim_right(trim_left(work)));
}

// The integer of a real read in single precision: rounded there, halves away from zero, so integers beyond
// 2^24 keep float's spacing. A value outside the 32-bit integers sets `local` to 1 (not a number) and gives 0.
std::int32_t rounded_int(float real, std::int32_t& local) {
    const float rounded = std::round(real);
    if (rounded >= -2147483648.0f && rounded < 2147483648.0f) return static_cast<std::int32_t>(rounded);
    local = 1;
    return 0;
}

}  // namespace

std::string str_upcase(std::string_view text) {
    std::string out(trim_right(text));
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string str_lowcase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

float str_strtoreal(std::string_view text, std::int32_t* status) { return text_to_real<float>(text, status); }

double str_strtodouble(std::string_view text, std::int32_t* status) { return text_to_real<double>(text, status); }

std::int32_t str_strtoint(std::string_view text, std::int32_t* status) {
    if (status != nullptr && *status != 0) return 0;
    // The piece goes through str_strtoreal, which applies the ";" and brace rules to it once more.
    std::int32_t local = 0;
    const float real = str_strtoreal(value_piece(text), &local);
    const std::int32_t value = rounded_int(real, local);
    if (status != nullptr) *status = local;
    return value;
}

std::int32_t str_wholetoint(std::string_view text, std::int32_t* status) {
    if (status != nullptr && *status != 0) return 0;
    float real = 0.0f;
    std::int32_t local = read_status(scan_whole_float(text, real));
    if (local != 0) real = 0.0f;
    const std::int32_t value = rounded_int(real, local);
    if (status != nullptr) *status = local;
    return value;
}

double str_wholetodouble(std::string_view text, std::int32_t* status) {
    if (status != nullptr && *status != 0) return 0.0;
    double value = 0.0;
    const std::int32_t local = read_status(scan_whole_double(text, value));
    if (local != 0) value = 0.0;
    if (status != nullptr) *status = local;
    return value;
}

void str_substrtoint(std::string_view text, std::int32_t& value, std::int32_t* status) {
    value = 0;
    if (status != nullptr && *status != 0) return;
    value = str_strtoint(text, status);
}

void str_substrtoreal(std::string_view text, float& value, std::int32_t* status) {
    value = 0.0f;
    if (status != nullptr && *status != 0) return;
    value = str_strtoreal(text, status);
}

bool str_strtological(std::string_view text) {
    const std::string upper = str_upcase(text);
    std::string_view s = upper;
    const std::size_t semi = s.find(';');
    if (semi != std::string_view::npos) s = s.substr(0, semi);
    const std::size_t open = s.find('{');
    const std::size_t close = s.find('}');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        s = s.substr(open + 1, close - open - 1);
    }
    s = trim_right(trim_left(s));
    return s == "TRUE" || s == ".TRUE." || s == "T" || s == "YES" || s == "Y" || s == "1";
}

std::string str_inttostr(std::int32_t value) {
    static const FortranLayout layout = fmt_parse("(I20)");
    std::lock_guard<std::mutex> guard(inttostr_lock);
    std::string field;
    fmt_append(field, layout, value);
    return fit(trim_left(field), 20);
}

std::string str_inttostr2(std::int32_t value, int n) {
    return fit(str_inttostr(value), static_cast<std::size_t>(std::max(n, 0)));
}

void str_subinttostr(std::int32_t value, std::string& text, const std::int32_t* status) {
    const std::size_t length = text.size();
    text.assign(length, ' ');
    if (status != nullptr && *status != 0) return;
    text = fit(str_inttostr(value), length);
}

std::string str_doubletostr(double value) { return number_text(value, nullptr); }

std::string str_doubletostr(double value, std::string_view layout) { return number_text(value, &layout); }

std::string str_realtostr(float value) { return number_text(static_cast<double>(value), nullptr); }

std::string str_realtostr(float value, std::string_view layout) {
    return number_text(static_cast<double>(value), &layout);
}

std::string str_realtostr2(float value, int n) {
    return fit(str_realtostr(value), static_cast<std::size_t>(std::max(n, 0)));
}

void str_subrealtostr(float value, std::string& text, const std::int32_t* status) {
    const std::size_t length = text.size();
    text.assign(length, ' ');
    if (status != nullptr && *status != 0) return;
    text = fit(str_realtostr(value), length);
}

std::string str_logicaltostr(bool value, std::string_view mode) {
    const std::string m = str_upcase(mode);
    std::size_t entry = 3;  // ENGLISH
    if (m == "ENGLISH") {
        entry = 3;
    } else if (m == "BOOL") {
        entry = 1;
    } else if (m == "BOOLSHORT") {
        entry = 2;
    } else if (m == "NUMERIC") {
        entry = 0;
    }
    return std::string(value ? strtrue[entry] : strfalse[entry]);
}

std::string str_rightstr(std::string_view text, int n) {
    if (n <= 0) return {};
    const std::size_t count = static_cast<std::size_t>(n);
    const std::size_t used = trim_right(text).size();
    if (used >= count) return std::string(text.substr(used - count, count));
    return fit(text, count);
}

int str_width(std::int32_t value) {
    if (value == 0) return 1;
    const std::int64_t magnitude = value < 0 ? -std::int64_t{value} : std::int64_t{value};
    // Single precision on purpose: the magnitude is rounded to float before the logarithm.
    const float lg = std::log10(static_cast<float>(magnitude));
    int width = static_cast<int>(lg) + 1;
    if (value < 0) ++width;
    return width;
}

int str_strcount(std::string_view text, std::string_view search) {
    const std::string_view t = trim_right(text);
    int count = 0;
    std::size_t pos = 0;
    while (!trim_right(t.substr(pos)).empty()) {
        const std::size_t hit = t.find(search, pos);
        if (hit == std::string_view::npos) break;
        ++count;
        pos = hit + 1;
    }
    return count;
}

void str_strreplace(std::string_view text, std::string_view old_text, std::string_view new_text,
                    std::string& result) {
    const std::size_t length = result.size();
    if (text.empty()) {
        result.assign(length, ' ');
        return;
    }
    if (old_text.empty()) {
        result = fit(text, length);
        return;
    }
    // Each piece is appended to the result without its trailing blanks and the result is cut to its
    // length at every step, so a cut can drop blanks that a later step then removes.
    std::string r;
    const auto append = [&](std::string_view a, std::string_view b) {
        r.resize(trim_right(r).size());
        r.append(a).append(b);
        if (r.size() > length) r.resize(length);
    };
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(old_text, pos);
        if (hit == std::string_view::npos) {
            append(text.substr(pos), {});
            break;
        }
        append(text.substr(pos, hit - pos), new_text);
        pos = hit + old_text.size();
        if (pos >= text.size()) break;
    }
    result = fit(r, length);
}

std::string str_charstostr(std::span<const char> chars) { return std::string(chars.begin(), chars.end()); }

std::vector<std::string> str_charstostr2(std::span<const char> chars, std::size_t rows, std::size_t columns) {
    std::vector<std::string> out(columns, std::string(rows, ' '));
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) out[c][r] = chars[r * columns + c];
    }
    return out;
}

}  // namespace velkor
