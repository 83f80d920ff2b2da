#include "apps/drevane/drevane_history.h"

#include "io/io.h"
#include "../../io/capture.h"
#include "../../io/work_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::capture_stdout;
using testing_support::WorkDir;

void write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

struct Outcome {
    RunStatus status = RunStatus::go_on;
    std::string out;
    std::string error;
    DrevaneRun run;
};

Outcome arguments(const std::vector<std::string>& args, const std::string& input) {
    Outcome o;
    std::istringstream in(input);
    o.out = capture_stdout([&] { o.status = drevane_arguments(args, in, o.run, o.error); });
    return o;
}

// Writes the history file and reads it, the data file name and root set as the arguments set them.
Outcome history(const std::string& name, const std::string& text) {
    write(name, text);
    Outcome o = arguments({name, "1", "auto"}, "");
    EXPECT_EQ(o.status, RunStatus::go_on) << o.out;
    o.out = capture_stdout([&] { o.status = drevane_read_history(o.run, o.error); });
    return o;
}

const std::string usage =
    "usage: drevane <datafile> <it_0> <tolerance>\n"
    "\n"
    "<datafile>:  name of the input data file\n"
    "<it_0>:      starting iteration number\n"
    "<tolerance>: tolerance level (real value or \"auto\")\n"
    "\n";

TEST(DrevaneArguments, HelpWordsPrintTheUsageAndStop) {
    EXPECT_EQ(drevane_usage_text(), usage);
    EXPECT_EQ(std::string("<tolerance>: tolerance level (real value or \"auto\")").size(), 51u);
    struct Case {
        std::string word;
        bool help;
    };
    const std::vector<Case> cases = {
        {"-?", true},   {"-h", true},   {"-H", true},    {"--help", true}, {"--HeLp  ", true},
        {"/h", true},   {"/?", true},   {" -h", false},  {"-help", false}, {"help", false},
        {"/help", false}, {"-", false},
    };
    for (const Case& c : cases) EXPECT_EQ(drevane_help_word(c.word), c.help) << "[" << c.word << "]";

    // The help word is looked at before the data file: none needs to exist, nothing is read.
    const WorkDir dir;
    const Outcome o = arguments({"/?", "5", "auto"}, "never read\n");
    EXPECT_EQ(o.status, RunStatus::done);
    EXPECT_EQ(o.out, usage);
}

