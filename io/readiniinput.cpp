#include "io/readiniinput.h"

#include "io/io_text.h"
#include "util/console.h"
#include "util/inifile.h"
#include "util/stringfunctions.h"
#include "util/text_trim.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace velkor {
namespace {

constexpr std::string_view section = "Velkor";

// A message block: an empty line, the message, an empty line (free format).
void error_block(std::string_view message) {
    std::string text = fmt_free("");
    text += '\n';
    text += fmt_free(message);
    text += '\n';
    text += fmt_free("");
    text += '\n';
    out_text(text);
}

// A key velkor reads, upper-cased, and the line of the section it was read from: -1 when the file does not
// give it, or when it is not read for this kind of data (TimeStepsizeMethod for steady data,
// SuppressTables for FIELD input).
struct KeyRead {
    std::string key;
    int line = -1;
};
using KeysRead = std::vector<KeyRead>;

// Reads a key of the section with one of the inifile readers and notes the line it was read from.
template <class Reader, class Default>
auto read_key(Reader reader, const IniFile& ini, KeysRead& keys, std::string_view key, const Default& def,
              bool* found = nullptr) {
    int line = -1;
    auto value = reader(ini, section, key, def, found, &line);
    keys.push_back({str_upcase(key), line});
    return value;
}

// A key velkor knows but does not read for this kind of data.
void not_read(KeysRead& keys, std::string_view key) { keys.push_back({str_upcase(key), -1}); }

// A plot size must be a finite number above 0 and below 1e6; otherwise a warning and the value stays.
void read_plot_size(const IniFile& ini, KeysRead& keys, std::string_view key, double& value) {
    const double read = read_key(inifile_readdouble, ini, keys, key, value);
    if (std::isfinite(read) && read > 0.0 && read < 1e6) {
        value = read;
    } else {
        out_free("WARNING: " + std::string(key) +
                 " must be a number above 0 and below 1000000; the default is used");
    }
}

// The lines of the INI file that velkor does not use, each named in a WARNING line, in file order. In the
// first section [Velkor]: a key velkor does not know, and a key given more than once, of whose lines the
// reader takes one (the first, unless its look-ahead from the key read before lands on a later one). The
// lines that continue a key's value belong to it, also lines with "=" in a value in braces; lines without
// "=" are no keys and are not named. Each further section [Velkor] is named, and without a section
// [Velkor] every section of the file. Keys velkor knows but does not read for this kind of data, and the
// lines of other sections, are not named.
void unused_lines_warnings(const IniFile& ini, const KeysRead& keys, std::string_view file) {
    static const FortranLayout unknown_key = fmt_parse(
        R"fmt((' WARNING: key "',A,'" in line ',I0,' of ',A,' is not used (velkor knows no such key)'))fmt");
    static const FortranLayout repeated_key =
        fmt_parse(R"fmt((' WARNING: key "',A,'" in line ',I0,' of ',A,' is not used (the key is given more than )fmt"
                  R"fmt(once: velkor reads line ',I0,')'))fmt");
    static const FortranLayout further_section =
        fmt_parse("(' WARNING: section [',A,'] in line ',I0,' of ',A,' is not used (only the first section "
                  "[Velkor] is read)')");
    static const FortranLayout other_section =
        fmt_parse("(' WARNING: section [',A,'] in line ',I0,' of ',A,' is not used (the file has no section "
                  "[Velkor], the only one velkor reads)')");

    const std::string name_upper = str_upcase(section);
    const Section* first = inifile_getsection_by_name(ini, section);
    if (first == nullptr) {
        for (const Section& other : ini.Section) out_fmt(other_section, other.Name, other.HeaderLine, file);
        return;
    }
    const auto read_of = [&keys](std::string_view key_upper) -> const KeyRead* {
        const auto at = std::find_if(keys.begin(), keys.end(), [&](const KeyRead& k) { return k.key == key_upper; });
        return at == keys.end() ? nullptr : &*at;
    };
    const Section& sec = *first;
    const auto file_line = [&sec](int i) { return sec.FileLine[static_cast<std::size_t>(i)]; };
    const int n = static_cast<int>(sec.Buffer.size());
    for (int i = 0; i < n;) {
        const std::string_view line = sec.Buffer[static_cast<std::size_t>(i)];
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            ++i;
            continue;
        }
        const int end = section_value_lastline(sec, i);
        const std::string_view key = trim(line.substr(0, eq));
        const KeyRead* read = read_of(str_upcase(key));
        if (read == nullptr) {
            out_fmt(unknown_key, key, file_line(i), file);
        } else if (read->line >= 0 && read->line != i) {
            out_fmt(repeated_key, key, file_line(i), file, file_line(read->line));
        }
        i = end + 1;
    }
    for (const Section& further : ini.Section) {
        if (&further != first && further.NameUpper == name_upper) {
            out_fmt(further_section, further.Name, further.HeaderLine, file);
        }
    }
}

}  // namespace

int normalise_threads(int requested, int available) {
    int threads = requested;
    if (threads < 1) threads = std::max(1, threads + available);
    if (threads > available) threads = available;
    return threads;
}

