#include "io/readiniinput.h"

#include "capture.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using testing_support::capture_stdout;

class ReadIniInput : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("velkor_ini_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        plot_settings() = PlotSettings{};
        initialize(ua, "2024.11.0");
    }
    void TearDown() override {
        fs::remove_all(dir);
        plot_settings() = PlotSettings{};
    }
    // Writes the INI text, reads it, returns what was printed.
    std::string read(const std::string& text) {
        const std::string name = (dir / "input.ini").string();
        std::ofstream(name) << text;
        return capture_stdout([&] { readiniinput(ua, name, status); });
    }

    fs::path dir;
    ua_type ua;
    int status = 99;
};

TEST_F(ReadIniInput, MissingSectionGivesEveryDefault) {
    EXPECT_EQ(read("[Other]\nProcedure = 2014\n"),
              " WARNING: section [Other] in line 1 of " + (dir / "input.ini").string() +
                  " is not used (the file has no section [Velkor], the only one velkor reads)\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ua.Procedure, 2023);
    EXPECT_EQ(ua.io_option_output, 3);
    EXPECT_EQ(ua.io_option_input, 1);
    EXPECT_FALSE(ua.IsUnsteady);
    EXPECT_EQ(ua.GridStepsizeMethod, 3);
    EXPECT_EQ(ua.TimeStepsizeMethod, -1);
    EXPECT_EQ(ua.UncertaintySolution, 1);
    EXPECT_EQ(ua.OMPthreads, normalise_threads(-1, omp_get_max_threads()));
    EXPECT_EQ(plot_settings().plot_width, 8.1);
}

TEST_F(ReadIniInput, ReadsEveryKeyInAnyCase) {
    const std::string out = read(
        "; study\n[velkor]\nprocedure = 2016\nCASENAME = run1\nDatafileName = data/forces.dat\n"
        "OutputFormat = png\nPlotWidth = 12.5\nPlotHeight = 7\nFontSize = 11\nIsUnsteady = no\n"
        "GridStepsizeMethod = -1\nTimeStepsizeMethod = 4\nShowp = false\nShowAllUncertainties = yes\n"
        "SuppressTables = yes\nOMPthreads = 1\nUncertaintySolution = 3\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ua.Procedure, 2016);
    EXPECT_EQ(ua.CaseName, "run1");
    EXPECT_EQ(ua.DatafileName, "data/forces.dat");
    EXPECT_EQ(ua.io_option_output, 2);
    EXPECT_EQ(plot_settings().plot_width, 12.5);
    EXPECT_EQ(plot_settings().plot_height, 7.0);
    EXPECT_EQ(plot_settings().font_size, 11.0);
    EXPECT_EQ(ua.GridStepsizeMethod, -1);
    EXPECT_EQ(ua.TimeStepsizeMethod, -1);  // not read for steady data
    EXPECT_FALSE(ua.Showp);
    EXPECT_TRUE(ua.ShowAllUncertainties);
    EXPECT_TRUE(ua.SuppressTables);
    EXPECT_EQ(ua.OMPthreads, 1);
    EXPECT_EQ(ua.UncertaintySolution, 3);
}

TEST_F(ReadIniInput, FileErrorsReportTheOpening) {
    const std::string name = (dir / "input.ini").string();
    EXPECT_EQ(read("Procedure = 2014\nCaseName = x\n"),
              " Error opening input file " + name + "\n Error code =           1\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ua.Procedure, 2023);

    const std::string missing = (dir / "missing.ini").string();
    const std::string out = capture_stdout([&] { readiniinput(ua, missing, status); });
    EXPECT_EQ(out, " Error opening input file " + missing + "\n Error code =           1\n");
    EXPECT_EQ(status, 1);
}

TEST_F(ReadIniInput, StepsizeMethodIsRejectedInAnyCase) {
    for (const std::string key : {"StepsizeMethod", "STEPSIZEMETHOD", "stepSizeMethod"}) {
        initialize(ua, "x");
        const std::string out = read("[Velkor]\nGridStepsizeMethod = 2\n" + key + " = 3\nShowp = no\n");
        EXPECT_EQ(out,
                  " \n ERROR: keyword StepSizeMethod is not supported anymore!\n"
                  "        Use GridStepSizeMethod and TimeStepSizeMethod instead!\n \n")
            << key;
        EXPECT_EQ(status, -1);
        EXPECT_EQ(ua.GridStepsizeMethod, 3);  // the rejected key's value
        EXPECT_TRUE(ua.Showp);                // not read any more
    }
}

struct Unused {
    std::string what;
    std::string ini;
    std::string printed;  // "@" stands for the file name
    int status = 0;
};

// The lines of the file that velkor does not use are named while the file is read, in file order, with
// their lines in the file; the run goes on with what the reader takes, as it always has.
TEST_F(ReadIniInput, LinesThatAreNotUsedAreNamed) {
    const std::string procedure_error = " \n ERROR: procedure must be 2014, 2016 or 2023!\n \n";
    const std::vector<Unused> cases = {
        {"misspelled keys", "[Velkor]\nProcdure = 2014\nIsUnstedy = yes\nShowp = no\n",
         " WARNING: key \"Procdure\" in line 2 of @ is not used (velkor knows no such key)\n"
         " WARNING: key \"IsUnstedy\" in line 3 of @ is not used (velkor knows no such key)\n"},
        {"a key given again", "[Velkor]\nProcedure = 2014\nCaseName = a\nPROCEDURE = 2016\n",
         " WARNING: key \"PROCEDURE\" in line 4 of @ is not used (the key is given more than once: velkor reads "
         "line 2)\n"},
        // After GridStepsizeMethod the reader looks at the line after it first: the later Showp is read.
        {"a key given again, the later one read", "[Velkor]\nShowp = no\nProcedure = 2014\nGridStepsizeMethod = 1\n"
         "Showp = yes\n",
         " WARNING: key \"Showp\" in line 2 of @ is not used (the key is given more than once: velkor reads line "
         "5)\n"},
        {"an empty value read first", "[Velkor]\nCaseName =\nCaseName = wing\n",
         " WARNING: key \"CaseName\" in line 3 of @ is not used (the key is given more than once: velkor reads "
         "line 2)\n"},
        {"comment and empty lines count", "; study\n\n[Velkor] ; options\n  ; note\n\nFoo = 1 ; x\n",
         " WARNING: key \"Foo\" in line 6 of @ is not used (velkor knows no such key)\n"},
        {"a key without a name", "[Velkor]\n= 5\n",
         " WARNING: key \"\" in line 2 of @ is not used (velkor knows no such key)\n"},
        // Lines that continue a value, in braces also over lines with "=", belong to their key.
        {"continued values", "[Velkor]\nCaseNme = wing\n  more\nCaseName = {a,\nFoo = 2}\nBar = {1,\nx = 2}\n",
         " WARNING: key \"CaseNme\" in line 2 of @ is not used (velkor knows no such key)\n"
         " WARNING: key \"Bar\" in line 6 of @ is not used (velkor knows no such key)\n"},
        // Lines without "=" are no keys: before the first key, after a value in braces or after an empty value
        // they are not read, and not named either.
        {"lines without a key", "[Velkor]\nProcedure 2014\nCaseName = {a,\nb}\nc\nDatafileName =\n  d.dat\n", ""},
        // Keys that are not read for the kind of data are not named, also when they stand twice.
        {"time step method of steady data", "[Velkor]\nTimeStepsizeMethod = 1\nTimeStepsizeMethod = 2\n", ""},
        {"tables of FIELD input", "[Velkor]\nInputFormat = FIELD\nOutputFormat = FILES\nSuppressTables = no\n"
         "suppresstables = yes\n", ""},
        {"time step method of unsteady data",
         "[Velkor]\nIsUnsteady = yes\nOutputFormat = TEC\nTimeStepsizeMethod = 1\nTimeStepsizeMethod = 2\n",
         " WARNING: key \"TimeStepsizeMethod\" in line 5 of @ is not used (the key is given more than once: velkor "
         "reads line 4)\n"},
        // Other sections are not velkor's; a further [Velkor] is not read.
        {"a second section [Velkor]", "[Velkor]\nProcedure = 2014\n[Other]\nFoo = 1\n[ velkor ]\nProcedure = 2016\n",
         " WARNING: section [velkor] in line 5 of @ is not used (only the first section [Velkor] is read)\n"},
        {"no section [Velkor]", "[Velkr]\nProcedure = 2014\n; plots\n[Plot]\n",
         " WARNING: section [Velkr] in line 1 of @ is not used (the file has no section [Velkor], the only one "
         "velkor reads)\n"
         " WARNING: section [Plot] in line 4 of @ is not used (the file has no section [Velkor], the only one "
         "velkor reads)\n"},
        // The warnings come before the checks of the values read.
        {"before a rejected value", "[Velkor]\nProcedure = 2020\nProcedure = 2014\n",
         " WARNING: key \"Procedure\" in line 3 of @ is not used (the key is given more than once: velkor reads "
         "line 2)\n" + procedure_error, -1},
        // The rejected StepsizeMethod ends the reading: its error alone.
        {"StepsizeMethod", "[Velkor]\nFoo = 1\nStepsizeMethod = 3\n",
         " \n ERROR: keyword StepSizeMethod is not supported anymore!\n"
         "        Use GridStepSizeMethod and TimeStepSizeMethod instead!\n \n", -1},
    };
    const std::string name = (dir / "input.ini").string();
    for (const Unused& c : cases) {
        SCOPED_TRACE(c.what);
        initialize(ua, "x");
        std::string printed = c.printed;
        for (std::size_t at = printed.find('@'); at != std::string::npos; at = printed.find('@', at + name.size())) {
            printed.replace(at, 1, name);
        }
        EXPECT_EQ(read(c.ini), printed);
        EXPECT_EQ(status, c.status);
    }
    // The run takes the values it always took: the first Procedure, the later Showp, no key of [Velkr].
    initialize(ua, "x");
    read("[Velkor]\nProcedure = 2014\nCaseName = a\nPROCEDURE = 2016\n");
    EXPECT_EQ(ua.Procedure, 2014);
    initialize(ua, "x");
    read("[Velkor]\nShowp = no\nProcedure = 2014\nGridStepsizeMethod = 1\nShowp = yes\n");
    EXPECT_TRUE(ua.Showp);
    initialize(ua, "x");
    read("[Velkr]\nProcedure = 2014\n");
    EXPECT_EQ(ua.Procedure, 2023);
}

struct Rejected {
    std::string ini;
    std::string message;
};

// Options that make the run unusable end the reading with status −1 before any data are read.
TEST_F(ReadIniInput, RejectedOptions) {
    const std::vector<Rejected> cases = {
        {"[Velkor]\nProcedure = 2020\n", "ERROR: procedure must be 2014, 2016 or 2023!"},
        {"[Velkor]\nProcedure = abc\n", "ERROR: procedure must be 2014, 2016 or 2023!"},
        {"[Velkor]\nCaseName = ../out/run\n", "ERROR: CaseName must not contain \"/\"!"},
        {"[Velkor]\nGridStepsizeMethod = 0\n", "ERROR: GridStepsizeMethod must not be 0!"},
    };
    for (const Rejected& c : cases) {
        initialize(ua, "x");
        EXPECT_EQ(read(c.ini), " \n " + c.message + "\n \n") << c.ini;
        EXPECT_EQ(status, -1) << c.ini;
    }
    // A time step-size method of 0 counts time steps (t = max/ts) and is accepted.
    initialize(ua, "x");
    EXPECT_EQ(read("[Velkor]\nIsUnsteady = yes\nTimeStepsizeMethod = 0\nOutputFormat = TEC\n"), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ua.TimeStepsizeMethod, 0);
}

TEST_F(ReadIniInput, PlotSizesOutsideTheirRangeKeepTheDefault) {
    const std::string out = read("[Velkor]\nPlotWidth = -3\nPlotHeight = 1e7\n");
    EXPECT_EQ(out,
              " WARNING: PlotWidth must be a number above 0 and below 1000000; the default is used\n"
              " WARNING: PlotHeight must be a number above 0 and below 1000000; the default is used\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(plot_settings().plot_width, 8.1);
    EXPECT_EQ(plot_settings().plot_height, 5.2);
}

struct FormatRule {
    std::string ini;
    int output;
    std::string printed;
};

TEST_F(ReadIniInput, OutputFormatAgainstFieldAndUnsteadyInput) {
    const std::string field_warning =
        "\nWarning: For field data mode, output can only be in TecPlot or Files format...\n\n";
    const std::string unsteady_warning =
        "\nWarning: For unsteady mode, output can only be in TecPlot or Files format...\n\n";
    const std::vector<FormatRule> cases = {
        {"InputFormat = FIELD\nOutputFormat = PNG\n", 7, field_warning},
        {"InputFormat = FIELD\nOutputFormat = TEC\n", 5, ""},
        {"InputFormat = field\nOutputFormat = FILES\n", 7, ""},
        {"InputFormat = FIELD\nIsUnsteady = yes\nOutputFormat = PNG\n", 7, field_warning},
        {"IsUnsteady = yes\n", 5, unsteady_warning},
        {"IsUnsteady = yes\nOutputFormat = TEC\n", 5, ""},
        {"IsUnsteady = yes\nOutputFormat = Files\n", 7, ""},
        {"OutputFormat = JPG\n", 3, " *** Unknown gnuplot output option JPG***\n PS   \n PNG  \n TEX  \n WIN  \n TEC  \n PDF  \n FILES\n"},
    };
    for (const FormatRule& c : cases) {
        initialize(ua, "x");
        EXPECT_EQ(read("[Velkor]\n" + c.ini), c.printed) << c.ini;
        EXPECT_EQ(ua.io_option_output, c.output) << c.ini;
        EXPECT_EQ(status, 0);
    }
    // FIELD input: SuppressTables is not read and stays true.
    initialize(ua, "x");
    read("[Velkor]\nInputFormat = FIELD\nSuppressTables = false\nOutputFormat = FILES\n");
    EXPECT_TRUE(ua.SuppressTables);
}

TEST(NormaliseThreads, CountsBackAndCaps) {
    const std::vector<std::pair<int, int>> cases = {{0, 8}, {-1, 7}, {-7, 1}, {-20, 1}, {3, 3}, {100, 8}, {1, 1}};
    for (auto [requested, expected] : cases) EXPECT_EQ(normalise_threads(requested, 8), expected) << requested;
}

}  // namespace
}  // namespace velkor
