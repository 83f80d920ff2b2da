#include "io/output_names.h"

#include "io/field_results.h"
#include "io/io.h"
#include "io/tecplot.h"
#include "util/console.h"
#include "util/fortran_format.h"
#include "util/text_trim.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace velkor {
namespace {

// Appends the warning line for every entry whose file name an earlier entry already has, paired with the
// first entry of that name; `number(i)` is the number shown after the name of entry i.
template <class Number>
void append_shared_name_warnings(std::string& text, const FortranLayout& warning,
                                 std::span<const std::string> file_names, std::span<const std::string> names,
                                 Number number) {
    std::unordered_map<std::string_view, std::size_t> first_of;
    first_of.reserve(file_names.size());
    for (std::size_t i = 0; i < file_names.size(); ++i) {
        const auto [at, inserted] = first_of.try_emplace(file_names[i], i);
        if (inserted) continue;
        const std::size_t first = at->second;
        fmt_append(text, warning, names[first], number(first), names[i], number(i), file_names[i]);
        text.push_back('\n');
    }
}

const FortranLayout& variables_warning() {
    static const FortranLayout warning = fmt_parse(
        "(' WARNING: variables ',A,' (',I0,') and ',A,' (',I0,') get the same output files (',A,"
        "'); the second replaces the first')");
    return warning;
}

std::int32_t variable_number(std::size_t i) { return static_cast<std::int32_t>(i + 1); }

}  // namespace

void io_w_shared_name_warnings(std::span<const std::string> file_names, std::span<const std::string> names) {
    std::string text;
    append_shared_name_warnings(text, variables_warning(), file_names, names, variable_number);
    out_text(text);
}

void io_w_shared_name_warnings(const ua_type& ua) {
    std::vector<std::string> files;
    int n = 0;
    if (ua.io_option_input == io_input_field) {
        n = std::max(ua.nVariables, 0);
        for (int v = 0; v < n; ++v) files.push_back(fielddata_fit_file_name(ua, v));
    } else if (ua.io_option_output != io_output_files) {
        n = std::max(ua.nvar, 0);
        for (int v = 0; v < n; ++v) files.push_back(tecplot_file_name(ua, v));
    }
    std::string text;
    append_shared_name_warnings(text, variables_warning(), files,
                                std::span<const std::string>(ua.VARNAME).first(static_cast<std::size_t>(n)),
                                variable_number);
    if (ua.io_option_input == io_input_field) {
        // The uncertainty files of every solution, written in storage order: of two solutions whose point
        // files give one name the later one's replace the earlier one's. The solutions are named by their
        // point files and their rows of the master file.
        static const FortranLayout solutions_warning = fmt_parse(
            "(' WARNING: solutions ',A,' (row ',I0,') and ',A,' (row ',I0,') get the same output files (',A,"
            "'); the second replaces the first')");
        const int nphi = std::max(ua.nphi, 0);
        std::vector<std::string> u_files;
        std::vector<std::string> point_files;
        u_files.reserve(static_cast<std::size_t>(nphi));
        point_files.reserve(static_cast<std::size_t>(nphi));
        for (int i = 0; i < nphi; ++i) {
            u_files.push_back(fielddata_uncertainty_file_name(ua, i, false));
            point_files.emplace_back(trim_right(ua.fieldfile[static_cast<std::size_t>(i)]));
        }
        append_shared_name_warnings(text, solutions_warning, u_files, point_files, [&](std::size_t i) {
            return static_cast<std::int32_t>(file_row(ua, static_cast<int>(i)));
        });
    }
    out_text(text);
}

}  // namespace velkor