TEST(DrevaneArguments, CommandLineValuesAndEchoLines) {
    const WorkDir dir;
    write("hist.dat", "1 1.0\n");
    write("Residual_Change.dat", "1 1.0\n");
    struct Case {
        std::vector<std::string> args;
        std::int32_t itbegin;
        bool auto_mode;
        double tolerance;
        std::string echo;  // changes, itbegin and tolerance lines
    };
    const std::vector<Case> cases = {
        {{"hist.dat", "100", "1e-6"}, 100, false, 1e-6,
         "changes   = No\nitbegin   = 100\ntolerance =  0.100E-05\n"},
        {{"hist.dat", "-5", "AUTO"}, -5, true, tiny_value, "changes   = No\nitbegin   = -5\ntolerance = Auto\n"},
        {{"hist.dat", "7", "auto  "}, 7, true, tiny_value, "changes   = No\nitbegin   = 7\ntolerance = Auto\n"},
        {{"hist.dat", "16777217", "1.5d-3"}, 16777216, false, 1.5e-3,
         "changes   = No\nitbegin   = 16777216\ntolerance =  0.150E-02\n"},
        // The root name, in any case, says whether the history holds changes.
        {{"Residual_Change.dat", "3", "auto"}, 3, true, tiny_value,
         "changes   = Yes\nitbegin   = 3\ntolerance = Auto\n"},
        // A whole text that is one number keeps the value it has always had; blanks around it do not count.
        {{"hist.dat", "1.5", " auto"}, 2, true, tiny_value, "changes   = No\nitbegin   = 2\ntolerance = Auto\n"},
        {{"hist.dat", " 5e2 ", "\t1e-7 "}, 500, false, 1e-7,
         "changes   = No\nitbegin   = 500\ntolerance =  0.100E-06\n"},
        // A line end (a script saved with CR LF) is a blank too, for numbers and auto alike.
        {{"hist.dat", "5\r", "auto\r"}, 5, true, tiny_value, "changes   = No\nitbegin   = 5\ntolerance = Auto\n"},
        // A number longer than 100 characters is read whole.
        {{"hist.dat", std::string(150, '0') + "7", "0." + std::string(120, '0') + "1e121"}, 7, false, 1.0,
         "changes   = No\nitbegin   = 7\ntolerance =  0.100E+01\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = arguments(c.args, "");
        EXPECT_EQ(o.status, RunStatus::go_on);
        EXPECT_EQ(o.out, "datafile  = " + c.args[0] + "\n" + c.echo);
        EXPECT_EQ(o.run.itbegin, c.itbegin) << c.args[1];
        EXPECT_EQ(o.run.auto_mode, c.auto_mode) << c.args[2];
        EXPECT_EQ(o.run.tolerance, c.tolerance) << c.args[2];
    }
    const Outcome o = arguments({"Residual_Change.dat", "1", "auto"}, "");
    EXPECT_EQ(o.run.root, "Residual_Change");
    EXPECT_TRUE(o.run.changes);
}

// Arguments after the third are named, each in a WARNING line before any prompt, echo or error line, and
// not used; a help word as the first argument gives the usage text alone.
TEST(DrevaneArguments, ArgumentsAfterTheThirdAreNamed) {
    const WorkDir dir;
    write("hist.dat", "1 1.0\n");
    const auto warning = [](const std::string& argument) {
        return " WARNING: argument \"" + argument +
               "\" is not used (drevane takes a data file, it_0 and a tolerance)\n";
    };
    const std::string echo = "datafile  = hist.dat\nchanges   = No\nitbegin   = 1\ntolerance =  0.200E+01\n";
    struct Case {
        std::vector<std::string> args;
        std::string input;
        RunStatus status;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"hist.dat", "1", "2", "3"}, "", RunStatus::go_on, warning("3") + echo},
        {{"hist.dat", "1", "2", "extra", "", " -h "}, "", RunStatus::go_on,
         warning("extra") + warning("") + warning(" -h ") + echo},
        {{"", "", "", "x"}, "hist.dat\n1\n2\n", RunStatus::go_on,
         warning("x") + "Enter data file name\nEnter starting iteration number\nEnter tolerance (or auto)\n" + echo},
        {{"nothere", "1", "2", "x"}, "", RunStatus::error, warning("x") + "Error: datafile nothere does not exist\n"},
        {{"hist.dat", "1", "2,5", "x"}, "", RunStatus::error,
         warning("x") + " ERROR: tolerance \"2,5\" is neither a number nor auto\n"},
        {{"--help", "1", "2", "x"}, "", RunStatus::done, usage},
    };
    for (const Case& c : cases) {
        const Outcome o = arguments(c.args, c.input);
        EXPECT_EQ(o.status, c.status) << c.args[3];
        EXPECT_EQ(o.out, c.out) << c.args[3];
        if (c.status == RunStatus::go_on) {
            EXPECT_EQ(o.run.itbegin, 1);
            EXPECT_EQ(o.run.tolerance, 2.0);
        }
    }
}

