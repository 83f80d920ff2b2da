#include "io/readdata.h"

#include "io/io.h"
#include "io/io_text.h"
#include "io/readdata_steps.h"
#include "util/console.h"
#include "util/file_channels.h"
#include "util/fortran_format.h"
#include "util/number_scanner.h"
#include "util/stringfunctions.h"
#include "util/text_trim.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace velkor {

namespace readdata_detail {

ReadStatus read_row(std::string_view row, std::span<double> values, std::size_t* extra) {
    NumberScanner scanner(row);
    for (double& v : values) {
        const ReadStatus st = scan_outcome(scan_double(scanner, v));
        if (!st.ok()) return st;
    }
    if (extra != nullptr) *extra = scan_items_left(scanner);
    return {};
}

void read_error_message(const std::string& name, ReadStatus status, int line) {
    static const FortranLayout end_layout = fmt_parse("(TR1,A)");
    static const FortranLayout format_layout = fmt_parse("(TR1,A,I0)");
    static const FortranLayout code_layout = fmt_parse("(TR1,A,I0,A,I0)");
    if (status.conversion) {
        out_fmt(format_layout, "Error reading " + name + ": illegal format in line ", line);
    } else if (status.code < 0) {
        out_fmt(end_layout, "Error reading " + name + ": end of file encountered");
    } else {
        out_fmt(code_layout, "Error reading " + name + ": error code ", status.code, " while reading line ", line);
    }
}

void name_extra_values(const std::string& name, int line, std::size_t columns, std::size_t extra, ExtraRows& rows) {
    if (rows.named || extra == 0) return;
    io_w_extra_values_warning(name, "line", line, columns, extra);
    rows = ExtraRows{.named = true};
}

void keep_extra_values(int line, std::size_t columns, std::size_t extra, ExtraRows& rows) {
    if (rows.named || rows.kept_line != 0 || extra == 0) return;
    rows.kept_line = line;
    rows.kept_columns = columns;
    rows.kept_extra = extra;
}

void name_kept_row(const std::string& name, ExtraRows& rows) {
    if (rows.kept_line == 0) return;
    name_extra_values(name, rows.kept_line, rows.kept_columns, rows.kept_extra, rows);
}

void error_in(const std::string& name, std::string_view what) { out_free("Error in " + name + std::string(what)); }

}  // namespace readdata_detail

