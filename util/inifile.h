// INI files in memory: the parser, the value readers, the list readers, editing and queries.
//
// An IniFile holds every significant line of one file and their division into sections. The syntax:
// - a line whose first non-blank character is ";" is a comment; on any other line the text from its last
//   ";" on is cut off; tabs count as blanks, leading blanks are removed, lines that are then empty are
//   not stored (a tab followed by a ";" comment is stored as an empty line);
// - a stored line that begins with "[" and ends with "]" is a section header; the name is the text between
//   them without surrounding blanks; every other line must follow a header;
// - a line with "=" is a key line (key before the first "=", value after it); lines without "=" continue
//   the value of the key line above; a value that begins with "{" runs to the line that holds "}";
//   section names and keys are matched without regard to case.
// Lines, values and names have no length limit. Files with CR LF line ends or a UTF-8 byte-order mark
// read like plain ones (io_read_text_line).
//
// Status arguments: an open does nothing when the status is non-zero on entry, and leaves 0 after
// success, 1 after a missing or malformed file, or the errno of a failed open (EISDIR for a directory),
// rewind or write, ENOMEM after a failed allocation.
//
// Module state, one for the whole process and without a lock: the error text (geterrormessage) and the
// look-ahead caches of inifile_readstring and inifile_setstring. The programs parse and read their INI
// file at start-up on the main thread; no two of these routines may run at the same time, also not on
// different objects. The caches remember which object and which opening of it they describe, so a read
// of any other object, or of the same object after it was opened again or destroyed, starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

struct Section {
    std::string Name;       // between the brackets, without leading and trailing blanks
    std::string NameUpper;  // Name upper-cased; used for matching
    int NumLines = 0;       // lines after the header line, up to the next header
    std::vector<std::string> Buffer;  // those lines
    int HeaderLine = 0;               // line of the header in the file, counted from 1
    std::vector<int> FileLine;        // line of each line of Buffer in the file (comment lines counted too)
};

// A new number for every construct, open and destruct of any object; identifies one state of one object.
std::uint64_t inifile_next_generation();

struct IniFile {
    int unit = 0;           // channel of the file while it is read; 0 when none is open
    std::string FileName;   // the name given at the opening
    int NumLines = 0;       // stored lines; 0 until a parse has passed the bracket and section checks
    std::vector<std::string> Buffer;  // the stored lines in file order
    int NumSections = 0;    // section header lines among the stored lines
    std::vector<velkor::Section> Section;  // the sections in file order
    std::uint64_t generation = inifile_next_generation();  // the readers' caches check it
};

// ---- Object and parser ----------------------------------------------------------------------------

// Resets the object to the empty state and blanks the error text.
void inifile_construct(IniFile& ini);
// Closes the channel in `unit` if a file is open on it, then resets the object and blanks the error text.
void inifile_destruct(IniFile& ini);
void inifile_close(IniFile& ini);

// Opens, parses and closes the named file. A missing file gives status 1 and leaves the object and the
// error text unchanged.
void inifile_openfilename(IniFile& ini, std::string_view name, int& status);
// Parses from a channel the caller has opened, from the start of its file; the channel stays open in
// `unit` until inifile_destruct. `name` is used only in messages.
void inifile_openfileunit(IniFile& ini, int unit, std::string_view name, int& status);
// The parser: reads the channel in `unit` from the start of its file.
void inifile_open(IniFile& ini, int& status);

// Every tab of the text replaced by a blank.
void inifile_removetabs(std::string& text);

// Copy out (or set) the fields whose argument is given.
void inifile_get_inifileclass(const IniFile& ini, std::string* FileName = nullptr, int* unit = nullptr,
                              int* NumLines = nullptr, int* NumSections = nullptr);
void inifile_get_sectionclass(const Section& section, std::string* Name = nullptr, int* NumLines = nullptr);
void inifile_set_inifileclass(IniFile& ini, std::optional<std::string_view> FileName = std::nullopt,
                              std::optional<int> unit = std::nullopt);