// An it_0 argument that gives no integer, and a tolerance argument that is neither a number nor auto, are
// refused with their text before any echo line: the run would otherwise use 0 in their place.
TEST(DrevaneArguments, ArgumentsThatAreNotNumbers) {
    const WorkDir dir;
    write("hist.dat", "1 1.0\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"hist.dat", "x", "abc"}, " ERROR: it_0 \"x\" is not a number\n"},
        {{"hist.dat", "500x", "auto"}, " ERROR: it_0 \"500x\" is not a number\n"},
        {{"hist.dat", ";5", "auto"}, " ERROR: it_0 \";5\" is not a number\n"},
        {{"hist.dat", "3e9", "auto"}, " ERROR: it_0 \"3e9\" is beyond the integer range\n"},
        {{"hist.dat", "7", "abc"}, " ERROR: tolerance \"abc\" is neither a number nor auto\n"},
        {{"hist.dat", "7", "atuo"}, " ERROR: tolerance \"atuo\" is neither a number nor auto\n"},
        {{"hist.dat", "7", "1e-7x"}, " ERROR: tolerance \"1e-7x\" is neither a number nor auto\n"},
        // Texts of which only a part is a number: a comma, blank or slash ends it, ";" and braces are no
        // rule here, and no text is cut to its first 100 characters.
        {{"hist.dat", "500", "1,5e-3"}, " ERROR: tolerance \"1,5e-3\" is neither a number nor auto\n"},
        {{"hist.dat", "7", "auto,1"}, " ERROR: tolerance \"auto,1\" is neither a number nor auto\n"},
        {{"hist.dat", "7", "1e-7 auto"}, " ERROR: tolerance \"1e-7 auto\" is neither a number nor auto\n"},
        {{"hist.dat", "1,5", "auto"}, " ERROR: it_0 \"1,5\" is not a number\n"},
        {{"hist.dat", "1/2", "auto"}, " ERROR: it_0 \"1/2\" is not a number\n"},
        {{"hist.dat", "5;abc", "auto"}, " ERROR: it_0 \"5;abc\" is not a number\n"},
        {{"hist.dat", "{5}", "auto"}, " ERROR: it_0 \"{5}\" is not a number\n"},
        {{"hist.dat", "/", "auto"}, " ERROR: it_0 \"/\" is not a number\n"},
        {{"hist.dat", " 500 x ", "auto"}, " ERROR: it_0 \"500 x\" is not a number\n"},
        {{"hist.dat", std::string(100, '0') + "abc", "auto"},
         " ERROR: it_0 \"" + std::string(100, '0') + "abc\" is not a number\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = arguments(c.args, "never read\n");
        EXPECT_EQ(o.status, RunStatus::error) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(o.out, c.message);
        EXPECT_EQ(o.error, "");
    }
}

// Missing and blank arguments are asked for in the order file, it_0, tolerance; it_0 and the tolerance
// only once the data file is found.
TEST(DrevaneArguments, PromptsForMissingArguments) {
    const WorkDir dir;
    write("hist.dat", "1 1.0\n");
    write("hist", "1 1.0\n");
    write("case.dat", "1 1.0\n");
    const std::string long_name(100, 'n');
    write(long_name + ".dat", "1 1.0\n");

    const Outcome all = arguments({}, "hist.dat\n250\n1e-4\n");
    EXPECT_EQ(all.status, RunStatus::go_on);
    EXPECT_EQ(all.out,
              "Enter data file name\nEnter starting iteration number\nEnter tolerance (or auto)\n"
              "datafile  = hist.dat\nchanges   = No\nitbegin   = 250\ntolerance =  0.100E-03\n");

    const Outcome blank_args = arguments({"", "  ", "\t"}, "hist.dat\n3\nauto\n");
    const std::string prompts = "Enter data file name\nEnter starting iteration number\nEnter tolerance (or auto)\n";
    EXPECT_EQ(blank_args.out.substr(0, prompts.size()), prompts);

    const Outcome missing = arguments({}, "nothere\n5\nauto\n");
    EXPECT_EQ(missing.status, RunStatus::error);
    EXPECT_EQ(missing.out, "Enter data file name\nError: datafile nothere does not exist\n");
    const Outcome missing_arg = arguments({"nothere  ", "5", "auto"}, "");
    EXPECT_EQ(missing_arg.out, "Error: datafile nothere does not exist\n");

    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string datafile;
        std::int32_t itbegin;
        double tolerance;
    };
    const std::vector<Case> cases = {
        // A name without its extension finds name.dat; a name that exists is taken as it stands.
        {{"case", "1", "2"}, "", "case.dat", 1, 2.0},
        {{"hist", "1", "2"}, "", "hist", 1, 2.0},
        {{}, "case\r\n1\n2\n", "case.dat", 1, 2.0},
        // An answered name is taken whole, however long.
        {{}, long_name + "\n1\n2\n", long_name + ".dat", 1, 2.0},
        // Blank answer lines are passed over; an answer is its whole line, blanks around it aside, and takes
        // what the same text takes as an argument.
        {{"hist.dat"}, "\n   \n 42 \n\n1e-4\t\n", "hist.dat", 42, 1e-4},
        {{"hist.dat"}, "+17\n\t2.5e1\n", "hist.dat", 17, 25.0},
        {{"hist.dat"}, "5e2\n1.5d-3\n", "hist.dat", 500, 1.5e-3},
        {{"hist.dat"}, "1.5\n AuTo \n", "hist.dat", 2, tiny_value},
    };
    for (const Case& c : cases) {
        const Outcome o = arguments(c.args, c.input);
        EXPECT_EQ(o.status, RunStatus::go_on) << c.input << o.out;
        EXPECT_EQ(o.run.datafile, c.datafile);
        EXPECT_EQ(o.run.itbegin, c.itbegin) << c.input;
        EXPECT_EQ(o.run.tolerance, c.tolerance) << c.input;
    }
}