namespace {

using namespace readdata_detail;

const FortranLayout& text_number_layout() {
    static const FortranLayout layout = fmt_parse("(A,I0)");
    return layout;
}

std::string number_text(int n) {
    static const FortranLayout layout = fmt_parse("(I0)");
    return fmt_str(layout, n);
}

// The data file, closed however the reading ends.
struct DataFile {
    int unit = 0;
    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile() {
        if (unit != 0) channel_close(unit);
    }
};

// Reads the next significant line; a failed read is reported with the number the line would have had.
bool next_line(const std::string& name, int unit, int line_number, std::string& line) {
    int status = 0;
    line = readfileline(unit, status);
    if (status == 0) return true;
    read_error_message(name, {status, false}, line_number);
    return false;
}

bool rewind_file(const std::string& name, int unit) {
    const int status = channel_rewind(unit);
    if (status == 0) return true;
    read_error_message(name, {status, false}, 1);
    return false;
}

// What the counting pass finds: the number of solution rows and whether the first column grows (1) or
// shrinks (0) from the first solution row on.
struct Count {
    int nphi = 0;
    int order = 0;
    ExtraRows rows;  // the file's rows with values beyond the columns
};

// Values that a free-format read would take from the text.
std::size_t values_in(std::string_view text) { return scan_items_left(NumberScanner(text)); }

// A row whose grid value reads as 0 is not read as a solution; when a decimal comma split its value (0,5 is
// read as 0 and 5) it is kept to be named as the readers name a row with values beyond the columns:
// INTEGRAL rows by their values against the columns, FIELD master rows by the values of their grid (and
// time) words. (The first data row of an INTEGRAL file, read as the reference row, is named by the reading
// of the rows.)
void keep_zero_row(const ua_type& ua, int number, const std::string& row, std::string_view grid_word,
                   std::string_view time_word, ExtraRows& rows) {
    const bool field = ua.io_option_input == io_input_field;
    const std::size_t lead = ua.IsUnsteady ? 2 : 1;
    const std::size_t columns = field ? lead : lead + static_cast<std::size_t>(std::max(ua.nvar, 0));
    const std::size_t values = field ? values_in(grid_word) + (ua.IsUnsteady ? values_in(time_word) : 0) : values_in(row);
    if (values > columns) keep_extra_values(number, columns, values - columns, rows);
}

// Counting pass: every row (from line 3 of a steady file, line 2 of an unsteady one, line 3 of a FIELD
// master file) whose grid value, read from its first word, is not 0 is a solution. A row whose grid value
// is 0 is no solution: the first data row of an INTEGRAL file is then the reference row, and rows after the
// last solution are never read. A 0 row anywhere else would be read as a solution by the second pass, which
// reads the rows in sequence, so it is refused here; a first word that is not a number is refused as the
// row's format. Steady data take the order from the first two solutions, unsteady data from the first
// solution against the last row of the file.
bool count_solutions(ua_type& ua, const std::string& name, int unit, Count& count) {
    const bool field = ua.io_option_input == io_input_field;
    const bool unsteady = ua.IsUnsteady;
    if (!rewind_file(name, unit)) return false;
    std::string line;
    if (!next_line(name, unit, 1, line)) return false;
    int number = 1;
    if (field || !unsteady) {
        int status = 0;
        line = readfileline(unit, status);
        if (status > 0 || (status < 0 && field)) {
            read_error_message(name, {status, false}, 2);
            return false;
        }
        if (status < 0) return true;  // no rows: too few solutions
        number = 2;
        if (field && !field_sizes(ua, name, line, count.rows)) return false;
    }
    const int first_data_line = field ? 0 : (unsteady ? 2 : 3);
    std::int64_t nphi = 0;
    double x1 = 0.0;
    double xlast = 0.0;
    int gap_line = 0;  // a row with grid value 0 that a later solution would follow
    bool gap_not_a_number = false;
    for (;;) {
        int status = 0;
        line = readfileline(unit, status);
        if (status < 0) break;
        if (number == INT_MAX) {
            error_in(name, ": too many lines");
            return false;
        }
        ++number;
        if (status > 0) {
            read_error_message(name, {status, false}, number);
            return false;
        }
        std::int32_t conversion = 0;
        const std::string row = line;
        const std::string grid_word = extractfirstword(line);
        const double x = str_strtodouble(grid_word, &conversion);
        if (!(std::abs(x) > tiny_value) && conversion == 0 && (field || number != first_data_line)) {
            std::string rest = line;
            keep_zero_row(ua, number, row, grid_word, extractfirstword(rest), count.rows);
        }
        if (std::abs(x) > tiny_value) {
            if (gap_line != 0) {
                name_kept_row(name, count.rows);  // the decimal comma that may have made the gap
                if (gap_not_a_number) {
                    read_error_message(name, {0, true}, gap_line);
                } else {
                    error_in(name, ": grid value 0 in line " + number_text(gap_line) +
                                       (field ? " (only rows after the last solution can have grid value 0)"
                                              : " (only the first data row can be a reference row)"));
                }
                return false;
            }
            ++nphi;
            if (nphi == 1) x1 = x;
            if (nphi == 2) count.order = x >= x1 ? 1 : 0;
        } else if (gap_line == 0 && number != first_data_line) {
            gap_line = number;
            gap_not_a_number = conversion != 0;
        }
        xlast = x;
    }
    if (unsteady) count.order = xlast >= x1 ? 1 : 0;
    count.nphi = static_cast<int>(nphi);
    return true;
}

// Bytes that the arrays of the run object take for nphi solutions of nc variables whose names take
// name_bytes characters in all, in floating point so that no product overflows.
double array_bytes(const ua_type& ua, double nc, double name_bytes) {
    const double nphi = ua.nphi;
    const double per_value = 3.0 * sizeof(double);  // phi, uloc, uloc_pct
    const double per_variable = sizeof(double) + 3.0 * sizeof(int) + 5.0 * sizeof(double) + sizeof(std::string) + 1.0;
    const double per_solution = 4.0 * sizeof(double) + sizeof(std::string);  // h, t, the step columns, fieldfile
    double bytes = nphi * nc * per_value + nc * per_variable + name_bytes + nphi * per_solution;
    if (ua.io_option_input == io_input_field) bytes += nphi * 3.0 * static_cast<double>(ua.nPoints) * sizeof(double);
    return bytes;
}

// io_construct, when the arrays fit into the memory limit and can be allocated.
bool allocate(ua_type& ua, const std::string& name, std::size_t memory_limit, double name_bytes) {
    const bool field = ua.io_option_input == io_input_field;
    const double nc = field ? static_cast<double>(ua.nPoints) * static_cast<double>(ua.nVariables) : ua.nvar;
    bool fits = array_bytes(ua, nc, name_bytes) <= static_cast<double>(memory_limit);
    if (fits) {
        try {
            io_construct(ua);
        } catch (const std::bad_alloc&) {
            io_destruct(ua);
            fits = false;
        }
    }
    if (fits) return true;
    if (field) {
        error_in(name, ", line 2: illegal nVariables or nPoints value specified (arrays cannot be allocated)");
    } else {
        error_in(name, ": arrays for " + number_text(ua.nphi) + " solutions of " + number_text(ua.nvar) +
                           " variables cannot be allocated");
    }
    return false;
}

// Line 1 of an INTEGRAL file: the names of the step-size columns, then of the variables, each whole (a
// name cut short could give two variables the same output files).
void store_names(ua_type& ua, std::string line) {
    for (std::string& n : ua.stepnames) n = extractfirstword(line);
    for (std::string& n : ua.VARNAME) n = extractfirstword(line);
}

// Line 2 of a steady INTEGRAL file: an integer that is ignored, then nresults of every variable, each 0
// (the variable is left out) or 2 … nphi.
bool read_nresults(ua_type& ua, const std::string& name, std::string_view line, ExtraRows& rows) {
    NumberScanner scanner(line);
    std::int32_t ignored = 0;
    bool integers = scan_int(scanner, ignored) == ScanStatus::ok;
    for (int v = 0; integers && v < ua.nvar; ++v) {
        std::int32_t value = 0;
        integers = scan_int(scanner, value) == ScanStatus::ok;
        if (integers) ua.nresults[static_cast<std::size_t>(v)] = value;
    }
    if (!integers) {
        error_in(name, ", line 2: illegal nresults value specified (not an integer)");
        return false;
    }
    name_extra_values(name, 2, static_cast<std::size_t>(ua.nvar) + 1, scan_items_left(scanner), rows);
    for (int v = 0; v < ua.nvar; ++v) {
        const int n = ua.nresults[static_cast<std::size_t>(v)];
        if (n < 0 || n == 1) {
            error_in(name, ", line 2: illegal nresults value specified (less than 2)");
            return false;
        }
        if (n > ua.nphi) {
            error_in(name, ", line 2: illegal nresults value specified (larger than nphi)");
            return false;
        }
    }
    return true;
}

// The reported solution: UncertaintySolution outside 1 … nphi becomes nphi; iref is the storage row of the
// u-th solution row of the file.
void reported_solution(ua_type& ua, bool descending) {
    if (ua.UncertaintySolution <= 0 || ua.UncertaintySolution > ua.nphi) ua.UncertaintySolution = ua.nphi;
    const int row = descending ? ua.nphi - ua.UncertaintySolution : ua.UncertaintySolution - 1;
    std::fill(ua.iref.begin(), ua.iref.end(), row);
}

// The data rows of an INTEGRAL file, stored finest grid first. A first row with grid value 0 is the
// reference row: its values go to phi_exp and the nphi rows after it are the solutions. Rows with more values
// than columns are read as the others (a file may carry unnamed columns after the named ones), but as a
// decimal comma splits a number in two, shifting every later column, the file's first such row is named;
// the file's kept row (`rows`) at the end, unless one of these was.
bool read_integral_rows(ua_type& ua, const std::string& name, int unit, bool descending, std::span<double> xs,
                        std::span<double> ts, ExtraRows& rows) {
    const bool unsteady = ua.IsUnsteady;
    const int nvar = ua.nvar;
    const int nphi = ua.nphi;
    const int lead = unsteady ? 2 : 1;
    std::vector<double> row(static_cast<std::size_t>(lead + nvar), 0.0);
    int number = unsteady ? 2 : 3;
    std::string line;
    if (!next_line(name, unit, number, line)) return false;
    if (countwords(line) - lead < nvar) {
        error_in(name, unsteady ? ", line 2: insufficient number of values specified"
                                : ", line 3: insufficient number of values specified");
        return false;
    }
    const std::size_t columns = row.size();
    std::size_t extra = 0;
    ReadStatus st = read_row(line, row, &extra);
    if (!st.ok()) {
        read_error_message(name, st, number);
        return false;
    }
    name_extra_values(name, number, columns, extra, rows);
    std::copy(row.begin() + lead, row.end(), ua.phi_exp.begin());
    reported_solution(ua, descending);

    const int step = descending ? -1 : 1;
    int k = descending ? nphi - 1 : 0;
    int open = nphi;
    const auto store = [&](int at_row) {
        xs[static_cast<std::size_t>(at_row)] = row[0];
        if (unsteady) ts[static_cast<std::size_t>(at_row)] = row[1];
        for (int v = 0; v < nvar; ++v) at(ua.phi, nphi, at_row, v) = row[static_cast<std::size_t>(lead + v)];
    };
    if (std::abs(row[0]) > tiny_value) {
        store(k);
        std::fill(ua.phi_exp.begin(), ua.phi_exp.end(), 0.0);
        k += step;
        --open;
    }
    for (; open > 0; --open, k += step) {
        ++number;
        if (!next_line(name, unit, number, line)) return false;
        st = read_row(line, row, &extra);
        if (!st.ok()) {
            read_error_message(name, st, number);
            return false;
        }
        name_extra_values(name, number, columns, extra, rows);
        store(k);
    }
    name_kept_row(name, rows);
    return true;
}

// Relative step sizes, finest solution 1: cell counts (GridStepsizeMethod m > 0, the number of space
// dimensions) give h = (max(xs) / xs)^(1/m), step sizes (m < 0) h = xs / min(xs); numbers of time steps
// (TimeStepsizeMethod ≥ 0) give t = max(ts) / ts, time step sizes t = ts / min(ts). Every grid and time
// value must be above 0 and every step size finite; steady solutions must then come finest first, as the
// procedures take them. h and t (unsteady data) get one value per solution.
bool step_sizes(const ua_type& ua, const std::string& name, std::span<const double> xs, std::span<const double> ts,
                std::vector<double>& h, std::vector<double>& t) {
    const int m = ua.GridStepsizeMethod;
    if (m == 0) {
        error_in(name, ": GridStepsizeMethod 0 gives no step sizes (cell counts need the number of space "
                       "dimensions, step sizes a negative value)");
        return false;
    }
    const auto all_positive = [](std::span<const double> v) {
        return std::all_of(v.begin(), v.end(), [](double a) { return a > 0.0 && std::isfinite(a); });
    };
    const char* positive = ": grid and time values must give positive step sizes";
    if (!all_positive(xs) || (ua.IsUnsteady && !all_positive(ts))) {
        error_in(name, positive);
        return false;
    }
    const std::size_t n = xs.size();
    h.assign(n, 0.0);
    if (m > 0) {
        const double xmax = *std::max_element(xs.begin(), xs.end());
        for (std::size_t k = 0; k < n; ++k) h[k] = std::pow(xmax / xs[k], 1.0 / m);
    } else {
        const double xmin = *std::min_element(xs.begin(), xs.end());
        for (std::size_t k = 0; k < n; ++k) h[k] = xs[k] / xmin;
    }
    if (ua.IsUnsteady) {
        t.assign(n, 0.0);
        if (ua.TimeStepsizeMethod >= 0) {
            const double tmax = *std::max_element(ts.begin(), ts.end());
            for (std::size_t k = 0; k < n; ++k) t[k] = tmax / ts[k];
        } else {
            const double tmin = *std::min_element(ts.begin(), ts.end());
            for (std::size_t k = 0; k < n; ++k) t[k] = ts[k] / tmin;
        }
    }
    if (!all_positive(h) || (ua.IsUnsteady && !all_positive(t))) {
        error_in(name, positive);
        return false;
    }
    if (!ua.IsUnsteady && !std::is_sorted(h.begin(), h.end())) {
        error_in(name, ": solutions are not sorted by grid size");
        return false;
    }
    return true;
}

// The plausibility warnings on the step-size ranges and the time values; the run goes on.
void step_size_warnings(const ua_type& ua, std::span<const double> ts) {
    const auto [hmin, hmax] = std::minmax_element(ua.h.begin(), ua.h.end());
    if (*hmax > 10.0 * *hmin) {
        out_free("");
        out_free("WARNING: relative grid step size range appears to be too large.");
        out_free("         Please check your setting of GridStepSizeMethod.");
        out_free("         Minimum value:", *hmin);
        out_free("         Maximum value:", *hmax);
        out_free("");
    }
    if (!ua.IsUnsteady) return;
    const auto [tmin, tmax] = std::minmax_element(ua.t.begin(), ua.t.end());
    if (*tmax > 50.0 * *tmin) {
        out_free("");
        out_free("WARNING: relative time step size range appears to be too large.");
        out_free("         Please check your setting of TimeStepSizeMethod.");
        out_free("         Minimum value:", *tmin);
        out_free("         Maximum value:", *tmax);
        out_free("");
    }
    const double tsmin = *std::min_element(ts.begin(), ts.end());
    if (tsmin > 10.0 && ua.TimeStepsizeMethod < 0) {
        out_free("");
        out_free("WARNING: time values and TimeStepSizeMethod do not appear to correspond.");
        out_free("         Please check your setting of TimeStepSizeMethod or your time values.");
        out_free("         Minimum time value:", tsmin);
        out_free("         TimeStepSizeMethod:", ua.TimeStepsizeMethod);
        out_free("");
    }
}

std::size_t physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size);
}

}  // namespace

