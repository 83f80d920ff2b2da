// FIELD input: the master file's own lines (the sizes on line 2, one row per solution) and the Tecplot
// point files, one per solution, that hold the coordinates and the variables at every point.
#include "io/io.h"
#include "io/io_text.h"
#include "io/platform.h"
#include "io/readdata.h"
#include "io/readdata_steps.h"
#include "util/console.h"
#include "util/file_channels.h"
#include "util/fortran_format.h"
#include "util/number_scanner.h"
#include "util/stringfunctions.h"
#include "util/text_trim.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace velkor {

namespace readdata_detail {

bool field_sizes(ua_type& ua, const std::string& name, std::string_view line, ExtraRows& rows) {
    static const FortranLayout layout = fmt_parse("(A,I0)");
    NumberScanner scanner(line);
    std::int32_t nvariables = 0;
    std::int32_t npoints = 0;
    if (scan_int(scanner, nvariables) != ScanStatus::ok || scan_int(scanner, npoints) != ScanStatus::ok) {
        error_in(name, ", line 2: illegal nVariables or nPoints value specified (not two integers)");
        return false;
    }
    ua.nVariables = nvariables;
    ua.nPoints = npoints;
    out_fmt(layout, "nVariables = ", ua.nVariables);
    out_fmt(layout, "nPoints = ", ua.nPoints);
    if (nvariables < 1 || npoints < 1) {
        error_in(name, ", line 2: illegal nVariables or nPoints value specified (less than 1)");
        return false;
    }
    if (static_cast<std::int64_t>(nvariables) * npoints > INT_MAX) {
        error_in(name, ", line 2: illegal nVariables or nPoints value specified (nVariables*nPoints larger than "
                       "2147483647)");
        return false;
    }
    name_extra_values(name, 2, 2, scan_items_left(scanner), rows);
    return true;
}

namespace {

// A grid or time value of a master row, from its word: 0 for a word that is no number (the counting pass
// and the step sizes refuse it). A word that holds more than one value, as a decimal comma makes it, gives
// its first value and counts the others in `extra`, which are ignored as values beyond the columns are.
// False for a word whose first item is only partly a number (a ";" or braces in it, a slash after it):
// the row's format is refused, as the other readers refuse such an item.
bool master_value(std::string_view word, double& x, std::size_t& extra) {
    std::int32_t status = 0;
    x = str_strtodouble(word, &status);
    if (status != 0) return true;
    NumberScanner scanner(word);
    if (scan_double(scanner, x) != ScanStatus::ok) return false;
    const std::size_t more = scan_items_left(scanner);
    if (more == 0 && scanner.pos < word.size()) return false;  // a slash ends the value
    extra += more;
    return true;
}

}  // namespace

bool field_rows(const ua_type& ua, const std::string& name, int unit, bool descending,
                std::span<std::string> files, std::span<double> xs, std::span<double> ts, ExtraRows& rows) {
    static const FortranLayout line_layout = fmt_parse("(I0)");
    const int nphi = ua.nphi;
    const std::size_t columns = ua.IsUnsteady ? 2 : 1;  // value columns before the point file's name
    int k = descending ? nphi - 1 : 0;
    const int step = descending ? -1 : 1;
    for (int i = 0; i < nphi; ++i, k += step) {
        const int number = 3 + i;
        int status = 0;
        std::string line = readfileline(unit, status);
        if (status != 0) {
            read_error_message(name, {status, false}, number);
            return false;
        }
        const std::size_t row = static_cast<std::size_t>(k);
        std::size_t extra = 0;
        bool value = master_value(extractfirstword(line), xs[row], extra);
        if (value && ua.IsUnsteady) value = master_value(extractfirstword(line), ts[row], extra);
        if (!value) {
            read_error_message(name, {0, true}, number);
            return false;
        }
        // A decimal comma splits a value in two and is read without a word: the first such row is named.
        name_extra_values(name, number, columns, extra, rows);
        if (line.empty()) {
            error_in(name, ": no point file named in line " + fmt_str(line_layout, number));
            return false;
        }
        // The rest of the row, single blanks included, is the name, with "\" written as "/".
        files[row] = portfilename(line);
    }
    name_kept_row(name, rows);
    return true;
}

}  // namespace readdata_detail

