// End-to-end runs of the built drevane program: arguments, prompts, standard output, exit status and every
// file it writes, in a fresh working directory. gnuplot is a stand-in on a private PATH that logs its call;
// the bundled examples are run once through the real gnuplot when it is installed.
#include "../../io/scratch_dir.h"
#include "../plot_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velkor {
namespace {

namespace fs = std::filesystem;
using testing_support::fault_left;
using testing_support::ScratchDir;
using testing_support::slurp;
using testing_support::write_text;

using namespace std::string_literals;

const std::string startup =
    "Iterative error analysis program.\n"
    "*** Quellan version of 2024.11.0 ***\n"
    "Linux version (64 bit Release)\n"
    "Compiler: *\n"
    "\n";

struct ProgramRun {
    int status = -1;
    std::string out;  // the "Compiler:" line's text after the label replaced by "*"
    std::string err;
};

// The compiler's name and version differ between builds: only the label is compared.
std::string mask_compiler(const std::string& out) {
    const std::string label = "\nCompiler: ";
    const std::size_t at = out.find(label);
    if (at == std::string::npos) return out;
    const std::size_t end = out.find('\n', at + 1);
    EXPECT_GT(end, at + label.size()) << "an empty compiler name";
    return out.substr(0, at + label.size()) + "*" + out.substr(end);
}

// The part of a stand-in gnuplot that makes the plots of the script (its last argument), the names read
// from the gnuplot strings (a backslash escapes the character after it). sed is named by its path: the runs'
// PATH holds the stand-in alone.
const std::string make_plots =
    "for a in \"$@\"; do script=\"$a\"; done\n"
    "/bin/sed -n 's/^set output \"\\(.*\\)\"$/\\1/p' \"$script\" | /bin/sed 's/\\\\\\(.\\)/\\1/g' |"
    " while IFS= read -r f; do\n"
    "  printf '\\211PNG\\r\\n\\032\\n\\0\\0\\0\\0IEND\\256B`\\202' > \"$f\" 2> /dev/null\n"
    "done\n";

class DrevaneProgram : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(work());
        fs::create_directory(bin());
        // Logs its arguments, each in brackets, and makes the PNG files that the script's "set output" lines
        // name, each a whole file as short as a PNG can end (the signature and the IEND chunk).
        const fs::path gnuplot = bin() / "gnuplot";
        write_text(gnuplot, "#!/bin/sh\n{ printf '%s' gnuplot; for a in \"$@\"; do printf ' [%s]' \"$a\"; done;"
                            " printf '\\n'; } >> '" + log().string() + "'\n" + make_plots);
        fs::permissions(gnuplot, fs::perms::owner_all);
    }

    fs::path base_path() const { return base_.path(); }
    fs::path work() const { return base_ / "work"; }
    fs::path bin() const { return base_ / "bin"; }
    fs::path log() const { return base_ / "gnuplot.log"; }

    void copy_data(const std::string& name) const {
        fs::copy_file(fs::path(VELKOR_TEST_DATA_DIR) / name, work() / name);
    }
    static std::string golden(const std::string& name) { return slurp(fs::path(VELKOR_TEST_DATA_DIR) / name); }
    std::string written(const std::string& name) const { return slurp(work() / name); }

    // The files of the run on tower_moment.dat from iteration 1040 with tolerance 1e-6, as the reviewed
    // goldens have them, and the one gnuplot run.
    void expect_tower_moment_files() const {
        EXPECT_EQ(files(), (std::vector<std::string>{"gnu_tower_moment_C_m.png", "gnu_tower_moment_N.png",
                                                     "plot_kvr.gplot", "table_tower_moment.tex",
                                                     "tec_tower_moment_C_m.dat", "tec_tower_moment_N.dat",
                                                     "tower_moment.dat"}));
        EXPECT_EQ(written("tec_tower_moment_N.dat"), golden("tower_moment_N.tec"));
        EXPECT_EQ(written("tec_tower_moment_C_m.dat"), golden("tower_moment_C_m.tec"));
        EXPECT_EQ(written("table_tower_moment.tex"), golden("tower_moment.tex"));
        EXPECT_EQ(written("plot_kvr.gplot"), golden("tower_moment.gplot"));
        EXPECT_EQ(slurp(log()), "gnuplot [plot_kvr.gplot]\n");
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(work())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs drevane in the working directory with the arguments, the text on standard input and PATH; the
    // environment is the test's own otherwise, without GDFONTPATH. Standard output goes to `screen` when
    // one is given (the output is then not read back). The descriptors in `closed` are closed when the
    // program starts. A `file_limit` above 0 limits the size of every file that drevane and gnuplot write
    // (standard output too), with the signal of the limit ignored: a write beyond the limit fails as on a
    // full disk, after the first bytes reached the file.
    ProgramRun run(const std::vector<std::string>& args, const std::string& input, const std::string& path,
                   const fs::path& screen = {}, const std::vector<int>& closed = {}, rlim_t file_limit = 0) const {
        const fs::path in = base_ / "stdin.txt";
        const fs::path out = screen.empty() ? base_ / "stdout.txt" : screen;
        const fs::path err = base_ / "stderr.txt";
        write_text(in, input);
        std::vector<std::string> argv_text = {DREVANE_PROGRAM};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<std::string> env_text;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "PATH=", 5) != 0 && std::strncmp(*e, "GDFONTPATH=", 11) != 0) env_text.push_back(*e);
        }
        env_text.push_back("PATH=" + path);
        std::vector<char*> argv;
        for (std::string& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);

        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(work().c_str()) != 0) ::_exit(90);
            if (std::freopen(in.c_str(), "r", stdin) == nullptr) ::_exit(91);
            if (std::freopen(out.c_str(), "w", stdout) == nullptr) ::_exit(92);
            if (std::freopen(err.c_str(), "w", stderr) == nullptr) ::_exit(93);
            for (const int fd : closed) ::close(fd);
            if (file_limit > 0) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{file_limit, file_limit};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(95);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(94);
        }
        ProgramRun r;
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
        if (screen.empty()) r.out = mask_compiler(slurp(out));
        r.err = slurp(err);
        return r;
    }
    ProgramRun run(const std::vector<std::string>& args, const std::string& input = "") const {
        return run(args, input, bin().string());
    }

    // The run on the bundled wing_forces.dat ("500 auto") on an ample disk, and the files it writes, by name.
    struct AmpleRun {
        ProgramRun run;
        std::map<std::string, std::string> files;
    };
    AmpleRun ample_wing_forces_run(const std::string& path) const {
        fs::copy_file(fs::path(DREVANE_EXAMPLES_DIR) / "wing_forces.dat", work() / "wing_forces.dat");
        AmpleRun ample{run({"wing_forces.dat", "500", "auto"}, "", path), {}};
        for (const std::string& name : files()) ample.files[name] = written(name);
        return ample;
    }

    // Puts the working folder on a tmpfs of `size` (such as "48k") that holds only wing_forces.dat; it is
    // unmounted when the test ends. Returns why a tmpfs cannot be mounted here, or an empty text.
    std::string work_on_small_disk(const std::string& size) {
        const fs::path small = base_path() / "small";
        fs::create_directory(small);
        if (::mount("velkor_test", small.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            return std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
        }
        mounted_ = small;
        fs::remove_all(work());
        fs::create_directory_symlink(small, work());
        fs::copy_file(fs::path(DREVANE_EXAMPLES_DIR) / "wing_forces.dat", small / "wing_forces.dat");
        return {};
    }

    void TearDown() override {
        if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
    }

private:
    ScratchDir base_{"drevane"};
    fs::path mounted_;
};

