#include "io/tecplot.h"

#include "io/io.h"
#include "capture.h"
#include "work_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::capture_stdout;
using testing_support::expect_matches_golden;
using testing_support::read_text;
using testing_support::WorkDir;
using testing_support::split_lines;

ua_type run_object(bool unsteady, int nvar, int nphi) {
    ua_type ua;
    initialize(ua, "2024.11.0");
    ua.CaseName = "case";
    ua.IsUnsteady = unsteady;
    ua.nvar = nvar;
    ua.nphi = nphi;
    io_construct(ua);
    return ua;
}

// Four steady solutions of phi = 1 + 0.01·h², the coarsest left out of the fit, fitted by kind 2 (status 12:
// the kind is the status modulo 10), a reference value, all uncertainties shown from solution 2.
ua_type steady_case() {
    ua_type ua = run_object(false, 1, 4);
    ua.VARNAME[0] = "C_D";
    ua.h = {1.0, 1.25, 1.5, 2.0};
    const std::vector<double> phi = {1.01, 1.015625, 1.0225, 1.04};
    const std::vector<double> u = {0.002, 0.003, 0.004, 0.006};
    for (int k = 0; k < 4; ++k) {
        at(ua.phi, 4, k, 0) = phi[k];
        at(ua.uloc, 4, k, 0) = u[k];
    }
    ua.nresults[0] = 3;
    ua.iref[0] = 1;
    ua.ShowAllUncertainties = true;
    ua.iconv[0] = 12;
    fitpar(ua, 0, 0) = 1.0;
    fitpar(ua, 0, 1) = 0.01;
    fitpar(ua, 0, 2) = 2.0;
    ua.phi_exp[0] = 0.99;
    return ua;
}

// Five unsteady solutions of phi = 2 + 0.05·x² + 0.02·t, fitted by kind 0, a reference value, all
// uncertainties shown.
ua_type unsteady_case() {
    ua_type ua = run_object(true, 1, 5);
    ua.VARNAME[0] = "F_x";
    ua.h = {1.0, 1.0, 2.0, 2.0, 1.5};
    ua.t = {1.0, 2.0, 1.0, 2.0, 1.5};
    for (int k = 0; k < 5; ++k) {
        at(ua.phi, 5, k, 0) = 2.0 + 0.05 * ua.h[k] * ua.h[k] + 0.02 * ua.t[k];
        at(ua.uloc, 5, k, 0) = 0.01 * (k + 1);
    }
    ua.ShowAllUncertainties = true;
    ua.iconv[0] = 0;
    const double coef[5] = {2.0, 0.05, 0.02, 2.0, 1.0};
    for (int c = 0; c < 5; ++c) fitpar(ua, 0, c) = coef[c];
    ua.phi_exp[0] = 2.5;
    return ua;
}

int write(const ua_type& ua, int ivar = 0) {
    int ierr = -99;
    io_w_tecplot(ua, ivar, ierr);
    return ierr;
}

std::vector<double> numbers(const std::string& line) {
    std::vector<double> v;
    const char* p = line.c_str();
    char* end = nullptr;
    for (double x = std::strtod(p, &end); end != p; x = std::strtod(p, &end)) {
        v.push_back(x);
        p = end;
    }
    return v;
}

// The rows of the zone whose header starts with `header` (up to the next empty line).
std::vector<std::vector<double>> zone_rows(const std::vector<std::string>& lines, const std::string& header) {
    std::vector<std::vector<double>> rows;
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind(header, 0) != 0) ++i;
    EXPECT_LT(i, lines.size()) << header;
    for (++i; i < lines.size() && !lines[i].empty(); ++i) rows.push_back(numbers(lines[i]));
    return rows;
}

TEST(TecplotFile, SteadyWithUnusedSolutionReferenceAndAllUncertainties) {
    WorkDir dir;
    EXPECT_EQ(write(steady_case()), 0);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"tec_case_C_D.dat"});
    expect_matches_golden("tec_case_C_D.dat", "tecplot_steady.dat");
}

// A steady variable left out of the analysis (count 0): no data rows, every solution unused, and no fit: its
// Fit zone is the one point of the reported solution, as for a variable without an acceptable fit, so the
// plot keeps the range of its data.
TEST(TecplotFile, SkippedSteadyVariable) {
    WorkDir dir;
    ua_type ua = steady_case();
    ua.VARNAME[0] = "\\alpha_1";
    ua.nresults[0] = 0;
    ua.iref[0] = 0;
    ua.ShowAllUncertainties = false;
    ua.iconv[0] = 0;
    for (int c = 0; c < 3; ++c) fitpar(ua, 0, c) = 0.0;
    ua.phi_exp[0] = 0.0;
    EXPECT_EQ(write(ua), 0);
    expect_matches_golden("tec_case_alpha_1.dat", "tecplot_skipped.dat");
}