namespace {

using readdata_detail::ReadStatus;
using readdata_detail::PointLayout;
using readdata_detail::scan_outcome;

// Status code shown for a point-file row whose item is not a number (as the text conversions report it).
constexpr int not_a_number_code = 1;

// A point file, closed however the reading ends.
struct PointFile {
    int unit = 0;
    PointFile() = default;
    PointFile(const PointFile&) = delete;
    PointFile& operator=(const PointFile&) = delete;
    ~PointFile() {
        if (unit != 0) channel_close(unit);
    }
};

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

void two_lines(const std::string& first, int code) {
    out_free(first);
    out_free("Error code =", code);
}

bool open_point_file(const std::string& file, PointFile& f) {
    const int code = channel_open_new(file, ChannelMode::read, f.unit);
    if (code == 0) return true;
    f.unit = 0;
    two_lines("Error opening data file " + file, code);
    return false;
}

// The first word of a point-file line (up to its first blank) is a number: the line begins the data.
bool begins_with_number(std::string_view line) {
    std::int32_t status = 0;
    str_strtodouble(line.substr(0, line.find(' ')), &status);
    return status == 0;
}

// The variable names of the names text: its blank-separated words, each without a trailing "," and
// without enclosing double quotes, each whole. A word that opens a double quote must close it (a quoted
// name cannot hold a blank). False for such a word.
bool split_names(std::string_view text, std::vector<std::string>& names) {
    names.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) break;
        std::size_t stop = text.find(' ', start);
        if (stop == std::string_view::npos) stop = text.size();
        std::string_view word = text.substr(start, stop - start);
        pos = stop;
        if (!word.empty() && word.back() == ',') word.remove_suffix(1);
        if (!word.empty() && word.front() == '"') {
            if (word.size() < 2 || word.back() != '"') return false;
            word = word.substr(1, word.size() - 2);
        }
        names.emplace_back(word);
    }
    return true;
}

PointLayout layout_of(std::string_view first_line) {
    return starts_with(first_line, "TITLE") ? PointLayout::titled : PointLayout::two_lines;
}

// Free-format reading of the points of one file: each point starts on a new line and takes its values
// from as many lines as it needs; the rest of its last line is ignored.
struct PointReader {
    int unit = 0;
    std::string line;
    bool pending = false;  // `line` is a data line not yet read from (the first one after the header)
    NumberScanner scanner;
    int line_number = 0;   // significant lines read so far: `line` is this one

    ReadStatus next_line() {
        int status = 0;
        line = readfileline(unit, status, true);
        if (status != 0) return {status, false};
        ++line_number;
        scanner_next_line(scanner, line);
        return {};
    }

    ReadStatus start_point() {
        scanner = NumberScanner();
        if (pending) {
            pending = false;
            scanner_next_line(scanner, line);
            return {};
        }
        return next_line();
    }

    template <class T, class Scan>
    ReadStatus value(T& v, Scan scan) {
        ScanStatus st = scan(scanner, v);
        while (st == ScanStatus::end) {
            const ReadStatus next = next_line();
            if (!next.ok()) return next;
            st = scan(scanner, v);
        }
        return scan_outcome(st);
    }

    // Values on the point's last line beyond those it took, which the reading ignores; usually none.
    std::size_t extra() const { return scan_items_left(scanner); }
    ReadStatus real(double& v) { return value(v, scan_double); }
    ReadStatus integer(std::int32_t& v) { return value(v, scan_int); }
};

