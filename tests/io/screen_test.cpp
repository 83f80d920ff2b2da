/*
 * Checks the text io_w_screen prints for one variable, captured from standard output. Each test
 * builds the same steady two-variable run object with two_variables. It then changes the fit count
 * (nresults), the status (iconv), the reported solution (iref), the order or the
 * ShowAllUncertainties switch, and compares the output with head plus the expected tail. Apart
 * from the unsteady test, only variable 1 ("CD") is reported, so the settings go to index 1.
 */
#include "io/screen.h"

#include "io/io.h"
#include "capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::capture_stdout;

// Two steady variables of three solutions; the second, "CD", is reported.
ua_type two_variables() {
    ua_type ua;
    initialize(ua, "2024.11.0");
    // nvar and nphi are set before io_construct, and the per-variable arrays are filled only after
    // it.
    ua.nvar = 2;
    ua.nphi = 3;
    io_construct(ua);
    ua.VARNAME = {"CL", "CD"};
    ua.h = {1.0, 2.0, 4.0};
    const std::vector<double> phi = {0.5, 0.52, 0.6};
    const std::vector<double> u = {0.01, 0.02, 0.04};
    const std::vector<double> pct = {2.0, 4.0, 8.0};
    for (int k = 0; k < 3; ++k) {
        // at takes the array, nphi, the 0-based solution and the variable. Here that is solution k
        // of variable 1, so the rows of head read h(k) and these phi values.
        at(ua.phi, 3, k, 1) = phi[k];
        at(ua.uloc, 3, k, 1) = u[k];
        at(ua.uloc_pct, 3, k, 1) = pct[k];
    }
    // Fit parameters of variable 1: index 0 prints as phi0 (4.9000E-01), index 1 as alfa, and
    // index 2 as the order p (1.234 shows as 1.23) or, in a two-term fit, as alfa_2.
    fitpar(ua, 1, 0) = 0.49;
    fitpar(ua, 1, 1) = 0.0123;
    fitpar(ua, 1, 2) = 1.234;
    return ua;
}

// The opening shared by every report here: the name with its 1-based number, then each solution's
// 1-based index, h and phi.
const std::string head =
    "var      = CD (2)\n"
    "            1   1.00000000000000       0.500000000000000     \n"
    "            2   2.00000000000000       0.520000000000000     \n"
    "            3   4.00000000000000       0.600000000000000     \n";

TEST(ScreenReport, OneTermFitWithTheReportedSolution) {
    ua_type ua = two_variables();
    // Reporting the second solution makes phiref 0.52 and leaves one uncertainty row, solution 2.
    // nresults is not set here and prints as itgrd = 3.
    ua.iref[1] = 1;
    const std::string out = capture_stdout([&] { io_w_screen(ua, 1); });
    EXPECT_EQ(out, head +
                       "itgrd    = 3\n"
                       "iconv    = 0\n"
                       "phi0     =   4.9000E-01\n"
                       "phiref   =   5.2000E-01\n"
                       "Fit      = phi=phi0+alfa*h^p\n"
                       "alfa     =   1.2300E-02\n"
                       "p        =   1.23\n"
                       "  i        uloc     uloc(%)\n"
                       "  2  2.0000E-02        4.00\n"
                       "\n");
}

// The two-term fit (status 13: the kind is the status modulo 10) prints both coefficients and no order; all
// uncertainties list the fitted solutions from the reported one on, never the unused one.
TEST(ScreenReport, TwoTermFitWithAllUncertainties) {
    ua_type ua = two_variables();
    // With two fitted solutions and the reported solution left at 1, phiref is 0.5 and the rows
    // are solutions 1 and 2. Index 2 of the fit now holds the second coefficient.
    ua.nresults[1] = 2;
    ua.iconv[1] = 13;
    fitpar(ua, 1, 2) = -0.00045;
    ua.ShowAllUncertainties = true;
    const std::string out = capture_stdout([&] { io_w_screen(ua, 1); });
    EXPECT_EQ(out, head +
                       "itgrd    = 2\n"
                       "iconv    = 13\n"
                       "phi0     =   4.9000E-01\n"
                       "phiref   =   5.0000E-01\n"
                       "Fit      = phi=phi0+alfa_1*h+alfa_2*h^2\n"
                       "alfa_1   =   1.2300E-02\n"
                       "alfa_2   =  -4.5000E-04\n"
                       "  i        uloc     uloc(%)\n"
                       "  1  1.0000E-02        2.00\n"
                       "  2  2.0000E-02        4.00\n"
                       "\n");
}

