// Fortran-layout formatter: every number the system shows goes through here.
//
// A layout such as "(1P,I3,2I6,E10.2,TR2,E10.2,E9.1,A6,0P,F8.3)" is parsed once into a FortranLayout
// and reused; fmt_write appends the formatted record to a caller's buffer without allocating per field.
// A "/" in a layout starts a new line ('\n'); the record itself gets no trailing newline, the caller adds it.
//
// Descriptors: Iw, I0, Fw.d, F0.d, Ew.d, Ew.dEe, kP, Gw.d, Gw.dEe, G0, Aw, A, nX, TRn, /, k(...) groups,
// quoted literals ('' is one quote). Output follows Fortran's edit rules, field for field as gfortran writes:
// - processing stops at the first data descriptor with no item left (literals before it are written); items
//   left at the end of the layout start a new line and reuse the last top-level group (format reversion);
// - blanks from nX / TRn are written only when something follows them on the same line;
// - decimal rounding is exact on the binary value, ties to even; negative values keep their sign, also
//   when they round to zero (-0.0);
// - a value too wide for its field gives w asterisks; the zero before the point of 0.ddd is left out when
//   the field is one column short;
// - kP stays in force to the end of the layout or the next kP, across reversion; it scales F fields by 10^k;
// - NaN is right-aligned; +Inf is Infinity (Inf when w < 8), -Inf is -Infinity (-Inf when w < 9);
// - G0 writes a double with 17 significant digits in the general form at its own width;
// - F0.d writes a zero before the point for magnitudes below one (0.50, -0.50), unlike gfortran's .50.
// Items must suit their descriptors. Gw.d writes an integer as Iw and a text as Aw (G0: I0, A); an integer
// given to F or E is written as its double value; any other mismatch (a double for Iw, a number for Aw, a
// text for F or E) gives asterisks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// One item of a formatted write: a 32-bit integer, a double or a text.
struct FmtItem {
    enum class Kind : unsigned char { integer, real, text };
    Kind kind;
    std::int32_t i = 0;
    double d = 0.0;
    std::string_view s;

    FmtItem(std::int32_t v) : kind(Kind::integer), i(v) {}
    FmtItem(double v) : kind(Kind::real), d(v) {}
    FmtItem(std::string_view v) : kind(Kind::text), s(v) {}
    FmtItem(const char* v) : kind(Kind::text), s(v) {}
    FmtItem(const std::string& v) : kind(Kind::text), s(v) {}
};

// One edit descriptor of a parsed layout (internal representation, built by fmt_parse).
struct FmtNode {
    enum class Op : unsigned char {
        int_w,      // Iw / I0 (width 0)
        fixed,      // Fw.d / F0.d (width 0)
        expo,       // Ew.d / Ew.dEe
        general,    // Gw.d / Gw.dEe / G0 (width 0)
        text,       // Aw / A (width -1)
        blanks,     // nX / TRn
        newline,    // /
        scale,      // kP
        literal,    // '...'
        group_open, // k( : count = repeat count, jump = index of matching group_close
        group_close // ) : jump = index of matching group_open
    };
    Op op = Op::literal;
    int width = 0;    // field width (w), or blank count, or scale factor
    int digits = 0;   // d
    int exp_digits = 0; // e (0 = not given)
    int count = 1;    // repeat count of a group
    int jump = 0;     // matching parenthesis
    std::string literal;
};

// A layout parsed once, reused for every write.
struct FortranLayout {
    std::vector<FmtNode> nodes;
    std::string source;
    int revert = 0;  // node where format reversion restarts: the last top-level group, or 0
};

// Parses a layout in the field notation, with or without its outer parentheses.
// A malformed layout is a programming error: it prints a message and aborts.
FortranLayout fmt_parse(std::string_view layout);

// Appends the record that `layout` makes of `items` to `out`.
void fmt_write(std::string& out, const FortranLayout& layout, std::span<const FmtItem> items);

// Appends one free-format (list-directed) line: a leading blank, integers as I12, doubles as G24.15E3,
// texts unchanged, one blank before a text that follows a number. No item: an empty line.
void fmt_write_free(std::string& out, std::span<const FmtItem> items);

template <class... A>
void fmt_append(std::string& out, const FortranLayout& layout, const A&... items) {
    const FmtItem list[] = {FmtItem(items)..., FmtItem(std::int32_t{0})};
    fmt_write(out, layout, std::span<const FmtItem>(list, sizeof...(A)));
}

template <class... A>
std::string fmt_str(const FortranLayout& layout, const A&... items) {
    std::string out;
    fmt_append(out, layout, items...);
    return out;
}

template <class... A>
std::string fmt_free(const A&... items) {
    const FmtItem list[] = {FmtItem(items)..., FmtItem(std::int32_t{0})};
    std::string out;
    fmt_write_free(out, std::span<const FmtItem>(list, sizeof...(A)));
    return out;
}

}  // namespace velkor
