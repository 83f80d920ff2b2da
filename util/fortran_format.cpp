// Fortran-layout formatter: parser and interpreter of layouts in the field notation.
//
// Digits come from std::to_chars with an explicit precision, which rounds the exact binary value to the
// requested decimal position (ties to even), so every field is the correctly rounded decimal of the double.
// Each field is built in a small stack buffer and appended to the caller's string in one piece.
#include "util/fortran_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace velkor {

namespace {

// ---------------------------------------------------------------------------------------------------------
// Parsing

[[noreturn]] void parse_error(std::string_view layout, std::size_t pos, const char* what) {
    std::fprintf(stderr, "fmt_parse: %s at position %zu in layout \"%.*s\"\n", what, pos + 1,
                 static_cast<int>(layout.size()), layout.data());
    std::abort();
}

constexpr int kMaxDepth = 32;  // nesting of groups; the writer keeps one counter per open group

FmtNode make_node(FmtNode::Op op) {
    FmtNode n;
    n.op = op;
    return n;
}

struct Parser {
    std::string_view src;
    std::size_t pos = 0;
    std::vector<FmtNode> nodes;

    void skip_blanks() {
        while (pos < src.size() && (src[pos] == ' ' || src[pos] == '\t')) ++pos;
    }
    bool at_end() {
        skip_blanks();
        return pos >= src.size();
    }
    char peek() {
        skip_blanks();
        return pos < src.size() ? src[pos] : '\0';
    }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

    // Unsigned decimal number; -1 when none stands here.
    int number() {
        skip_blanks();
        if (pos >= src.size() || !is_digit(src[pos])) return -1;
        long v = 0;
        while (pos < src.size() && (is_digit(src[pos]) || src[pos] == ' ')) {
            if (src[pos] != ' ') {
                v = v * 10 + (src[pos] - '0');
                if (v > 100000) parse_error(src, pos, "number too large");
            }
            ++pos;
        }
        return static_cast<int>(v);
    }
    int required_number(const char* what) {
        const int v = number();
        if (v < 0) parse_error(src, pos, what);
        return v;
    }

    void add(const FmtNode& n, int repeat) {
        for (int r = 0; r < repeat; ++r) nodes.push_back(n);
    }

    // Parses a list of items up to (not including) a closing parenthesis or the end.
    void list(int depth) {
        if (depth > kMaxDepth) parse_error(src, pos, "groups nested too deeply");
        while (!at_end()) {
            const char c = peek();
            if (c == ')') {
                if (depth == 0) parse_error(src, pos, "unbalanced ')'");
                return;
            }
            if (c == ',') {
                ++pos;
                continue;
            }
            if (c == '/') {
                ++pos;
                nodes.push_back(make_node(FmtNode::Op::newline));
                continue;
            }
            item(depth);
        }
        if (depth > 0) parse_error(src, pos, "missing ')'");
    }