// The sampled curve of phi = 1 + 0.01·x², read back: x runs in 100 equal steps from 0 to 1.1·max h / h(0).
TEST(TecplotFile, SteadyFitRowsFollowTheFittedCurve) {
    WorkDir dir;
    ua_type ua = steady_case();
    ua.h = {2.0, 2.5, 3.0, 4.0};  // the curve's x is relative to h(0)
    write(ua);
    const auto rows = zone_rows(split_lines(read_text("tec_case_C_D.dat")), " ZONE T=\"Fit\"");
    ASSERT_EQ(rows.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(rows[i].size(), 3u);
        const double x = 4.4 / 2.0 * i / 99.0;
        EXPECT_NEAR(rows[i][0], x, 1e-14 * (1 + x)) << i;
        EXPECT_NEAR(rows[i][1], 1.0 + 0.01 * x * x, 1e-14) << i;
        EXPECT_EQ(rows[i][2], 0.0);
    }
    EXPECT_NEAR(rows[99][0], 2.2, 1e-14);
}

struct ErrorBarCase {
    int iref;
    int nresults;
    bool show_all;
    std::string header;
    std::vector<int> rows;  // solutions shown, 0-based
};

TEST(TecplotFile, SteadyErrorBarZone) {
    const std::vector<ErrorBarCase> cases = {
        {1, 3, false, " ZONE T=\"Error bar\" DATAPACKING=POINT, I=  1", {1}},
        {0, 3, true, " ZONE T=\"Error bar\" DATAPACKING=POINT, I=  3", {0, 1, 2}},  // never the unused one
        {2, 3, true, " ZONE T=\"Error bar\" DATAPACKING=POINT, I=  1", {2}},
        // The reported solution outside the fit: its own bar instead of an empty zone.
        {3, 3, true, " ZONE T=\"Error bar\" DATAPACKING=POINT, I=  1", {3}},
        {3, 2, true, " ZONE T=\"Error bar\" DATAPACKING=POINT, I=  1", {3}},
    };
    for (const ErrorBarCase& c : cases) {
        WorkDir dir;
        ua_type ua = steady_case();
        ua.iref[0] = c.iref;
        ua.nresults[0] = c.nresults;
        ua.ShowAllUncertainties = c.show_all;
        write(ua);
        const std::vector<std::string> lines = split_lines(read_text("tec_case_C_D.dat"));
        std::size_t i = 0;
        while (i < lines.size() && lines[i].rfind(" ZONE T=\"Error bar\"", 0) != 0) ++i;
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(lines[i], c.header) << c.iref << " " << c.nresults;
        const auto rows = zone_rows(lines, " ZONE T=\"Error bar\"");
        ASSERT_EQ(rows.size(), c.rows.size()) << c.iref << " " << c.nresults;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int k = c.rows[r];
            EXPECT_EQ(rows[r], (std::vector<double>{ua.h[k], at(ua.phi, 4, k, 0), at(ua.uloc, 4, k, 0)}));
        }
        // The Exp zone still follows after exactly one empty line.
        EXPECT_EQ(lines[i + 1 + rows.size()], "");
        EXPECT_EQ(lines[i + 2 + rows.size()], " ZONE T=\"Exp\" DATAPACKING=POINT, I= 1");
    }
}

// The unsteady file; the 10,000 surface rows between the first 101 and the last 100 are checked against the
// fitted form, time index fastest.
TEST(TecplotFile, UnsteadyWithAllUncertaintiesAndReference) {
    WorkDir dir;
    const ua_type ua = unsteady_case();
    EXPECT_EQ(write(ua), 0);
    expect_matches_golden("tec_case_F_x.dat", "tecplot_unsteady.dat");

    const auto rows = zone_rows(split_lines(read_text("tec_case_F_x.dat")), " ZONE T=\"Fit\"");
    ASSERT_EQ(rows.size(), 10000u);
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j) {
            const std::vector<double>& r = rows[static_cast<std::size_t>(100 * i + j)];
            ASSERT_EQ(r.size(), 4u);
            const double x = 2.2 * i / 99.0;
            const double t = 2.2 * j / 99.0;
            EXPECT_NEAR(r[0], x, 1e-14 * (1 + x));
            EXPECT_NEAR(r[1], t, 1e-14 * (1 + t));
            EXPECT_NEAR(r[2], 2.0 + 0.05 * x * x + 0.02 * t, 1e-13);
            EXPECT_EQ(r[3], 0.0);
        }
    }
}

