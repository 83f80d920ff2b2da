// Free-format reading of numbers from a line of text: the system's one number reader.
//
// A line holds items separated by blanks, by a comma (with blanks around it or not) or ended by a slash.
// An item is an integer, a fixed-point number or an exponent form with an optional sign; the exponent
// letter is E or D in either case ("1.5d2", "+.5", "5.", "-3E+02"). Each call reads the next item:
//
//   NumberScanner s{"  1.0, 2.5d0 3"};
//   double a, b; std::int32_t n;
//   ScanStatus st = scan_double(s, a); ... scan_double(s, b); ... scan_int(s, n);
//
// Everything that is not one of those forms is not a number (status `bad`): a repeat count (2*5), a null
// item (",5" or "1,,2"), inf/nan/Infinity, an exponent without its letter (1.0+3), a kind suffix (1.0_8),
// a value beyond the type's range (1e999; 1e39 for a float; an integer outside 32 bits). A value too small
// for the type reads as the nearest representable value, zero included.
//
// Conversion is exact: the nearest double (or float) to the decimal value, so a float is not the double
// rounded a second time. A read that fails leaves the target unchanged; the caller decides what it gets.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velkor {

enum class ScanStatus : int {
    ok = 0,     // an item was read
    end = -1,   // the text holds no further item
    bad = 1,    // the next item is not a number of the requested type
    slash = 2,  // a slash ended the read: this and every later item are not read
};

// Read position in one line. `text` may be replaced by the next line of a read that spans several lines
// (scanner_next_line); the comma state then carries over, as the end of a line separates like a blank.
struct NumberScanner {
    std::string_view text;
    std::size_t pos = 0;
    bool comma_open = false;  // the last item's separator may still take one comma
    bool stopped = false;     // a slash has ended the read

    NumberScanner() = default;
    explicit NumberScanner(std::string_view line) : text(line) {}
};

// Continues a read on a new line.
inline void scanner_next_line(NumberScanner& s, std::string_view line) {
    s.text = line;
    s.pos = 0;
}

ScanStatus scan_double(NumberScanner& s, double& value);
ScanStatus scan_float(NumberScanner& s, float& value);
ScanStatus scan_int(NumberScanner& s, std::int32_t& value);

// The number of items a free-format read would still take from the scanner's text: items separated by
// blanks or a comma, up to the end of the text or a slash; a null item (two commas) does not count. The
// scanner itself does not move. A reader that takes fewer values than a line holds ignores these.
std::size_t scan_items_left(NumberScanner s);

// Reads a text that must be one number as a whole: blanks (and tabs) around it aside, it is a single item
// without a separator ("1,5", "1 5", "1/2" are not one number, nor "5;x", "{5}" or "5abc"). ok with the value,
// end for a blank text, bad otherwise (the value is then unchanged).
ScanStatus scan_whole_double(std::string_view text, double& value);
ScanStatus scan_whole_float(std::string_view text, float& value);

// Reads values into `values` in order until it is full or a read does not give ok; returns ok when every
// value was read, else the status of the read that stopped (the values from there on are unchanged).
// `count` receives the number of values read.
ScanStatus scan_doubles(NumberScanner& s, std::span<double> values, std::size_t& count);

}  // namespace velkor
