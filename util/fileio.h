// File names and plain file access: an existence test that also takes wildcard patterns, the parts of a
// file name (name part, root, directory part, extension), the joining of a directory and a name, a line
// reader that passes over comment lines, and the choice of a free file channel number.
//
// Texts carry no padding; trailing blanks of a name are never significant and are removed on entry.
// The directory separator is one process-wide character, "/" unless io_setdirectoryseparatornamed
// changes it; the name routines read it on every call.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velkor {

// True when the file exists (a directory counts as existing), or, for a name that holds "*" or "?",
// when an entry of its directory matches the pattern. The pattern is the part after the last "/", the
// directory the part before it (the working directory when there is no "/"), taken literally. "*" matches
// any run of characters, also an empty one, "?" exactly one byte; every other character matches itself,
// case-sensitive; the whole entry name must match. A missing or unreadable directory gives false; the
// entries "." and ".." are not looked at. No shell or library pattern matcher is involved.
bool io_fileexists(std::string_view name);

// The name part: everything after the last separator. Without a separator the whole name, except that
// with the separator "\" a drive prefix ("C:name") is dropped.
std::string io_getfilename(std::string_view name);

// The name part cut before its first "." (dir/case.run.dat gives case; ".hidden" gives an empty text).
std::string io_getfilenameroot(std::string_view name);

// The directory part: everything before the last separator, with the separator kept after a drive
// ("C:/x" gives "C:/"); without a separator the drive of "C:name", else an empty text. "/file" gives an
// empty text.
std::string io_getfilepath(std::string_view name);

// The extension of the name part, without the dot and in its own case; empty when the name part has no
// dot or only a leading one. With `skip`, an extension equal to it without regard to case is passed over
// first: archive.tar.gz with skip "GZ" gives tar.
std::string io_getfileextension(std::string_view name, std::optional<std::string_view> skip = std::nullopt);

// The directory joined with the file name: an empty directory gives the name; a directory that ends in
// the separator, or a drive ("C:"), is followed by the name directly; any other by the separator and
// the name.
std::string io_mergepathfile(std::string_view dir, std::string_view file);

// The next line of the channel, whole, without its line feed, one trailing carriage return and (on the
// first line of the file) a UTF-8 byte-order mark, as editors on other systems write them. Returns 0, -1 at
// the end of the file or a positive errno (the line is then empty), as channel_read_line.
int io_read_text_line(int unit, std::string& line);

// The next line of the channel that is not a comment line, whole and as read, without its line feed, one
// trailing carriage return, and (on the first line of the file) a UTF-8 byte-order mark. A comment line
// is one whose first character after leading blanks is `comment` (a tab is not a blank here); a blank
// line is returned. With `upcase` the line comes back upper-cased without its trailing blanks.
// `status`: 0 when a line is returned, -1 at the end of the file, a positive errno after a read error
// (the returned text is then empty).
std::string io_readline(int unit, char comment, bool upcase = false, int* status = nullptr);

// The line (counted from 1, every line of the file; held at INT_MAX beyond it) that holds the file's first
// NUL byte; 0 when the file holds none or cannot be read (its open then reports why). Input files are text:
// a NUL would cut a name or a number where a C string is made of it.
int io_nul_line(const std::string& name);

// The lowest channel number that is not 0, 5 or 6, has no open file and is not in `exclude`.
int io_getfreeunit(std::span<const int> exclude = {});

// Sets the directory separator: "D" or "d" gives "\", "U" or "u" gives "/", any other character is
// taken as it is.
void io_setdirectoryseparatornamed(char c);
char io_getdirectoryseparator();

}  // namespace velkor