// No acceptable fit: the Fit zone keeps its place as one point, and the rest of the file is written.
TEST(TecplotFile, UnsteadyWithoutAcceptableFit) {
    WorkDir dir;
    ua_type ua = unsteady_case();
    ua.iconv[0] = -2;
    ua.iref[0] = 2;
    ua.ShowAllUncertainties = false;
    ua.phi_exp[0] = 0.0;
    EXPECT_EQ(write(ua), 0);
    expect_matches_golden("tec_case_F_x.dat", "tecplot_unsteady_nofit.dat");
}

// Counts that do not fit their header fields are written at their own width; the node numbers of the
// connectivity rows likewise, one blank apart.
TEST(TecplotFile, CountsBeyondTheirFields) {
    {
        WorkDir dir;
        ua_type ua = run_object(false, 1, 100001);
        ua.VARNAME[0] = "v";
        for (int k = 0; k < ua.nphi; ++k) ua.h[k] = 1.0 + k;
        ua.nresults[0] = 100000;
        write(ua);
        const std::vector<std::string> lines = split_lines(read_text("tec_case_v.dat"));
        EXPECT_EQ(lines[2], "ZONE T=\"Data\" DATAPACKING=POINT, I=100000");
        EXPECT_EQ(lines[100004], "ZONE T=\"Unused data\" DATAPACKING=POINT, I=    1");
    }
    {
        WorkDir dir;
        ua_type ua = run_object(true, 1, 5000);
        ua.VARNAME[0] = "v";
        for (int k = 0; k < ua.nphi; ++k) ua.h[k] = ua.t[k] = 1.0 + k;
        ua.ShowAllUncertainties = true;
        write(ua);
        const std::vector<std::string> lines = split_lines(read_text("tec_case_v.dat"));
        std::size_t i = 0;
        while (lines[i].rfind(" ZONE T=\"Error bar\"", 0) != 0) ++i;
        EXPECT_EQ(lines[i], " ZONE T=\"Error bar\" DATAPACKING=POINT, NODES=10000, ELEMENTS=5000, ZONETYPE=FELINESEG");
        EXPECT_EQ(lines[i + 10001], "   1   2");
        EXPECT_EQ(lines[i + 14999], "99979998");
        EXPECT_EQ(lines[i + 15000], "9999 10000");
        EXPECT_EQ(lines.size(), i + 15001);
    }
    {
        WorkDir dir;
        ua_type ua = run_object(true, 1, 500);
        ua.VARNAME[0] = "v";
        for (int k = 0; k < ua.nphi; ++k) ua.h[k] = ua.t[k] = 1.0 + k;
        ua.ShowAllUncertainties = true;
        write(ua);
        const std::vector<std::string> lines = split_lines(read_text("tec_case_v.dat"));
        std::size_t i = 0;
        while (lines[i].rfind(" ZONE T=\"Error bar\"", 0) != 0) ++i;
        EXPECT_EQ(lines[i], " ZONE T=\"Error bar\" DATAPACKING=POINT, NODES=1000, ELEMENTS=500, ZONETYPE=FELINESEG");
    }
}

TEST(TecplotFile, NothingForFilesOutputOrFieldInput) {
    for (const auto& [output, input] : {std::pair{io_output_files, io_input_integral}, {io_output_tex, io_input_field}}) {
        WorkDir dir;
        ua_type ua = steady_case();
        ua.io_option_output = output;
        ua.io_option_input = input;
        const std::string out = capture_stdout([&] { EXPECT_EQ(write(ua), -99); });
        EXPECT_EQ(out, "");
        EXPECT_TRUE(dir.files().empty());
    }
}

TEST(TecplotFile, FailedOpenIsReportedAndTheRunGoesOn) {
    WorkDir dir;
    std::filesystem::create_directory("tec_case_C_D.dat");
    int ierr = 0;
    const std::string out = capture_stdout([&] { ierr = write(steady_case()); });
    EXPECT_EQ(ierr, EISDIR);
    EXPECT_EQ(out, " Error opening output file tec_case_C_D.dat\n Error code =          21\n");
}

TEST(TecplotFile, FileNames) {
    ua_type ua = steady_case();
    ua.VARNAME[0] = "u'/\\rho_{x}";
    EXPECT_EQ(tecplot_file_name(ua, 0), "tec_case_uprimedivrho_{x}.dat");
    EXPECT_EQ(tecplot_macro_file_name(ua, 0), "tec_case_uprimedivrho_{x}.mcr");
}

}  // namespace
}  // namespace velkor
