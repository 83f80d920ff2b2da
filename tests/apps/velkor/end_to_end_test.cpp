// End-to-end runs of the velkor program on small studies.
//
// Each case is a folder under tests/apps/velkor/cases: `args` (the command-line arguments, one per line),
// `input/` (the files the run starts with; or `source`, naming a folder of the project whose files the run
// starts with, such as an example study) and `expected/` (stdout, stderr, status and files/: every file
// the run leaves besides its inputs, byte for byte). A case with a file `no_programs` runs without the
// stand-in programs (gnuplot cannot be started); a file `closed` names standard descriptors (0, 1, 2,
// separated by blanks or lines) that the run starts with closed, whose expected text is then empty. The
// run happens in a fresh directory with LC_ALL=C,
// OMP_DYNAMIC=false and stand-in gnuplot and epstopdf programs first on PATH; they log their command lines
// to commands.log (so the log pins the external commands) and create the files a real run would. Lines of
// standard output that depend on the machine ("Compiler:", "Analysis took") are not compared.
//
// VELKOR_UPDATE_GOLDENS=1 writes the expected files from the runs instead; they are then read line by
// line against the layouts before they are committed.
#include "../plot_bytes.h"
#include "io/plot_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace velkor {
namespace {

namespace fs = std::filesystem;
using testing_support::fault_left;

const fs::path cases_dir = fs::path(VELKOR_TEST_DATA_DIR).parent_path() / "cases";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

bool updating() {
    const char* v = std::getenv("VELKOR_UPDATE_GOLDENS");
    return v != nullptr && std::string(v) == "1";
}

// The stand-in programs: gnuplot logs its command line and creates the files named by the script's
// "set output" lines (read from the gnuplot strings, where a backslash escapes the character after it; with
// the eps beside a TeX picture), and fails on a script that is no regular file (a
// link to a device would be read without end); epstopdf logs and creates the pdf, or, as the real one does,
// fails with a message when the picture it is given does not exist. Each file they make is a whole file of
// its kind, as short as the kind allows (ending as the real programs' files end), unless the list `faults`
// names it: a fault "missing", "empty" or "half" leaves it so (half: the first half of the whole file). The
// programs then end with status 0, as the real ones do on a full disk; the one that `failing` names ends with
// status 1 instead, after it has left its files so, as a real one does that stops at an error (before some
// plots, in the middle of one, or after the last).
struct PlotFault {
    std::string how;  // "missing", "empty" or "half"
    std::string file;
};

struct StandIns {
    std::vector<PlotFault> faults;
    std::string failing;  // "gnuplot", "epstopdf" or empty
};

// The whole file of its kind that the stand-ins write: as short as the kind allows, ending as the real
// programs' files end.
std::string stand_in_plot(const std::string& name) {
    using namespace std::string_literals;
    if (name.ends_with(".png")) return "\x89PNG\r\n\x1a\n\0\0\0\0IEND\xae\x42\x60\x82"s;
    if (name.ends_with(".eps")) return "%!PS-Adobe-2.0 EPSF-2.0\nshowpage\n%%Trailer\n";
    if (name.ends_with(".ps")) return "%!PS-Adobe-2.0\nshowpage\n%%Trailer\n%%Pages: 1\n";
    if (name.ends_with(".tex")) return "\\begingroup\n\\endgroup\n";
    return "%PDF-1.4\n%%EOF\n";
}

void write_stubs(const fs::path& bin, const StandIns& stand_ins = {}) {
    fs::create_directories(bin);
    for (const std::string extension : {"png", "ps", "eps", "tex", "pdf"}) {
        write_text(bin / ("whole." + extension), stand_in_plot("plot." + extension));
    }
    write_text(bin / "plot_files.sh",
               R"sh(# Sourced by the stand-ins: make_plot <file> writes the file as the faults beside this script say.
make_plot() {
  whole="$stubs/whole.${1##*.}"
  fault=
  if [ -f "$stubs/faults" ]; then
    while read -r how name; do [ "$name" = "$1" ] && fault=$how; done < "$stubs/faults"
  fi
  case "$fault" in
    missing) rm -f "$1" ;;
    empty) : > "$1" ;;
    half) head -c $(( $(wc -c < "$whole") / 2 )) "$whole" > "$1" ;;
    *) cat "$whole" > "$1" ;;
  esac
}
# end_run <program>: ends the stand-in, with status 1 when the file `failing` beside this script names it.
end_run() {
  if [ -f "$stubs/failing" ] && [ "$(cat "$stubs/failing")" = "$1" ]; then exit 1; fi
  exit 0
}
)sh");
    std::string fault_lines;
    for (const PlotFault& f : stand_ins.faults) fault_lines += f.how + " " + f.file + "\n";
    if (!stand_ins.faults.empty()) write_text(bin / "faults", fault_lines);
    if (!stand_ins.failing.empty()) write_text(bin / "failing", stand_ins.failing + "\n");
    write_text(bin / "gnuplot",
               "#!/bin/sh\n"
               "echo \"gnuplot $*\" >> commands.log\n"
               "for a in \"$@\"; do script=\"$a\"; done\n"
               "[ -f \"$script\" ] || exit 1\n"
               "stubs=\"${0%/*}\"; . \"$stubs/plot_files.sh\"\n"
               "sed -n 's/^set output \"\\(.*\\)\"$/\\1/p' \"$script\" | sed 's/\\\\\\(.\\)/\\1/g' |"
               " while IFS= read -r f; do\n"
               "  make_plot \"$f\"\n"
               "  case \"$f\" in *.tex) make_plot \"${f%.tex}.eps\" ;; esac\n"
               "done\n"
               "end_run gnuplot\n");
    write_text(bin / "epstopdf",
               "#!/bin/sh\n"
               "echo \"epstopdf $*\" >> commands.log\n"
               "for a in \"$@\"; do f=\"$a\"; done\n"
               "if [ ! -f \"$f\" ]; then echo \"epstopdf stand-in: no file $f\" >&2; exit 1; fi\n"
               "stubs=\"${0%/*}\"; . \"$stubs/plot_files.sh\"\n"
               "make_plot \"${f%.*}.pdf\"\n"
               "end_run epstopdf\n");
    fs::permissions(bin / "gnuplot", fs::perms::owner_all);
    fs::permissions(bin / "epstopdf", fs::perms::owner_all);
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs velkor in `dir` with the arguments; PATH holds the stand-ins first, or only `bin` when
// `programs_missing` (no gnuplot can be found). Standard output goes to `screen` when one is given (it is
// then not read back). The descriptors in `closed` are closed when the program starts. A `file_limit` above 0
// limits the size of every file that velkor and the programs it starts write (standard output too), with the
// signal of the limit ignored: a write beyond the limit fails as on a full disk, after the first bytes reached
// the file.
RunResult run_velkor(const fs::path& dir, const std::vector<std::string>& args, const fs::path& bin,
                     bool programs_missing, const fs::path& screen = {}, const std::set<int>& closed = {},
                     rlim_t file_limit = 0) {
    const fs::path out = screen.empty() ? dir / ".stdout" : screen;
    const fs::path err = dir / ".stderr";
    const std::string path = programs_missing ? bin.string() : bin.string() + ":/usr/bin:/bin";
    std::vector<std::string> env = {"LC_ALL=C", "OMP_DYNAMIC=false", "OMP_NUM_THREADS=4", "PATH=" + path};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_text = {VELKOR_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    RunResult result;
    if (file_limit > 0) {
        // posix_spawn sets no resource limit: the child sets it before it becomes velkor.
        std::fflush(nullptr);
        pid = ::fork();
        if (pid < 0) return result;
        if (pid == 0) {
            const int in_fd = ::open("/dev/null", O_RDONLY);
            const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 ||
                ::dup2(err_fd, 2) < 0 || ::chdir(dir.c_str()) != 0) {
                ::_exit(90);
            }
            for (const int fd : closed) ::close(fd);
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{file_limit, file_limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(91);
            ::execve(VELKOR_PROGRAM, argv.data(), envp.data());
            ::_exit(92);
        }
    } else {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (const int fd : closed) posix_spawn_file_actions_addclose(&actions, fd);
        const int rc = posix_spawn(&pid, VELKOR_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return result;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    if (screen.empty()) {
        result.out = slurp(out);
        fs::remove(out);
    }
    result.err = slurp(err);
    fs::remove(err);
    return result;
}

// Standard output without the lines that depend on the machine.
std::string comparable_stdout(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Compiler:", 0) == 0 || line.rfind("Analysis took", 0) == 0) continue;
        kept += line;
        kept += '\n';
    }
    return kept;
}

// Every regular file below `root`, by its relative name.
std::map<std::string, std::string> files_below(const fs::path& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = slurp(e.path());
    }
    return files;
}

// The descriptors a case closes: the numbers in its file `closed`, if it has one.
std::set<int> read_closed(const fs::path& file) {
    std::set<int> closed;
    std::ifstream in(file);
    for (int fd = 0; in >> fd;) closed.insert(fd);
    return closed;
}

std::vector<std::string> read_args(const fs::path& file) {
    std::vector<std::string> args;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
}

struct CaseRun {
    RunResult result;
    std::map<std::string, std::string> outputs;  // files the run added or changed
};

// Runs a case in a fresh directory; `replaced_inputs` (name → text) changes input files first (e.g. the
// thread count).
CaseRun run_case(const std::string& name, const std::string& tag,
                 const std::map<std::string, std::string>& replaced_inputs = {}) {
    const fs::path work = fs::temp_directory_path() / ("velkor_e2e_" + std::to_string(::getpid()) + "_" + name + tag);
    fs::remove_all(work);
    const fs::path run_dir = work / "run";
    const fs::path bin = work / "bin";
    fs::create_directories(run_dir);
    const bool programs_missing = fs::exists(cases_dir / name / "no_programs");
    if (programs_missing) {
        fs::create_directories(bin);
    } else {
        write_stubs(bin);
    }
    const fs::path input = cases_dir / name / "input";
    if (fs::exists(input)) fs::copy(input, run_dir, fs::copy_options::recursive);
    if (fs::exists(cases_dir / name / "source")) {
        std::string source = slurp(cases_dir / name / "source");
        while (!source.empty() && (source.back() == '\n' || source.back() == ' ')) source.pop_back();
        fs::copy(fs::path(VELKOR_SOURCE_DIR) / source, run_dir, fs::copy_options::recursive);
    }
    for (const auto& [file, text] : replaced_inputs) write_text(run_dir / file, text);
    const std::map<std::string, std::string> before = files_below(run_dir);
    CaseRun run;
    run.result = run_velkor(run_dir, read_args(cases_dir / name / "args"), bin, programs_missing, {},
                            read_closed(cases_dir / name / "closed"));
    for (const auto& [file, text] : files_below(run_dir)) {
        const auto it = before.find(file);
        if (it == before.end() || it->second != text) run.outputs[file] = text;
    }
    fs::remove_all(work);
    return run;
}

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    if (!fs::exists(cases_dir)) return names;
    for (const auto& e : fs::directory_iterator(cases_dir)) {
        if (e.is_directory()) names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class VelkorEndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(VelkorEndToEnd, OutputsMatchTheReviewedGoldens) {
    const std::string name = GetParam();
    const CaseRun run = run_case(name, "");
    const fs::path expected = cases_dir / name / "expected";
    if (updating()) {
        fs::remove_all(expected);
        write_text(expected / "stdout", comparable_stdout(run.result.out));
        write_text(expected / "stderr", run.result.err);
        write_text(expected / "status", std::to_string(run.result.status) + "\n");
        for (const auto& [file, text] : run.outputs) write_text(expected / "files" / file, text);
        GTEST_SKIP() << "goldens written for " << name;
    }
    EXPECT_EQ(std::to_string(run.result.status) + "\n", slurp(expected / "status"));
    EXPECT_EQ(comparable_stdout(run.result.out), slurp(expected / "stdout"));
    EXPECT_EQ(run.result.err, slurp(expected / "stderr"));
    const std::map<std::string, std::string> want = files_below(expected / "files");
    std::set<std::string> got_names, want_names;
    for (const auto& [file, text] : run.outputs) got_names.insert(file);
    for (const auto& [file, text] : want) want_names.insert(file);
    EXPECT_EQ(got_names, want_names);
    for (const auto& [file, text] : want) {
        const auto it = run.outputs.find(file);
        if (it != run.outputs.end()) {
            EXPECT_EQ(it->second, text) << file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VelkorEndToEnd, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The three parts of standard output: the lines up to "Analysing N variables", the lines of the parallel
// phase (up to the duration line, which is left out), and the rest.
struct StdoutParts {
    std::vector<std::string> before, parallel, after;
};

StdoutParts split_stdout(const std::string& text) {
    StdoutParts parts;
    std::istringstream in(text);
    int part = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Compiler:", 0) == 0) continue;
        if (part == 1 && line.rfind("Analysis took", 0) == 0) {
            part = 2;
            continue;
        }
        (part == 0 ? parts.before : part == 1 ? parts.parallel : parts.after).push_back(line);
        if (part == 0 && line.rfind("Analysing ", 0) == 0 && line.find(" variables") != std::string::npos) part = 1;
    }
    return parts;
}

std::string with_threads(const std::string& ini, int threads) {
    std::istringstream in(ini);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("OMPthreads", 0) == 0) line = "OMPthreads = " + std::to_string(threads);
        out += line + "\n";
    }
    return out;
}

// The same studies on one and on four threads: the same output files (report files are written on one
// thread only), the same standard output outside the parallel phase; inside it the four-thread run adds
// its thread-count line and the progress lines.
TEST(VelkorThreads, FourThreadsGiveTheSameOutputsAsOne) {
    struct Study {
        std::string name;
        std::string ini;
        int nvar;
    };
    const std::vector<Study> studies = {{"example_steady", "wing.ini", 3},
                                        {"example_unsteady", "cylinder.ini", 2},
                                        {"example_field", "surface.ini", 12},
                                        {"many_100", "input/many.ini", 100}};
    for (const Study& study : studies) {
        SCOPED_TRACE(study.name);
        const fs::path case_dir = cases_dir / study.name;
        const fs::path ini_source = fs::exists(case_dir / "source")
                                        ? fs::path(VELKOR_SOURCE_DIR) / [&] {
                                              std::string s = slurp(case_dir / "source");
                                              while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
                                              return s;
                                          }() / study.ini
                                        : case_dir / study.ini;
        const std::string ini_name = fs::path(study.ini).filename().string();
        const std::string ini = slurp(ini_source);
        const CaseRun one = run_case(study.name, "_t1", {{ini_name, with_threads(ini, 1)}});
        const CaseRun four = run_case(study.name, "_t4", {{ini_name, with_threads(ini, 4)}});
        EXPECT_EQ(one.result.status, 0);
        EXPECT_EQ(four.result.status, 0);
        auto without_reports = [&](const std::map<std::string, std::string>& files) {
            std::map<std::string, std::string> kept;
            for (const auto& [file, text] : files) {
                if (file != ini_name && file.rfind("report_", 0) != 0) kept[file] = text;
            }
            return kept;
        };
        EXPECT_EQ(without_reports(one.outputs), without_reports(four.outputs));
        const StdoutParts a = split_stdout(one.result.out);
        const StdoutParts b = split_stdout(four.result.out);
        EXPECT_EQ(a.before, b.before);
        EXPECT_EQ(a.after, b.after);
        std::set<std::string> expected(a.parallel.begin(), a.parallel.end());
        expected.insert("Using 4 parallel threads");
        const int step = std::min(200, std::max(1, (study.nvar + 5) / 10));
        for (int v = step; v <= study.nvar; v += step) {
            expected.insert("Analysing " + std::to_string(v) + " of " + std::to_string(study.nvar));
        }
        EXPECT_EQ(std::set<std::string>(b.parallel.begin(), b.parallel.end()), expected);
        ASSERT_FALSE(b.parallel.empty());
        EXPECT_EQ(b.parallel.front(), "Using 4 parallel threads");
    }
}

// An output file that cannot be written (a folder of its name is in its place) costs that output only: it is
// reported, every other output is written, and the run ends with status 2. So does a plot that gnuplot
// cannot make, which ends gnuplot with an error status; those cases run the real gnuplot when it is
// installed. A Tecplot file that cannot be written takes its plot commands with it, so that gnuplot makes
// every other plot.
TEST(VelkorMissingOutputs, EndWithStatusTwo) {
    struct Case {
        std::string what;
        std::string source;  // the example study the run starts with
        std::string ini;
        std::string folder;  // in place of this output file
        bool real_gnuplot;
        std::string message;              // a line of standard output, or empty
        std::vector<std::string> made;    // outputs that are written all the same
        std::vector<std::string> absent;  // outputs that are missing besides the folder's file
    };
    std::vector<Case> cases = {
        {"TeX table", "examples/steady", "wing.ini", "table_wing.tex", false, " Error opening output file table_wing.tex",
         {"tec_wing_C_D.dat", "tec_wing_C_M.dat", "plot_kvr.gplot", "gnu_wing_C_D.png", "gnu_wing_C_M.png"}, {}},
        {"gnuplot script", "examples/steady", "wing.ini", "plot_kvr.gplot", false,
         " Error opening output file plot_kvr.gplot", {"tec_wing_C_D.dat", "tec_wing_C_M.dat", "table_wing.tex"}, {}},
        {"unsteady Tecplot macro", "examples/unsteady", "cylinder.ini", "tec_cylinder_St.mcr", false,
         " Error opening output file tec_cylinder_St.mcr",
         {"tec_cylinder_C_D.dat", "tec_cylinder_C_D.mcr", "tec_cylinder_St.dat", "table_cylinder.tex"}, {}},
        {"FIELD result file", "examples/field", "surface.ini", "u_Percentage_bump_file_grids_coarse_sol.dat", false,
         " Error opening output file u_Percentage_bump_file_grids_coarse_sol.dat",
         {"fit_data_bump_p.dat", "u_bump_file_grids_fine_sol.dat", "u_bump_file_grids_coarse_sol.dat"}, {}},
    };
#ifdef VELKOR_GNUPLOT
    cases.push_back({"Tecplot file, real gnuplot", "examples/steady", "wing.ini", "tec_wing_C_D.dat", true,
                     " WARNING: plot of variable C_D (1) left out: its Tecplot file tec_wing_C_D.dat could not be "
                     "written",
                     {"gnu_wing_C_L.png", "gnu_wing_C_M.png", "table_wing.tex"}, {"gnu_wing_C_D.png"}});
    // gnuplot stops at the plot it cannot write: the later plot is missing too.
    cases.push_back({"plot file, real gnuplot", "examples/steady", "wing.ini", "gnu_wing_C_L.png", true, "",
                     {"gnu_wing_C_D.png", "tec_wing_C_M.dat", "table_wing.tex"}, {"gnu_wing_C_M.png"}});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path work = fs::temp_directory_path() / ("velkor_missing_" + std::to_string(::getpid()));
        fs::remove_all(work);
        const fs::path run_dir = work / "run";
        fs::create_directories(run_dir / c.folder);
        fs::copy(fs::path(VELKOR_SOURCE_DIR) / c.source, run_dir, fs::copy_options::recursive);
        if (c.real_gnuplot) {
            fs::create_directories(work / "bin");  // gnuplot from the system's PATH
        } else {
            write_stubs(work / "bin");
        }
        const RunResult r = run_velkor(run_dir, {c.ini}, work / "bin", false);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        if (!c.message.empty()) {
            EXPECT_NE(("\n" + r.out).find("\n" + c.message + "\n"), std::string::npos) << r.out;
        }
        EXPECT_TRUE(fs::is_directory(run_dir / c.folder));
        EXPECT_TRUE(fs::is_empty(run_dir / c.folder));
        for (const std::string& file : c.made) {
            EXPECT_TRUE(fs::is_regular_file(run_dir / file)) << file;
            if (c.real_gnuplot && file.ends_with(".png")) {
                EXPECT_EQ(slurp(run_dir / file).substr(0, 8), "\x89PNG\r\n\x1a\n") << file;
            }
        }
        for (const std::string& file : c.absent) EXPECT_FALSE(fs::exists(run_dir / file)) << file;
        fs::remove_all(work);
    }
}

// A gnuplot script that cannot be written (a folder of its name, fails at the open; a link to a full device,
// fails when the script is closed) makes no plot: the failure is reported once, at the header, no later block
// is tried, neither gnuplot nor epstopdf is started (the stand-ins log nothing) and no old pdf is deleted; a
// WARNING line says so, and the run ends with status 2. Every other output is written as in a normal run.
TEST(VelkorMissingOutputs, ScriptThatCannotBeWrittenMakesNoPlots) {
    struct Case {
        std::string what;
        bool full_device;
        std::string format;
        std::string code;
    };
    std::vector<Case> cases = {{"folder, PNG", false, "PNG", "21"}, {"folder, PDF", false, "PDF", "21"}};
    if (fs::exists("/dev/full")) {
        cases.push_back({"full device, PNG", true, "PNG", "28"});
        cases.push_back({"full device, PDF", true, "PDF", "28"});
    }
    const fs::path golden = cases_dir / "example_steady" / "expected" / "files";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path work = fs::temp_directory_path() / ("velkor_script_" + std::to_string(::getpid()));
        fs::remove_all(work);
        const fs::path run_dir = work / "run";
        fs::create_directories(run_dir);
        fs::copy(fs::path(VELKOR_SOURCE_DIR) / "examples/steady", run_dir, fs::copy_options::recursive);
        if (c.full_device) {
            fs::create_symlink("/dev/full", run_dir / "plot_kvr.gplot");
        } else {
            fs::create_directory(run_dir / "plot_kvr.gplot");
        }
        write_text(run_dir / "gnu_wing_C_D.pdf", "old pdf\n");
        write_stubs(work / "bin");
        const RunResult r = run_velkor(run_dir, {"wing.ini", "-o", c.format}, work / "bin", false);
        EXPECT_EQ(r.status, 2);
        const std::string failure =
            "\n Error opening output file plot_kvr.gplot\n Error code =          " + c.code + "\n";
        const std::size_t at = r.out.find(failure);
        EXPECT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Error opening", at + failure.size()), std::string::npos) << r.out;
        EXPECT_TRUE(r.out.ends_with("\n WARNING: plots not made: the gnuplot script plot_kvr.gplot could not be "
                                    "written\n"))
            << r.out;
        EXPECT_EQ(r.out.find("Running gnuplot"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Converting"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(fs::exists(run_dir / "commands.log"));
        EXPECT_EQ(slurp(run_dir / "gnu_wing_C_D.pdf"), "old pdf\n");
        for (const std::string file : {"table_wing.tex", "tec_wing_C_D.dat", "tec_wing_C_L.dat", "tec_wing_C_M.dat"}) {
            EXPECT_EQ(slurp(run_dir / file), slurp(golden / file)) << file;
        }
        fs::remove_all(work);
    }
}

// Tecplot files that a filling disk cuts short (a file-size limit of 4096 bytes lets their first bytes
// through): each is reported and loses its plot as a file that cannot be opened does. In the study of
// steady_left_out the file of C_D, left out of the analysis, stays below the limit and keeps its plot; the
// files of C_L and C_M need 8112 bytes. The analysis runs on two threads, so that no report file is written.
TEST(VelkorMissingOutputs, TecplotFilesCutShortLoseTheirPlots) {
    const fs::path work = fs::temp_directory_path() / ("velkor_cut_" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path run_dir = work / "run";
    fs::create_directories(run_dir);
    const fs::path source = cases_dir / "steady_left_out";
    fs::copy(source / "input", run_dir, fs::copy_options::recursive);
    write_text(run_dir / "wing.ini", with_threads(slurp(source / "input" / "wing.ini"), 2));
    write_stubs(work / "bin");
    const RunResult r = run_velkor(run_dir, read_args(source / "args"), work / "bin", false, {}, {}, 4096);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    for (const std::string name : {"C_L (2)", "C_M (3)"}) {
        const std::string file = "tec_wing_" + name.substr(0, 3) + ".dat";
        EXPECT_NE(r.out.find("\n Error opening output file " + file +
                             "\n Error code =          27\n WARNING: plot of variable " + name +
                             " left out: its Tecplot file " + file + " could not be written\n"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(fs::file_size(run_dir / file), 4096u) << file;
    }
    EXPECT_EQ(r.out.find("tec_wing_C_D.dat"), std::string::npos) << r.out;
    const fs::path golden = source / "expected" / "files";
    EXPECT_EQ(slurp(run_dir / "tec_wing_C_D.dat"), slurp(golden / "tec_wing_C_D.dat"));
    EXPECT_EQ(slurp(run_dir / "table_wing.tex"), slurp(golden / "table_wing.tex"));
    const std::string script = slurp(run_dir / "plot_kvr.gplot");
    const std::string expected_script = slurp(golden / "plot_kvr.gplot");
    EXPECT_EQ(script, expected_script.substr(0, expected_script.find("set output \"gnu_wing_C_L.png\"")));
    EXPECT_EQ(slurp(run_dir / "commands.log"), "gnuplot plot_kvr.gplot\n");
    fs::remove_all(work);
}

// A screen report that standard output cannot take (a full disk) is a lost output: status 2, with a line on
// standard error, and every file is written as in a normal run. A run that stops after an error message
// keeps its status 1.
TEST(VelkorMissingOutputs, ScreenReportThatCannotBeWritten) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const fs::path work = fs::temp_directory_path() / ("velkor_full_" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path run_dir = work / "run";
    fs::create_directories(run_dir);
    fs::copy(fs::path(VELKOR_SOURCE_DIR) / "examples/steady", run_dir, fs::copy_options::recursive);
    write_stubs(work / "bin");
    const RunResult r = run_velkor(run_dir, {"wing.ini"}, work / "bin", false, "/dev/full");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, " Error: standard output could not be written: the screen report is incomplete\n");
    const fs::path golden = cases_dir / "example_steady" / "expected" / "files";
    for (const std::string file : {"table_wing.tex", "tec_wing_C_D.dat", "plot_kvr.gplot", "commands.log"}) {
        EXPECT_EQ(slurp(run_dir / file), slurp(golden / file)) << file;
    }
    EXPECT_EQ(run_velkor(run_dir, {"nothere.ini"}, work / "bin", false, "/dev/full").status, 1);
    fs::remove_all(work);
}

// A plot format on the command line that unsteady or FIELD data cannot take, in any letter case, gets the
// warning that the same format in the INI file gets, after the data file is read; the run writes what it
// writes with the study's own format (TEC for the unsteady example, FILES for the FIELD one). TEC and FILES
// get no warning.
TEST(VelkorCommandLineFormat, APlotFormatThatTheDataCannotTakeIsWarnedAbout) {
    const std::string unsteady = "\nWarning: For unsteady mode, output can only be in TecPlot or Files format...\n\n";
    const std::string field = "\nWarning: For field data mode, output can only be in TecPlot or Files format...\n\n";
    struct Case {
        std::string example;  // a case that runs the example with its own format
        std::string ini;
        std::string format;
        std::string warning;  // the warning block, or empty
        bool same_files;      // the outputs of the example's own format
    };
    const std::vector<Case> cases = {
        {"example_unsteady", "cylinder.ini", "PNG", unsteady, true},
        {"example_unsteady", "cylinder.ini", "PDF", unsteady, true},
        {"example_unsteady", "cylinder.ini", "TEX", unsteady, true},
        {"example_unsteady", "cylinder.ini", "ps", unsteady, true},
        {"example_unsteady", "cylinder.ini", "WIN", unsteady, true},
        {"example_unsteady", "cylinder.ini", "TEC", "", true},
        {"example_unsteady", "cylinder.ini", "FILES", "", false},  // no Tecplot files
        {"example_field", "surface.ini", "PNG", field, true},
        {"example_field", "surface.ini", "pdf", field, true},
        {"example_field", "surface.ini", "FILES", "", true},
        {"example_field", "surface.ini", "TEC", "", false},  // the Tecplot layout of the result files
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini + " -o " + c.format);
        const fs::path work = fs::temp_directory_path() / ("velkor_cmdline_format_" + std::to_string(::getpid()));
        fs::remove_all(work);
        const fs::path run_dir = work / "run";
        fs::create_directories(run_dir);
        std::string source = slurp(cases_dir / c.example / "source");
        while (!source.empty() && (source.back() == '\n' || source.back() == ' ')) source.pop_back();
        fs::copy(fs::path(VELKOR_SOURCE_DIR) / source, run_dir, fs::copy_options::recursive);
        write_stubs(work / "bin");
        const std::map<std::string, std::string> before = files_below(run_dir);
        const RunResult r = run_velkor(run_dir, {"-i", c.ini, "-o", c.format}, work / "bin", false);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const fs::path expected = cases_dir / c.example / "expected";
        std::string out = slurp(expected / "stdout");
        out.insert(out.find("Applying verification procedure"), c.warning);
        EXPECT_EQ(comparable_stdout(r.out), out);
        if (c.same_files) {
            std::map<std::string, std::string> outputs;
            for (const auto& [file, text] : files_below(run_dir)) {
                const auto it = before.find(file);
                if (it == before.end() || it->second != text) outputs[file] = text;
            }
            EXPECT_EQ(outputs, files_below(expected / "files"));
        }
        fs::remove_all(work);
    }
}

struct BadInput {
    std::string what;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;
    std::string message;  // a line of standard output
};

using namespace std::string_literals;

const std::string good_ini = "[Velkor]\nCaseName = bad\nDatafileName = data.dat\nOutputFormat = PNG\nOMPthreads = 1\n";
const std::string good_data = "x a\n0 3\n1000 1.0\n8000 1.1\n64000 1.3\n";
const std::string field_ini =
    "[Velkor]\nCaseName = f\nDatafileName = m.dat\nInputFormat = FIELD\nGridStepsizeMethod = -1\nOMPthreads = 1\n";
const std::string field_master = "title\n1 1\n1 a.dat\n2 b.dat\n4 c.dat\n";
const std::string point_file = "# e\n# n x y z p\n1 0 0 0 1.5\n";

// Bad input of every kind ends with its message, exit status 1 and no output file at all.
TEST(VelkorBadInput, MessageStatusOneAndNoOutput) {
    const std::vector<BadInput> cases = {
        {"missing INI file", {"nothere.ini"}, {}, " Error opening input file nothere.ini"},
        {"not an INI name", {"study.txt"}, {{"study.txt", good_ini}, {"data.dat", good_data}},
         "Error: input file needs to be in INI format"},
        {"malformed INI file", {"s.ini"}, {{"s.ini", "CaseName = x\n"}}, " Error code =           1"},
        {"StepsizeMethod", {"s.ini"}, {{"s.ini", good_ini + "StepsizeMethod = 3\n"}, {"data.dat", good_data}},
         " ERROR: keyword StepSizeMethod is not supported anymore!"},
        {"bad Procedure", {"s.ini"}, {{"s.ini", good_ini + "Procedure = 2020\n"}, {"data.dat", good_data}},
         " ERROR: procedure must be 2014, 2016 or 2023!"},
        {"CaseName with a slash", {"s.ini"},
         {{"s.ini", "[Velkor]\nCaseName = ../bad\nDatafileName = data.dat\n"}, {"data.dat", good_data}},
         " ERROR: CaseName must not contain \"/\"!"},
        {"GridStepsizeMethod 0", {"s.ini"}, {{"s.ini", good_ini + "GridStepsizeMethod = 0\n"}, {"data.dat", good_data}},
         " ERROR: GridStepsizeMethod must not be 0!"},
        {"missing data file", {"s.ini"}, {{"s.ini", good_ini}}, "Error: datafile data.dat does not exist"},
        {"data file is a directory", {"s.ini"}, {{"s.ini", good_ini}, {"data.dat/x", "x\n"}},
         " Error opening data file data.dat"},
        {"too few solutions", {"s.ini"}, {{"s.ini", good_ini}, {"data.dat", "x a\n0 2\n1000 1.0\n8000 1.1\n"}},
         " Error in data.dat: not enough datapoints (min=3)"},
        {"nresults above nphi", {"s.ini"}, {{"s.ini", good_ini}, {"data.dat", "x a\n0 4\n1000 1.0\n8000 1.1\n64000 1.3\n"}},
         " Error in data.dat, line 2: illegal nresults value specified (larger than nphi)"},
        {"units row", {"s.ini"}, {{"s.ini", good_ini}, {"data.dat", "x a\n0 3\ncells m\n1000 1.0\n8000 1.1\n64000 1.3\n"}},
         " Error reading data.dat: illegal format in line 3"},
        {"short row", {"s.ini"}, {{"s.ini", good_ini}, {"data.dat", "x a b\n0 3 3\n1000 1.0 2.0\n8000 1.1\n64000 1.3 2.2\n"}},
         " Error reading data.dat: end of file encountered"},
        {"grid value 0 inside", {"s.ini"}, {{"s.ini", good_ini}, {"data.dat", "x a\n0 3\n1000 1.0\n0 1.05\n8000 1.1\n64000 1.3\n"}},
         " Error in data.dat: grid value 0 in line 4 (only the first data row can be a reference row)"},
        {"unsorted solutions", {"s.ini"}, {{"s.ini", good_ini}, {"data.dat", "x a\n0 3\n1000 1.0\n8000 1.1\n4000 1.3\n"}},
         " Error in data.dat: solutions are not sorted by grid size"},
        {"negative step", {"s.ini"},
         {{"s.ini", good_ini + "GridStepsizeMethod = -1\n"}, {"data.dat", "x a\n0 3\n-1 1.0\n2 1.1\n4 1.3\n"}},
         " Error in data.dat: grid and time values must give positive step sizes"},
        // A NUL byte in any input file: the file and its line are named.
        {"NUL in the INI file", {"s.ini"}, {{"s.ini", good_ini + "Showp = yes\0\n"s}, {"data.dat", good_data}},
         " Error in s.ini, line 6: NUL byte in a text file"},
        {"NUL in a name of the data file", {"s.ini"}, {{"s.ini", good_ini}, {"data.dat", "x a\0b\n0 3\n1000 1\n8000 2\n64000 3\n"s}},
         " Error in data.dat, line 1: NUL byte in a text file"},
        {"NUL in the first point file", {"s.ini"},
         {{"s.ini", field_ini}, {"m.dat", field_master}, {"a.dat", "# e\n# n x y z p\n1 0 0 0 1.5\0\n"s},
          {"b.dat", point_file}, {"c.dat", point_file}},
         " Error in a.dat, line 3: NUL byte in a text file"},
        {"NUL in a later point file", {"s.ini"},
         {{"s.ini", field_ini}, {"m.dat", field_master}, {"a.dat", point_file}, {"b.dat", point_file},
          {"c.dat", "\0"s + point_file}},
         " Error in c.dat, line 1: NUL byte in a text file"},
        {"missing point file", {"s.ini"},
         {{"s.ini", "[Velkor]\nCaseName = f\nDatafileName = m.dat\nInputFormat = FIELD\nGridStepsizeMethod = -1\n"},
          {"m.dat", "title\n1 2\n1 a.dat\n2 b.dat\n4 c.dat\n"}},
         " Error opening data file a.dat"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path work = fs::temp_directory_path() / ("velkor_bad_" + std::to_string(::getpid()));
        fs::remove_all(work);
        const fs::path run_dir = work / "run";
        fs::create_directories(run_dir);
        write_stubs(work / "bin");
        for (const auto& [file, text] : c.files) write_text(run_dir / file, text);
        const std::map<std::string, std::string> before = files_below(run_dir);
        const RunResult r = run_velkor(run_dir, c.args, work / "bin", false);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(("\n" + r.out).find("\n" + c.message + "\n"), std::string::npos) << r.out;
        EXPECT_EQ(files_below(run_dir), before);
        EXPECT_EQ(r.err, "");
        fs::remove_all(work);
    }
}

// The steady example in `format` (`wing.ini -o <format>`), with the stand-ins and their faults, or, with
// `real`, with gnuplot and epstopdf from the system's PATH; `columns`, when given, replaces the names of the
// data file's columns ("C_D C_L C_M"). Returns the run and every file it added or changed; the run happens in
// `work`/run, which is left for the caller to look at.
struct StudyRun {
    RunResult result;
    std::map<std::string, std::string> outputs;
};

StudyRun run_steady_example(const fs::path& work, const std::string& format, const StandIns& stand_ins,
                            bool real = false, const std::string& columns = "") {
    fs::remove_all(work);
    const fs::path run_dir = work / "run";
    fs::create_directories(run_dir);
    fs::copy(fs::path(VELKOR_SOURCE_DIR) / "examples/steady", run_dir, fs::copy_options::recursive);
    if (!columns.empty()) {
        std::string data = slurp(run_dir / "forces.dat");
        const std::string header = "\ncells C_D C_L C_M\n";
        const std::size_t at = data.find(header);
        EXPECT_NE(at, std::string::npos) << data;
        if (at != std::string::npos) data.replace(at, header.size(), "\ncells " + columns + "\n");
        write_text(run_dir / "forces.dat", data);
    }
    if (real) {
        fs::create_directories(work / "bin");
    } else {
        write_stubs(work / "bin", stand_ins);
    }
    const std::map<std::string, std::string> before = files_below(run_dir);
    StudyRun run;
    run.result = run_velkor(run_dir, {"wing.ini", "-o", format}, work / "bin", false);
    for (const auto& [file, text] : files_below(run_dir)) {
        const auto it = before.find(file);
        if (it == before.end() || it->second != text) run.outputs[file] = text;
    }
    return run;
}

// gnuplot and epstopdf that leave a plot file missing, empty or cut in half, whether they then end with status 0
// (as on a full disk) or with an error status: each such file is named in a WARNING line, right after the run
// that should have made it (gnuplot's plots after " Running gnuplot...", in the script's order, a pdf after
// its "Converting" line). The run ends with status 2, also when a program ends with an error status after it
// has left every plot whole, which gets no WARNING line. Every other output is the one of the run without
// faults. A picture is deleted only after an epstopdf run with status 0 that left its pdf whole: a pdf that is
// not whole, or that a run with an error status made, keeps its picture. A picture that gnuplot did not make
// whole is not converted (no "Converting" line, no epstopdf run) and stays as gnuplot left it; the pdf of an
// earlier run would be deleted, and as a first run has none, the message of the run without faults that it
// finds no pdf to delete is gone. WIN output writes no file and looks for none.
TEST(VelkorPlotFiles, PlotsLeftMissingEmptyOrCutAreNotMade) {
    struct Case {
        std::string format;
        std::string failing;  // the stand-in that ends with an error status, or empty
        std::vector<PlotFault> faults;
        std::vector<std::pair<std::string, std::string>> warnings;  // line of standard output → the line after it
        std::vector<std::string> kept;  // source pictures that stay: their pdf is not whole, or epstopdf failed
        std::string unconverted = "";   // the variable whose picture is not converted
    };
    const std::string running = " Running gnuplot...";
    auto converting = [](const std::string& what, const std::string& var) {
        return " Converting " + what + " to pdf for variable " + var + "...";
    };
    auto not_made = [](const std::string& file, const std::string& fault) {
        return " WARNING: plot " + file + " not made: " + (file.ends_with(".pdf") ? "epstopdf " : "gnuplot ") + fault;
    };
    const std::vector<std::string> eps = {"gnu_wing_C_D.eps", "gnu_wing_C_L.eps", "gnu_wing_C_M.eps"};
    const std::vector<std::string> ps = {"gnu_wing_C_D.ps", "gnu_wing_C_L.ps", "gnu_wing_C_M.ps"};
    const std::vector<Case> cases = {
        // Programs that end with status 0.
        {"PNG", "", {{"half", "gnu_wing_C_L.png"}}, {{running, not_made("gnu_wing_C_L.png", "left it cut short")}}, {}},
        {"PNG", "", {{"missing", "gnu_wing_C_M.png"}, {"empty", "gnu_wing_C_D.png"}},
         {{running, not_made("gnu_wing_C_D.png", "left it empty")},
          {not_made("gnu_wing_C_D.png", "left it empty"), not_made("gnu_wing_C_M.png", "did not write it")}},
         {}},
        {"PS", "", {{"missing", "gnu_wing_C_M.ps"}}, {{running, not_made("gnu_wing_C_M.ps", "did not write it")}}, {}},
        {"TEX", "", {{"empty", "gnu_wing_C_L.tex"}}, {{running, not_made("gnu_wing_C_L.tex", "left it empty")}}, {}},
        {"TEX", "", {{"half", "gnu_wing_C_D.eps"}}, {{running, not_made("gnu_wing_C_D.eps", "left it cut short")}},
         {}, "C_D"},
        {"PDF", "", {{"empty", "gnu_wing_C_M.ps"}}, {{running, not_made("gnu_wing_C_M.ps", "left it empty")}}, {},
         "C_M"},
        {"TEX", "", {{"empty", "gnu_wing_C_M.pdf"}},
         {{converting("eps", "C_M"), not_made("gnu_wing_C_M.pdf", "left it empty")}}, {"gnu_wing_C_M.eps"}},
        {"PDF", "", {{"half", "gnu_wing_C_L.pdf"}},
         {{converting("ps", "C_L"), not_made("gnu_wing_C_L.pdf", "left it cut short")}}, {"gnu_wing_C_L.ps"}},
        {"PDF", "", {{"missing", "gnu_wing_C_D.pdf"}, {"missing", "gnu_wing_C_M.pdf"}},
         {{converting("ps", "C_D"), not_made("gnu_wing_C_D.pdf", "did not write it")},
          {converting("ps", "C_M"), not_made("gnu_wing_C_M.pdf", "did not write it")}},
         {"gnu_wing_C_D.ps", "gnu_wing_C_M.ps"}},
        {"WIN", "", {{"missing", "gnu_wing_C_D"}, {"empty", "gnu_wing_C_L.png"}}, {}, {}},
        // gnuplot ends with an error status after every plot is whole: no line, the pdfs made as without faults.
        {"PNG", "gnuplot", {}, {}, {}},
        {"PS", "gnuplot", {}, {}, {}},
        {"TEX", "gnuplot", {}, {}, {}},
        {"PDF", "gnuplot", {}, {}, {}},
        {"WIN", "gnuplot", {}, {}, {}},
        // gnuplot ends with an error status in the middle of a plot, or before the last ones.
        {"PNG", "gnuplot", {{"half", "gnu_wing_C_L.png"}, {"missing", "gnu_wing_C_M.png"}},
         {{running, not_made("gnu_wing_C_L.png", "left it cut short")},
          {not_made("gnu_wing_C_L.png", "left it cut short"), not_made("gnu_wing_C_M.png", "did not write it")}},
         {}},
        {"PS", "gnuplot", {{"half", "gnu_wing_C_D.ps"}, {"missing", "gnu_wing_C_L.ps"}, {"missing", "gnu_wing_C_M.ps"}},
         {{running, not_made("gnu_wing_C_D.ps", "left it cut short")},
          {not_made("gnu_wing_C_D.ps", "left it cut short"), not_made("gnu_wing_C_L.ps", "did not write it")},
          {not_made("gnu_wing_C_L.ps", "did not write it"), not_made("gnu_wing_C_M.ps", "did not write it")}},
         {}},
        {"TEX", "gnuplot", {{"half", "gnu_wing_C_L.eps"}},
         {{running, not_made("gnu_wing_C_L.eps", "left it cut short")}}, {}, "C_L"},
        {"TEX", "gnuplot", {{"missing", "gnu_wing_C_M.tex"}, {"missing", "gnu_wing_C_M.eps"}},
         {{running, not_made("gnu_wing_C_M.tex", "did not write it")},
          {not_made("gnu_wing_C_M.tex", "did not write it"), not_made("gnu_wing_C_M.eps", "did not write it")}},
         {}, "C_M"},
        {"PDF", "gnuplot", {{"half", "gnu_wing_C_D.ps"}}, {{running, not_made("gnu_wing_C_D.ps", "left it cut short")}},
         {}, "C_D"},
        // epstopdf ends with an error status: every picture is kept, whole pdfs get no line.
        {"TEX", "epstopdf", {}, {}, eps},
        {"PDF", "epstopdf", {}, {}, ps},
        {"TEX", "epstopdf", {{"half", "gnu_wing_C_D.pdf"}},
         {{converting("eps", "C_D"), not_made("gnu_wing_C_D.pdf", "left it cut short")}}, eps},
        {"PDF", "epstopdf", {{"empty", "gnu_wing_C_M.pdf"}},
         {{converting("ps", "C_M"), not_made("gnu_wing_C_M.pdf", "left it empty")}}, ps},
        {"PDF", "epstopdf", {{"missing", "gnu_wing_C_L.pdf"}},
         {{converting("ps", "C_L"), not_made("gnu_wing_C_L.pdf", "did not write it")}}, ps},
    };
    const fs::path work = fs::temp_directory_path() / ("velkor_plot_files_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        std::string trace = c.format + (c.failing.empty() ? "" : ", " + c.failing + " fails");
        for (const PlotFault& f : c.faults) trace += ", " + f.how + " " + f.file;
        SCOPED_TRACE(trace);
        const StudyRun clean = run_steady_example(work, c.format, {});
        ASSERT_EQ(clean.result.status, 0);
        const StudyRun faulty = run_steady_example(work, c.format, {c.faults, c.failing});
        EXPECT_EQ(faulty.result.status, c.warnings.empty() && c.failing.empty() ? 0 : 2);
        auto without = [](std::string text, const std::string& part) {
            const std::size_t at = text.find(part);
            EXPECT_NE(at, std::string::npos) << part;
            return at == std::string::npos ? text : text.erase(at, part.size());
        };
        std::string err = clean.result.err;
        std::string out = "\n" + comparable_stdout(clean.result.out);
        std::map<std::string, std::string> files = clean.outputs;
        if (!c.unconverted.empty()) {
            const std::string plot = "gnu_wing_" + c.unconverted;
            const std::string source = plot + (c.format == "TEX" ? ".eps" : ".ps");
            err = without(err, " Error: cannot open file " + plot + ".pdf for deletion\n        error code            2\n");
            out = without(out, "\n" + converting(c.format == "TEX" ? "eps" : "ps", c.unconverted));
            files["commands.log"] = without(files["commands.log"], "epstopdf " +
                                            std::string(c.format == "PDF" ? "--autorotate=PageByPage " : "") +
                                            source + "\n");
            files.erase(plot + ".pdf");
            files[source] = stand_in_plot(source);  // then left as the fault says
        }
        EXPECT_EQ(faulty.result.err, err);

        for (const auto& [before, warning] : c.warnings) {
            const std::size_t at = out.find("\n" + before + "\n");
            ASSERT_NE(at, std::string::npos) << before;
            out.insert(at + before.size() + 2, warning + "\n");
        }
        EXPECT_EQ("\n" + comparable_stdout(faulty.result.out), out);

        for (const PlotFault& f : c.faults) {
            if (!files.contains(f.file)) continue;  // WIN writes no file
            const std::string whole = stand_in_plot(f.file);
            if (f.how == "missing") files.erase(f.file);
            if (f.how == "empty") files[f.file] = "";
            if (f.how == "half") files[f.file] = whole.substr(0, whole.size() / 2);
        }
        for (const std::string& source : c.kept) files[source] = stand_in_plot(source);
        EXPECT_EQ(faulty.outputs, files);
    }
    fs::remove_all(work);
}


// Every plot file of the run, by name, with the state it was left in.
std::map<std::string, PlotFileState> plot_states(const fs::path& dir) {
    std::map<std::string, PlotFileState> states;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("gnu_")) states[name] = plot_file_state(e.path().string());
    }
    return states;
}

// The real gnuplot and epstopdf in every format that makes plot files: every plot is whole, so no WARNING line
// and status 0; the screen and the messages are those of the stand-ins' run. For TEX and PDF only the pdf
// (beside the TeX text) stays, its source picture deleted.
TEST(VelkorPlotFiles, RealProgramsMakeWholePlotsInEveryFormat) {
#if !defined(VELKOR_GNUPLOT) || !defined(VELKOR_EPSTOPDF)
    GTEST_SKIP() << "gnuplot or epstopdf is not installed";
#else
    struct Case {
        std::string format;
        std::vector<std::string> extensions;
    };
    const std::vector<Case> cases = {
        {"PS", {".ps"}}, {"PNG", {".png"}}, {"TEX", {".pdf", ".tex"}}, {"PDF", {".pdf"}}};
    const fs::path work = fs::temp_directory_path() / ("velkor_real_plots_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const StudyRun stand_in = run_steady_example(work, c.format, {});
        const StudyRun real = run_steady_example(work, c.format, {}, true);
        EXPECT_EQ(real.result.status, 0);
        EXPECT_EQ(comparable_stdout(real.result.out), comparable_stdout(stand_in.result.out));
        EXPECT_EQ(real.result.err, stand_in.result.err);
        std::map<std::string, PlotFileState> expected;
        for (const std::string var : {"C_D", "C_L", "C_M"}) {
            for (const std::string& extension : c.extensions) expected["gnu_wing_" + var + extension] = PlotFileState::whole;
        }
        EXPECT_EQ(plot_states(work / "run"), expected);
    }
    fs::remove_all(work);
#endif
}

// A folder removed with everything in it when the object ends.
struct RemovedAtEnd {
    fs::path dir;
    ~RemovedAtEnd() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// A plot file without its dates: the lines of gnuplot's PostScript that name the time of the run (the comment
// "%%CreationDate:" and the entry "/CreationDate" of its dictionary) are left out; every other byte is kept.
std::string without_creation_dates(const std::string& plot) {
    std::string kept;
    for (std::size_t at = 0; at < plot.size();) {
        const std::size_t end = std::min(plot.find('\n', at), plot.size() - 1) + 1;
        const std::string line = plot.substr(at, end - at);
        if (line.find("CreationDate") == std::string::npos) kept += line;
        at = end;
    }
    return kept;
}

// Variables whose names give one plot file name, with the real gnuplot in PS and PNG: the later variable's
// files replace the earlier one's, as a WARNING line after the data file's lines says, and the earlier plot is
// left out of the script, so that gnuplot writes each plot file once. (gnuplot opens the next output before it
// closes the last one: a PostScript file written twice would end with the earlier plot's last buffered bytes
// behind the later plot, and be found cut short.) Every plot and Tecplot file is then the one that the
// variable of its name makes when the earlier ones have other names (C_X, C_Y), byte for byte but the
// PostScript dates; so is the screen, with the WARNING lines added; no plot is named as not made, and the run
// ends with status 0.
TEST(VelkorPlotFiles, OnePlotFileNameOfTwoVariablesIsWrittenOnce) {
#ifndef VELKOR_GNUPLOT
    GTEST_SKIP() << "gnuplot is not installed";
#else
    struct Case {
        std::string columns;                // the names of the data file's columns
        std::string apart;                  // the same but the earlier of the shared name, renamed
        std::vector<std::string> warnings;  // the lines after "solution data given in ascending step size order"
    };
    auto same_files = [](const std::string& earlier, const std::string& later) {
        return " WARNING: variables C_D (" + earlier + ") and C_D (" + later +
               ") get the same output files (tec_wing_C_D.dat); the second replaces the first";
    };
    const std::vector<Case> cases = {
        {"C_L C_D C_D", "C_L C_X C_D", {same_files("2", "3")}},
        {"C_M C_D C_D", "C_M C_X C_D", {same_files("2", "3")}},
        {"C_D C_D C_D", "C_X C_Y C_D", {same_files("1", "2"), same_files("1", "3")}},
    };
    // The plot and Tecplot files of a run but those of the names that `renamed` holds, without their dates.
    auto plots_and_tables = [](const StudyRun& run, const std::map<std::string, std::string>& renamed) {
        std::map<std::string, std::string> files;
        for (const auto& [file, text] : run.outputs) {
            if (!file.starts_with("gnu_") && !file.starts_with("tec_")) continue;
            bool of_renamed = false;
            for (const auto& [apart_name, name] : renamed) of_renamed |= file.find(apart_name) != std::string::npos;
            if (!of_renamed) files[file] = without_creation_dates(text);
        }
        return files;
    };
    const fs::path work = fs::temp_directory_path() / ("velkor_shared_plot_" + std::to_string(::getpid()));
    const RemovedAtEnd removed{work};
    for (const Case& c : cases) {
        for (const std::string format : {"PS", "PNG"}) {
            SCOPED_TRACE(c.columns + ", " + format);
            const StudyRun apart = run_steady_example(work / "apart", format, {}, true, c.apart);
            ASSERT_EQ(apart.result.status, 0);
            const StudyRun shared = run_steady_example(work / "shared", format, {}, true, c.columns);
            EXPECT_EQ(shared.result.status, 0);
            EXPECT_EQ(shared.result.err, "");

            // The renamed columns, each with the name it stands for, by their places in the header.
            std::istringstream names(c.columns), apart_names(c.apart);
            std::map<std::string, std::string> renamed;
            for (std::string name, apart_name; names >> name && apart_names >> apart_name;) {
                if (name != apart_name) renamed[apart_name] = name;
            }
            std::string out = comparable_stdout(apart.result.out);
            for (const auto& [apart_name, name] : renamed) {
                for (std::size_t at = out.find(apart_name); at != std::string::npos; at = out.find(apart_name, at)) {
                    out.replace(at, apart_name.size(), name);
                }
            }
            const std::string before = "\nsolution data given in ascending step size order\n";
            const std::size_t at = out.find(before);
            ASSERT_NE(at, std::string::npos) << out;
            std::string warnings;
            for (const std::string& line : c.warnings) warnings += line + "\n";
            out.insert(at + before.size(), warnings);
            EXPECT_EQ(comparable_stdout(shared.result.out), out);
            EXPECT_EQ(shared.result.out.find("not made"), std::string::npos) << shared.result.out;

            const std::map<std::string, std::string> expected = plots_and_tables(apart, renamed);
            EXPECT_TRUE(expected.contains("gnu_wing_C_D." + std::string(format == "PS" ? "ps" : "png")));
            EXPECT_EQ(plots_and_tables(shared, {}), expected);
        }
    }
#endif
}

// A tmpfs of the given size (such as "64k") mounted on `work`/run, holding a copy of the steady example; it is
// unmounted and `work` removed when the object ends. Mounting needs privileges a test machine may lack:
// `refused` then says why, and nothing is mounted.
class SmallDisk {
public:
    SmallDisk(const fs::path& work, const std::string& size) : work_(work) {
        fs::remove_all(work_);
        fs::create_directories(dir());
        if (::mount("velkor_test", dir().c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            refused = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        fs::copy(fs::path(VELKOR_SOURCE_DIR) / "examples/steady", dir(), fs::copy_options::recursive);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir().c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(work_, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    fs::path dir() const { return work_ / "run"; }
    std::string refused;

    // velkor on the example in `format`, with gnuplot and epstopdf from the system's PATH and the screen
    // report written outside the small disk (screen()).
    RunResult run(const std::string& format) const {
        fs::create_directories(work_ / "bin");
        return run_velkor(dir(), {"wing.ini", format}, work_ / "bin", false, work_ / "screen.txt");
    }
    std::string screen() const { return slurp(work_ / "screen.txt"); }

private:
    fs::path work_;
    bool mounted_ = false;
};

// The steady example in `format` with the real programs on an ample disk, in `base`/ample, which is removed
// afterwards.
StudyRun ample_run(const fs::path& base, const std::string& format) {
    StudyRun ample = run_steady_example(base / "ample", format, {}, true);
    fs::remove_all(base / "ample");
    return ample;
}

// The trial of a small disk with the real gnuplot: the steady example in PNG on a tmpfs of 64 KiB that a file
// of 16 KiB fills in part, the screen report written elsewhere. The Tecplot files, the TeX table and the report
// are whole; the disk fills while gnuplot writes its plots. Each plot is that of a run on an ample disk, or
// named with what gnuplot left of it, after " Running gnuplot..." in the script's order; at least one is, and
// the run ends with status 2.
TEST(VelkorPlotFiles, SmallDiskWithTheRealGnuplot) {
#ifndef VELKOR_GNUPLOT
    GTEST_SKIP() << "gnuplot is not installed";
#else
    const fs::path base = fs::temp_directory_path() / ("velkor_small_disk_" + std::to_string(::getpid()));
    const RemovedAtEnd removed{base};
    const StudyRun ample = ample_run(base, "PNG");
    ASSERT_EQ(ample.result.status, 0);
    const SmallDisk disk(base / "small", "64k");
    if (!disk.refused.empty()) GTEST_SKIP() << disk.refused;
    write_text(disk.dir() / "filler", std::string(16 * 1024, 'x'));
    const RunResult r = disk.run("PNG");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    const std::string screen = disk.screen();
    for (const std::string file : {"tec_wing_C_D.dat", "tec_wing_C_L.dat", "tec_wing_C_M.dat", "table_wing.tex",
                                   "report_std.out", "plot_kvr.gplot"}) {
        EXPECT_EQ(slurp(disk.dir() / file), ample.outputs.at(file)) << file;
    }
    std::string end = "\n\n Running gnuplot...\n";
    int not_made = 0;
    for (const std::string var : {"C_D", "C_L", "C_M"}) {
        const std::string plot = "gnu_wing_" + var + ".png";
        const std::string fault = fault_left(disk.dir() / plot, ample.outputs.at(plot));
        if (fault.empty()) continue;
        ++not_made;
        end += " WARNING: plot " + plot + " not made: gnuplot " + fault + "\n";
    }
    EXPECT_GE(not_made, 1);
    EXPECT_TRUE(screen.ends_with(end)) << screen;
#endif
}

// What epstopdf left of a pdf of which a run on an ample disk made `ample`, told apart by its bytes alone: ""
// when it is whole, else the fault of its WARNING line. Two runs write a pdf alike up to its first date; the
// dates and ids after it differ, and so may the size (an id is written as a hexadecimal or as a literal string,
// whichever is shorter). So a pdf is whole when it ends with the line "%%EOF", as the ample one does, and what
// there is of any pdf holds the ample one's bytes up to the first date, or a first part of them.
std::string pdf_fault_left(const fs::path& file, const std::string& ample) {
    EXPECT_TRUE(ample.ends_with("\n%%EOF\n"));
    if (!fs::exists(file)) return "did not write it";
    const std::string bytes = slurp(file);
    if (bytes.empty()) return "left it empty";
    const std::size_t alike = std::min({ample.find("Date"), ample.size(), bytes.size()});
    EXPECT_TRUE(bytes.compare(0, alike, ample, 0, alike) == 0) << file << " differs from the ample run's pdf";
    return bytes.ends_with("\n%%EOF\n") || bytes.ends_with("\n%%EOF") ? "" : "left it cut short";
}

// The trial of a small disk with the real gnuplot and epstopdf: the steady example in PDF run again on a tmpfs
// of 164 KiB that holds earlier pdfs of C_L and C_M, 24 KiB each. gnuplot cannot write every ps picture whole;
// each that is not is named, left as gnuplot left it, and not converted, and the earlier pdf of it is deleted.
// Every picture that is whole is converted; it is deleted only beside a whole pdf, which gets no line, and a pdf
// that is not whole is named after its "Converting" line (behind what epstopdf says of its failure) with what
// epstopdf left of it, read from its bytes, and keeps its picture. The disk holds both: the first conversion,
// that of C_D, has no earlier pdf to delete and finds the disk full, and that of C_L gets room to spare from
// the earlier pdf it deletes. The run ends with status 2.
TEST(VelkorPlotFiles, SmallDiskWithTheRealConversion) {
#if !defined(VELKOR_GNUPLOT) || !defined(VELKOR_EPSTOPDF)
    GTEST_SKIP() << "gnuplot or epstopdf is not installed";
#else
    const fs::path base = fs::temp_directory_path() / ("velkor_small_disk_pdf_" + std::to_string(::getpid()));
    const RemovedAtEnd removed{base};
    const StudyRun ample = ample_run(base, "PDF");
    ASSERT_EQ(ample.result.status, 0);
    const SmallDisk disk(base / "small", "164k");
    if (!disk.refused.empty()) GTEST_SKIP() << disk.refused;
    for (const std::string var : {"C_L", "C_M"}) {
        write_text(disk.dir() / ("gnu_wing_" + var + ".pdf"), std::string(24 * 1024, 'x'));
    }
    const RunResult r = disk.run("PDF");
    EXPECT_EQ(r.status, 2);
    const std::string screen = disk.screen();
    int pictures_not_made = 0;
    int pdfs_not_made = 0;
    int pdfs_made = 0;
    for (const std::string var : {"C_D", "C_L", "C_M"}) {
        SCOPED_TRACE(var);
        const fs::path ps = disk.dir() / ("gnu_wing_" + var + ".ps");
        const fs::path pdf = disk.dir() / ("gnu_wing_" + var + ".pdf");
        const std::string ps_line = "\n WARNING: plot " + ps.filename().string() + " not made: gnuplot ";
        const std::string pdf_line = "\n WARNING: plot " + pdf.filename().string() + " not made: epstopdf ";
        const std::string converting = "\n Converting ps to pdf for variable " + var + "...\n";
        if (screen.find(ps_line) != std::string::npos) {
            ++pictures_not_made;
            EXPECT_NE(plot_file_state(ps.string()), PlotFileState::whole);
            EXPECT_EQ(screen.find(converting), std::string::npos) << screen;
            EXPECT_EQ(screen.find(pdf_line), std::string::npos) << screen;
            EXPECT_FALSE(fs::exists(pdf));
            continue;
        }
        const std::size_t at = screen.find(converting);
        if (at == std::string::npos) {
            ADD_FAILURE() << "not converted:\n" << screen;
            continue;
        }
        // What the screen shows of this conversion: up to the next one, or to the end.
        const std::size_t next = screen.find("\n Converting ", at + 1);
        const std::string conversion = screen.substr(at, next == std::string::npos ? next : next + 1 - at);
        const std::string fault = pdf_fault_left(pdf, ample.outputs.at(pdf.filename().string()));
        if (fault.empty()) {
            ++pdfs_made;
            EXPECT_EQ(screen.find(pdf_line), std::string::npos) << screen;
            EXPECT_FALSE(fs::exists(ps));
        } else {
            ++pdfs_not_made;
            EXPECT_NE(conversion.find(pdf_line + fault + "\n"), std::string::npos) << screen;
            EXPECT_EQ(plot_file_state(ps.string()), PlotFileState::whole);
        }
    }
    EXPECT_GE(pictures_not_made, 1) << screen;
    EXPECT_GE(pdfs_not_made, 1) << screen;
    EXPECT_GE(pdfs_made, 1) << screen;
#endif
}

}  // namespace
}  // namespace velkor
