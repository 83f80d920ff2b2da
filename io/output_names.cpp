#include "io/output_names.h"

#include "io/field_results.h"
#include "io/io.h"
#include "io/tecplot.h"
#include "util/console.h"
#include "util/fortran_format.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace velkor {

void io_w_shared_name_warnings(std::span<const std::string> file_names, std::span<const std::string> names) {
    static const FortranLayout warning = fmt_parse(
        "(' WARNING: variables ',A,' (',I0,') and ',A,' (',I0,') get the same output files (',A,"
        "'); the second replaces the first')");
    std::unordered_map<std::string_view, std::size_t> first_of;
    first_of.reserve(file_names.size());
    std::string text;
    for (std::size_t i = 0; i < file_names.size(); ++i) {
        const auto [at, inserted] = first_of.try_emplace(file_names[i], i);
        if (inserted) continue;
        const std::size_t first = at->second;
        fmt_append(text, warning, names[first], static_cast<std::int32_t>(first + 1), names[i],
                   static_cast<std::int32_t>(i + 1), file_names[i]);
        text.push_back('\n');
    }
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
    io_w_shared_name_warnings(files, std::span<const std::string>(ua.VARNAME).first(static_cast<std::size_t>(n)));
}

}  // namespace velkor
