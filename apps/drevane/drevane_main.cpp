#include "apps/drevane/drevane_main.h"

#include "apps/drevane/drevane_estimate.h"
#include "apps/drevane/drevane_history.h"
#include "io/output_names.h"
#include "io/platform.h"
#include "util/console.h"
#include "util/fortran_format.h"
#include "util/quiet_stop.h"
#include "util/version.h"

#include <string>
#include <vector>

namespace velkor {
namespace {

// Ends the run when a step says so: after the usage text with status 0, after an error message with 1.
void end_if(RunStatus status, const std::string& error) {
    switch (status) {
        case RunStatus::go_on: return;
        case RunStatus::done: quiet_stop(StopStatus::normal);
        case RunStatus::error: quiet_stop(StopStatus::error);
        case RunStatus::input_error:
            err_line(error);
            quiet_stop(StopStatus::error);
    }
}

// Variables whose labels give the same file names (the same name twice in the header, or names that differ
// only in a "/" against a "div") are named before any output is written.
void shared_name_warnings(const DrevaneRun& run) {
    std::vector<std::string> files;
    files.reserve(run.VARNAME.size());
    for (const std::string& name : run.VARNAME) files.push_back(drevane_tecplot_file(run.root, name));
    io_w_shared_name_warnings(files, run.VARNAME);
}

}  // namespace

void drevane_startup_lines() {
    out_line("Iterative error analysis program.");
    out_line("*** Quellan version of " + std::string(version_text) + " ***");
    out_text(platform_lines());
}

StopStatus drevane_program(std::span<const std::string> args, std::istream& in) {
    drevane_startup_lines();
    DrevaneRun run;
    std::string error;
    end_if(drevane_arguments(args, in, run, error), error);
    end_if(drevane_read_history(run, error), error);
    shared_name_warnings(run);
    drevane_changes(run);
    end_if(drevane_start_line(run), error);
    GnuplotScript script;
    const bool written = drevane_analyse(run, script);
    const bool plotted = drevane_plots(run, script);
    return written && plotted ? StopStatus::normal : StopStatus::incomplete;
}

}  // namespace velkor
