/*
 * Tests the run object ua_type: set() turns format names into codes and prints the known names
 * when a name is unknown, stores uncertainties with their percentages, io_construct sizes the
 * arrays from nvar, nphi and the input mode, and initialize empties the object. Each test starts
 * from initialize, and from io_construct where arrays are needed, because set writes into arrays
 * that must already exist. Printed text is checked through capture_stdout. plot_settings() is
 * global state, so the test that changes it puts the defaults back at its end.
 */
#include "io/io.h"

#include "capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::capture_stdout;

// The list printed after an unknown output name, each name padded to five characters. Its order
// matches the codes checked below: PNG is 2, TEX 3, PDF 6 and FILES 7.
const std::string seven_names = " PS   \n PNG  \n TEX  \n WIN  \n TEC  \n PDF  \n FILES\n";

// initialize sets io_option_output to 3 and io_option_input to 1, so every case below starts from
// output code 3.
ua_type fresh() {
    ua_type ua;
    initialize(ua, "2024.11.0");
    return ua;
}

struct FormatCase {
    std::string text;
    int code;            // expected io_option_output afterwards (the previous code is 3)
    std::string output;  // what set writes
};

// Names are matched upper-cased without trailing blanks; a leading blank stays part of the name.
TEST(RunObjectSet, OutputFormatNames) {
    // "tex" and the unknown " TEX" both end with code 3, because an unknown name leaves the
    // previous code in place. Only the printed message tells these two cases apart.
    const std::vector<FormatCase> cases = {
        {"tex", 3, ""},
        {"Tex", 3, ""},
        {"png  ", 2, ""},
        {"files", 7, ""},
        {"Pdf", 6, ""},
        {" TEX", 3, " *** Unknown gnuplot output option  TEX***\n" + seven_names},
        {"TEXT", 3, " *** Unknown gnuplot output option TEXT***\n" + seven_names},
        {"", 3, " *** Unknown gnuplot output option ***\n" + seven_names},
        {"jpg", 3, " *** Unknown gnuplot output option jpg***\n" + seven_names},
    };
    for (const FormatCase& c : cases) {
        ua_type ua = fresh();
        // Only outputformat is given; the other fields of the argument keep their defaults.
        const std::string out = capture_stdout([&] { set(ua, {.outputformat = c.text}); });
        EXPECT_EQ(ua.io_option_output, c.code) << '"' << c.text << '"';
        EXPECT_EQ(out, c.output) << '"' << c.text << '"';
    }
}

TEST(RunObjectSet, InputFormatSetsSuppressTablesForField) {
    ua_type ua = fresh();
    set(ua, {.inputformat = "field"});
    EXPECT_EQ(ua.io_option_input, 2);
    EXPECT_TRUE(ua.SuppressTables);

    // An unknown name while the code is already FIELD still suppresses the tables.
    ua.SuppressTables = false;
    // The message for an unknown input name lists the two accepted names, INTEGRAL and FIELD.
    const std::string out = capture_stdout([&] { set(ua, {.inputformat = "grid"}); });
    EXPECT_EQ(out, " *** Unknown input option grid***\n INTEGRAL\n FIELD   \n");
    EXPECT_EQ(ua.io_option_input, 2);
    EXPECT_TRUE(ua.SuppressTables);

    ua_type integral = fresh();
    set(integral, {.inputformat = "Integral"});
    EXPECT_EQ(integral.io_option_input, 1);
    EXPECT_FALSE(integral.SuppressTables);
}

// nvar and nphi must be set before io_construct, because it sizes the arrays from them. IsUnsteady
// stays false from initialize.
ua_type steady_object(int nvar, int nphi) {
    ua_type ua = fresh();
    ua.nvar = nvar;
    ua.nphi = nphi;
    io_construct(ua);
    return ua;
}

// uloc_pct = (uloc·100)·(1/divisor), divisor max(|phi(iref)|, tiny); a constant column gives 0.
TEST(RunObjectSet, UncertaintiesAndPercentages) {
    ua_type ua = steady_object(3, 3);
    const std::vector<double> col0 = {2.0, 4.0, 8.0};
    const std::vector<double> col1 = {5.0, 5.0, 5.0};
    const std::vector<double> col2 = {0.0, 1.0, 3.0};
    // at(array, 3, k, ivar) addresses row k of variable column ivar, with 3 rows. With iref 1,
    // column 0 reports 4.0, so u = 0.3 gives 0.3·100·0.25 = 7.5.
    for (int k = 0; k < 3; ++k) {
        at(ua.phi, 3, k, 0) = col0[k];
        at(ua.phi, 3, k, 1) = col1[k];
        at(ua.phi, 3, k, 2) = col2[k];
    }
    ua.iref[0] = 1;  // the reported solution is 4.0
    const std::vector<double> u = {0.3, 0.7, 1.1};
    for (int ivar = 0; ivar < 3; ++ivar) set(ua, {.ivar = ivar, .uloc = std::span<const double>(u)});
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(at(ua.uloc, 3, k, 0), u[k]);
        EXPECT_EQ(at(ua.uloc_pct, 3, k, 0), (u[k] * 100.0) * (1.0 / 4.0));
        EXPECT_EQ(at(ua.uloc_pct, 3, k, 1), 0.0);  // constant variable
        EXPECT_EQ(at(ua.uloc, 3, k, 1), u[k]);
        // Reported solution exactly 0: divided by the smallest normal double.
        EXPECT_EQ(at(ua.uloc_pct, 3, k, 2), (u[k] * 100.0) * (1.0 / 2.2250738585072014e-308));
    }
}

