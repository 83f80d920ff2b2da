#include "apps/velkor/velkor_main.h"

#include "apps/velkor/analysis_loops.h"
#include "io/field_results.h"
#include "io/gnuplot.h"
#include "io/gnuplot_run.h"
#include "io/io.h"
#include "io/io_args.h"
#include "io/output_names.h"
#include "io/platform.h"
#include "io/readdata.h"
#include "io/readiniinput.h"
#include "io/screen.h"
#include "io/tecplot.h"
#include "io/tex_table.h"
#include "util/console.h"
#include "util/fileio.h"
#include "util/quiet_stop.h"
#include "util/stringfunctions.h"
#include "util/version.h"
#include "util/text_trim.h"

#include <omp.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

namespace velkor {
namespace {

const FortranLayout& text_layout() {
    static const FortranLayout layout = fmt_parse("(A)");
    return layout;
}

void line(std::string_view text) { out_fmt(text_layout(), text); }

// The state of one run of the main program.
struct Run {
    ua_type ua;
    std::string INPUTFNAME = "input_kvr.ini";
    std::string OPTCMDLINE;
    TexTable table;
    GnuplotScript script;  // its first failed write ends the writing, and no plot program runs then
    LoopFlags flags;
    bool screenout = false;
    bool singlethread = false;
    int nprogress = 1;
    // An output file could not be written, or gnuplot or epstopdf ended with an error status: the run goes
    // on with the other outputs and ends with the status of a missing output.
    bool incomplete = false;
};

void startup_lines() {
    line("Velkor analysis program. Steady or Unsteady calculations");
    line("*** Orvenix version " + std::string(version_text) + " ***");
    out_text(platform_lines());
}

// The INI input file: only a name with the extension INI (any case) is read.
void read_input_file(Run& run) {
    line("Reading input file: " + std::string(trim_right(run.INPUTFNAME)));
    if (str_upcase(io_getfileextension(run.INPUTFNAME)) != "INI") {
        line("Error: input file needs to be in INI format");
        quiet_stop(StopStatus::error);
    }
    int ierr = 0;
    readiniinput(run.ua, run.INPUTFNAME, ierr);
    if (ierr != 0) quiet_stop(StopStatus::error);
}

// The data file, or the same name with ".dat" when only that one exists.
void find_data_file(Run& run) {
    ua_type& ua = run.ua;
    if (!io_fileexists(ua.DatafileName)) {
        const std::string with_extension = std::string(trim_right(ua.DatafileName)) + ".dat";
        if (io_fileexists(with_extension)) {
            ua.DatafileName = with_extension;
        } else {
            line("Error: datafile " + std::string(trim_right(ua.DatafileName)) + " does not exist");
            quiet_stop(StopStatus::error);
        }
    }
    if (trim_right(ua.DatafileName).empty()) quiet_stop(StopStatus::error);
}

void read_data_file(Run& run) {
    ua_type& ua = run.ua;
    line(ua.IsUnsteady ? "Unsteady data..." : "Steady data...");
    if (!ua.SuppressTables) line("Exporting TeX tables...");
    line("Reading data file: " + std::string(trim_right(ua.DatafileName)));
    readdata(ua);
    if (!ua.dataok) quiet_stop(StopStatus::error);
    // The command-line format comes after the INI reader's format rules, which therefore do not change it; a
    // plot format that FIELD or unsteady data cannot take gets the INI reader's warning all the same.
    if (!trim_right(run.OPTCMDLINE).empty()) {
        set(ua, {.outputformat = run.OPTCMDLINE});
        output_format_warning(ua);
    }
    // Variables that would write the same output files are named before anything is written.
    io_w_shared_name_warnings(ua);
    omp_set_num_threads(ua.OMPthreads);
    static const FortranLayout procedure_layout = fmt_parse("('Applying verification procedure of ',I0)");
    out_fmt(procedure_layout, ua.Procedure);
}

void delete_report(std::string_view name) {
    if (io_fileexists(name)) filedelete(name);
}

void analysing_line(const ua_type& ua) {
    static const FortranLayout layout = fmt_parse("('Analysing ',I0,' variables')");
    out_fmt(layout, ua.nvar);
}

// The line for a variable whose plot (steady data: its gnuplot commands) or Tecplot macro (unsteady data) is
// left out: either would read its Tecplot file, which could not be written or was cut short; gnuplot would
// stop at the plot commands, losing every later plot, and the macro would load a missing or incomplete file.
void left_out_line(const ua_type& ua, int ivar, std::string_view what) {
    static const FortranLayout layout =
        fmt_parse("(1X,'WARNING: ',A,' of variable ',A,' (',I0,') left out: its Tecplot file ',A,' could not be "
                  "written')");
    out_fmt(layout, what, trim_right(ua.VARNAME[static_cast<std::size_t>(ivar)]), ivar + 1,
            tecplot_file_name(ua, ivar));
}

// Per variable: true when a later variable has the same output file names (a name twice, or names that the
// file-name clean-up makes equal), so that its files replace this one's.
std::vector<bool> replaced_by_later(const ua_type& ua) {
    std::vector<bool> replaced(static_cast<std::size_t>(ua.nvar), false);
    std::unordered_map<std::string, int> last_of;
    for (int ivar = 0; ivar < ua.nvar; ++ivar) {
        const auto [at, inserted] = last_of.try_emplace(tecplot_file_name(ua, ivar), ivar);
        if (inserted) continue;
        replaced[static_cast<std::size_t>(at->second)] = true;
        at->second = ivar;
    }
    return replaced;
}

// Output point C: the per-variable outputs of every steady variable in order, then the gnuplot run.
void steady_outputs(Run& run) {
    ua_type& ua = run.ua;
    const bool plots = gnuplot_writes_plots(ua.io_option_output, ua.io_option_input);
    // Of two variables with one file name the later one's files replace the earlier one's, so the earlier
    // plot is left out (no plot commands, no conversion) in every format whose plot is a file. gnuplot then
    // writes each plot file once: it opens the next output before it closes the last one, so a name set
    // twice would end the later plot with the earlier one's last buffered bytes; and with TEX and PDF output
    // the later conversion would find no picture left. WIN output writes no file and keeps every block.
    const bool plot_files = ua.io_option_output != io_output_win;
    const std::vector<bool> replaced = replaced_by_later(ua);
    std::vector<int> left_out;  // variables without plot commands in the script
    for (int ivar = 0; ivar < ua.nvar; ++ivar) {
        if (run.screenout) io_w_screen(ua, ivar);
        int ierr = 0;
        io_w_tecplot(ua, ivar, ierr);
        if (ierr != 0) {
            run.incomplete = true;
            if (plots) {
                left_out_line(ua, ivar, "plot");
                left_out.push_back(ivar);
            }
        } else if (plots && plot_files && replaced[static_cast<std::size_t>(ivar)]) {
            left_out.push_back(ivar);
        } else if (io_w_gnuplot(ua, run.script, ivar) != 0) {
            run.incomplete = true;
            left_out.push_back(ivar);
        }
        io_w_table(ua, run.table, ivar);
        io_w_table_separator(ua, run.table, ivar);
    }
    tex_table_flush(run.table);
    if (!io_do_gnuplot(ua, run.script, left_out)) run.incomplete = true;
}

void run_steady(Run& run) {
    ua_type& ua = run.ua;
    // Output point B.
    if (io_w_gnuplot_header(ua.io_option_output, run.script, {.inputformat = ua.io_option_input}) != 0) {
        run.incomplete = true;
    }
    delete_report("report_std.out");
    run.screenout = ua.nvar < 100;
    analysing_line(ua);
    const auto clockstart = std::chrono::steady_clock::now();
    if (ua.nvar >= 1) steady_loop(ua, steady_procedure(ua.Procedure), run.nprogress, run.screenout, run.flags);
    showduration(clockstart);
    if (run.flags.procerror) return;
    steady_outputs(run);
}

// Statuses of the unsteady fit kinds with two terms in space or in time.
bool two_term_kind(int status) {
    return status == 3 || status == 6 || (status >= 11 && status <= 15);
}

// The result block of one unsteady variable: its fit kind, its orders and its uncertainties.
void unsteady_block(Run& run, int ivar) {
    static const FortranLayout title = fmt_parse("(/,A)");
    static const FortranLayout pq = fmt_parse("(A2,F6.3,A4,F6.3)");
    static const FortranLayout p12_q = fmt_parse("(A5,TR3,A4,F6.3)");
    static const FortranLayout p_q12 = fmt_parse("(A2,F6.3,A7)");
    static const FortranLayout fixed_p_q12 = fmt_parse("(A5,F6.3,A7)");
    static const FortranLayout row = fmt_parse("(I3,1P,E12.4,0P,F12.3)");
    static const char* const messages[16] = {
        "Using apparent p for space & q for time!",
        "Using p=1 for space & apparent q for time!",
        "Using p=2 for space & apparent q for time!",
        "Using p=1,p=2 for space & apparent q for time!",
        "Using apparent p for space & q=1 for time!",
        "Using apparent p for space & q=2 for time!",
        "Using apparent p for space & q=1,q=2 for time!",
        "Using p=1 for space & q=1 for time!",
        "Using p=2 for space & q=1 for time!",
        "Using p=1 for space & q=2 for time!",
        "Using p=2 for space & q=2 for time!",
        "Using p=1,p=2 for space & q=1 for time!",
        "Using p=1,p=2 for space & q=2 for time!",
        "Using p=1 for space & q=1,q=2 for time!",
        "Using p=2 for space & q=1,q=2 for time!",
        "Using p=1,p=2 for space & q=1,q=2 for time!",
    };
    const ua_type& ua = run.ua;
    std::string text = fmt_str(title, "For VAR-" + std::string(trim_right(ua.VARNAME[static_cast<std::size_t>(ivar)])) + " fit! ");
    text += '\n';
    const int status = ua.iconv[static_cast<std::size_t>(ivar)];
    if (status < 0) {
        // No acceptable fit: no orders and no uncertainty rows, which would read as a 0 % uncertainty.
        text += no_fit_line;
        text += '\n';
        out_text(text);
        return;
    }
    if (status <= 15) {
        text += fmt_free(messages[status]);
        text += '\n';
        const double p = fitpar(ua, ivar, 3);
        const double q = fitpar(ua, ivar, 4);
        switch (status) {
            case 0: case 1: case 2: case 4: case 5:
                text += fmt_str(pq, "p=", p, ", q=", q);
                text += '\n';
                break;
            case 3: case 11: case 12:
                text += fmt_str(p12_q, "p=1,2", ", q=", q);
                text += '\n';
                break;
            case 6:
                text += fmt_str(p_q12, "p=", p, ", q=1,2");
                text += '\n';
                break;
            case 13: case 14:
                text += fmt_str(fixed_p_q12, "p=", p, ", q=1,2");
                text += '\n';
                break;
            default: break;
        }
        if (two_term_kind(status)) run.flags.twoterm = true;
    }
    text += fmt_str(text_layout(), " Uncertainty for grid & time [%]:");
    text += '\n';
    text += fmt_free(" i        uloc     uloc(%)");
    text += '\n';
    // The reported solution, or with all uncertainties every solution.
    const ReportedRows rows = reported_rows(ua, ivar);
    for (int j = rows.first; j <= rows.last; ++j) {
        text += fmt_str(row, j + 1, at(ua.uloc, ua.nphi, j, ivar), at(ua.uloc_pct, ua.nphi, j, ivar));
        text += '\n';
    }
    out_text(text);
}

void run_unsteady(Run& run) {
    ua_type& ua = run.ua;
    run.singlethread = ua.OMPthreads == 1;
    delete_report("report_unstd.out");
    analysing_line(ua);
    const auto clockstart = std::chrono::steady_clock::now();
    if (ua.nvar >= 1) {
        unsteady_loop(ua, unsteady_procedure(ua.Procedure), run.nprogress, run.singlethread, run.flags);
    }
    showduration(clockstart);
    if (run.flags.procerror) return;
    for (int ivar = 0; ivar < ua.nvar; ++ivar) {
        unsteady_block(run, ivar);
        // Output point D.
        int ierr = 0;
        io_w_tecplot(ua, ivar, ierr);
        if (ierr != 0) {
            run.incomplete = true;
            left_out_line(ua, ivar, "macro");
        } else {
            io_w_tecplot_macro(ua, ivar, ierr);
            if (ierr != 0) run.incomplete = true;
        }
        io_w_table(ua, run.table, ivar);
        io_w_table_separator(ua, run.table, ivar);
    }
}

// Output point E: the TeX table closed (with the two-term footnote when orders are shown), the FIELD
// result files written.
void final_outputs(Run& run) {
    ua_type& ua = run.ua;
    if (!ua.Showp) run.flags.twoterm = false;
    io_w_table_end(ua, run.table, run.flags.twoterm);
    if (tex_table_failed(run.table)) run.incomplete = true;
    if (io_w_fielddata_files(ua) != 0) run.incomplete = true;
}

}  // namespace

void velkor_main(std::span<const std::string> args) {
    Run run;
    startup_lines();
    io_get_args(args, run.INPUTFNAME, run.OPTCMDLINE);
    initialize(run.ua, version_text);
    read_input_file(run);
    find_data_file(run);
    read_data_file(run);
    io_w_table_header(run.ua, run.table);  // output point A
    run.nprogress = progress_interval(run.ua.nvar);
    if (run.ua.IsUnsteady) {
        run_unsteady(run);
    } else {
        run_steady(run);
    }
    // An unknown procedure version was reported by the loop: no outputs, and the run failed.
    if (!run.flags.procerror) final_outputs(run);
    io_destruct(run.ua);
    if (run.flags.procerror) quiet_stop(StopStatus::error);
    quiet_stop(run.incomplete ? StopStatus::incomplete : StopStatus::normal);
}

}  // namespace velkor
