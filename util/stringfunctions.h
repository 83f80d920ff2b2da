// Text conversions: case conversion, text to number or logical, number or logical to text.
//
// Every component that turns a text into a number (INI values, data-file words, command-line arguments) or
// a number into a text (numbers in file names, plot sizes, variable numbers) goes through this module.
//
// Text to number. The optional status is 0 when the text was converted, -1 when it held no value, 1 when
// it is not a number; the value is then 0. A status that is non-zero on entry makes the
// routine return 0 without looking at the text and leaves the status unchanged, so one status variable
// can chain several conversions and be tested once at the end.
//
// Texts are blank-padded in the fixed-length sense: trailing blanks are never significant unless a routine
// says otherwise. Routines whose result has a length of its own return exactly that many characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The texts of str_logicaltostr, indexed by mode: NUMERIC, BOOL, BOOLSHORT, ENGLISH.
inline constexpr std::string_view strtrue[4] = {"1", "True", "T", "Yes"};
inline constexpr std::string_view strfalse[4] = {"0", "False", "F", "No"};

// The text without its trailing blanks, a-z turned into A-Z.
std::string str_upcase(std::string_view text);
// The text at its full length, A-Z turned into a-z.
std::string str_lowcase(std::string_view text);

// Text to number; see the module comment for the status.
std::int32_t str_strtoint(std::string_view text, std::int32_t* status = nullptr);
float str_strtoreal(std::string_view text, std::int32_t* status = nullptr);
double str_strtodouble(std::string_view text, std::int32_t* status = nullptr);

// Text to number where the whole text must be the number: blanks around it aside, one item of the
// free-format forms, without the ";" and brace rules and without a length limit ("1,5", "5;x", "{5}" and
// "1/2" are not numbers). The status and the integer's rounding are those of str_strtoint / str_strtodouble,
// which give the same value for every text of up to 100 characters that is one number (they look at no more).
std::int32_t str_wholetoint(std::string_view text, std::int32_t* status = nullptr);
double str_wholetodouble(std::string_view text, std::int32_t* status = nullptr);

// value = 0; unless a status is given and non-zero, value = str_strtoint / str_strtoreal of the text, its
// status going to `status`.
void str_substrtoint(std::string_view text, std::int32_t& value, std::int32_t* status = nullptr);
void str_substrtoreal(std::string_view text, float& value, std::int32_t* status = nullptr);

// True for TRUE, .TRUE., T, YES, Y or 1 in any case (after the ";" and brace rules), false otherwise.
bool str_strtological(std::string_view text);

// The integer's decimal form left-aligned in 20 characters. Runs under a process-wide lock of its own.
std::string str_inttostr(std::int32_t value);
// str_inttostr cut or padded to n characters (n below 0 counts as 0).
std::string str_inttostr2(std::int32_t value, int n);
// text = blanks at its own length; unless a status is given and non-zero, str_inttostr cut or padded to it.
void str_subinttostr(std::int32_t value, std::string& text, const std::int32_t* status = nullptr);

// The number written with `layout` (for example "(F10.3)"), or without one with F40.4, falling back to
// 1P,E40.4 when that field overflows or the write fails; leading and trailing blanks removed. A layout
// whose write fails (no real field first, more than one line, more than 100 characters) gives the
// fallback; a malformed layout is a programming error, as everywhere in the formatter.
std::string str_doubletostr(double value);
std::string str_doubletostr(double value, std::string_view layout);
std::string str_realtostr(float value);
std::string str_realtostr(float value, std::string_view layout);
// str_realtostr without a layout, cut or padded to n characters (n below 0 counts as 0).
std::string str_realtostr2(float value, int n);
// text = blanks at its own length; unless a status is given and non-zero, str_realtostr cut or padded to it.
void str_subrealtostr(float value, std::string& text, const std::int32_t* status = nullptr);

// "Yes"/"No" and the other texts of strtrue/strfalse by mode ENGLISH, BOOL, BOOLSHORT or NUMERIC
// (any case); any other mode is ENGLISH.
std::string str_logicaltostr(bool value, std::string_view mode = "ENGLISH");

// The n characters ending at the text's last non-blank character; when the non-blank part is shorter
// than n, the text's first n characters, blank-padded. Always n characters (none for n below 1).
std::string str_rightstr(std::string_view text, int n);

// Characters of the integer's decimal form, the magnitude's logarithm taken in single precision.
int str_width(std::int32_t value);

// Occurrences of `search` (trailing blanks included) in the text without its trailing blanks, each
// search restarting one character after the previous hit's start (overlapping hits count); stops at the
// first miss or when the rest of the text is blank.
int str_strcount(std::string_view text, std::string_view search);

// `result` (its length is kept) receives the text with every occurrence of `old_text` replaced by
// `new_text`; trailing blanks of a piece are lost when the next piece is appended. An empty `old_text`
// gives the text unchanged.
void str_strreplace(std::string_view text, std::string_view old_text, std::string_view new_text,
                    std::string& result);

// The characters of the array as one text.
std::string str_charstostr(std::span<const char> chars);
// For an array of rows x columns characters stored row by row (chars[r * columns + c]): one text per
// column, each `rows` long, holding that column top to bottom.
std::vector<std::string> str_charstostr2(std::span<const char> chars, std::size_t rows, std::size_t columns);

}  // namespace velkor
