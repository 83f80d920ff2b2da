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

// A row with more values than columns (a decimal comma splits a number) that was met but not named yet.
// The counting pass keeps the first row whose grid value reads as 0 (and which is therefore not read as a
// solution); the reading of the rows names its own first such row instead, which always comes before.
struct SplitRow {
    int line = 0;  // 0: none
    std::size_t columns = 0;
    std::size_t extra = 0;
};

// The WARNING line of a row with values beyond the columns, for a kept row; the row is then no longer kept.
void name_split_row(const std::string& name, SplitRow& row);

// The free-format line "Error in " + name + what.
void error_in(const std::string& name, std::string_view what);

// FIELD, line 2 of the master file: nVariables and nPoints, two integers of at least 1 whose product fits
// a 32-bit integer, stored in ua and shown. False after a message.
bool field_sizes(ua_type& ua, const std::string& name, std::string_view line);

// FIELD, the solution rows of the master file (lines 3 …) in storage order: grid value, for unsteady data
// the time value, and the point file of each solution (into files, nphi entries). A value word that holds
// more than one value (a decimal comma) gives its first one and the file's first such row a WARNING line;
// one whose first item is only partly a number (";", braces, a slash after it) is refused as the row's
// format. `zero_row`: the counting pass's kept row, named at the end unless a row of these was named.
// False after a message.
bool field_rows(const ua_type& ua, const std::string& name, int unit, bool descending,
                std::span<std::string> files, std::span<double> xs, std::span<double> ts, SplitRow& zero_row);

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
