#include "util/number_scanner.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace velkor {
namespace {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool ends_item(char c) { return is_blank(c) || c == ',' || c == '/'; }

void skip_blanks(NumberScanner& s) {
    while (s.pos < s.text.size() && is_blank(s.text[s.pos])) ++s.pos;
}

// Positions the scanner on the next item and returns it. A status other than ok means there is no item
// to convert: end of text, a slash, or a null item (a comma where a value should stand).
ScanStatus next_item(NumberScanner& s, std::string_view& item) {
    if (s.stopped) return ScanStatus::slash;
    skip_blanks(s);
    if (s.pos < s.text.size() && s.text[s.pos] == ',' && s.comma_open) {
        // The comma belongs to the previous item's separator (blanks or a line end came before it).
        s.comma_open = false;
        ++s.pos;
        skip_blanks(s);
    }
    if (s.pos >= s.text.size()) return ScanStatus::end;
    const char c = s.text[s.pos];
    if (c == '/') {
        s.stopped = true;
        return ScanStatus::slash;
    }
    if (c == ',') {
        // A null item: there is no value between two commas or before a leading comma.
        ++s.pos;
        s.comma_open = false;
        return ScanStatus::bad;
    }
    const std::size_t start = s.pos;
    while (s.pos < s.text.size() && !ends_item(s.text[s.pos])) ++s.pos;
    item = s.text.substr(start, s.pos - start);
    // Take the item's separator: blanks and at most one comma. A slash stays for the next read.
    skip_blanks(s);
    if (s.pos < s.text.size() && s.text[s.pos] == ',') {
        ++s.pos;
        s.comma_open = false;
    } else {
        s.comma_open = true;
    }
    return ScanStatus::ok;
}

// Shape of a real item as the grammar [sign] (digits [. [digits]] | . digits) [letter [sign] digits]
// with letter one of E e D d.
struct RealShape {
    bool valid = false;
    bool negative = false;
    bool plus = false;            // a leading '+' (not accepted by from_chars)
    std::size_t mantissa = 0;     // index of the first mantissa character (after the sign)
    std::size_t letter = std::string_view::npos;  // index of the exponent letter
    bool letter_d = false;        // the exponent letter is D or d
};

RealShape real_shape(std::string_view t) {
    RealShape r;
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        r.negative = t[i] == '-';
        r.plus = t[i] == '+';
        ++i;
    }
    r.mantissa = i;
    std::size_t digits = 0;
    while (i < n && is_digit(t[i])) ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && is_digit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return r;
    if (i < n && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        r.letter = i;
        r.letter_d = t[i] == 'D' || t[i] == 'd';
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < n && is_digit(t[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return r;
    }
    r.valid = i == n;
    return r;
}

// Decimal exponent of the leading non-zero digit of a valid real item, the exponent field included,
// saturated far beyond any floating-point range. Only called for an item whose value is not zero.
long leading_exponent(std::string_view t, const RealShape& r) {
    const std::size_t end = r.letter == std::string_view::npos ? t.size() : r.letter;
    long position = 0;  // exponent of the digit at the current index
    std::size_t point = t.find('.', r.mantissa);
    if (point == std::string_view::npos || point > end) point = end;
    position = static_cast<long>(point - r.mantissa) - 1;
    long lead = 0;
    for (std::size_t i = r.mantissa; i < end; ++i) {
        if (t[i] == '.') continue;
        if (t[i] != '0') {
            lead = position;
            break;
        }
        --position;
    }
    long expo = 0;
    if (r.letter != std::string_view::npos) {
        std::size_t i = r.letter + 1;
        bool neg = false;
        if (t[i] == '+' || t[i] == '-') neg = t[i++] == '-';
        for (; i < t.size(); ++i) {
            expo = expo * 10 + (t[i] - '0');
            if (expo > 1000000) break;
        }
        if (neg) expo = -expo;
    }
    return lead + expo;
}

template <class T>
ScanStatus convert_real(std::string_view t, T& value) {
    const RealShape r = real_shape(t);
    if (!r.valid) return ScanStatus::bad;
    // from_chars takes "-" but not "+" before the mantissa and knows only the letter E: feed it a copy
    // with the sign and letter mapped when the item needs that, the item itself otherwise.
    std::string_view src = t;
    char local[128];
    std::string heap;
    if (r.plus || r.letter_d) {
        char* buf = local;
        const std::size_t len = t.size() - r.mantissa + 1;
        if (len > sizeof local) {
            heap.resize(len);
            buf = heap.data();
        }
        std::size_t k = 0;
        if (r.negative) buf[k++] = '-';
        for (std::size_t i = r.mantissa; i < t.size(); ++i) buf[k++] = i == r.letter ? 'e' : t[i];
        src = std::string_view(buf, k);
    }
    T v{};
    const auto res = std::from_chars(src.data(), src.data() + src.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond the type's range: not a number. Below its smallest subnormal: the nearest value, zero.
        if (leading_exponent(t, r) >= 0) return ScanStatus::bad;
        value = r.negative ? -T(0) : T(0);
        return ScanStatus::ok;
    }
    if (res.ec != std::errc{} || res.ptr != src.data() + src.size()) return ScanStatus::bad;
    value = v;
    return ScanStatus::ok;
}

ScanStatus convert_int(std::string_view t, std::int32_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return ScanStatus::bad;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (!is_digit(t[i])) return ScanStatus::bad;
        v = v * 10 + (t[i] - '0');
        if (v > std::int64_t{1} << 31) return ScanStatus::bad;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return ScanStatus::bad;
    value = static_cast<std::int32_t>(v);
    return ScanStatus::ok;
}

// The text without the blanks around it, when what is left is a single item; end for a blank text, bad
// when a separator stands inside it.
ScanStatus whole_item(std::string_view text, std::string_view& item) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_blank(text[first])) ++first;
    while (last > first && is_blank(text[last - 1])) --last;
    if (first == last) return ScanStatus::end;
    item = text.substr(first, last - first);
    for (const char c : item) {
        if (ends_item(c)) return ScanStatus::bad;
    }
    return ScanStatus::ok;
}

}  // namespace