    void item(int depth) {
        const std::size_t start = pos;
        bool negative = false;
        if (peek() == '-' || peek() == '+') {
            negative = src[pos] == '-';
            ++pos;
        }
        const int count = number();
        const char c = upper(peek());
        if (negative && c != 'P') parse_error(src, start, "sign only allowed before P");
        if (c == '\'' || c == '"') {
            if (count >= 0) parse_error(src, start, "repeat count before a literal");
            literal();
            return;
        }
        if (c == '(') {
            ++pos;
            FmtNode open = make_node(FmtNode::Op::group_open);
            open.count = count < 0 ? 1 : count;
            if (open.count == 0) parse_error(src, start, "zero repeat count");
            const std::size_t open_at = nodes.size();
            nodes.push_back(open);
            list(depth + 1);
            if (peek() != ')') parse_error(src, pos, "missing ')'");
            ++pos;
            FmtNode close = make_node(FmtNode::Op::group_close);
            close.jump = static_cast<int>(open_at);
            nodes[open_at].jump = static_cast<int>(nodes.size());
            nodes.push_back(close);
            return;
        }
        if (c == '/') {
            ++pos;
            add(make_node(FmtNode::Op::newline), count < 0 ? 1 : count);
            return;
        }
        ++pos;
        const int repeat = count < 0 ? 1 : count;
        if (count == 0 && c != 'P') parse_error(src, start, "zero repeat count");
        FmtNode n = make_node(FmtNode::Op::literal);
        switch (c) {
        case 'P':
            if (count < 0) parse_error(src, start, "P needs a scale factor");
            n.op = FmtNode::Op::scale;
            n.width = negative ? -count : count;
            nodes.push_back(n);
            return;  // a data descriptor may follow without a comma (1PE12.4)
        case 'X':
            n.op = FmtNode::Op::blanks;
            n.width = repeat;
            nodes.push_back(n);
            return;
        case 'T': {
            if (upper(peek()) != 'R') parse_error(src, pos, "only TRn tabbing is supported");
            ++pos;
            n.op = FmtNode::Op::blanks;
            n.width = required_number("TR needs a count");
            add(n, repeat);
            return;
        }
        case 'I':
            n.op = FmtNode::Op::int_w;
            n.width = required_number("I needs a width");
            add(n, repeat);
            return;
        case 'A':
            n.op = FmtNode::Op::text;
            n.width = number();
            if (n.width == 0) parse_error(src, start, "A0 is not a field");
            add(n, repeat);
            return;
        case 'F':
        case 'E':
        case 'G': {
            n.op = c == 'F' ? FmtNode::Op::fixed : c == 'G' ? FmtNode::Op::general : FmtNode::Op::expo;
            n.width = required_number("a width is needed");
            n.digits = -1;
            if (peek() == '.') {
                ++pos;
                n.digits = required_number("digits expected after '.'");
                if (upper(peek()) == 'E') {
                    ++pos;
                    n.exp_digits = required_number("exponent digits expected after E");
                    if (n.exp_digits == 0) parse_error(src, pos, "zero exponent digits");
                }
            }
            if (n.digits < 0) {
                if (!(c == 'G' && n.width == 0)) parse_error(src, pos, "'.d' expected");
            } else if (n.width == 0 && c != 'F' && c != 'G') {
                parse_error(src, start, "zero width");
            }
            if (n.digits > 340) parse_error(src, start, "too many digits");
            add(n, repeat);
            return;
        }
        default:
            parse_error(src, start, "unknown edit descriptor");
        }
    }

    void literal() {
        const char quote = src[pos++];
        std::string text;
        for (;;) {
            if (pos >= src.size()) parse_error(src, pos, "unterminated literal");
            const char ch = src[pos++];
            if (ch == quote) {
                if (pos < src.size() && src[pos] == quote) {
                    text.push_back(quote);
                    ++pos;
                    continue;
                }
                break;
            }
            text.push_back(ch);
        }
        FmtNode n = make_node(FmtNode::Op::literal);
        n.literal = std::move(text);
        nodes.push_back(std::move(n));
    }
};

// ---------------------------------------------------------------------------------------------------------
// Field builders. Each writes one field into `buf` and returns its length.

constexpr int kBuf = 800;  // enough for F0.340 of the largest double
using Buffer = std::array<char, kBuf>;

int stars(char* buf, int w) {
    const int n = w > 0 ? w : 1;
    std::memset(buf, '*', static_cast<std::size_t>(n));
    return n;
}

// Right-aligns the `len` characters of `text` into a field of width w at `buf` (w = 0: as they are).
int right_align(char* buf, const char* text, int len, int w) {
    if (w == 0) {
        std::memmove(buf, text, static_cast<std::size_t>(len));
        return len;
    }
    if (len > w) return stars(buf, w);
    std::memmove(buf + (w - len), text, static_cast<std::size_t>(len));
    std::memset(buf, ' ', static_cast<std::size_t>(w - len));
    return w;
}

int put_int(char* buf, std::int32_t v, int w) {
    char tmp[16];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    return right_align(buf, tmp, static_cast<int>(r.ptr - tmp), w);
}

// NaN and infinities: NaN; Infinity or Inf; -Infinity or -Inf, whichever fits.
int put_nonfinite(char* buf, double v, int w) {
    const char* text;
    if (std::isnan(v)) {
        text = "NaN";
    } else if (v > 0) {
        text = (w == 0 || w < 8) ? "Inf" : "Infinity";
    } else {
        text = (w == 0 || w < 9) ? "-Inf" : "-Infinity";
    }
    return right_align(buf, text, static_cast<int>(std::strlen(text)), w);
}

// Rounds m (finite, > 0) to `sig` significant digits (sig >= 1): writes the digits to `digits` and
// returns the decimal exponent x of the first digit (m ~ d.ddd * 10^x).
int sig_digits(double m, int sig, char* digits) {
    char tmp[400];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, m, std::chars_format::scientific, sig - 1);
    const char* p = tmp;
    int n = 0;
    digits[n++] = *p++;
    if (*p == '.') {
        ++p;
        while (*p != 'e') digits[n++] = *p++;
    }
    ++p;  // 'e'
    int x = 0;
    std::from_chars(*p == '+' ? p + 1 : p, r.ptr, x);
    return x;
}

