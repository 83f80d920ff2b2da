// Line, word and file-name helpers of the io module: the text plumbing of both programs.
//
// Texts carry no padding: a text ends at its last significant character, and trailing blanks are never
// significant. A blank is the space character; a tab is an ordinary character except where a routine says.
#pragma once

#include <string>
#include <string_view>

namespace velkor {

struct ua_type;

// The next significant line of the file open on `unit`: a UTF-8 byte-order mark at the start of the file
// and one trailing "\r" removed, tabs turned into blanks,
// leading blanks removed, the line cut at the first comment marker ("#" unless keephash, "!", "//"), lines
// that are then blank passed over, runs of blanks collapsed to one, trailing blanks removed. Lines are read
// whole, whatever their length. status: 0 a line, −1 end of file, positive: the errno of a read error;
// the result is empty when the status is not 0.
std::string readfileline(int unit, int& status, bool keephash = false);
// The same steps on one line as read; empty when the line is not significant.
std::string clean_line(std::string_view raw, bool keephash);

// Input files are text. For a file that holds a NUL byte writes the free-format line
// "Error in <name>, line <L>: NUL byte in a text file" (L counting every line of the file) and returns
// false; true otherwise (also for a file that cannot be read, whose open reports it).
bool io_text_file(const std::string& name);

// The WARNING line of a reader that found a line holding `extra` values beyond the `columns` it takes: they
// are ignored, which a decimal comma (a separator in free-format reading) makes happen unnoticed. The line
// is named as `line_kind` and its number ("line 5", "data line 3"). Written once per file, before the
// analysis.
void io_w_extra_values_warning(std::string_view file, std::string_view line_kind, int line, std::size_t columns,
                               std::size_t extra);

// The first word of the line (empty when the line begins with a blank or is blank); the line loses the
// characters up to and including the first blank and is left-adjusted.
std::string extractfirstword(std::string& line);
// Number of blank-separated words (commas are part of words).
int countwords(std::string_view line);
// Every run of blanks before the last non-blank character becomes one blank (a leading run included).
std::string removedoublespc(std::string_view text);
// Tabs replaced by blanks; cut to 1024 characters.
std::string tabtospc(std::string_view text);
// Every "\" replaced by "/".
std::string portfilename(std::string_view name);
// An output-file name: cut to 256 characters, then "\" removed, "<sub>" and "</sub>" removed, "'" written
// as "prime" and "/" as "div", in this order, each result cut to 256 characters.
std::string fixfilename(std::string_view name);
// fixfilename of CaseName + "_" + VARNAME(ivar) + extension (no prefix).
std::string outfilename(const ua_type& ua, int ivar, std::string_view extension);

}  // namespace velkor