ScanStatus scan_whole_double(std::string_view text, double& value) {
    std::string_view item;
    const ScanStatus st = whole_item(text, item);
    return st == ScanStatus::ok ? convert_real(item, value) : st;
}

ScanStatus scan_whole_float(std::string_view text, float& value) {
    std::string_view item;
    const ScanStatus st = whole_item(text, item);
    return st == ScanStatus::ok ? convert_real(item, value) : st;
}

ScanStatus scan_double(NumberScanner& s, double& value) {
    std::string_view item;
    const ScanStatus st = next_item(s, item);
    return st == ScanStatus::ok ? convert_real(item, value) : st;
}

ScanStatus scan_float(NumberScanner& s, float& value) {
    std::string_view item;
    const ScanStatus st = next_item(s, item);
    return st == ScanStatus::ok ? convert_real(item, value) : st;
}

ScanStatus scan_int(NumberScanner& s, std::int32_t& value) {
    std::string_view item;
    const ScanStatus st = next_item(s, item);
    return st == ScanStatus::ok ? convert_int(item, value) : st;
}

std::size_t scan_items_left(NumberScanner s) {
    std::size_t n = 0;
    for (;;) {
        std::string_view item;
        const ScanStatus st = next_item(s, item);
        if (st == ScanStatus::ok) {
            ++n;
        } else if (st != ScanStatus::bad) {
            return n;  // the end of the text, or a slash
        }
    }
}

ScanStatus scan_doubles(NumberScanner& s, std::span<double> values, std::size_t& count) {
    count = 0;
    for (double& v : values) {
        const ScanStatus st = scan_double(s, v);
        if (st != ScanStatus::ok) return st;
        ++count;
    }
    return ScanStatus::ok;
}

}  // namespace velkor