// The point file of storage row k: the header (layout 1: the lines before the first numeric line; layout
// 2: two lines), which must have the layout of the first file's, then nPoints points straight into coords
// and phi.
bool read_point_file(ua_type& ua, int k, PointLayout layout) {
    const std::string& file = ua.fieldfile[static_cast<std::size_t>(k)];
    // The first file was looked at with its header.
    if (k > 0 && !io_text_file(file)) return false;
    PointFile f;
    if (!open_point_file(file, f)) return false;
    PointReader reader;
    reader.unit = f.unit;
    const auto fail = [&](ReadStatus st) {
        two_lines("Error reading data file " + file, st.conversion ? not_a_number_code : st.code);
        return false;
    };
    ReadStatus st = reader.next_line();
    if (!st.ok()) return fail(st);
    // A file of the other layout would be read with its columns shifted by the point index.
    if (layout_of(reader.line) != layout) {
        const std::string& first = ua.fieldfile[0];
        out_free("Error reading data file " + file +
                 (layout == PointLayout::titled ? ": line 1 does not begin with TITLE as in " + first
                                                : ": line 1 begins with TITLE, unlike in " + first));
        out_free("Every point file must have the header layout of the first one.");
        return false;
    }
    if (layout == PointLayout::titled) {
        while (!begins_with_number(reader.line)) {
            st = reader.next_line();
            if (!st.ok()) return fail(st);
        }
        reader.pending = true;
    } else {
        st = reader.next_line();
        if (!st.ok()) return fail(st);
    }
    // Row k of coords and phi; consecutive columns lie nphi values apart. The column numbers are taken in
    // size_t: 3·nPoints may exceed a 32-bit integer.
    const std::size_t stride = static_cast<std::size_t>(ua.nphi);
    double* coords = ua.coords.data() + k;
    double* phi = ua.phi.data() + k;
    const std::size_t nvariables = static_cast<std::size_t>(ua.nVariables);
    const std::size_t npoints = static_cast<std::size_t>(ua.nPoints);
    // Values of one point: its index (second layout), three coordinates and one value per quantity.
    const std::size_t point_values = nvariables + 3 + (layout == PointLayout::two_lines ? 1 : 0);
    bool warned = false;
    for (std::size_t p = 0; p < npoints; ++p) {
        st = reader.start_point();
        if (!st.ok()) return fail(st);
        if (layout == PointLayout::two_lines) {
            std::int32_t index = 0;
            st = reader.integer(index);
            if (!st.ok()) return fail(st);
        }
        for (std::size_t c = 0; c < 3; ++c) {
            st = reader.real(coords[(3 * p + c) * stride]);
            if (!st.ok()) return fail(st);
        }
        for (std::size_t v = 0; v < nvariables; ++v) {
            st = reader.real(phi[(p * nvariables + v) * stride]);
            if (!st.ok()) return fail(st);
        }
        // A decimal comma splits a number into two values and shifts every later one: the first line of
        // the file with values left over is named, with the values of its point (which may begin on an
        // earlier line) against the values a point has.
        if (!warned) {
            const std::size_t extra = reader.extra();
            if (extra > 0) {
                io_w_extra_values_warning(file, "line", reader.line_number, point_values, extra);
                warned = true;
            }
        }
    }
    return true;
}

}  // namespace

namespace readdata_detail {

// Line 1 gives the layout; the names text is line 2 (with "VARIABLES =" written "VARIABLES=") and every line
// right after it that begins with a double quote.
bool field_header(const std::string& file, int nvariables, FieldHeader& header) {
    if (!io_text_file(file)) return false;
    PointFile f;
    if (!open_point_file(file, f)) return false;
    int status = 0;
    const std::string first = readfileline(f.unit, status, true);
    if (status != 0) {
        two_lines("Error reading first line from data file " + file, status);
        return false;
    }
    header.layout = layout_of(first);
    std::string last = readfileline(f.unit, status, true);
    if (status != 0) {
        two_lines("Error reading second line from data file " + file, status);
        return false;
    }
    std::string text = strrep(last, "VARIABLES =", "VARIABLES=");
    while (starts_with(last, "VARIABLES") || starts_with(last, "\"")) {
        last = readfileline(f.unit, status, true);
        if (status != 0) {
            two_lines("Error reading data file " + file, status);
            return false;
        }
        if (starts_with(last, "\"")) {
            text += ' ';
            text += trim(last);
        }
    }
    const int words = countwords(text);
    const int n = words + (header.layout == PointLayout::titled ? 1 : 0) - 5;
    if (n != nvariables) {
        out_free("Error reading variable names from data file " + file);
        out_free("Specified number of variables:    ", nvariables);
        out_free("Number of variables in data file: ", n);
        out_free("Variable string:                  ", text);
        out_free("Last string read from file:       ", last);
        return false;
    }
    std::vector<std::string> words_read;
    if (!split_names(text, words_read)) {
        out_free("Error reading variable names from data file " + file);
        out_free("String: " + last);
        out_free("Error code =", -1);
        return false;
    }
    const std::size_t first_name = header.layout == PointLayout::titled ? 4 : 5;
    header.names.assign(words_read.begin() + static_cast<std::ptrdiff_t>(first_name), words_read.end());
    return true;
}

bool io_readdata_field(ua_type& ua, const FieldHeader& header) {
    static const FortranLayout progress = fmt_parse("(TR1,A,I0,A,I0)");
    const std::size_t nvariables = header.names.size();
    for (std::size_t p = 0; p < static_cast<std::size_t>(ua.nPoints); ++p) {
        for (std::size_t v = 0; v < nvariables; ++v) ua.VARNAME[p * nvariables + v] = header.names[v];
    }
    for (int k = 0; k < ua.nphi; ++k) {
        out_fmt(progress, "Reading file ", k + 1, " of ", ua.nphi);
        if (!read_point_file(ua, k, header.layout)) return false;
    }
    return true;
}

}  // namespace readdata_detail

}  // namespace velkor
