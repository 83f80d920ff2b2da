// Steps that the INTEGRAL reader (readdata.cpp) and the FIELD steps of readdata (readdata_field.cpp) share.
// Internal to the io module: the programs call readdata and io_readdata_field (io/readdata.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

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
// them are ignored. A row with too few numbers gives −1.
ReadStatus read_row(std::string_view row, std::span<double> values);

// The read-error message of a data-file row at (significant) line L: the end of the file or of the row,
// an item that is not a number ("illegal format in line L"), or any other read status.
void read_error_message(const std::string& name, ReadStatus status, int line);

// The free-format line "Error in " + name + what.
void error_in(const std::string& name, std::string_view what);

// FIELD, line 2 of the master file: nVariables and nPoints, two integers of at least 1 whose product fits
// a 32-bit integer, stored in ua and shown. False after a message.
bool field_sizes(ua_type& ua, const std::string& name, std::string_view line);

// FIELD, the solution rows of the master file (lines 3 …) in storage order: grid value, for unsteady data
// the time value, and the point file of each solution (into fieldfile). False after a message.
bool field_rows(ua_type& ua, const std::string& name, int unit, bool descending, std::span<double> xs,
                std::span<double> ts);

}  // namespace readdata_detail
}  // namespace velkor
