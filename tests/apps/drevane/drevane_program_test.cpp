// End-to-end runs of the built drevane program: arguments, prompts, standard output, exit status and every
// file it writes, in a fresh working directory. gnuplot is a stand-in on a private PATH that logs its call;
// the bundled examples are run once through the real gnuplot when it is installed.
#include "../../io/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velkor {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDir;
using testing_support::slurp;
using testing_support::write_text;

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

class DrevaneProgram : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(work());
        fs::create_directory(bin());
        // Logs its arguments, each in brackets.
        const fs::path gnuplot = bin() / "gnuplot";
        write_text(gnuplot, "#!/bin/sh\n{ printf '%s' gnuplot; for a in \"$@\"; do printf ' [%s]' \"$a\"; done;"
                            " printf '\\n'; } >> '" + log().string() + "'\n");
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

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(work())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs drevane in the working directory with the arguments, the text on standard input and PATH; the
    // environment is the test's own otherwise, without GDFONTPATH.
    ProgramRun run(const std::vector<std::string>& args, const std::string& input, const std::string& path) const {
        const fs::path in = base_ / "stdin.txt";
        const fs::path out = base_ / "stdout.txt";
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
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(94);
        }
        ProgramRun r;
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
        r.out = mask_compiler(slurp(out));
        r.err = slurp(err);
        return r;
    }
    ProgramRun run(const std::vector<std::string>& args, const std::string& input = "") const {
        return run(args, input, bin().string());
    }

private:
    ScratchDir base_{"drevane"};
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
    EXPECT_EQ(files(), (std::vector<std::string>{"plot_kvr.gplot", "table_tower_moment.tex", "tec_tower_moment_C_m.dat",
                                                 "tec_tower_moment_N.dat", "tower_moment.dat"}));
    EXPECT_EQ(written("tec_tower_moment_N.dat"), golden("tower_moment_N.tec"));
    EXPECT_EQ(written("tec_tower_moment_C_m.dat"), golden("tower_moment_C_m.tec"));
    EXPECT_EQ(written("table_tower_moment.tex"), golden("tower_moment.tex"));
    EXPECT_EQ(written("plot_kvr.gplot"), golden("tower_moment.gplot"));
    EXPECT_EQ(slurp(log()), "gnuplot [plot_kvr.gplot]\n");
}

// A residual-change history answered at the prompts: the file name without its ".dat", a blank answer
// line before it_0, auto mode. Its labels hold backslashes, in file names and plot commands.
TEST_F(DrevaneProgram, AnswersAtThePrompts) {
    copy_data("pump_residual_change.dat");
    const ProgramRun r = run({}, "pump_residual_change\n\n 3\nauto\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, golden("pump_residual_change.out"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), (std::vector<std::string>{"plot_kvr.gplot", "pump_residual_change.dat",
                                                 "table_pump_residual_change.tex",
                                                 "tec_pump_residual_change_L_2(p).dat",
                                                 "tec_pump_residual_change_L_\\infty(u).dat"}));
    EXPECT_EQ(written("tec_pump_residual_change_L_2(p).dat"), golden("pump_residual_change_L2p.tec"));
    EXPECT_EQ(written("tec_pump_residual_change_L_\\infty(u).dat"), golden("pump_residual_change_Linfu.tec"));
    EXPECT_EQ(written("table_pump_residual_change.tex"), golden("pump_residual_change.tex"));
    EXPECT_EQ(written("plot_kvr.gplot"), golden("pump_residual_change.gplot"));
    EXPECT_EQ(slurp(log()), "gnuplot [plot_kvr.gplot]\n");
}

// Ends before any output file, each with exit status 1: a missing file or a start past the history (the
// message on standard output), an answer or a data line that is not a number (one line on standard error,
// nothing more on standard output).
TEST_F(DrevaneProgram, EndsBeforeTheAnalysis) {
    copy_data("history.dat");
    copy_data("bad_line.dat");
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
         "drevane: standard input, starting iteration number: \"5th\" is not an integer\n"},
        {"input ends", {"history"}, "5\n", 1, "Enter starting iteration number\nEnter tolerance (or auto)\n",
         "drevane: standard input ended at the prompt \"Enter tolerance (or auto)\"\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, startup + c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(files(), (std::vector<std::string>{"bad_line.dat", "history.dat"})) << c.what;
    }
    EXPECT_FALSE(fs::exists(log()));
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