// Writes the exponent part of an E field; returns its length or -1 when it does not fit.
// exp_digits: e given (> 0); 0 = default (E+dd, or +ddd without the letter); -1 = minimal (G0).
int put_exponent(char* p, int x, int exp_digits) {
    const unsigned ax = static_cast<unsigned>(x < 0 ? -x : x);
    const char sign = x < 0 ? '-' : '+';
    int nd = ax >= 100 ? 3 : ax >= 10 ? 2 : 1;
    int n = 0;
    if (exp_digits == 0) {
        if (nd == 3) {
            p[n++] = sign;
        } else {
            p[n++] = 'E';
            p[n++] = sign;
            nd = 2;
        }
    } else {
        if (exp_digits > 0) {
            if (nd > exp_digits) return -1;
            nd = exp_digits;
        }
        p[n++] = 'E';
        p[n++] = sign;
    }
    unsigned v = ax;
    for (int i = nd - 1; i >= 0; --i) {
        p[n + i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return n + nd;
}

// The common Ew.d (k = 0) and 1P,Ew.d (k = 1) of a nonzero finite value, built in place around the
// scientific text of std::to_chars: "D.DDDe+XX" is the 1P mantissa as it stands, and swapping its first
// two characters gives ".DDDD", the 0P mantissa once a zero is put in front.
int put_expo_plain(char* buf, double v, double m, int w, int sig, int e, int k) {
    char tmp[kBuf];
    char* const start = tmp + 2;  // room for "-0" in front
    const auto r = std::to_chars(start, tmp + sizeof tmp, m, std::chars_format::scientific, sig - 1);
    char* epos = static_cast<char*>(std::memchr(start, 'e', static_cast<std::size_t>(r.ptr - start)));
    int x = 0;
    for (const char* q = epos + 2; q < r.ptr; ++q) x = x * 10 + (*q - '0');
    if (epos[1] == '-') x = -x;
    char* first = start;
    if (k == 0) {
        if (sig == 1) {  // "De+XX": no point to swap with
            start[1] = start[0];
            start[0] = '.';
            epos = start + 2;
        } else {
            std::swap(start[0], start[1]);
        }
        *--first = '0';
        ++x;
    } else if (sig == 1) {  // 1P,Ew.0: "De+XX" gets its point
        start[1] = '.';
        epos = start + 2;
    }
    const int ne = put_exponent(epos, x, e);
    if (ne < 0) return stars(buf, w);
    int n = static_cast<int>(epos + ne - first);
    const bool negative = std::signbit(v);
    if (w > 0 && k == 0 && n + negative > w) {
        ++first;  // the leading zero is optional: drop it when the field is one column short
        --n;
    }
    if (negative) {
        *--first = '-';
        ++n;
    }
    return right_align(buf, first, n, w);
}

// Ew.d / Ew.dEe with scale factor k. w = 0 writes the field at its own width (G0).
int put_expo(char* buf, double v, int w, int d, int e, int k) {
    if (!std::isfinite(v)) return put_nonfinite(buf, v, w);
    // Significant digits: 0.ddd with k <= 0 (k leading zeros), k digits before the point with k > 0.
    int sig;
    if (k <= 0) {
        if (k <= -d) return stars(buf, w);
        sig = d + k;
    } else {
        if (k > d + 1) return stars(buf, w);
        sig = d + 1;
    }
    const double m = std::fabs(v);
    if ((k == 0 || k == 1) && m != 0) return put_expo_plain(buf, v, m, w, sig, e, k);
    char digits[400];
    int xe = 0;  // exponent written in the field
    if (m == 0) {
        std::memset(digits, '0', static_cast<std::size_t>(sig));
    } else {
        xe = sig_digits(m, sig, digits) + 1 - k;
    }
    char tmp[kBuf];
    int n = 0;
    if (std::signbit(v)) tmp[n++] = '-';
    const int zero_at = n;
    if (k <= 0) {
        tmp[n++] = '0';
        tmp[n++] = '.';
        for (int i = 0; i < -k; ++i) tmp[n++] = '0';
        std::memcpy(tmp + n, digits, static_cast<std::size_t>(sig));
        n += sig;
    } else {
        std::memcpy(tmp + n, digits, static_cast<std::size_t>(k));
        n += k;
        tmp[n++] = '.';
        std::memcpy(tmp + n, digits + k, static_cast<std::size_t>(sig - k));
        n += sig - k;
    }
    const int ne = put_exponent(tmp + n, xe, e);
    if (ne < 0) return stars(buf, w);
    n += ne;
    if (w > 0 && n > w && k <= 0 && n - 1 == w) {
        // The leading zero is optional: drop it when the field is one column short.
        std::memmove(tmp + zero_at, tmp + zero_at + 1, static_cast<std::size_t>(n - zero_at - 1));
        --n;
    }
    return right_align(buf, tmp, n, w);
}

// Fw.d with scale factor k (value times 10^k). w = 0 writes the field at its own width with a
// leading zero before the point for magnitudes below one.
int put_fixed(char* buf, double v, int w, int d, int k) {
    if (!std::isfinite(v)) return put_nonfinite(buf, v, w);
    if (d + k < 0) return stars(buf, w);
    const double m = std::fabs(v);
    if (k == 0) {
        // The text of std::to_chars is the field as it stands, but for the sign, the point after a
        // whole number (d = 0) and the zero before the point, left out when the field is one column
        // short unless it is the only digit.
        char tmp[kBuf];
        char* first = tmp + 1;  // room for the sign
        const auto r = std::to_chars(first, tmp + sizeof tmp - 1, m, std::chars_format::fixed, d);
        if (r.ec != std::errc()) return stars(buf, w);
        char* last = r.ptr;
        if (d == 0) *last++ = '.';
        int n = static_cast<int>(last - first);
        const bool negative = std::signbit(v);
        if (w > 0 && d > 0 && first[0] == '0' && first[1] == '.' && n + negative > w) {
            ++first;
            --n;
        }
        if (negative) {
            *--first = '-';
            ++n;
        }
        return right_align(buf, first, n, w);
    }
    char raw[kBuf];
    const auto r = std::to_chars(raw, raw + sizeof raw, m, std::chars_format::fixed, d + k);
    if (r.ec != std::errc()) return stars(buf, w);
    // raw = int_digits [ '.' frac_digits(d+k) ]; move the point k places to the right.
    const char* dot = static_cast<const char*>(std::memchr(raw, '.', static_cast<std::size_t>(r.ptr - raw)));
    const int int_len = dot ? static_cast<int>(dot - raw) : static_cast<int>(r.ptr - raw);
    char all[kBuf];
    int na = 0;
    std::memcpy(all, raw, static_cast<std::size_t>(int_len));
    na = int_len;
    if (dot) {
        const int fl = static_cast<int>(r.ptr - dot - 1);
        std::memcpy(all + na, dot + 1, static_cast<std::size_t>(fl));
        na += fl;
    }
    int point = int_len + k;  // digits of all[] before the point
    int lead = 0;             // zeros to put before all[] when the point moves left of it
    if (point < 0) {
        lead = -point;
        point = 0;
    }
    // Skip leading zeros of the integer part.
    int first = 0;
    while (first < point && all[first] == '0') ++first;
    char tmp[kBuf];
    int n = 0;
    if (std::signbit(v)) tmp[n++] = '-';
    const int int_digits = point - first;
    const bool want_zero = int_digits == 0;
    if (want_zero) tmp[n++] = '0';
    const int zero_at = n - 1;
    std::memcpy(tmp + n, all + first, static_cast<std::size_t>(int_digits));
    n += int_digits;
    tmp[n++] = '.';
    for (int i = 0; i < lead && i < d; ++i) tmp[n++] = '0';
    const int frac = d - (lead < d ? lead : d);
    std::memcpy(tmp + n, all + point, static_cast<std::size_t>(frac));
    n += frac;
    if (w > 0 && d > 0 && want_zero && n > w) {
        std::memmove(tmp + zero_at, tmp + zero_at + 1, static_cast<std::size_t>(n - zero_at - 1));
        --n;
    }
    return right_align(buf, tmp, n, w);
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double pow10_of(int n) { return n <= 22 ? kPow10[n] : std::pow(10.0, n); }

// Gw.d / Gw.dEe / G0 for a double. The F-or-E choice compares the magnitude with the bounds
// 0.1·(1 − 0.5·10^−d) and 10^s·(1 − 0.5·10^−d), evaluated in double precision exactly as written:
// a value on a decimal bound that has no exact binary form (9.95 for d = 2) falls on the side the
// rounded bound puts it, which is what the reference Fortran runtime does.
int put_general(char* buf, double v, int w, int d, int e, int k) {
    if (!std::isfinite(v)) return put_nonfinite(buf, v, w);
    const bool g0 = w == 0 && d < 0;
    int exp_mode = e;
    if (g0) {
        d = 17;        // enough digits to tell every double apart
        exp_mode = -1;
    }
    const int trail = g0 ? 0 : (e > 0 ? e + 2 : 4);
    const double m = std::fabs(v);
    const double exp_d = pow10_of(d);
    const double r_sc = 1.0 - 0.5 / exp_d;  // keep as written: the bounds are rounded doubles
    const bool use_e = m != 0 && (d == 0 || m < 0.1 * r_sc || 0.5 >= exp_d - m);
    if (!use_e) {
        // F form with d - s decimals, s the number of integer digits; zero is written with d - 1.
        int s = 1;
        if (m != 0) {
            s = 0;
            while (s < d && !(m < pow10_of(s) * r_sc)) ++s;
        }
        if (w == 0) {
            const int n = put_fixed(buf, v, 0, d - s, 0);
            std::memset(buf + n, ' ', static_cast<std::size_t>(trail));
            return n + trail;
        }
        const int fw = w - trail;
        if (fw <= 0) return stars(buf, w);
        const int n = put_fixed(buf, v, fw, d - s, 0);
        if (buf[0] == '*') return stars(buf, w);
        std::memset(buf + n, ' ', static_cast<std::size_t>(trail));
        return n + trail;
    }
    if (g0 && k > 0) return put_expo(buf, v, 0, d - 1, exp_mode, k);
    return put_expo(buf, v, w, d, exp_mode, k);
}

// Aw (w < 0: A): the text cut to its first w characters or right-aligned, straight into the output.
void put_text(std::string& out, std::string_view s, int w) {
    if (w < 0) {
        out.append(s);
        return;
    }
    if (static_cast<int>(s.size()) >= w) {
        out.append(s.substr(0, static_cast<std::size_t>(w)));
    } else {
        out.append(static_cast<std::size_t>(w) - s.size(), ' ');
        out.append(s);
    }
}

// Writes one data item through one data descriptor.
void put_item(std::string& out, const FmtNode& n, const FmtItem& it, int scale) {
    Buffer b;
    char* buf = b.data();
    int len = 0;
    const bool is_real = it.kind == FmtItem::Kind::real;
    const bool is_int = it.kind == FmtItem::Kind::integer;
    const double value = is_real ? it.d : static_cast<double>(it.i);
    switch (n.op) {
    case FmtNode::Op::int_w:
        len = is_int ? put_int(buf, it.i, n.width) : stars(buf, n.width);
        break;
    case FmtNode::Op::fixed:
        len = it.kind == FmtItem::Kind::text ? stars(buf, n.width) : put_fixed(buf, value, n.width, n.digits, scale);
        break;
    case FmtNode::Op::expo:
        len = it.kind == FmtItem::Kind::text ? stars(buf, n.width)
                                             : put_expo(buf, value, n.width, n.digits, n.exp_digits, scale);
        break;
    case FmtNode::Op::general:
        if (is_int) {
            len = put_int(buf, it.i, n.width);
        } else if (is_real) {
            len = put_general(buf, it.d, n.width, n.digits, n.exp_digits, scale);
        } else {
            put_text(out, it.s, n.width == 0 ? -1 : n.width);
        }
        break;
    case FmtNode::Op::text:
        if (it.kind == FmtItem::Kind::text) {
            put_text(out, it.s, n.width);
        } else {
            len = stars(buf, n.width < 0 ? 1 : n.width);
        }
        break;
    default:
        break;
    }
    if (len > 0) out.append(buf, static_cast<std::size_t>(len));
}

}  // namespace

FortranLayout fmt_parse(std::string_view layout) {
    Parser p;
    p.src = layout;
    std::string_view body = layout;
    // Strip the outer parentheses when they enclose the whole layout.
    std::size_t b = body.find_first_not_of(" \t");
    std::size_t e = body.find_last_not_of(" \t");
    bool outer = false;
    if (b != std::string_view::npos && body[b] == '(' && body[e] == ')') {
        // Check that the first '(' matches the last ')'.
        int depth = 0;
        char quote = 0;
        outer = true;
        for (std::size_t i = b; i <= e; ++i) {
            const char c = body[i];
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (c == '\'' || c == '"') quote = c;
            else if (c == '(') ++depth;
            else if (c == ')') {
                if (--depth == 0 && i != e) {
                    outer = false;
                    break;
                }
            }
        }
    }
    if (outer) {
        p.src = layout.substr(b + 1, e - b - 1);
    }
    p.list(0);
    FortranLayout out;
    out.nodes = std::move(p.nodes);
    // Reversion point: the last top-level group (with its repeat count), or the start.
    int depth = 0;
    for (int i = 0; i < static_cast<int>(out.nodes.size()); ++i) {
        if (out.nodes[i].op == FmtNode::Op::group_open) {
            if (depth == 0) out.revert = i;
            ++depth;
        } else if (out.nodes[i].op == FmtNode::Op::group_close) {
            --depth;
        }
    }
    out.source = std::string(layout);
    return out;
}

void fmt_write(std::string& out, const FortranLayout& layout, std::span<const FmtItem> items) {
    const std::vector<FmtNode>& nodes = layout.nodes;
    const int count = static_cast<int>(nodes.size());
    const int revert = layout.revert;
    std::size_t next = 0;           // next item
    int scale = 0;                  // kP in force; it survives reversion
    int pending = 0;                // blanks from X/TR, written only when something follows on the line
    int remaining[kMaxDepth + 1];   // repeat counters of the open groups
    int depth = 0;
    int pc = 0;
    bool used_item = false;         // an item was consumed since the last (re)start
    for (;;) {
        if (pc >= count) {
            if (next >= items.size() || !used_item) return;
            // Format reversion: a new line, then the last top-level group again.
            out.push_back('\n');
            pending = 0;
            pc = revert;
            used_item = false;
            depth = 0;
            continue;
        }
        const FmtNode& n = nodes[pc];
        switch (n.op) {
        case FmtNode::Op::group_open:
            remaining[depth++] = n.count;
            ++pc;
            break;
        case FmtNode::Op::group_close:
            if (--remaining[depth - 1] > 0) {
                pc = n.jump + 1;
            } else {
                --depth;
                ++pc;
            }
            break;
        case FmtNode::Op::scale:
            scale = n.width;
            ++pc;
            break;
        case FmtNode::Op::blanks:
            pending += n.width;
            ++pc;
            break;
        case FmtNode::Op::newline:
            out.push_back('\n');
            pending = 0;
            ++pc;
            break;
        case FmtNode::Op::literal:
            if (pending) {
                out.append(static_cast<std::size_t>(pending), ' ');
                pending = 0;
            }
            out.append(n.literal);
            ++pc;
            break;
        default:  // data descriptors
            if (next >= items.size()) return;
            if (pending) {
                out.append(static_cast<std::size_t>(pending), ' ');
                pending = 0;
            }
            put_item(out, n, items[next++], scale);
            used_item = true;
            ++pc;
            break;
        }
    }
}

void fmt_write_free(std::string& out, std::span<const FmtItem> items) {
    static const FortranLayout integer_layout = fmt_parse("(I12)");
    static const FortranLayout real_layout = fmt_parse("(G24.15E3)");
    if (items.empty()) return;
    out.push_back(' ');
    bool after_number = false;
    for (const FmtItem& it : items) {
        switch (it.kind) {
        case FmtItem::Kind::integer:
            fmt_write(out, integer_layout, std::span<const FmtItem>(&it, 1));
            after_number = true;
            break;
        case FmtItem::Kind::real:
            fmt_write(out, real_layout, std::span<const FmtItem>(&it, 1));
            after_number = true;
            break;
        case FmtItem::Kind::text:
            if (after_number) out.push_back(' ');
            out.append(it.s);
            after_number = false;
            break;
        }
    }
}

}  // namespace velkor