// An it_0 or tolerance answer whose whole line is not one number (or auto), and input that ends at a
// prompt, end the run with one message for standard error; nothing is written after the prompt.
TEST(DrevaneArguments, AnswersThatEndTheRun) {
    const WorkDir dir;
    write("hist.dat", "1 1.0\n");
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string error;
        std::string last_prompt;
    };
    const std::string it0 = "drevane: standard input, starting iteration number: ";
    const std::vector<Case> cases = {
        {{"hist.dat"}, "12x\n", it0 + "\"12x\" is not a number", "Enter starting iteration number"},
        {{"hist.dat"}, " 42 more words\n", it0 + "\"42 more words\" is not a number", "Enter starting iteration number"},
        {{"hist.dat"}, "3000000000\n", it0 + "\"3000000000\" is beyond the integer range",
         "Enter starting iteration number"},
        {{"hist.dat"}, "/\n", it0 + "\"/\" is not a number", "Enter starting iteration number"},
        {{"hist.dat"}, ",5\n", it0 + "\",5\" is not a number", "Enter starting iteration number"},
        {{"hist.dat"}, "1,5\n", it0 + "\"1,5\" is not a number", "Enter starting iteration number"},
        {{}, "", "drevane: standard input ended at the prompt \"Enter data file name\"", "Enter data file name"},
        {{"hist.dat"}, "\n\n", "drevane: standard input ended at the prompt \"Enter starting iteration number\"",
         "Enter starting iteration number"},
        {{"hist.dat"}, "5\n  \n", "drevane: standard input ended at the prompt \"Enter tolerance (or auto)\"",
         "Enter tolerance (or auto)"},
        // A tolerance answer is refused as an it_0 answer is.
        {{"hist.dat", "9"}, "atuo\n", "drevane: standard input, tolerance: \"atuo\" is neither a number nor auto",
         "Enter tolerance (or auto)"},
        {{"hist.dat", "9"}, ",1e-3\n", "drevane: standard input, tolerance: \",1e-3\" is neither a number nor auto",
         "Enter tolerance (or auto)"},
        {{"hist.dat", "9"}, "auto,1\n", "drevane: standard input, tolerance: \"auto,1\" is neither a number nor auto",
         "Enter tolerance (or auto)"},
        {{"hist.dat", "9"}, "1e-4, 7\n", "drevane: standard input, tolerance: \"1e-4, 7\" is neither a number nor auto",
         "Enter tolerance (or auto)"},
    };
    for (const Case& c : cases) {
        const Outcome o = arguments(c.args, c.input);
        EXPECT_EQ(o.status, RunStatus::input_error) << c.input;
        EXPECT_EQ(o.error, c.error);
        const std::string tail = c.last_prompt + "\n";
        ASSERT_GE(o.out.size(), tail.size());
        EXPECT_EQ(o.out.substr(o.out.size() - tail.size()), tail) << o.out;
    }
}

