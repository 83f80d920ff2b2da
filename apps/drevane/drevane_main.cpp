#include "apps/drevane/drevane_main.h"

#include "apps/drevane/drevane_estimate.h"
#include "apps/drevane/drevane_history.h"
#include "io/platform.h"
#include "util/console.h"
#include "util/fortran_format.h"
#include "util/quiet_stop.h"
#include "util/version.h"

#include <cstdlib>

namespace velkor {
namespace {

// Exit status of a run ended by an answer or a data line that is not a number.
constexpr int input_error_status = 1;

// Ends the run when a step says so.
void end_if(RunStatus status, const std::string& error) {
    switch (status) {
        case RunStatus::go_on: return;
        case RunStatus::stop: quiet_stop();
        case RunStatus::input_error:
            err_line(error);
            console_flush();
            std::exit(input_error_status);
    }
}

}  // namespace

void drevane_startup_lines() {
    out_line("Iterative error analysis program.");
    out_line("*** Quellan version of " + std::string(version_text) + " ***");
    out_text(platform_lines());
}

int drevane_program(std::span<const std::string> args, std::istream& in) {
    drevane_startup_lines();
    DrevaneRun run;
    std::string error;
    end_if(drevane_arguments(args, in, run, error), error);
    end_if(drevane_read_history(run, error), error);
    drevane_changes(run);
    end_if(drevane_start_line(run), error);
    drevane_analyse(run);
    drevane_plots(run);
    return 0;
}

}  // namespace velkor
