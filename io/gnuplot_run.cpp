#include "io/gnuplot_run.h"

#include "io/gnuplot.h"
#include "io/io_text.h"
#include "io/platform.h"
#include "io/plot_files.h"
#include "util/console.h"
#include "util/quiet_stop.h"
#include "util/text_trim.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velkor {
namespace {

// Exit status with which a shell reports a command it did not find; a child that exits with it counts as
// not run.
constexpr int not_found_status = 127;

[[noreturn]] void cannot_run(const ExternalCommand& command, std::string_view reason) {
    err_free("Error: cannot run the command " + command.text + " (" + std::string(reason) + ")");
    // The stop flushes and closes every C stream: the console and the open file channels keep what was
    // written.
    quiet_stop(StopStatus::cannot_run);
}

// The environment of the child: the process's own, with GDFONTPATH replaced when a font path is given.
std::vector<std::string> child_environment(const std::string& fontpath) {
    std::vector<std::string> env;
    static constexpr std::string_view key = "GDFONTPATH=";
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (!fontpath.empty() && entry.substr(0, key.size()) == key) continue;
        env.emplace_back(entry);
    }
    if (!fontpath.empty()) env.push_back(std::string(key) + fontpath);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    p.reserve(texts.size() + 1);
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

// Existence tests on the name as it stands (no wildcard matching: a name holding "*" or "?" must not match
// another file).
bool regular_file_exists(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directory_exists(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// In place of the runs when the script could not be written whole: gnuplot would plot what it holds (a cut
// block, or the blocks of an earlier run when the header could not replace them), with keys that do not match
// this run's results.
void plots_not_made_line() {
    out_free("WARNING: plots not made: the gnuplot script " + std::string(gnuplot_script_name) +
             " could not be written");
}

// Looks at a plot file that a run of `program` was asked to make; one that is not whole is named in a WARNING
// line. True when it is whole.
bool plot_made(const std::string& file, std::string_view program) {
    const PlotFileState state = plot_file_state(file);
    if (state == PlotFileState::whole) return true;
    out_free("WARNING: plot " + file + " not made: " + std::string(program) + " " +
             std::string(plot_file_fault(state)));
    return false;
}

// After a gnuplot run: every plot file of the script, each once, and for TEX the picture beside the text of
// each. Returns those that are not whole.
std::vector<std::string> gnuplot_plots_not_made(const GnuplotScript& script, int outformat) {
    std::vector<std::string> seen;
    std::vector<std::string> not_made;
    auto look_at = [&](const std::string& file) {
        if (!plot_made(file, "gnuplot")) not_made.push_back(file);
    };
    for (const std::string& file : script.plot_files) {
        if (std::find(seen.begin(), seen.end(), file) != seen.end()) continue;
        seen.push_back(file);
        look_at(file);
        if (outformat == io_output_tex && file.ends_with(".tex")) look_at(file.substr(0, file.size() - 4) + ".eps");
    }
    return not_made;
}

// gnuplot on the script; true when it ended with status 0 and left every plot file of the script whole. The
// files it did not make whole are in `not_made`. Its files are looked at whatever its status: it may end with
// status 0 although it could not write a plot file (a full disk), and after an error it may have stopped
// before some plots, or in the middle of one.
bool gnuplot_run(const ExternalCommand& command, const GnuplotScript& script, int outformat,
                 std::vector<std::string>& not_made) {
    out_free("Running gnuplot...");
    const int status = run_command(command);
    not_made = gnuplot_plots_not_made(script, outformat);
    return status == 0 && not_made.empty();
}

// One pdf conversion: epstopdf on the source picture, then its pdf looked at whatever epstopdf's status. Only
// a conversion that ended with status 0 and made its whole pdf costs the source picture (when
// `delete_source`). True when both held.
bool convert_to_pdf(int outformat, const std::string& source, const std::string& pdf, bool delete_source) {
    const int status = run_command(epstopdf_command(outformat, source));
    const bool made = plot_made(pdf, "epstopdf");
    if (status != 0 || !made) return false;
    if (delete_source) filedelete(source);
    return true;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

ExternalCommand gnuplot_command(int outformat, std::string_view fontpath) {
    ExternalCommand command;
    const std::string option = outformat == io_output_win ? "-persist" : "";
    command.argv.emplace_back("gnuplot");
    if (!option.empty()) command.argv.push_back(option);
    command.argv.emplace_back(gnuplot_script_name);
    command.fontpath = std::string(fontpath);
    if (!fontpath.empty()) command.text = "export GDFONTPATH=" + command.fontpath + ";";
    command.text += "gnuplot " + option + " " + std::string(gnuplot_script_name);
    return command;
}

ExternalCommand epstopdf_command(int outformat, std::string_view plotfile) {
    ExternalCommand command;
    command.argv.emplace_back("epstopdf");
    if (outformat == io_output_pdf) command.argv.emplace_back("--autorotate=PageByPage");
    command.argv.emplace_back(plotfile);
    command.text = outformat == io_output_pdf ? "epstopdf --autorotate=PageByPage " : "epstopdf ";
    command.text += plotfile;
    return command;
}

std::string gnuplot_fontpath(std::span<const std::string_view> dirs) {
    for (std::string_view dir : dirs) {
        if (directory_exists(std::string(dir))) return std::string(dir);
    }
    return {};
}

int run_command(const ExternalCommand& command) {
    std::vector<std::string> args = command.argv;
    std::vector<std::string> env = child_environment(command.fontpath);
    const std::vector<char*> argv = pointers(args);
    const std::vector<char*> envp = pointers(env);

    console_flush();
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
    if (spawned != 0) cannot_run(command, std::strerror(spawned));

    int wstatus = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(pid, &wstatus, 0);
    } while (waited < 0 && errno == EINTR);
    // The child ran but cannot be awaited (a parent that ignores SIGCHLD reaps it itself): its status is
    // unknown and is not taken for a failure.
    if (waited < 0) return 0;
    if (!WIFEXITED(wstatus)) return -1;
    const int status = WEXITSTATUS(wstatus);
    if (status == not_found_status) cannot_run(command, "exit status 127: not found");
    return status;
}

bool io_do_gnuplot(const ua_type& ua, const GnuplotScript& script, std::span<const int> left_out) {
    const int outformat = ua.io_option_output;
    if (!gnuplot_writes_plots(outformat, ua.io_option_input)) return true;
    if (gnuplot_script_failed(script)) {
        plots_not_made_line();
        return false;
    }
    std::vector<std::string> not_made;
    bool clean = gnuplot_run(gnuplot_command(outformat), script, outformat, not_made);

    if (outformat != io_output_tex && outformat != io_output_pdf) return clean;
    const bool tex = outformat == io_output_tex;
    const std::string_view source_extension = tex ? ".eps" : ".ps";
    const std::string_view message = tex ? "Converting eps to pdf for variable " : "Converting ps to pdf for variable ";
    for (int ivar = 0; ivar < ua.nvar; ++ivar) {
        if (std::find(left_out.begin(), left_out.end(), ivar) != left_out.end()) continue;
        const std::string source = "gnu_" + outfilename(ua, ivar, source_extension);
        const std::string pdf = "gnu_" + outfilename(ua, ivar, ".pdf");
        // A picture that gnuplot did not make whole is not converted: epstopdf would make a blank or broken
        // pdf of it at the cost of the picture. Its WARNING line stands for the plot; the pdf of an earlier
        // run is deleted all the same, as before every conversion, so that it does not pass for this run's.
        if (contains(not_made, source)) {
            if (regular_file_exists(pdf)) filedelete(pdf);
            continue;
        }
        out_free(std::string(message) + std::string(trim_right(ua.VARNAME[static_cast<std::size_t>(ivar)])) + "...");
        filedelete(pdf);
        if (!convert_to_pdf(outformat, source, pdf, true)) clean = false;
    }
    return clean;
}

bool io_do_gnuplot_iterr(int outformat, const GnuplotScript& script, std::span<const IterrPlot> plots) {
    if (outformat == io_output_tec || outformat == io_output_files) return true;
    if (gnuplot_script_failed(script)) {
        plots_not_made_line();
        return false;
    }
    std::vector<std::string> not_made;
    bool clean =
        gnuplot_run(gnuplot_command(outformat, gnuplot_fontpath(gnuplot_font_dirs)), script, outformat, not_made);
    if (outformat != io_output_tex) return clean;
    for (const IterrPlot& plot : plots) {
        const std::string source = "gnu_" + plot.file_root + ".eps";
        if (contains(not_made, source)) continue;
        out_free("Converting eps to pdf for variable " + std::string(trim_right(plot.name)) + "...");
        if (!convert_to_pdf(outformat, source, "gnu_" + plot.file_root + ".pdf", false)) clean = false;
    }
    return clean;
}

}  // namespace velkor
