#include "io/readiniinput.h"

#include "io/io_text.h"
#include "util/console.h"
#include "util/inifile.h"
#include "util/text_trim.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>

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

// A plot size must be a finite number above 0 and below 1e6; otherwise a warning and the value stays.
void read_plot_size(const IniFile& ini, std::string_view key, double& value) {
    const double read = inifile_readdouble(ini, section, key, value);
    if (std::isfinite(read) && read > 0.0 && read < 1e6) {
        value = read;
    } else {
        out_free("WARNING: " + std::string(key) +
                 " must be a number above 0 and below 1000000; the default is used");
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
    ua.Procedure = inifile_readinteger(ini, section, "Procedure", ua.Procedure);
    ua.CaseName = inifile_readstring(ini, section, "CaseName", ua.CaseName);
    ua.DatafileName = inifile_readstring(ini, section, "DatafileName", ua.DatafileName);
    const std::string outputformat =
        inifile_readstring(ini, section, "OutputFormat", io_opt_strs[static_cast<std::size_t>(ua.io_option_output - 1)]);
    read_plot_size(ini, "PlotWidth", plot.plot_width);
    read_plot_size(ini, "PlotHeight", plot.plot_height);
    plot.font_size = inifile_readdouble(ini, section, "FontSize", plot.font_size);
    const std::string inputformat = inifile_readstring(
        ini, section, "InputFormat", io_opt_input_strs[static_cast<std::size_t>(ua.io_option_input - 1)]);
    set(ua, {.outputformat = outputformat, .inputformat = inputformat});

    ua.IsUnsteady = inifile_readlogical(ini, section, "IsUnsteady", ua.IsUnsteady);
    bool found = false;
    ua.GridStepsizeMethod = inifile_readinteger(ini, section, "StepsizeMethod", ua.GridStepsizeMethod, &found);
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
    ua.GridStepsizeMethod = inifile_readinteger(ini, section, "GridStepsizeMethod", ua.GridStepsizeMethod);
    if (ua.IsUnsteady) {
        ua.TimeStepsizeMethod = inifile_readinteger(ini, section, "TimeStepsizeMethod", ua.TimeStepsizeMethod);
    }
    ua.Showp = inifile_readlogical(ini, section, "Showp", ua.Showp);
    ua.ShowAllUncertainties = inifile_readlogical(ini, section, "ShowAllUncertainties", ua.ShowAllUncertainties);
    if (ua.io_option_input == io_input_integral) {
        ua.SuppressTables = inifile_readlogical(ini, section, "SuppressTables", ua.SuppressTables);
    }
    ua.OMPthreads = inifile_readinteger(ini, section, "OMPthreads", ua.OMPthreads);
    ua.UncertaintySolution = inifile_readinteger(ini, section, "UncertaintySolution", ua.UncertaintySolution);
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