TEST_F(DrevaneProgram, HelpText) {
    for (const std::string word : {"-?", "-H", "--help", "/h", "/?"}) {
        const ProgramRun r = run({word, "ignored"}, "never read\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, startup +
                             "usage: drevane <datafile> <it_0> <tolerance>\n"
                             "\n"
                             "<datafile>:  name of the input data file\n"
                             "<it_0>:      starting iteration number\n"
                             "<tolerance>: tolerance level (real value or \"auto\")\n"
                             "\n");
        EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(files().empty());
    EXPECT_FALSE(fs::exists(log()));
}

// A history of forces written every 10 iterations from iteration 1000, with names in its header: one
// variable by the tolerance, one whose changes all lie below it (the automatic rule, which stops before
// the final plateau).
TEST_F(DrevaneProgram, ArgumentsOnTheCommandLine) {
    copy_data("tower_moment.dat");
    const ProgramRun r = run({"tower_moment.dat", "1040", "1e-6"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, golden("tower_moment.out"));
    EXPECT_EQ(r.err, "");
    expect_tower_moment_files();
}

// An argument after the third is named in a WARNING line right after the start-up lines; the run is the one
// without it, output for output.
TEST_F(DrevaneProgram, AnArgumentAfterTheThirdIsNamed) {
    copy_data("tower_moment.dat");
    const ProgramRun r = run({"tower_moment.dat", "1040", "1e-6", "extra"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, startup +
                         " WARNING: argument \"extra\" is not used (drevane takes a data file, it_0 and a "
                         "tolerance)\n" +
                         golden("tower_moment.out").substr(startup.size()));
    EXPECT_EQ(r.err, "");
    expect_tower_moment_files();

    // A help word first: the usage text alone.
    const ProgramRun help = run({"-h", "1040", "1e-6", "extra"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.find("WARNING"), std::string::npos);
    EXPECT_EQ(help.out.substr(0, startup.size() + 6), startup + "usage:");
}

// A residual-change history answered at the prompts: the file name without its ".dat", a blank answer
// line before it_0, auto mode. Its labels hold backslashes, in file names and plot commands.
TEST_F(DrevaneProgram, AnswersAtThePrompts) {
    copy_data("pump_residual_change.dat");
    const ProgramRun r = run({}, "pump_residual_change\n\n 3\nauto\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, golden("pump_residual_change.out"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), (std::vector<std::string>{"gnu_pump_residual_change_L_2(p).png",
                                                 "gnu_pump_residual_change_L_\\infty(u).png",
                                                 "plot_kvr.gplot", "pump_residual_change.dat",
                                                 "table_pump_residual_change.tex",
                                                 "tec_pump_residual_change_L_2(p).dat",
                                                 "tec_pump_residual_change_L_\\infty(u).dat"}));
    EXPECT_EQ(written("tec_pump_residual_change_L_2(p).dat"), golden("pump_residual_change_L2p.tec"));
    EXPECT_EQ(written("tec_pump_residual_change_L_\\infty(u).dat"), golden("pump_residual_change_Linfu.tec"));
    EXPECT_EQ(written("table_pump_residual_change.tex"), golden("pump_residual_change.tex"));
    EXPECT_EQ(written("plot_kvr.gplot"), golden("pump_residual_change.gplot"));
    EXPECT_EQ(slurp(log()), "gnuplot [plot_kvr.gplot]\n");
}

// Ends before any output file, each with exit status 1: a missing file, a start past the history or a
// history without a variable (the message on standard output), an argument or answer whose whole text is
// not one number, a data line that is not a number (one line on standard error, nothing more on standard
// output).
TEST_F(DrevaneProgram, EndsBeforeTheAnalysis) {
    copy_data("history.dat");
    copy_data("bad_line.dat");
    write_text(work() / "joined_force.dat", "## x\n## Counter C_D C_L\n10,4.5e-02,-2.1e-01\n20,4.4e-02,-2.2e-01\n");
    const std::string history_echo =
        "datafile  = history.dat\nchanges   = No\nitbegin   = 5\ntolerance = Auto\n"
        "nvar      = 1\nvarnames  = No\nniter     = 5\n";
    struct Case {
        std::string what;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;  // after the start-up lines
        std::string err;
    };
    const std::vector<Case> cases = {
        {"missing file", {"nothere", "5", "auto"}, "", 1, "Error: datafile nothere does not exist\n", ""},
        {"missing file answered", {}, "nothere\n5\nauto\n", 1,
         "Enter data file name\nError: datafile nothere does not exist\n", ""},
        {"start not found", {"history.dat", "5", "auto"}, "", 1,
         history_echo + "\nERROR: starting iteration number 5 not found\n"
                        "       largest iteration number in file: 5\n",
         ""},
        {"data line not a number", {"bad_line.dat", "1", "auto"}, "", 1,
         "datafile  = bad_line.dat\nchanges   = No\nitbegin   = 1\ntolerance = Auto\n"
         "nvar      = 2\nvarnames  = No\nniter     = 4\n",
         "drevane: bad_line.dat, data line 3: \"x\" is not a number\n"},
        {"it_0 not a number", {"history.dat"}, "5th\n", 1, "Enter starting iteration number\n",
         "drevane: standard input, starting iteration number: \"5th\" is not a number\n"},
        {"it_0 answer with a comma", {"history.dat"}, "1,5\n", 1, "Enter starting iteration number\n",
         "drevane: standard input, starting iteration number: \"1,5\" is not a number\n"},
        {"tolerance answer with a tail", {"history.dat", "5"}, " auto,1\n", 1, "Enter tolerance (or auto)\n",
         "drevane: standard input, tolerance: \"auto,1\" is neither a number nor auto\n"},
        {"history without a variable", {"joined_force.dat", "10", "auto"}, "", 1,
         "datafile  = joined_force.dat\nchanges   = No\nitbegin   = 10\ntolerance = Auto\nnvar      = 0\n"
         " ERROR: data file joined_force.dat gives no variable: its first data line \"10,4.5e-02,-2.1e-01\" holds no "
         "value after the iteration number (values are separated by blanks)\n",
         ""},
        {"input ends", {"history"}, "5\n", 1, "Enter starting iteration number\nEnter tolerance (or auto)\n",
         "drevane: standard input ended at the prompt \"Enter tolerance (or auto)\"\n"},
        // Arguments that are not numbers are refused before the history is read, not taken as 0.
        {"it_0 argument not a number", {"history.dat", "500x", "auto"}, "", 1, " ERROR: it_0 \"500x\" is not a number\n",
         ""},
        {"it_0 argument auto", {"history.dat", "auto", "auto"}, "", 1, " ERROR: it_0 \"auto\" is not a number\n", ""},
        {"it_0 argument beyond 32 bits", {"history.dat", "1e10", "auto"}, "", 1,
         " ERROR: it_0 \"1e10\" is beyond the integer range\n", ""},
        {"tolerance argument misspelt", {"history.dat", "500", "atuo"}, "", 1,
         " ERROR: tolerance \"atuo\" is neither a number nor auto\n", ""},
        {"tolerance argument a word", {"history.dat", "500", "abc"}, "", 1,
         " ERROR: tolerance \"abc\" is neither a number nor auto\n", ""},
        {"tolerance argument with a tail", {"history.dat", "500", "1e-7x"}, "", 1,
         " ERROR: tolerance \"1e-7x\" is neither a number nor auto\n", ""},
        // Only a whole text that is one number is a number: a decimal comma, a slash, ";" or braces do not
        // leave a part of it to be read.
        {"tolerance argument with a decimal comma", {"history.dat", "500", "1,5e-3"}, "", 1,
         " ERROR: tolerance \"1,5e-3\" is neither a number nor auto\n", ""},
        {"it_0 argument with a slash", {"history.dat", "1/2", "auto"}, "", 1, " ERROR: it_0 \"1/2\" is not a number\n",
         ""},
        {"it_0 argument with a semicolon", {"history.dat", "5;abc", "auto"}, "", 1,
         " ERROR: it_0 \"5;abc\" is not a number\n", ""},
        {"it_0 argument in braces", {"history.dat", "{5}", "auto"}, "", 1, " ERROR: it_0 \"{5}\" is not a number\n",
         ""},
        {"tolerance answer misspelt", {"history.dat", "500"}, "atuo\n", 1, "Enter tolerance (or auto)\n",
         "drevane: standard input, tolerance: \"atuo\" is neither a number nor auto\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, startup + c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(files(), (std::vector<std::string>{"bad_line.dat", "history.dat", "joined_force.dat"})) << c.what;
    }
    EXPECT_FALSE(fs::exists(log()));
}

// What is read as a number keeps its value, and auto is taken in any letter case: the echo lines show
// what the run uses.
TEST_F(DrevaneProgram, NumberArgumentsKeepTheirValues) {
    copy_data("history.dat");
    struct Case {
        std::string it0, tolerance, echo;
    };
    const std::vector<Case> cases = {
        {"500", "1e-7", "itbegin   = 500\ntolerance =  0.100E-06\n"},
        {"5e2", "AuTo", "itbegin   = 500\ntolerance = Auto\n"},
        {"-5", "0", "itbegin   = -5\ntolerance =  0.000E+00\n"},
        {"0", "AUTO", "itbegin   = 0\ntolerance = Auto\n"},
        {"1.5", "1.5d-3", "itbegin   = 2\ntolerance =  0.150E-02\n"},
        {" 500 ", " auto", "itbegin   = 500\ntolerance = Auto\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run({"history.dat", c.it0, c.tolerance});
        const std::string echo = startup + "datafile  = history.dat\nchanges   = No\n" + c.echo;
        EXPECT_EQ(r.out.substr(0, echo.size()), echo) << c.it0 << " " << c.tolerance;
        EXPECT_EQ(r.err, "") << c.it0 << " " << c.tolerance;
    }
}

// A history of forces over 12 iterations with the names of `header` ("C_D C_D a/b adivb"): variable k (from
// 1) is k + 2^-i at iteration i. All change alike, so every fit is the same; only the value differs, and with
// it the error in percent in each screen row, table row and plot title.
std::string twin_force_history(const std::string& header) {
    std::string text = "## x\n## Counter " + header + "\n";
    for (int i = 1; i <= 12; ++i) {
        const double d = 1.0 / (1 << i);
        text += std::to_string(i) + " " + std::to_string(1.0 + d) + " " + std::to_string(2.0 + d) + " " +
                std::to_string(3.0 + d) + " " + std::to_string(4.0 + d) + "\n";
    }
    return text;
}

// Labels that give the same file names (a name twice, "/" against "div") are named before the outputs;
// the later variable's files then replace the earlier's. Each variable keeps its screen row and table row,
// but the script holds one block per file root, the later variable's, so that gnuplot writes each plot file
// once (a name set twice lets the earlier plot's last buffered bytes land behind the later plot).
TEST_F(DrevaneProgram, SharedFileNamesAreNamed) {
    write_text(work() / "twin_force.dat", twin_force_history("C_D C_D a/b adivb"));
    const ProgramRun r = run({"twin_force.dat", "1", "auto"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string warnings =
        "niter     = 12\n"
        " WARNING: variables C_D (1) and C_D (2) get the same output files (tec_twin_force_C_D.dat); the second "
        "replaces the first\n"
        " WARNING: variables a/b (3) and adivb (4) get the same output files (tec_twin_force_adivb.dat); the second "
        "replaces the first\n"
        "nskip     = 0\n";
    EXPECT_NE(r.out.find(warnings), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("Var It_no  n_it   dPhi_no dPhi_no_fit Error_it     %       p\n"
                                "  1    12    12  2.44E-04    4.64E-04  9.9E-04 0.099  -0.275\n"
                                "  2    12    12  2.44E-04    4.64E-04  9.9E-04 0.049  -0.275\n"
                                "  3    12    12  2.44E-04    4.64E-04  9.9E-04 0.033  -0.275\n"
                                "  4    12    12  2.44E-04    4.64E-04  9.9E-04 0.025  -0.275\n"
                                " Running gnuplot...\n"))
        << r.out;
    EXPECT_EQ(files(), (std::vector<std::string>{"gnu_twin_force_C_D.png", "gnu_twin_force_adivb.png",
                                                 "plot_kvr.gplot", "table_twin_force.tex", "tec_twin_force_C_D.dat",
                                                 "tec_twin_force_adivb.dat", "twin_force.dat"}));
    EXPECT_EQ(written("table_twin_force.tex"),
              "    \\begin{tabular}{|l|r|r|}\n"
              "      \\hline\n"
              "      Item & $\\phi_{i}$ & $\\delta$ \\\\\n"
              "      \\hline\n"
              "      \\ensuremath{C_D} & $1.00 \\times 10^{+0}$ & $ 0.099\\%$ \\\\\n"
              "      \\ensuremath{C_D} & $2.00 \\times 10^{+0}$ & $ 0.049\\%$ \\\\\n"
              "      \\ensuremath{a/b} & $3.00 \\times 10^{+0}$ & $ 0.033\\%$ \\\\\n"
              "      \\ensuremath{adivb} & $4.00 \\times 10^{+0}$ & $ 0.025\\%$ \\\\\n"
              "      \\hline\n"
              "    \\end{tabular}\n");
    // The Tecplot files are the later variables'.
    for (const auto& [file, head] :
         {std::pair{"tec_twin_force_C_D.dat"s, " variables= \"iteration\" \"<greek>D</greek>C<sub>D</sub>\"\n"
                                                " ZONE T=\"Variable2 \" F=POINT, I=12\n"s},
          std::pair{"tec_twin_force_adivb.dat"s, " variables= \"iteration\" \"<greek>D</greek>adivb\"\n"
                                                  " ZONE T=\"Variable4 \" F=POINT, I=12\n"s}}) {
        EXPECT_EQ(written(file).substr(0, head.size()), head) << file;
    }
    const std::string script = written("plot_kvr.gplot");
    const std::size_t blocks = script.find("set output");
    ASSERT_NE(blocks, std::string::npos) << script;
    EXPECT_EQ(script.substr(blocks),
              "set output \"gnu_twin_force_C_D.png\"\n"
              "set xrange [0:*]\n"
              "set ylabel '{d}C_D' offset 1,0\n"
              "\n"
              "plot \"tec_twin_force_C_D.dat\" every :::0::0 u 1:2 w l ls 1 title 'Data', \\\n"
              "  \"tec_twin_force_C_D.dat\" every :::1::1 u 1:2 w l ls 3 title 'Fit, U=0.049%' \n"
              "\n"
              "set output \"gnu_twin_force_adivb.png\"\n"
              "set xrange [0:*]\n"
              "set ylabel '{d}adivb' offset 1,0\n"
              "\n"
              "plot \"tec_twin_force_adivb.dat\" every :::0::0 u 1:2 w l ls 1 title 'Data', \\\n"
              "  \"tec_twin_force_adivb.dat\" every :::1::1 u 1:2 w l ls 3 title 'Fit, U=0.025%' \n"
              "\n");
    EXPECT_EQ(slurp(log()), "gnuplot [plot_kvr.gplot]\n");
}

// Through the real gnuplot, a plot file that two variables share is made once and whole (status 0, no "not
// made" line), and it is byte for byte the plot that the later variable gets when the earlier one has a name
// of its own. gnuplot's PNG files hold nothing that changes from run to run (such as a date): a second run
// of the renamed history makes the same bytes, so a difference is the earlier plot's doing. Whether a second
// block for one file shows in the bytes depends on how gnuplot buffers its output (the one installed here may
// not show it): SharedFileNamesAreNamed checks the script itself.
TEST_F(DrevaneProgram, SharedPlotFileIsTheLaterVariablesThroughGnuplot) {
#ifndef VELKOR_GNUPLOT
    GTEST_SKIP() << "gnuplot is not installed";
#else
    const std::string path = fs::path(VELKOR_GNUPLOT).parent_path().string() + ":/usr/bin:/bin";
    const std::vector<std::string> shared_plots = {"gnu_twin_force_C_D.png", "gnu_twin_force_adivb.png"};
    auto clear = [&] {
        for (const std::string& name : files()) fs::remove_all(work() / name);
    };
    auto plots_of_run = [&](const std::string& header) {
        clear();
        write_text(work() / "twin_force.dat", twin_force_history(header));
        const ProgramRun r = run({"twin_force.dat", "1", "auto"}, "", path);
        EXPECT_EQ(r.status, 0) << header << ": " << r.out;
        EXPECT_EQ(r.err, "") << header << ": gnuplot reported: " << r.err;
        EXPECT_TRUE(r.out.ends_with(" Running gnuplot...\n")) << header << ": " << r.out;
        std::map<std::string, std::string> plots;
        for (const std::string& name : files()) {
            if (name.ends_with(".png")) plots[name] = written(name);
        }
        return plots;
    };

    const std::map<std::string, std::string> renamed = plots_of_run("C_E C_D a_b adivb");
    ASSERT_EQ(renamed.size(), 4u);
    EXPECT_EQ(plots_of_run("C_E C_D a_b adivb"), renamed);
    // The earlier variables' own plots differ from the later ones': either left in a shared file would show.
    EXPECT_NE(renamed.at("gnu_twin_force_C_E.png"), renamed.at("gnu_twin_force_C_D.png"));
    EXPECT_NE(renamed.at("gnu_twin_force_a_b.png"), renamed.at("gnu_twin_force_adivb.png"));

    const std::map<std::string, std::string> shared = plots_of_run("C_D C_D a/b adivb");
    ASSERT_EQ(shared.size(), 2u);
    for (const std::string& plot : shared_plots) {
        EXPECT_EQ(written(plot).substr(0, 8), "\x89PNG\r\n\x1a\n") << plot;
        EXPECT_TRUE(shared.at(plot) == renamed.at(plot)) << plot << ": " << shared.at(plot).size() << " bytes, "
                                                         << renamed.at(plot).size() << " alone";
    }
#endif
}

// A history of forces over 12 iterations whose header names C_D twice, then `later`: the first C_D converges
// (1 + 2^-i at iteration i), the second is `later_values`, each value written with 16 digits.
std::string shared_c_d_history(const std::string& later, const std::vector<double>& later_values) {
    std::string text = "## x\n## Counter C_D " + later + "\n";
    for (int i = 1; i <= 12; ++i) {
        std::array<char, 80> line{};
        std::snprintf(line.data(), line.size(), "%d %.15e %.15e\n", i, 1.0 + std::pow(0.5, i),
                      later_values[static_cast<std::size_t>(i - 1)]);
        text += line.data();
    }
    return text;
}

// A later variable of a shared name that writes no files (constant, or too few data lines in its window)
// replaces nothing: the earlier one keeps its Tecplot file and its plot block. One whose fit diverges writes
// its Tecplot file (the data zone alone) over the earlier one's but no plot block, so the shared root gets no
// plot at all. Either way the earlier variable keeps its screen row and table row. Each run is compared with
// the run whose later variable is named C_X: the outputs are the same, C_X read as C_D, but for the WARNING
// line naming the two and, for the diverging one, the earlier variable's plot.
TEST_F(DrevaneProgram, ALaterVariableWithoutAPlotReplacesNone) {
    std::vector<double> constant(12, 5.0);
    std::vector<double> no_decay;  // changes of 1e-8, below the tolerance: the automatic rule finds no window
    std::vector<double> growing;
    for (int i = 1; i <= 12; ++i) {
        no_decay.push_back(1e-8 * i);
        growing.push_back(std::pow(2.0, i));
    }
    struct Case {
        std::string what;
        std::vector<double> later;
        int status;
        bool earlier_plot;       // the earlier variable's plot block stays
        std::string later_line;  // a line of standard output for the later variable
    };
    const std::vector<Case> cases = {
        {"constant", constant, 0, true, "  2  Variable C_D is constant\n"},
        {"too few data lines", no_decay, 2, true, " ERROR: number of iterations is too small for variable C_D\n"},
        {"diverging", growing, 0, false, " Divergence for Variable 2\n"},
    };
    // C_X as it stands and as the Tecplot title writes it.
    auto as_c_d = [](std::string text) {
        for (const auto& [x, d] : {std::pair{"C_X"s, "C_D"s}, std::pair{"C<sub>X</sub>"s, "C<sub>D</sub>"s}}) {
            for (std::size_t at = text.find(x); at != std::string::npos; at = text.find(x, at)) {
                text.replace(at, x.size(), d);
            }
        }
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : files()) fs::remove_all(work() / name);
        write_text(work() / "twin_force.dat", shared_c_d_history("C_X", c.later));
        const ProgramRun apart = run({"twin_force.dat", "1", "1e-6"});
        ASSERT_EQ(apart.status, c.status) << apart.out;
        const std::string apart_table = written("table_twin_force.tex");
        const std::string apart_script = written("plot_kvr.gplot");
        const std::string apart_earlier_tec = written("tec_twin_force_C_D.dat");
        const std::string apart_later_tec = c.earlier_plot ? "" : as_c_d(written("tec_twin_force_C_X.dat"));
        ASSERT_EQ(c.earlier_plot, !fs::exists(work() / "tec_twin_force_C_X.dat"));

        for (const std::string& name : files()) fs::remove_all(work() / name);
        fs::remove(log());
        write_text(work() / "twin_force.dat", shared_c_d_history("C_D", c.later));
        const ProgramRun r = run({"twin_force.dat", "1", "1e-6"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "");
        std::string expected_out = as_c_d(apart.out);
        const std::string niter = "niter     = 12\n";
        ASSERT_NE(expected_out.find(niter), std::string::npos) << apart.out;
        expected_out.insert(expected_out.find(niter) + niter.size(),
                            " WARNING: variables C_D (1) and C_D (2) get the same output files "
                            "(tec_twin_force_C_D.dat); the second replaces the first\n");
        EXPECT_EQ(r.out, expected_out);
        EXPECT_NE(r.out.find("\n  1    12    12  "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\n" + c.later_line), std::string::npos) << r.out;
        EXPECT_EQ(written("table_twin_force.tex"), apart_table);
        EXPECT_NE(apart_table.find("\\ensuremath{C_D} & "), std::string::npos) << apart_table;
        EXPECT_EQ(slurp(log()), "gnuplot [plot_kvr.gplot]\n");
        if (c.earlier_plot) {
            EXPECT_EQ(written("plot_kvr.gplot"), apart_script);
            EXPECT_NE(apart_script.find("set output \"gnu_twin_force_C_D.png\""), std::string::npos) << apart_script;
            EXPECT_EQ(written("tec_twin_force_C_D.dat"), apart_earlier_tec);
            EXPECT_EQ(files(), (std::vector<std::string>{"gnu_twin_force_C_D.png", "plot_kvr.gplot",
                                                         "table_twin_force.tex", "tec_twin_force_C_D.dat",
                                                         "twin_force.dat"}));
        } else {
            // The script's header alone: the run without the shared name has the earlier block only.
            const std::size_t block = apart_script.find("set output \"gnu_twin_force_C_D.png\"");
            ASSERT_NE(block, std::string::npos) << apart_script;
            EXPECT_EQ(apart_script.find("set output", block + 1), std::string::npos) << apart_script;
            EXPECT_EQ(written("plot_kvr.gplot"), apart_script.substr(0, block));
            EXPECT_EQ(written("tec_twin_force_C_D.dat"), apart_later_tec);
            EXPECT_EQ(apart_later_tec.find("Fit p="), std::string::npos) << apart_later_tec;
            EXPECT_EQ(files(), (std::vector<std::string>{"plot_kvr.gplot", "table_twin_force.tex",
                                                         "tec_twin_force_C_D.dat", "twin_force.dat"}));
        }
    }
}

// A history written with decimal commas is read as today (a comma separates numbers, the values beyond the
// columns are ignored), but its first such line is named before the analysis, and the run goes on. Its
// shifted values leave too few lines in the first variable's window: that variable is left out with an
// ERROR line, so the run ends with the status of a missing output.
TEST_F(DrevaneProgram, DecimalCommasAreNamed) {
    std::string text = "# iteration, two residuals\n";
    for (int i = 1; i <= 8; ++i) text += std::to_string(i) + " " + std::to_string(i + 1) + ",5e-2 2,0e-3\n";
    write_text(work() / "comma.dat", text);
    const ProgramRun r = run({"comma.dat", "1", "auto"});
    EXPECT_EQ(r.status, 2) << r.err;
    const std::string expected =
        startup +
        "datafile  = comma.dat\nchanges   = No\nitbegin   = 1\ntolerance = Auto\nnvar      = 2\nvarnames  = No\n"
        "niter     = 8\n"
        " WARNING: comma.dat, data line 1: 5 values for 3 columns, the extra values are ignored (a decimal comma "
        "splits a number; write a decimal point)\n"
        "nskip     = 0\n";
    EXPECT_EQ(r.out.substr(0, expected.size()), expected);
    EXPECT_EQ(r.err, "");
}

// A history that holds a NUL byte (here inside a name) is refused before anything is read from it: the
// file and the line named, exit status 1, no output file.
TEST_F(DrevaneProgram, NulByteInTheHistory) {
    using namespace std::string_literals;
    write_text(work() / "nul_force.dat", "## x\n## Counter C_D C_\0L\n1 1.0 2.0\n2 1.5 2.5\n3 1.7 2.7\n"s);
    const ProgramRun r = run({"nul_force.dat", "1", "auto"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, startup + "datafile  = nul_force.dat\nchanges   = No\nitbegin   = 1\ntolerance = Auto\n"
                               " Error in nul_force.dat, line 2: NUL byte in a text file\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), std::vector<std::string>{"nul_force.dat"});
    EXPECT_FALSE(fs::exists(log()));
}

// An output that cannot be made costs that output: it is reported, the others are written, and the run
// ends with status 2. A folder in place of an output file; gnuplot that ends with an error status. A
// variable whose Tecplot file cannot be written is left out whole (no row, no plot).
TEST_F(DrevaneProgram, MissingOutputsEndWithStatusTwo) {
    copy_data("tower_moment.dat");
    const fs::path failing = base_path() / "failing";
    fs::create_directory(failing);
    write_text(failing / "gnuplot", "#!/bin/sh\nexit 1\n");
    fs::permissions(failing / "gnuplot", fs::perms::owner_all);
    struct Case {
        std::string what;
        std::string folder;  // in place of this output file, or empty
        fs::path bin;
        std::string message;                    // a line of standard output, or empty
        std::vector<std::string> made;          // outputs written all the same
    };
    const std::vector<Case> cases = {
        {"TeX table", "table_tower_moment.tex", bin(), " Error opening output file table_tower_moment.tex",
         {"plot_kvr.gplot", "tec_tower_moment_C_m.dat", "tec_tower_moment_N.dat"}},
        {"gnuplot script", "plot_kvr.gplot", bin(), " Error opening output file plot_kvr.gplot",
         {"table_tower_moment.tex", "tec_tower_moment_C_m.dat", "tec_tower_moment_N.dat"}},
        {"Tecplot file", "tec_tower_moment_N.dat", bin(), " ERROR: Cannot open tec_tower_moment_N.dat for output",
         {"plot_kvr.gplot", "table_tower_moment.tex", "tec_tower_moment_C_m.dat"}},
        {"gnuplot error status", "", failing, "",
         {"plot_kvr.gplot", "table_tower_moment.tex", "tec_tower_moment_C_m.dat", "tec_tower_moment_N.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : files()) {
            if (name != "tower_moment.dat") fs::remove_all(work() / name);
        }
        if (!c.folder.empty()) fs::create_directory(work() / c.folder);
        const ProgramRun r = run({"tower_moment.dat", "1040", "1e-6"}, "", c.bin.string());
        EXPECT_EQ(r.status, 2) << r.out;
        if (!c.message.empty()) {
            EXPECT_NE(r.out.find("\n" + c.message + "\n"), std::string::npos) << r.out;
        }
        for (const std::string& file : c.made) EXPECT_TRUE(fs::is_regular_file(work() / file)) << file;
        if (c.folder == "tec_tower_moment_N.dat") {
            // The variable left out has no row in the table and no plot commands; the other keeps both.
            EXPECT_EQ(written("table_tower_moment.tex").find("{N}"), std::string::npos);
            EXPECT_NE(written("table_tower_moment.tex").find("{C_m}"), std::string::npos);
            EXPECT_EQ(written("plot_kvr.gplot").find("tec_tower_moment_N.dat"), std::string::npos);
            EXPECT_NE(written("plot_kvr.gplot").find("tec_tower_moment_C_m.dat"), std::string::npos);
        }
    }
}

// A gnuplot script that cannot be written (a folder of its name: the open fails; a link to a full device:
// the close fails) makes no plot: the failure is reported once, at the header, gnuplot is not started, and a
// WARNING line in place of " Running gnuplot..." says so; the run ends with status 2. The screen report,
// the Tecplot files and the table are those of a normal run.
TEST_F(DrevaneProgram, ScriptThatCannotBeWrittenMakesNoPlots) {
    copy_data("tower_moment.dat");
    struct Case {
        std::string what;
        bool full_device;
        std::string code;
    };
    std::vector<Case> cases = {{"folder", false, "21"}};
    if (fs::exists("/dev/full")) cases.push_back({"full device", true, "28"});
    const std::string header = "Var It_no  n_it   dPhi_no dPhi_no_fit Error_it     %       p\n";
    const std::string running = " Running gnuplot...\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : files()) {
            if (name != "tower_moment.dat") fs::remove_all(work() / name);
        }
        if (c.full_device) {
            fs::create_symlink("/dev/full", work() / "plot_kvr.gplot");
        } else {
            fs::create_directory(work() / "plot_kvr.gplot");
        }
        const ProgramRun r = run({"tower_moment.dat", "1040", "1e-6"});
        EXPECT_EQ(r.status, 2);
        std::string expected = golden("tower_moment.out");
        ASSERT_TRUE(expected.ends_with(running));
        expected.replace(expected.size() - running.size(), running.size(),
                         " WARNING: plots not made: the gnuplot script plot_kvr.gplot could not be written\n");
        expected.insert(expected.find(header) + header.size(),
                        " Error opening output file plot_kvr.gplot\n Error code =          " + c.code + "\n");
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(fs::exists(log()));
        EXPECT_EQ(written("table_tower_moment.tex"), golden("tower_moment.tex"));
        EXPECT_EQ(written("tec_tower_moment_N.dat"), golden("tower_moment_N.tec"));
        EXPECT_EQ(written("tec_tower_moment_C_m.dat"), golden("tower_moment_C_m.tec"));
    }
}

// The lines of a text, each with its line feed.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1);
        lines.push_back(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

// A history of two variables over 160 iterations: 1 converges fast (its window ends at line 7, its Tecplot
// file holds some 5300 bytes), 2 slowly (its window ends at line 111, its file needs some 9400 bytes).
std::string two_speed_history() {
    std::string text = "# two quantities\n";
    for (int i = 1; i <= 160; ++i) {
        std::array<char, 80> line{};
        std::snprintf(line.data(), line.size(), "%d %.15e %.15e\n", i, 2.0 - std::pow(0.1, i), 1.0 - std::pow(0.9, i));
        text += line.data();
    }
    return text;
}

// Tecplot files that a filling disk cuts short (a file-size limit of 8192 bytes lets their first bytes through;
// the failure shows at a later write or at the close): the variable is left out whole, its screen row replaced
// by "ERROR: Cannot write to ...", no table row, no plot commands, and the run ends with status 2. The screen,
// table and script are otherwise those of the run without the limit, which writes every file whole.
TEST_F(DrevaneProgram, TecplotFileCutShortLeavesTheVariableOut) {
    write_text(work() / "speeds.dat", two_speed_history());
    const ProgramRun whole = run({"speeds.dat", "2", "1e-6"});
    EXPECT_EQ(whole.status, 0);
    const std::string whole_tec_1 = written("tec_speeds_1.dat");
    const std::vector<std::string> whole_out = lines_of(whole.out);
    const std::vector<std::string> whole_table = lines_of(written("table_speeds.tex"));
    const std::string whole_script = written("plot_kvr.gplot");
    ASSERT_LT(whole_tec_1.size(), 8192u);
    ASSERT_GT(fs::file_size(work() / "tec_speeds_2.dat"), 8192u);
    for (const std::string& name : files()) {
        if (name != "speeds.dat") fs::remove_all(work() / name);
    }

    const ProgramRun cut = run({"speeds.dat", "2", "1e-6"}, "", bin().string(), {}, {}, 8192);
    EXPECT_EQ(cut.status, 2);
    EXPECT_EQ(cut.err, "");
    std::vector<std::string> expected_out = whole_out;
    const auto row = std::find_if(expected_out.begin(), expected_out.end(),
                                  [](const std::string& line) { return line.starts_with("  2 "); });
    ASSERT_NE(row, expected_out.end()) << whole.out;
    *row = " ERROR: Cannot write to tec_speeds_2.dat\n";
    EXPECT_EQ(lines_of(cut.out), expected_out);
    EXPECT_EQ(written("tec_speeds_1.dat"), whole_tec_1);
    EXPECT_EQ(fs::file_size(work() / "tec_speeds_2.dat"), 8192u);  // what reached the file stays
    std::vector<std::string> expected_table = whole_table;
    ASSERT_EQ(expected_table.size(), 8u);
    ASSERT_TRUE(expected_table[5].starts_with("      \\ensuremath{2} & "));
    expected_table.erase(expected_table.begin() + 5);
    EXPECT_EQ(lines_of(written("table_speeds.tex")), expected_table);
    EXPECT_EQ(written("plot_kvr.gplot"), whole_script.substr(0, whole_script.find("set output \"gnu_speeds_2.png\"")));
    EXPECT_EQ(slurp(log()), "gnuplot [plot_kvr.gplot]\ngnuplot [plot_kvr.gplot]\n");
}

// The trial of a small disk: wing_forces.dat on a tmpfs of 48 KiB, which fills while the Tecplot files are
// written. Every variable is either reported as in a run on an ample disk (its screen row, its Tecplot file
// whole, its plot commands) or left out whole with "ERROR: Cannot write to ..." (no screen row, no plot
// commands); at least one is left out after the first bytes of its file reached the disk, and the run ends
// with status 2. Mounting needs privileges a test machine may lack: the test is skipped then.
TEST_F(DrevaneProgram, SmallDiskLeavesOutTheVariablesItCuts) {
    const AmpleRun ample_run = ample_wing_forces_run(bin().string());
    const ProgramRun& ample = ample_run.run;
    ASSERT_EQ(ample.status, 0);
    std::map<std::string, std::string> ample_files = ample_run.files;
    const std::string refused = work_on_small_disk("48k");
    if (!refused.empty()) GTEST_SKIP() << refused;
    const fs::path small = work();
    const ProgramRun r = run({"wing_forces.dat", "500", "auto"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    const std::string script = slurp(small / "plot_kvr.gplot");
    int left_out = 0;
    int cut_short = 0;  // left out with the first bytes of its file written
    for (const std::string& name : {std::string("X"), std::string("Z"), std::string("M")}) {
        SCOPED_TRACE(name);
        const std::string tec = "tec_wing_forces_" + name + ".dat";
        const bool cut = r.out.find("\n ERROR: Cannot write to " + tec + "\n") != std::string::npos;
        const std::size_t number = std::string("XZM").find(name) + 1;
        const std::string row_start = "\n  " + std::to_string(number) + "  ";
        if (cut) {
            ++left_out;
            if (fs::file_size(small / tec) > 0) ++cut_short;
            EXPECT_EQ(r.out.find(row_start), std::string::npos) << r.out;
            EXPECT_EQ(script.find(tec), std::string::npos);
        } else {
            const std::size_t at = ample.out.find(row_start);
            ASSERT_NE(at, std::string::npos);
            const std::string row = ample.out.substr(at, ample.out.find('\n', at + 1) - at + 1);
            EXPECT_NE(r.out.find(row), std::string::npos) << r.out;
            EXPECT_EQ(slurp(small / tec), ample_files[tec]);
            EXPECT_NE(script.find(tec), std::string::npos);
        }
    }
    EXPECT_GE(left_out, 1) << r.out;
    EXPECT_GE(cut_short, 1) << r.out;
}

// gnuplot that leaves plots missing, empty or cut in half (as a full disk leaves them): each is named in a
// WARNING line after " Running gnuplot...", in the script's order, and the run ends with status 2. The plots
// are looked at whatever way gnuplot ended: with status 0 (it need not report a full disk), with an error
// status or by a signal (it may have stopped before a plot or inside one); after an error the run ends with
// status 2 also when every plot is whole. The screen report, the Tecplot files and the table are those of the
// normal run.
TEST_F(DrevaneProgram, PlotsLeftMissingEmptyOrCutAreNotMade) {
    copy_data("tower_moment.dat");
    const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\0IEND\xae\x42\x60\x82"s;
    const std::string n_cut = " WARNING: plot gnu_tower_moment_N.png not made: gnuplot left it cut short\n";
    const std::string n_empty = " WARNING: plot gnu_tower_moment_N.png not made: gnuplot left it empty\n";
    const std::string n_missing = " WARNING: plot gnu_tower_moment_N.png not made: gnuplot did not write it\n";
    const std::string c_m_cut = " WARNING: plot gnu_tower_moment_C_m.png not made: gnuplot left it cut short\n";
    const std::string c_m_empty = " WARNING: plot gnu_tower_moment_C_m.png not made: gnuplot left it empty\n";
    const std::string c_m_missing = " WARNING: plot gnu_tower_moment_C_m.png not made: gnuplot did not write it\n";
    struct Case {
        std::string n_how, c_m_how;  // what gnuplot leaves of the plots of N and C_m: whole, missing, empty, half
        std::string end;             // the stand-in's last command
        std::string warnings;
    };
    const std::vector<Case> cases = {
        {"half", "whole", "exit 0", n_cut},
        {"whole", "empty", "exit 0", c_m_empty},
        {"empty", "missing", "exit 0", n_empty + c_m_missing},
        {"whole", "whole", "exit 1", ""},
        {"half", "missing", "exit 1", n_cut + c_m_missing},
        {"whole", "half", "exit 3", c_m_cut},
        {"empty", "whole", "exit 1", n_empty},
        {"missing", "missing", "exit 1", n_missing + c_m_missing},
        {"whole", "whole", "kill -KILL $$", ""},
        {"half", "empty", "kill -KILL $$", n_cut + c_m_empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n_how + " " + c.c_m_how + ", " + c.end);
        for (const std::string& name : files()) {
            if (name != "tower_moment.dat") fs::remove_all(work() / name);
        }
        // Whole plots as the normal stand-in makes them, then each left as the case says.
        const fs::path gnuplot = bin() / "gnuplot";
        std::string leave;
        for (const auto& [how, plot] : {std::pair{c.n_how, std::string("gnu_tower_moment_N.png")},
                                        std::pair{c.c_m_how, std::string("gnu_tower_moment_C_m.png")}}) {
            if (how == "missing") leave += "/bin/rm -f " + plot + "\n";
            if (how == "empty") leave += ": > " + plot + "\n";
            if (how == "half") leave += "printf '\\211PNG\\r\\n\\032\\n\\0\\0' > " + plot + "\n";
        }
        write_text(gnuplot, "#!/bin/sh\n" + make_plots + leave + c.end + "\n");
        fs::permissions(gnuplot, fs::perms::owner_all);
        const ProgramRun r = run({"tower_moment.dat", "1040", "1e-6"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, golden("tower_moment.out") + c.warnings);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(written("table_tower_moment.tex"), golden("tower_moment.tex"));
        EXPECT_EQ(written("tec_tower_moment_N.dat"), golden("tower_moment_N.tec"));
        EXPECT_EQ(written("tec_tower_moment_C_m.dat"), golden("tower_moment_C_m.tec"));
        EXPECT_EQ(written("plot_kvr.gplot"), golden("tower_moment.gplot"));
        if (c.n_how == "whole") {
            EXPECT_EQ(written("gnu_tower_moment_N.png"), png);
        }
        if (c.c_m_how == "whole") {
            EXPECT_EQ(written("gnu_tower_moment_C_m.png"), png);
        }
    }
}

// The trial of a small disk with the real gnuplot: wing_forces.dat on a tmpfs of 100 KiB, the screen report
// written elsewhere. The Tecplot files and the table fit and are those of a run on an ample disk; the disk
// fills while gnuplot writes its plots, every plot it could not write whole is named with what it was left
// as, and the run ends with status 2. Mounting needs privileges a test machine may lack: the test is skipped
// then.
TEST_F(DrevaneProgram, SmallDiskWithTheRealGnuplot) {
#ifndef VELKOR_GNUPLOT
    GTEST_SKIP() << "gnuplot is not installed";
#else
    const std::string path = fs::path(VELKOR_GNUPLOT).parent_path().string() + ":/usr/bin:/bin";
    const AmpleRun ample_run = ample_wing_forces_run(path);
    const ProgramRun& ample = ample_run.run;
    ASSERT_EQ(ample.status, 0);
    std::map<std::string, std::string> ample_files = ample_run.files;
    const std::string refused = work_on_small_disk("100k");
    if (!refused.empty()) GTEST_SKIP() << refused;
    const fs::path small = work();
    const fs::path screen = base_path() / "screen.txt";
    const ProgramRun r = run({"wing_forces.dat", "500", "auto"}, "", path, screen);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    for (const std::string file : {"table_wing_forces.tex", "tec_wing_forces_X.dat", "tec_wing_forces_Z.dat",
                                    "tec_wing_forces_M.dat", "plot_kvr.gplot"}) {
        EXPECT_EQ(written(file), ample_files[file]) << file;
    }
    // The screen is the ample run's, with a line for each plot that is not the ample run's, in the script's
    // order.
    std::string expected = ample.out;
    int not_made = 0;
    for (const std::string name : {"X", "Z", "M"}) {
        const std::string plot = "gnu_wing_forces_" + name + ".png";
        const std::string fault = fault_left(small / plot, ample_files[plot]);
        if (fault.empty()) continue;
        ++not_made;
        expected += " WARNING: plot " + plot + " not made: gnuplot " + fault + "\n";
    }
    EXPECT_GE(not_made, 1);
    EXPECT_EQ(mask_compiler(slurp(screen)), expected);
#endif
}

// A variable left out with an ERROR line (too few data lines from it_0 on) is an output the run should have
// made: the run ends with status 2, and the other variables' outputs are made as always.
TEST_F(DrevaneProgram, AVariableLeftOutWithAnErrorEndsWithStatusTwo) {
    fs::copy_file(fs::path(DREVANE_EXAMPLES_DIR) / "wing_forces.dat", work() / "wing_forces.dat");
    const ProgramRun r = run({"wing_forces.dat", "2950", "auto"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("\n ERROR: number of iterations is too small for variable M\n"
                         "nskip      = 294\niend       = 293\niend-nskip = -1\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("for variable X"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), (std::vector<std::string>{"gnu_wing_forces_X.png", "gnu_wing_forces_Z.png", "plot_kvr.gplot",
                                                 "table_wing_forces.tex", "tec_wing_forces_X.dat",
                                                 "tec_wing_forces_Z.dat", "wing_forces.dat"}));
    EXPECT_NE(written("table_wing_forces.tex").find("{Z}"), std::string::npos);
    EXPECT_EQ(written("plot_kvr.gplot").find("tec_wing_forces_M.dat"), std::string::npos);
    EXPECT_EQ(slurp(log()), "gnuplot [plot_kvr.gplot]\n");

    // Every variable left out: an empty table, no Tecplot file, and the same status.
    const ProgramRun none = run({"wing_forces.dat", "2990", "auto"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.out.find(" ERROR: number of iterations is too small for variable X\n"), std::string::npos);
}

// A screen report that standard output cannot take (a full disk) is a lost output: status 2, with a line
// on standard error; the files are written as always.
TEST_F(DrevaneProgram, ScreenReportThatCannotBeWritten) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    copy_data("tower_moment.dat");
    const ProgramRun r = run({"tower_moment.dat", "1040", "1e-6"}, "", bin().string(), "/dev/full");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, " Error: standard output could not be written: the screen report is incomplete\n");
    EXPECT_EQ(written("table_tower_moment.tex"), golden("tower_moment.tex"));
    EXPECT_EQ(written("tec_tower_moment_C_m.dat"), golden("tower_moment_C_m.tec"));
    EXPECT_EQ(slurp(log()), "gnuplot [plot_kvr.gplot]\n");

    // The help text too; a run that stops after an error message keeps its status 1.
    EXPECT_EQ(run({"-h"}, "", bin().string(), "/dev/full").status, 2);
    EXPECT_EQ(run({"nothere.dat", "1", "auto"}, "", bin().string(), "/dev/full").status, 1);
}

// A standard stream that is closed when the program starts is opened on the null device, so no file of the
// run takes its number: a closed standard output is a screen report that could not be written (status 2
// and the line on standard error, the files as always); a closed standard input ends at the first prompt.
TEST_F(DrevaneProgram, ClosedStandardStreams) {
    copy_data("tower_moment.dat");
    const std::string lost = " Error: standard output could not be written: the screen report is incomplete\n";
    struct Case {
        std::string what;
        std::vector<int> closed;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"standard output", {1}, {"tower_moment.dat", "1040", "1e-6"}, 2, "", lost},
        {"standard input and error", {0, 2}, {"tower_moment.dat", "1040", "1e-6"}, 0, golden("tower_moment.out"), ""},
        {"standard input at a prompt", {0}, {"tower_moment.dat", "1040"}, 1, startup + "Enter tolerance (or auto)\n",
         "drevane: standard input ended at the prompt \"Enter tolerance (or auto)\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : files()) {
            if (name != "tower_moment.dat") fs::remove_all(work() / name);
        }
        fs::remove(log());
        const ProgramRun r = run(c.args, "", bin().string(), {}, c.closed);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        if (c.status == 1) {
            EXPECT_EQ(files(), std::vector<std::string>{"tower_moment.dat"});
            continue;
        }
        expect_tower_moment_files();
    }
}

// gnuplot that cannot be run ends the program with exit status 124 after every output is complete.
TEST_F(DrevaneProgram, GnuplotMissing) {
    copy_data("tower_moment.dat");
    fs::create_directory(base_path() / "empty");
    const ProgramRun r = run({"tower_moment.dat", "1040", "1e-6"}, "", (base_path() / "empty").string());
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.out, golden("tower_moment.out"));
    EXPECT_NE(r.err.find("gnuplot"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(written("table_tower_moment.tex"), golden("tower_moment.tex"));
    EXPECT_EQ(written("tec_tower_moment_C_m.dat"), golden("tower_moment_C_m.tec"));
}

// A history of forces whose header names a variable a/../../x (and b/c, and a solver name): in every file
// name the "/" is written "div", so the files stay in the working folder although it holds folders that the
// name as it stands would lead out through (tec_<root>_a/../../x.dat is ../x.dat). The labels keep the "/"
// on the screen, in the Tecplot file, the table and the plot. A variable whose Tecplot file cannot be
// opened (a folder of that name) is reported with the file name tried. The plots are made through the real
// gnuplot too when it is installed.
TEST_F(DrevaneProgram, NamesWithSlashesStayInTheWorkingFolder) {
    write_text(work() / "hull_force.dat",
               "## Hull forces\n"
               "## Counter a/../../x b/c ForceTotalX\n"
               " 10  1.500000000000000e+00  2.300000000000000e+00  2.600000000000000e+00\n"
               " 20  1.250000000000000e+00  2.090000000000000e+00  2.840000000000000e+00\n"
               " 30  1.125000000000000e+00  2.027000000000000e+00  2.936000000000000e+00\n"
               " 40  1.062500000000000e+00  2.008100000000000e+00  2.974400000000000e+00\n"
               " 50  1.031250000000000e+00  2.002430000000000e+00  2.989760000000000e+00\n"
               " 60  1.015625000000000e+00  2.000729000000000e+00  2.995904000000000e+00\n"
               " 70  1.007812500000000e+00  2.000218700000000e+00  2.998361600000000e+00\n"
               " 80  1.003906250000000e+00  2.000065610000000e+00  2.999344640000000e+00\n"
               " 90  1.001953125000000e+00  2.000019683000000e+00  2.999737856000000e+00\n"
               " 100  1.000976562500000e+00  2.000005904900000e+00  2.999895142400000e+00\n"
               " 110  1.000488281250000e+00  2.000001771470000e+00  2.999958056960000e+00\n"
               " 120  1.000244140625000e+00  2.000000531441000e+00  2.999983222784000e+00\n");
    const std::vector<std::string> folders = {"a", "gnu_hull_force_a", "tec_hull_force_a", "tec_hull_force_bdivc.dat"};
    for (const std::string& folder : folders) fs::create_directory(work() / folder);
    auto outside = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(base_path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> base_files = {"bin", "gnuplot.log", "stderr.txt", "stdin.txt", "stdout.txt", "work"};

    // The tolerance 1 lies above every change: each variable's warning names it. The variable whose Tecplot
    // file cannot be written is left out, and the run ends with the status of a missing output.
    const ProgramRun r = run({"hull_force.dat", "20", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, startup +
                         "datafile  = hull_force.dat\n"
                         "changes   = No\n"
                         "itbegin   = 20\n"
                         "tolerance =  0.100E+01\n"
                         "nvar      = 3\n"
                         "varnames  = Yes\n"
                         "niter     = 12\n"
                         "nskip     = 1\n"
                         "\n"
                         "Var It_no  n_it   dPhi_no dPhi_no_fit Error_it     %       p\n"
                         "\n"
                         "WARNING: tolerance level too high for current changes in variable a/../../x\n"
                         "         Switching to Auto tolerance level...\n"
                         "\n"
                         "  1   120    11  2.44E-05    2.44E-05  4.9E-05 0.005  -0.301\n"
                         "\n"
                         "WARNING: tolerance level too high for current changes in variable b/c\n"
                         "         Switching to Auto tolerance level...\n"
                         "\n"
                         " ERROR: Cannot open tec_hull_force_bdivc.dat for output\n"
                         "\n"
                         "WARNING: tolerance level too high for current changes in variable X\n"
                         "         Switching to Auto tolerance level...\n"
                         "\n"
                         "  3   120    11  2.52E-06    2.52E-06  4.2E-06 0.000  -0.398\n"
                         " Running gnuplot...\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), (std::vector<std::string>{"a", "gnu_hull_force_X.png", "gnu_hull_force_a",
                                                 "gnu_hull_force_adiv..div..divx.png", "hull_force.dat",
                                                 "plot_kvr.gplot", "table_hull_force.tex", "tec_hull_force_X.dat",
                                                 "tec_hull_force_a", "tec_hull_force_adiv..div..divx.dat",
                                                 "tec_hull_force_bdivc.dat"}));
    for (const std::string& folder : folders) EXPECT_TRUE(fs::is_empty(work() / folder)) << folder;
    EXPECT_EQ(outside(), base_files);

    const std::string tecplot = written("tec_hull_force_adiv..div..divx.dat");
    EXPECT_EQ(tecplot.substr(0, tecplot.find('\n')), " variables= \"iteration\" \"<greek>D</greek>a/../../x\"");
    EXPECT_EQ(written("table_hull_force.tex"),
              "    \\begin{tabular}{|l|r|r|}\n"
              "      \\hline\n"
              "      Item & $\\phi_{i}$ & $\\delta$ \\\\\n"
              "      \\hline\n"
              "      \\ensuremath{a/../../x} & $1.00 \\times 10^{+0}$ & $ 0.005\\%$ \\\\\n"
              "      \\ensuremath{X} & $3.00 \\times 10^{+0}$ & $ 0.000\\%$ \\\\\n"
              "      \\hline\n"
              "    \\end{tabular}\n");
    const std::string script = written("plot_kvr.gplot");
    const std::size_t blocks = script.find("set output");
    ASSERT_NE(blocks, std::string::npos) << script;
    EXPECT_EQ(script.substr(blocks),
              "set output \"gnu_hull_force_adiv..div..divx.png\"\n"
              "set xrange [0:*]\n"
              "set ylabel '{d}a/../../x' offset 1,0\n"
              "\n"
              "plot \"tec_hull_force_adiv..div..divx.dat\" every :::0::0 u 1:2 w l ls 1 title 'Data', \\\n"
              "  \"tec_hull_force_adiv..div..divx.dat\" every :::1::1 u 1:2 w l ls 3 title 'Fit, U=0.005%' \n"
              "\n"
              "set output \"gnu_hull_force_X.png\"\n"
              "set xrange [0:*]\n"
              "set ylabel '{d}X' offset 1,0\n"
              "\n"
              "plot \"tec_hull_force_X.dat\" every :::0::0 u 1:2 w l ls 1 title 'Data', \\\n"
              "  \"tec_hull_force_X.dat\" every :::1::1 u 1:2 w l ls 3 title 'Fit, U=0.000%' \n"
              "\n");
    EXPECT_EQ(slurp(log()), "gnuplot [plot_kvr.gplot]\n");

#ifdef VELKOR_GNUPLOT
    const std::string path = fs::path(VELKOR_GNUPLOT).parent_path().string() + ":/usr/bin:/bin";
    const ProgramRun real = run({"hull_force.dat", "20", "1"}, "", path);
    EXPECT_EQ(real.status, 2);
    EXPECT_EQ(real.err, "") << "gnuplot reported: " << real.err;
    for (const std::string plot : {"gnu_hull_force_adiv..div..divx.png", "gnu_hull_force_X.png"}) {
        EXPECT_EQ(written(plot).substr(0, 8), "\x89PNG\r\n\x1a\n") << plot;
    }
    for (const std::string& folder : folders) EXPECT_TRUE(fs::is_empty(work() / folder)) << folder;
    EXPECT_EQ(outside(), base_files);
#endif
}

// The bundled examples, run as the README shows, through the real gnuplot: every plot is made.
TEST_F(DrevaneProgram, ExamplesThroughGnuplot) {
#ifndef VELKOR_GNUPLOT
    GTEST_SKIP() << "gnuplot is not installed";
#else
    for (const auto& e : fs::directory_iterator(DREVANE_EXAMPLES_DIR)) fs::copy_file(e.path(), work() / e.path().filename());
    const std::string path = fs::path(VELKOR_GNUPLOT).parent_path().string() + ":/usr/bin:/bin";
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::vector<std::string> plots;
    };
    const std::vector<Case> cases = {
        {{"wing_forces.dat", "500", "auto"}, "example_wing_forces.out",
         {"gnu_wing_forces_M.png", "gnu_wing_forces_X.png", "gnu_wing_forces_Z.png"}},
        {{"wing_residual_changes", "100", "1e-7"}, "example_wing_residual_changes.out",
         {"gnu_wing_residual_changes_L_2(p).png", "gnu_wing_residual_changes_L_2(u).png",
          "gnu_wing_residual_changes_L_\\infty(\\omega).png", "gnu_wing_residual_changes_L_\\infty(u).png"}},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run(c.args, "", path);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, golden(c.out));
        EXPECT_EQ(r.err, "") << "gnuplot reported: " << r.err;
        std::vector<std::string> plots;
        for (const std::string& name : files()) {
            if (name.rfind("gnu_" + c.args[0].substr(0, c.args[0].find('.')) + "_", 0) == 0) plots.push_back(name);
        }
        EXPECT_EQ(plots, c.plots);
        for (const std::string& plot : plots) EXPECT_EQ(written(plot).substr(0, 8), "\x89PNG\r\n\x1a\n") << plot;
    }
#endif
}

}  // namespace
}  // namespace velkor