TEST(RunObjectSet, UncertaintiesWithoutVariableStoreNothing) {
    ua_type ua = steady_object(1, 3);
    const std::vector<double> u = {1.0, 2.0, 3.0};
    // No ivar is given, so set prints the error, and every value in uloc stays 0.
    const std::string out = capture_stdout([&] { set(ua, {.uloc = std::span<const double>(u)}); });
    EXPECT_EQ(out, " *** Error in call to UA%Set: ivar value not specified ***\n");
    for (double v : ua.uloc) EXPECT_EQ(v, 0.0);
}

TEST(RunObject, ConstructShapes) {
    {
        // In the steady case nphimin is 3, phi holds nphi·nvar = 12 values and fitpars holds
        // nvar·nphimin = 9. The unsteady case gives 3·5 = 15.
        ua_type ua = steady_object(3, 4);
        EXPECT_EQ(ua.nphimin, 3);
        EXPECT_EQ(ua.VARNAME.size(), 3u);
        EXPECT_EQ(ua.stepnames.size(), 1u);
        EXPECT_EQ(ua.fitpars.size(), 9u);
        EXPECT_EQ(ua.nresults, (std::vector<int>{4, 4, 4}));
        EXPECT_EQ(ua.iref, (std::vector<int>{0, 0, 0}));
        EXPECT_TRUE(ua.t.empty());
        EXPECT_EQ(ua.phi.size(), 12u);
        EXPECT_EQ(ua.h.size(), 4u);
        EXPECT_TRUE(ua.coords.empty());
        for (double v : ua.fitpars) EXPECT_EQ(v, 0.0);
    }
    {
        ua_type ua = fresh();
        ua.IsUnsteady = true;
        ua.nvar = 3;
        ua.nphi = 4;
        io_construct(ua);
        EXPECT_EQ(ua.nphimin, 5);
        EXPECT_EQ(ua.stepnames.size(), 2u);  // grid and time columns
        EXPECT_EQ(ua.t.size(), 4u);
        EXPECT_EQ(ua.fitpars.size(), 15u);
    }
    {
        ua_type ua = fresh();
        set(ua, {.inputformat = "FIELD"});
        ua.nVariables = 2;
        ua.nPoints = 10;
        ua.nvar = 7;  // left as the reader set it
        ua.nphi = 3;
        // In FIELD mode the column count is nVariables·nPoints = 20, not nvar. This makes phi 3·20
        // = 60 values.
        io_construct(ua);
        EXPECT_EQ(ua.nvar, 7);
        EXPECT_EQ(ncolumns(ua), 20);
        EXPECT_EQ(ua.phi.size(), 60u);
        EXPECT_EQ(ua.coords.size(), 90u);
        EXPECT_EQ(ua.fitpars.size(), 60u);
    }
}

TEST(RunObject, InitializeEmptiesTheObjectAndKeepsPlotSettings) {
    ua_type ua = steady_object(2, 3);
    ua.CaseName = "run";
    // Changed before initialize to show that initialize does not reset the global plot settings.
    plot_settings().plot_width = 12.0;
    initialize(ua, "9.9.9");
    EXPECT_TRUE(ua.phi.empty());
    EXPECT_TRUE(ua.iconv.empty());
    EXPECT_EQ(ua.CaseName, "");
    EXPECT_EQ(ua.version, "9.9.9");
    EXPECT_EQ(ua.Procedure, 2023);
    EXPECT_EQ(ua.io_option_output, 3);
    EXPECT_EQ(ua.io_option_input, 1);
    EXPECT_EQ(ua.OMPthreads, -1);
    EXPECT_EQ(ua.GridStepsizeMethod, 3);
    EXPECT_EQ(ua.TimeStepsizeMethod, -1);
    EXPECT_EQ(ua.UncertaintySolution, 1);
    EXPECT_TRUE(ua.Showp);
    EXPECT_FALSE(ua.ShowAllUncertainties);
    EXPECT_EQ(plot_settings().plot_width, 12.0);
    // Puts the defaults back so later tests do not see the changed width.
    plot_settings() = PlotSettings{};
}

}  // namespace
}  // namespace velkor

namespace velkor {
namespace {

// Input code 3 is neither INTEGRAL (1) nor FIELD (2), so io_construct ends the process with status
// 1.
TEST(RunObjectDeathTest, ConstructWithAnUnknownInputCodeStopsWithTheErrorStatus) {
    EXPECT_EXIT(
        {
            ua_type ua;
            initialize(ua, "x");
            ua.io_option_input = 3;
            io_construct(ua);
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace velkor
