// Whether a plot file that gnuplot or epstopdf was asked to make is whole.
//
// Both programs may exit with status 0 although they could not write their plot file (a full disk shows only
// as write errors that they do not always report), so the exit status alone does not tell that a plot was
// made. A plot file is whole when it exists, is not empty, and ends as a whole file of its kind ends, as
// gnuplot's terminals and ghostscript (behind epstopdf) write them:
//   .png  the IEND chunk (length 0, "IEND", its CRC) as its last 12 bytes;
//   .ps   gnuplot's PostScript trailer: a line "%%Trailer", then only "%%" lines, the last "%%Pages: <n>";
//   .eps  the picture of the epslatex terminal: a line "showpage", then "%%Trailer", then only "%%" lines;
//   .tex  the text of the epslatex terminal: the line "\endgroup" last;
//   .pdf  the line "%%EOF" last.
// Line ends after the last line are not needed: a file cut right before its final line feed has lost
// nothing. Only the end is read: a part missing inside a file that ends whole is not found.
//
// A file cut short at its end is a first part of the whole one. The plot files that the installed programs
// write for velkor and drevane have one page each, and their eps pictures end at the "%%Trailer" line; in
// them none of these endings stands before the end of the whole file (the IEND bytes aside, should a PNG's
// compressed data hold them by chance), so every first part of one is found cut short. The rules take more
// than these files, and there a first part can pass for whole: a PostScript file of ten pages or more cut
// inside the digits of its page count, or an eps picture with comment lines after its trailer cut after the
// trailer line or after one of them.
#pragma once

#include <string>
#include <string_view>

namespace velkor {

enum class PlotFileState {
    whole,
    missing,    // no regular file of the name
    empty,      // 0 bytes
    cut_short,  // does not end as a whole file of its kind
};

// The number of bytes at the end of a file that plot_file_ends_whole needs to see.
inline constexpr std::size_t plot_file_tail_size = 4096;

// True when `tail`, the last bytes of a plot file (at most plot_file_tail_size of them, all of a shorter
// file), ends as a whole file of the kind that the extension of `name` gives. A name with another extension
// is whole when it is not empty.
bool plot_file_ends_whole(std::string_view name, std::string_view tail);

// Looks at the file `name` in the working directory.
PlotFileState plot_file_state(const std::string& name);

// What the program left of a plot file that is not whole, for its WARNING line: "did not write it", "left
// it empty", "left it cut short".
std::string_view plot_file_fault(PlotFileState state);

}  // namespace velkor
