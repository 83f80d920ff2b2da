// Steps that the INTEGRAL reader (readdata.cpp) and the FIELD steps of readdata (readdata_field.cpp) share.
// Internal to the io module: the programs call readdata (io/readdata.h).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/number_scanner.h"

namespace velkor {

struct ua_type;

namespace readdata_detail {

// Outcome of reading one line of a file or the values of a row.
struct ReadStatus {
    int code = 0;             // 0 read; −1 the end of the file or of the row; > 0 the errno of a failed read
    bool conversion = false;  // an item that is not a number ("/", an empty item and a repeat count included)
    bool ok() const { return code == 0 && !conversion; }
};

// The status of one free-format read: a slash counts as an item that is not a number.
inline ReadStatus scan_outcome(ScanStatus st) {
    switch (st) {
        case ScanStatus::ok: return {};
        case ScanStatus::end: return {-1, false};
        case ScanStatus::bad:
        case ScanStatus::slash: break;
    }
    return {0, true};
}

// Reads values.size() numbers from the row in free format (blanks or commas between them); values after
// them are ignored, and their number goes to `extra` when given. A row with too few numbers gives −1.
ReadStatus read_row(std::string_view row, std::span<double> values, std::size_t* extra = nullptr);

// The read-error message of a data-file row at (significant) line L: the end of the file or of the row,
// an item that is not a number ("illegal format in line L"), or any other read status.
void read_error_message(const std::string& name, ReadStatus status, int line);

// The WARNING line of a file's first row with more values than columns (a decimal comma splits a number),
// given once per file. The counting pass keeps a row whose grid value reads as 0 (no solution, so never read
// again) to be named at the end of the reading of the rows, unless a row read there, which comes before it,
// is named first.
struct ExtraRows {
    bool named = false;  // the file's warning was given
    int kept_line = 0;   // the kept row (0: none), its columns and its values beyond them
    std::size_t kept_columns = 0;
    std::size_t kept_extra = 0;
};

// Names the row (its line, columns and values beyond them; nothing for none) unless the file's warning was
// given; a kept row is then no longer named.
void name_extra_values(const std::string& name, int line, std::size_t columns, std::size_t extra, ExtraRows& rows);
// Keeps the row for naming later, unless a row is kept already or the warning was given.
void keep_extra_values(int line, std::size_t columns, std::size_t extra, ExtraRows& rows);
// Names the kept row, if there is one.
void name_kept_row(const std::string& name, ExtraRows& rows);

// The free-format line "Error in " + name + what.
void error_in(const std::string& name, std::string_view what);

// FIELD, line 2 of the master file: nVariables and nPoints, two integers of at least 1 whose product fits
// a 32-bit integer, stored in ua and shown; values after them are named as a row's values beyond its
// columns are. False after a message.
bool field_sizes(ua_type& ua, const std::string& name, std::string_view line, ExtraRows& rows);

// FIELD, the solution rows of the master file (lines 3 …) in storage order: grid value, for unsteady data
// the time value, and the point file of each solution (into files, nphi entries). A value word that holds
// more than one value (a decimal comma) gives its first one and the file's first such row a WARNING line;
// one whose first item is only partly a number (";", braces, a slash after it) is refused as the row's
// format. The file's kept row (`rows`) is named at the end unless one of these rows was. False after a
// message.
bool field_rows(const ua_type& ua, const std::string& name, int unit, bool descending,
                std::span<std::string> files, std::span<double> xs, std::span<double> ts, ExtraRows& rows);

// Header layouts of the point files, told apart by line 1 of the first file: 1 "TITLE" on line 1, the
// names on line 2 and the quoted lines after it, every line before the first numeric line a header line;
// 2 exactly two header lines, a point index before each point's coordinates. Every point file must have
// the layout of the first.
enum class PointLayout { titled = 1, two_lines = 2 };

// What the header of the first point file (storage row 0) gives: its layout and the nVariables names of
// the quantities.
struct FieldHeader {
    PointLayout layout = PointLayout::titled;
    std::vector<std::string> names;
};

// Reads the header of the point file `file` and checks its names against nvariables (the master file's
// count). Needs nothing of the run object, so it runs before the arrays are sized. False after a message.
bool field_header(const std::string& file, int nvariables, FieldHeader& header);

// The names of the header into VARNAME (the same names for every point), then every point file (fieldfile,
// nphi, nVariables, nPoints set, the arrays allocated) into coords and phi. False after a message.
bool io_readdata_field(ua_type& ua, const FieldHeader& header);

}  // namespace readdata_detail
}  // namespace velkor