// No acceptable fit (a negative status), or left out of the analysis (count 0, status 0): the solutions,
// the counts and the reported solution, then one line instead of the fitted form, its parameters and the
// uncertainty rows, also with all uncertainties.
TEST(ScreenReport, NoAcceptableFitAndLeftOut) {
    // Each case sets the count, the status and the line expected in place of the fit.
    struct Case {
        int nresults;
        int status;
        std::string line;
    };
    const std::vector<Case> cases = {
        {3, -2, " No acceptable fit: no uncertainty estimate\n"},
        {3, -1, " No acceptable fit: no uncertainty estimate\n"},
        {0, 0, " Left out of the analysis (count 0): no uncertainty estimate\n"},
    };
    for (const Case& c : cases) {
        ua_type ua = two_variables();
        ua.iref[1] = 1;
        ua.nresults[1] = c.nresults;
        ua.iconv[1] = c.status;
        ua.ShowAllUncertainties = true;
        const std::string out = capture_stdout([&] { io_w_screen(ua, 1); });
        // No phi0 line appears: the report goes straight from the counts to phiref and then the
        // case's line.
        EXPECT_EQ(out, head +
                           "itgrd    = " + std::to_string(c.nresults) + "\n"
                           "iconv    = " + std::to_string(c.status) + "\n"
                           "phiref   =   5.2000E-01\n" +
                           c.line + "\n")
            << c.status;
    }
}

// One case of the report's tail: the reported solution, the fit count, the order, solution 1's
// percentage, and the expected order line and uncertainty rows.
struct TailCase {
    std::string what;
    int iref;
    int nresults;
    double p;
    double pct;
    std::string p_line;
    std::string rows;
};

TEST(ScreenReport, OrderFieldAndUncertaintyRows) {
    // An infinite percentage is printed as Infinity in its column.
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TailCase> cases = {
        {"all from 1", 0, 3, 2.0, 2.0, "p        =   2.00\n",
         "  1  1.0000E-02        2.00\n  2  2.0000E-02        4.00\n  3  4.0000E-02        8.00\n"},
        // All uncertainties never hide the reported solution: outside the fit it is listed alone.
        {"reported outside the fit", 2, 2, 2.0, 2.0, "p        =   2.00\n", "  3  4.0000E-02        8.00\n"},
        {"reported last of the fit", 2, 3, 2.0, 2.0, "p        =   2.00\n", "  3  4.0000E-02        8.00\n"},
        {"order too wide", 0, 1, 1234.0, 2.0, "p        = ******\n", "  1  1.0000E-02        2.00\n"},
        {"negative order too wide", 0, 1, -100.0, 2.0, "p        = ******\n", "  1  1.0000E-02        2.00\n"},
        {"infinite percentage", 0, 1, 2.0, inf, "p        =   2.00\n", "  1  1.0000E-02    Infinity\n"},
    };
    for (const TailCase& c : cases) {
        ua_type ua = two_variables();
        ua.ShowAllUncertainties = true;
        ua.iref[1] = c.iref;
        ua.nresults[1] = c.nresults;
        fitpar(ua, 1, 2) = c.p;
        // Only solution 1's percentage is replaced, so rows 2 and 3 keep 4.00 and 8.00.
        at(ua.uloc_pct, 3, 0, 1) = c.pct;
        const std::string out = capture_stdout([&] { io_w_screen(ua, 1); });
        // Only the text from the order line on is compared; the lines above it are not checked
        // here.
        const std::size_t p = out.find("p        =");
        ASSERT_NE(p, std::string::npos) << c.what;
        // The order field is six characters wide (2.00 fills it as "  2.00"). Neither 1234 nor
        // -100 fits, so both print as asterisks.
        EXPECT_EQ(out.substr(p), c.p_line + "  i        uloc     uloc(%)\n" + c.rows + "\n") << c.what;
    }
}

// Unsteady data (no caller in the programs): one order line instead of the form and coefficients.
TEST(ScreenReport, UnsteadyOrderLine) {
    // Statuses 9 and 19 print a dash for the order, while status 4 prints fitpar index 2 (1.234 as
    // 1.23).
    for (const auto& [iconv, line] : {std::pair{9, std::string("p =      -\n")}, {19, "p =      -\n"}, {4, "p =   1.23\n"}}) {
        ua_type ua;
        initialize(ua, "2024.11.0");
        ua.IsUnsteady = true;
        ua.nvar = 1;
        ua.nphi = 1;
        io_construct(ua);
        ua.VARNAME = {"u"};
        ua.h = {1.0};
        ua.iconv[0] = iconv;
        fitpar(ua, 0, 2) = 1.234;
        const std::string out = capture_stdout([&] { io_w_screen(ua, 0); });
        // phi is never set, and phiref prints as zero. Only the presence of this run of lines is
        // checked, not the whole report.
        EXPECT_NE(out.find("phiref   =   0.0000E+00\n" + line + "  i        uloc     uloc(%)\n"), std::string::npos)
            << iconv << "\n" << out;
    }
}

}  // namespace
}  // namespace velkor