void readdata(ua_type& ua) { readdata(ua, physical_memory()); }

void readdata(ua_type& ua, std::size_t memory_limit) {
    const bool field = ua.io_option_input == io_input_field;
    const bool unsteady = ua.IsUnsteady;
    const std::string name(trim_right(ua.DatafileName));

    if (!io_text_file(name)) return;
    DataFile file;
    if (const int code = channel_open_new(name, ChannelMode::read, file.unit); code != 0) {
        out_free("Error opening data file " + name);
        out_free("Error code =", code);
        return;
    }
    int status = 0;
    std::string line = readfileline(file.unit, status);
    if (status < 0) {
        error_in(name, ": cannot read from file");
        return;
    }
    if (status > 0) {
        read_error_message(name, {status, false}, 1);
        return;
    }
    if (!field) {
        ua.nvar = countwords(line) - (unsteady ? 2 : 1);
        out_fmt(text_number_layout(), "nvar = ", ua.nvar);
        if (ua.nvar < 1) {
            error_in(name, ": no values found");
            return;
        }
    }

    Count count;
    if (!count_solutions(ua, name, file.unit, count)) return;
    if (count.nphi < (unsteady ? 5 : 3)) {
        name_kept_row(name, count.rows);  // a solution may have been read as grid value 0
        error_in(name, unsteady ? ": not enough datapoints (min=5)" : ": not enough datapoints (min=3)");
        return;
    }
    // Cell counts grow as the step size shrinks: a growing first column lists the coarsest solution first.
    const bool descending = ua.GridStepsizeMethod >= 0 ? count.order == 1 : count.order == 0;
    ua.nphi = count.nphi;
    ua.descending = descending;
    out_fmt(text_number_layout(), "nphi = ", ua.nphi);
    static const FortranLayout text_layout = fmt_parse("(A)");
    out_fmt(text_layout, descending ? "solution data given in descending step size order"
                                    : "solution data given in ascending step size order");
    std::vector<double> xs(static_cast<std::size_t>(ua.nphi), 0.0);
    std::vector<double> ts(static_cast<std::size_t>(ua.nphi), 0.0);

    // Second pass. A FIELD master file is checked whole, and the names of the first point file against
    // nVariables, before the arrays are sized: a wrong line 2 never allocates what it asks for.
    if (!rewind_file(name, file.unit)) return;
    if (!next_line(name, file.unit, 1, line)) return;
    if (field) {
        if (!next_line(name, file.unit, 2, line)) return;
        std::vector<std::string> files(static_cast<std::size_t>(ua.nphi));
        if (!field_rows(ua, name, file.unit, descending, files, xs, ts, count.rows)) return;
        std::vector<double> h;
        std::vector<double> t;
        if (!step_sizes(ua, name, xs, ts, h, t)) return;
        FieldHeader header;
        if (!field_header(files[0], ua.nVariables, header)) return;
        double name_bytes = 0.0;
        for (const std::string& n : header.names) name_bytes += static_cast<double>(n.size());
        if (!allocate(ua, name, memory_limit, name_bytes * static_cast<double>(ua.nPoints))) return;
        ua.fieldfile = std::move(files);
        ua.h = std::move(h);
        if (unsteady) ua.t = std::move(t);
        reported_solution(ua, descending);
        ua.nvar = ua.nPoints * ua.nVariables;
        if (!io_readdata_field(ua, header)) return;
    } else {
        if (!allocate(ua, name, memory_limit, static_cast<double>(line.size()))) return;
        store_names(ua, line);
        if (!unsteady) {
            if (!next_line(name, file.unit, 2, line)) return;
            if (countwords(line) <= ua.nvar) {
                error_in(name, ", line 2: nresults not specified for each variable");
                return;
            }
            if (!read_nresults(ua, name, line, count.rows)) return;
        }
        if (!read_integral_rows(ua, name, file.unit, descending, xs, ts, count.rows)) return;
        if (!step_sizes(ua, name, xs, ts, ua.h, ua.t)) return;
    }
    channel_close(file.unit);
    file.unit = 0;
    step_size_warnings(ua, ts);
    ua.dataok = true;
}

}  // namespace velkor