void readiniinput(ua_type& ua, std::string_view filename, int& status) {
    status = 0;
    if (!io_text_file(std::string(trim_right(filename)))) {
        status = 1;
        return;
    }
    IniFile ini;
    inifile_openfilename(ini, filename, status);
    if (status != 0) {
        out_free("Error opening input file " + std::string(trim_right(filename)));
        out_free("Error code =", status);
        inifile_destruct(ini);
        return;
    }
    PlotSettings& plot = plot_settings();
    KeysRead keys;
    ua.Procedure = read_key(inifile_readinteger, ini, keys, "Procedure", ua.Procedure);
    ua.CaseName = read_key(inifile_readstring, ini, keys, "CaseName", ua.CaseName);
    ua.DatafileName = read_key(inifile_readstring, ini, keys, "DatafileName", ua.DatafileName);
    const std::string outputformat = read_key(inifile_readstring, ini, keys, "OutputFormat",
                                              io_opt_strs[static_cast<std::size_t>(ua.io_option_output - 1)]);
    read_plot_size(ini, keys, "PlotWidth", plot.plot_width);
    read_plot_size(ini, keys, "PlotHeight", plot.plot_height);
    plot.font_size = read_key(inifile_readdouble, ini, keys, "FontSize", plot.font_size);
    const std::string inputformat = read_key(inifile_readstring, ini, keys, "InputFormat",
                                             io_opt_input_strs[static_cast<std::size_t>(ua.io_option_input - 1)]);
    set(ua, {.outputformat = outputformat, .inputformat = inputformat});

    ua.IsUnsteady = read_key(inifile_readlogical, ini, keys, "IsUnsteady", ua.IsUnsteady);
    bool found = false;
    ua.GridStepsizeMethod = read_key(inifile_readinteger, ini, keys, "StepsizeMethod", ua.GridStepsizeMethod, &found);
    if (found) {
        std::string text = fmt_free("");
        text += '\n';
        text += fmt_free("ERROR: keyword StepSizeMethod is not supported anymore!");
        text += '\n';
        text += fmt_free("       Use GridStepSizeMethod and TimeStepSizeMethod instead!");
        text += '\n';
        text += fmt_free("");
        text += '\n';
        out_text(text);
        status = -1;
        inifile_destruct(ini);
        return;
    }
    ua.GridStepsizeMethod = read_key(inifile_readinteger, ini, keys, "GridStepsizeMethod", ua.GridStepsizeMethod);
    if (ua.IsUnsteady) {
        ua.TimeStepsizeMethod = read_key(inifile_readinteger, ini, keys, "TimeStepsizeMethod", ua.TimeStepsizeMethod);
    } else {
        not_read(keys, "TimeStepsizeMethod");
    }
    ua.Showp = read_key(inifile_readlogical, ini, keys, "Showp", ua.Showp);
    ua.ShowAllUncertainties = read_key(inifile_readlogical, ini, keys, "ShowAllUncertainties", ua.ShowAllUncertainties);
    if (ua.io_option_input == io_input_integral) {
        ua.SuppressTables = read_key(inifile_readlogical, ini, keys, "SuppressTables", ua.SuppressTables);
    } else {
        not_read(keys, "SuppressTables");
    }
    ua.OMPthreads = read_key(inifile_readinteger, ini, keys, "OMPthreads", ua.OMPthreads);
    ua.UncertaintySolution = read_key(inifile_readinteger, ini, keys, "UncertaintySolution", ua.UncertaintySolution);
    unused_lines_warnings(ini, keys, trim_right(filename));
    inifile_destruct(ini);

    if (ua.Procedure != 2014 && ua.Procedure != 2016 && ua.Procedure != 2023) {
        error_block("ERROR: procedure must be 2014, 2016 or 2023!");
        status = -1;
        return;
    }
    // Output names such as table_<case>.tex are built from the case name: a "/" would place them outside
    // the working directory.
    if (ua.CaseName.find('/') != std::string::npos) {
        error_block("ERROR: CaseName must not contain \"/\"!");
        status = -1;
        return;
    }
    // A grid step-size method of 0 (the exponent 1/0) would make every step size but one infinite.
    if (ua.GridStepsizeMethod == 0) {
        error_block("ERROR: GridStepsizeMethod must not be 0!");
        status = -1;
        return;
    }

    ua.OMPthreads = normalise_threads(ua.OMPthreads, omp_get_max_threads());

    ua.io_option_output = output_format_warning(ua);
    status = 0;
}

int output_format_warning(const ua_type& ua) {
    static const FortranLayout warning = fmt_parse("(/,A,/)");
    const bool tecplot_or_files = ua.io_option_output == io_output_tec || ua.io_option_output == io_output_files;
    if (ua.io_option_input == io_input_field && !tecplot_or_files) {
        out_fmt(warning, "Warning: For field data mode, output can only be in TecPlot or Files format...");
        return io_output_files;
    }
    if (ua.IsUnsteady && !tecplot_or_files) {
        out_fmt(warning, "Warning: For unsteady mode, output can only be in TecPlot or Files format...");
        return io_output_tec;
    }
    return ua.io_option_output;
}

}  // namespace velkor