// Labels come from the header only for roots with CHANGE, FORCE or MOMENT, and only when the header's
// names number the variables.
TEST(DrevaneHistory, LabelsFromTheHeader) {
    const WorkDir dir;
    struct Case {
        std::string file;
        std::string text;
        bool varnames;
        std::vector<std::string> labels;
    };
    const std::string data = "1 1.0 2.0\n2 1.5 2.5\n3 1.7 2.7\n";
    const std::vector<Case> cases = {
        {"wing_forces.dat", "TITLE=\"wing\"\nVARIABLES=\"Counter\" \"ForceTotalX\" \"MomentTotalY\"\n" + data, true,
         {"X", "M"}},
        // A UTF-8 byte-order mark before either header is passed over.
        {"wing_forces.dat", "\xEF\xBB\xBFTITLE=\"wing\"\nVARIABLES=\"Counter\" \"ForceTotalX\" \"C_L\"\n" + data, true,
         {"X", "C_L"}},
        {"res_change.dat", "\xEF\xBB\xBF## solver residuals\n## Counter L2_Pressure Linf_VelocityX\n" + data, true,
         {"L_2(p)", "L_\\infty(u)"}},
        {"res_change.dat", "## solver residuals\n## Counter L2_Pressure Linf_VelocityX\n" + data, true,
         {"L_2(p)", "L_\\infty(u)"}},
        {"Moment.dat", "TITLE = x TITLE=\nVARIABLES=  \"Counter\"   \"C_m\" \"Cm2\"\n" + data, true, {"C_m", "Cm2"}},
        {"a_force.dat", "TITLE=\"w\"\r\nVARIABLES=\"Counter\" \"ForceTotalX\" \"C_L\"\r\n1 1.0 2.0\r\n2 1.1 2.1\r\n",
         true, {"X", "C_L"}},
        // Names are kept whole, before and after their conversion.
        {"a_force.dat", "## x\n## Counter Linf_TurbVar2Linf_TurbVar2 VeryLongNameOfAQuantity\n" + data, true,
         {"L_\\infty(\\omega)L_\\infty(\\omega)", "VeryLongNameOfAQuantity"}},
        // Other roots number their variables, header or not.
        {"run12.dat", "## solver residuals\n## Counter L2_Pressure Linf_VelocityX\n" + data, false, {"1", "2"}},
        // A names line without "## Counter" keeps its "##" as a word: three names for two variables ...
        {"a_force.dat", "## x\n## CD CL\n" + data, false, {"1", "2"}},
        // ... unless the count still fits.
        {"a_force.dat", "## x\n## CD\n" + data, true, {"##", "CD"}},
        // A first line with blanks before its "##" is no header line (but a comment for the data).
        {"a_force.dat", " ## x\n## Counter CD CL\n" + data, false, {"1", "2"}},
        // A lower-case title is passed over as a header line, but yields no names.
        {"a_force.dat", "title=\"x\"\nVARIABLES=\"Counter\" \"CD\" \"CL\"\n" + data, false, {"1", "2"}},
        {"a_force.dat", "TITLE=\"x\"\nVARIABLES=\"Counter\" \"CD\" \"CL\" \"CM\"\n" + data, false, {"1", "2"}},
        // No second line to take names from: the data start on line 1, past a comment holding TITLE=.
        {"a_force.dat", "1 1.0 2.0 # TITLE=", false, {"1", "2"}},
    };
    for (const Case& c : cases) {
        const Outcome o = history(c.file, c.text);
        EXPECT_EQ(o.status, RunStatus::go_on) << c.text;
        EXPECT_EQ(o.run.varnames, c.varnames) << c.text;
        EXPECT_EQ(o.run.VARNAME, c.labels) << c.text;
    }
}