// ---- Value readers ----------------------------------------------------------------------------------
// The value of `key` in `section`, or `def` when the section, the key or a value is missing (also for
// an object whose parse failed). `found`: the key stands in the section, also with an empty value.
// `line`: the index in the section's Buffer of the key line read (the first section of that name), -1
// when the key was not found. Keys read in the order of the file are found at the first comparison.

// The text after the "=" without leading blanks, continued over the following lines without "=" (a
// value in braces: up to the line with "}"), joined without separators.
std::string inifile_readstring(const IniFile& ini, std::string_view section, std::string_view key,
                               std::string_view def, bool* found = nullptr, int* line = nullptr);
// The text converted with str_strtoint / str_strtoreal / str_strtodouble; a text that is not a number
// gives 0.
std::int32_t inifile_readinteger(const IniFile& ini, std::string_view section, std::string_view key,
                                 std::int32_t def, bool* found = nullptr, int* line = nullptr);
float inifile_readreal(const IniFile& ini, std::string_view section, std::string_view key, float def,
                       bool* found = nullptr, int* line = nullptr);
double inifile_readdouble(const IniFile& ini, std::string_view section, std::string_view key, double def,
                          bool* found = nullptr, int* line = nullptr);
// By the first character, upper-cased: 0, F, N false; 1, T, Y true; else the whole text ON true, OFF
// false; anything else the default.
bool inifile_readlogical(const IniFile& ini, std::string_view section, std::string_view key, bool def,
                         bool* found = nullptr, int* line = nullptr);

// ---- List readers -----------------------------------------------------------------------------------
// A list value is the comma-separated text between the first "{" and the first "}" (braces may be left
// out); a list over several lines needs a comma at the end of every line but the last.
//
// Fixed-size readers fill the caller's array; elements the list does not give keep `def`. They do
// nothing but zero the array (and note it in the error text) when `error` > 0 on entry, and set `error`
// to -1 after a warning: a list of another length than the array, or an empty element.
void inifile_readstringarray(const IniFile& ini, std::string_view section, std::string_view key,
                             std::string_view def, std::span<std::string> values, bool* found = nullptr,
                             int* error = nullptr);
void inifile_readrealarray(const IniFile& ini, std::string_view section, std::string_view key, float def,
                           std::span<float> values, bool* found = nullptr, int* error = nullptr);
void inifile_readdoublearray(const IniFile& ini, std::string_view section, std::string_view key, double def,
                             std::span<double> values, bool* found = nullptr, int* error = nullptr);
void inifile_readintegerarray(const IniFile& ini, std::string_view section, std::string_view key,
                              std::int32_t def, std::span<std::int32_t> values, bool* found = nullptr,
                              int* error = nullptr);
// Elements by the first-character rule of inifile_readlogical.
void inifile_readlogicalarray(const IniFile& ini, std::string_view section, std::string_view key, bool def,
                              std::span<bool> values, bool* found = nullptr, int* error = nullptr);

// Two-dimensional: `values` holds rows x columns elements stored row by row (values[r * columns + c]),
// filled from a list of rows x columns elements, the first `columns` of them forming the first row.
void inifile_readrealarray2(const IniFile& ini, std::string_view section, std::string_view key, float def,
                            std::span<float> values, std::size_t rows, std::size_t columns,
                            bool* found = nullptr, int* error = nullptr);
void inifile_readdoublearray2(const IniFile& ini, std::string_view section, std::string_view key, double def,
                              std::span<double> values, std::size_t rows, std::size_t columns,
                              bool* found = nullptr, int* error = nullptr);
void inifile_readintegerarray2(const IniFile& ini, std::string_view section, std::string_view key,
                               std::int32_t def, std::span<std::int32_t> values, std::size_t rows,
                               std::size_t columns, bool* found = nullptr, int* error = nullptr);
void inifile_readlogicalarray2(const IniFile& ini, std::string_view section, std::string_view key, bool def,
                               std::span<bool> values, std::size_t rows, std::size_t columns,
                               bool* found = nullptr, int* error = nullptr);

// Sizing readers: the array gets one element per list element (one holding `def` when the key is
// missing). They do nothing when `error` is non-zero on entry. A value with only one of the two braces
// is reported on standard output and sets `error` to -1; a failed allocation sets it to ENOMEM, or
// without `error` is reported on standard output. The logical reader takes whole words: TRUE, YES, ON,
// Y, T, 1 and FALSE, NO, OFF, N, F, 0 in any case; any other text gives the default.
void inifile_readstringarrayptr(const IniFile& ini, std::string_view section, std::string_view key,
                                std::string_view def, std::vector<std::string>& values, int* error = nullptr,
                                bool* found = nullptr);
void inifile_readrealarrayptr(const IniFile& ini, std::string_view section, std::string_view key, float def,
                              std::vector<float>& values, int* error = nullptr, bool* found = nullptr);
void inifile_readdoublearrayptr(const IniFile& ini, std::string_view section, std::string_view key, double def,
                                std::vector<double>& values, int* error = nullptr, bool* found = nullptr);
void inifile_readintegerarrayptr(const IniFile& ini, std::string_view section, std::string_view key,
                                 std::int32_t def, std::vector<std::int32_t>& values, int* error = nullptr,
                                 bool* found = nullptr);
void inifile_readlogicalarrayptr(const IniFile& ini, std::string_view section, std::string_view key, bool def,
                                 std::vector<bool>& values, int* error = nullptr, bool* found = nullptr);

// ---- Editing and queries ----------------------------------------------------------------------------

// Replaces the key's line in the section by "<key as written> = <value>". `found`: a line was replaced
// (false also for a section without lines). Otherwise the error text gets "Cannot find section ..."
// (when the section is missing) and "Cannot find keyword ..." appended, each after a line feed and a
// carriage return.
void inifile_setstring(IniFile& ini, std::string_view section, std::string_view key, std::string_view value,
                       bool* found = nullptr);

// Writes the sections to a new file: "[Name]", the section's lines, an empty line between sections.
// Comments and comment lines of the file that was read are not written. A stored line that still holds a
// ";" (its original had two) or is empty (a tab and a comment) reads back differently.
void inifile_write(const IniFile& ini, std::string_view name, int& status);

// The number of consecutive sections prefix1, prefix2, ... that hold the key.
int inifile_getnrofsections(const IniFile& ini, std::string_view prefix, std::string_view key);

// Whether a section of that name exists; false without a look when the status is non-zero on entry;
// status 1 when the object has no sections.
bool inifile_issectionpresent(const IniFile& ini, std::string_view name, int& status);

// The text of the last parse error or reader warning; empty after success.
std::string geterrormessage();

// The first section of that name, or none.
const Section* inifile_getsection_by_name(const IniFile& ini, std::string_view name);
Section* inifile_getsection_by_name(IniFile& ini, std::string_view name);
// The section of a 0-based index, or none outside 0 ... NumSections - 1.
const Section* inifile_getsection_by_index(const IniFile& ini, int index);
Section* inifile_getsection_by_index(IniFile& ini, int index);
// The first line of the section whose key (text before the first "=", blanks around it removed) is
// `key` without regard to case, or none.
const std::string* section_getline_by_keyword(const Section& section, std::string_view key);
std::string* section_getline_by_keyword(Section& section, std::string_view key);
// The 0-based index of the last line of the value of key line `index` (a line with "="): the following
// lines up to the next line with "=", or for a value that opens a brace without closing it up to the line
// with "}"; `index` itself when no line continues it or the line has no "=". The readers join these lines
// to a value that is not empty (an empty value keeps the default and is not continued).
int section_value_lastline(const Section& section, int index);
// The line of a 0-based index without trailing blanks; empty outside 0 ... NumLines - 1.
std::string section_getline_by_index(const Section& section, int index);

}  // namespace velkor