TEST(DrevaneHistory, DataLines) {
    const WorkDir dir;
    const Outcome o = history("hist.dat",
                              "# header comment\n"
                              "\n"
                              "TITLE=\"not for the data\"\n"
                              "  10\t1.0   2.5e-3 ! a comment\n"
                              "// a comment line\n"
                              "20,1.5,2.5D-3   # joined by commas\n"
                              "   \t  \n"
                              "30 , 1.75 , -2.5E-3 // and more\n"
                              "40 2 3 99 98 extra words\n");
    EXPECT_EQ(o.status, RunStatus::go_on) << o.error;
    // The last line holds more values than there are columns: it is read, and named once.
    EXPECT_EQ(o.out, "nvar      = 2\nvarnames  = No\nniter     = 4\n"
                     " WARNING: hist.dat, data line 4: 7 values for 3 columns, the extra values are ignored (a "
                     "decimal comma splits a number; write a decimal point)\n");
    EXPECT_EQ(o.run.niter, 4);
    EXPECT_EQ(o.run.IT, (std::vector<std::int32_t>{10, 20, 30, 40}));
    EXPECT_EQ(o.run.PHI, (std::vector<double>{1.0, 1.5, 1.75, 2.0, 2.5e-3, 2.5e-3, -2.5e-3, 3.0}));
    EXPECT_EQ(o.run.DPHI.size(), 8u);

    // A first data line whose numbers are joined by commas is one word: no variable, and the history is
    // refused before anything else is read.
    const Outcome joined = history("joined.dat", "1,2,3\n2,3,4\n");
    EXPECT_EQ(joined.status, RunStatus::error);
    EXPECT_EQ(joined.out, "nvar      = 0\n"
                          " ERROR: data file joined.dat gives no variable: its first data line \"1,2,3\" holds no value "
                          "after the iteration number (values are separated by blanks)\n");
    EXPECT_TRUE(joined.run.IT.empty());
}

TEST(DrevaneHistory, DataLinesThatAreNotNumbers) {
    const WorkDir dir;
    struct Case {
        std::string text;
        std::string why;
    };
    const std::string first = "1 1.0 2.0\n";
    const std::vector<Case> cases = {
        {first + "2 1.0 x\n", "data line 2: \"x\" is not a number"},
        {first + "2 1.0\n", "data line 2: 2 numbers where 3 are due"},
        {first + "# c\n\n3 1.0 2.0\n4\n", "data line 3: 1 numbers where 3 are due"},
        {first + "2 1.0 / 3\n", "data line 2: a \"/\" where a number is due"},
        {first + "2,,3.0 4.0\n", "data line 2: an empty item where a number is due"},
        {first + "2.5 1.0 2.0\n", "data line 2: iteration number: \"2.5\" is not an integer"},
        {first + "3000000000 1 2\n", "data line 2: iteration number: \"3000000000\" is not an integer"},
        {first + "2 1e999 2\n", "data line 2: \"1e999\" is not a number"},
        {"1 1.0 2;0\n", "data line 1: \"2;0\" is not a number"},
        {"1 1.0 nan\n", "data line 1: \"nan\" is not a number"},
    };
    for (const Case& c : cases) {
        const Outcome o = history("h.dat", c.text);
        EXPECT_EQ(o.status, RunStatus::input_error) << c.text;
        EXPECT_EQ(o.error, "drevane: h.dat, " + c.why) << c.text;
        // The echo lines come before the data are read; nothing follows them.
        EXPECT_EQ(o.out.rfind("niter     = "), o.out.rfind('\n', o.out.size() - 2) + 1) << o.out;
    }
}

TEST(DrevaneHistory, FilesWithoutData) {
    const WorkDir dir;
    struct Case {
        std::string text;
    };
    const std::vector<Case> cases = {
        {""},
        {"# only a comment\n\n   \n! another\n"},
        {"TITLE=\"t\"\nVARIABLES=\"Counter\" \"a\"\n"},
        {"## x\n## Counter a\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = history("h.dat", c.text);
        EXPECT_EQ(o.status, RunStatus::error) << c.text;
        EXPECT_EQ(o.out, " ERROR: Cannot read from data file h.dat\n") << c.text;
    }

    // A directory exists as a name but cannot be read as a file.
    std::filesystem::create_directory("folder");
    Outcome o = arguments({"folder", "1", "auto"}, "");
    ASSERT_EQ(o.status, RunStatus::go_on);
    o.out = capture_stdout([&] { o.status = drevane_read_history(o.run, o.error); });
    EXPECT_EQ(o.status, RunStatus::error);
    EXPECT_EQ(o.out, " ERROR: Cannot open data file folder\n");
}

}  // namespace
}  // namespace velkor
