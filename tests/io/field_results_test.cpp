/*
 * Tests io_w_fielddata_files on small cases built in memory, most of them from field_case: two
 * quantities at three points for two solutions. Each test works in a fresh WorkDir and captures
 * standard output. It checks the printed progress lines and the set of files written, then the
 * file contents against golden files or literal lines. The cases cover plain and Tecplot layouts,
 * the order columns of unsteady fits, integral input (nothing written), an output file that cannot
 * be opened, and headers with many or long names.
 */
#include "io/field_results.h"

#include "io/io.h"
#include "capture.h"
#include "work_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::capture_stdout;
using testing_support::expect_matches_golden;
using testing_support::read_text;
using testing_support::WorkDir;
using testing_support::split_lines;

// Two quantities, p and Cf, at three points, two solutions, case "run". Variable j = k·2 + v; Cf at the
// second point (j = 3) has a two-term fit. The coarse solution's coordinates differ from the finest's, which
// every file shows.
ua_type field_case(bool unsteady = false) {
    ua_type ua;
    initialize(ua, "2024.11.0");
    ua.CaseName = "run";
    set(ua, {.inputformat = "FIELD"});
    ua.IsUnsteady = unsteady;
    ua.nVariables = 2;
    ua.nPoints = 3;
    ua.nphi = 2;
    // nvar is set after io_construct to 6, one fit per point and quantity (3 points × 2
    // quantities), the range the fitpar loop below fills.
    io_construct(ua);
    ua.nvar = 6;
    ua.io_option_output = io_output_files;
    ua.VARNAME[0] = "p";
    ua.VARNAME[1] = "Cf";
    ua.fieldfile = {"grids/fine/sol.dat", "grids/coarse/sol.dat"};
    for (int k = 0; k < 3; ++k) {
        // Point k lies at (k+1, 0.5(k+1), 0.25k−0.5), so point 0 is (1, 0.5, −0.5), the first data
        // row in the tests. The coarse solution's coordinates are offset by 100, so a row that
        // shows 101 would reveal the wrong solution's coordinates.
        const double xyz[3] = {1.0 * (k + 1), 0.5 * (k + 1), 0.25 * k - 0.5};
        for (int c = 0; c < 3; ++c) {
            at(ua.coords, 2, 0, 3 * k + c) = xyz[c];
            at(ua.coords, 2, 1, 3 * k + c) = 100.0 + xyz[c];
        }
    }
    for (int j = 0; j < 6; ++j) {
        // For j = 0 this gives phi0 = 1, alpha_s = 0.1, alpha_t = 2, the last three of the six
        // numbers checked in UnsteadyOrderColumns.
        fitpar(ua, j, 0) = 1.0 + j;
        fitpar(ua, j, 1) = 0.1 * (j + 1);
        fitpar(ua, j, 2) = 2.0 - 0.1 * j;
        for (int i = 0; i < 2; ++i) {
            // Uncertainty grows with the solution index i: for j = 0, the fine solution has 0.001
            // and the coarse one 0.002.
            at(ua.uloc, 2, i, j) = 0.001 * (j + 1) * (i + 1);
            at(ua.uloc_pct, 2, i, j) = 0.1 * (j + 1) * (i + 1);
        }
    }
    ua.iconv[3] = 3;
    return ua;
}

TEST(FieldResults, FitAndUncertaintyFiles) {
    WorkDir dir;
    const std::string out = capture_stdout([] { io_w_fielddata_files(field_case()); });
    // One progress line is printed per solution file, here two.
    EXPECT_EQ(out, " Writing file 1 of 2\n Writing file 2 of 2\n");
    // One fit file per quantity, and per solution one absolute and one percentage file, named from
    // the solution path with "/" replaced by "_".
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"fit_data_run_Cf.dat", "fit_data_run_p.dat",
                                                      "u_Percentage_run_file_grids_coarse_sol.dat",
                                                      "u_Percentage_run_file_grids_fine_sol.dat",
                                                      "u_run_file_grids_coarse_sol.dat",
                                                      "u_run_file_grids_fine_sol.dat"}));
    expect_matches_golden("fit_data_run_p.dat", "field_fit_data_run_p.dat");
    expect_matches_golden("fit_data_run_Cf.dat", "field_fit_data_run_Cf.dat");
    expect_matches_golden("u_run_file_grids_fine_sol.dat", "field_u_run_file_grids_fine_sol.dat");
    expect_matches_golden("u_Percentage_run_file_grids_fine_sol.dat",
                          "field_u_Percentage_run_file_grids_fine_sol.dat");
    // The coarse solution's files: its own values, the finest solution's coordinates.
    const std::vector<std::string> coarse = split_lines(read_text("u_run_file_grids_coarse_sol.dat"));
    // Three header lines, then one row per point.
    ASSERT_EQ(coarse.size(), 6u);
    // Point 0 of the coarse solution: uloc = 0.001·(j+1)·2 gives 0.002 for p (j = 0) and 0.004 for
    // Cf (j = 1).
    EXPECT_EQ(coarse[3], "   1.00000E+000   5.00000E-001  -5.00000E-001   2.00000E-003   4.00000E-003");
    // Point 2 uses j = 4 and 5: 0.001·5·2 = 0.010 and 0.001·6·2 = 0.012, with coordinates (3, 1.5,
    // 0).
    EXPECT_EQ(coarse[5], "   3.00000E+000   1.50000E+000   0.00000E+000   1.00000E-002   1.20000E-002");
}

TEST(FieldResults, TecplotHeaders) {
    WorkDir dir;
    ua_type ua = field_case();
    ua.io_option_output = io_output_tec;
    capture_stdout([&] { io_w_fielddata_files(ua); });
    const std::vector<std::string> absolute = split_lines(read_text("u_run_file_grids_fine_sol.dat"));
    const std::vector<std::string> percent = split_lines(read_text("u_Percentage_run_file_grids_fine_sol.dat"));
    // VARIABLES line, ZONE line, and three point rows, so i=3 in the zone line is the point count.
    ASSERT_EQ(absolute.size(), 5u);
    EXPECT_EQ(absolute[0], "VARIABLES=\"CoordinateX\" \"CoordinateY\" \"CoordinateZ\" \"p\" \"Cf\"");
    EXPECT_EQ(absolute[1], "ZONE T=\"U\" DATAPACKING=POINT, i=3");
    EXPECT_EQ(absolute[2], "   1.00000E+000   5.00000E-001  -5.00000E-001   1.00000E-003   2.00000E-003");
    ASSERT_EQ(percent.size(), 5u);
    EXPECT_EQ(percent[0], absolute[0]);
    // The percentage file differs from the absolute one only in its zone title.
    EXPECT_EQ(percent[1], "ZONE T=\"U%S\" DATAPACKING=POINT, i=3");
    // The fit files keep their comment header.
    EXPECT_EQ(split_lines(read_text("fit_data_run_p.dat"))[0], "## Header for: p");
}

struct UnsteadyCase {
    int code;
    std::string orders;  // what follows the six numbers
};

TEST(FieldResults, UnsteadyOrderColumns) {
    // Coordinates of point 0 followed by fitpar of j = 0, all in seven-digit exponent form.
    const std::string six = "  1.000000E+000  5.000000E-001 -5.000000E-001  1.000000E+000  1.000000E-001  2.000000E+000";
    // The code selects each order column: fitted values are printed as numbers, fixed exponents as
    // 1 or 2, and "1,2" for the two-term forms. Code 7, for example, fixes both orders at 1.
    const std::vector<UnsteadyCase> cases = {
        {0, "      1.50      0.75"},
        {1, "         1      0.75"},
        {2, "         2      0.75"},
        {3, "       1,2      0.75"},
        {4, "      1.50         1"},
        {5, "      1.50         2"},
        {6, "      1.50       1,2"},
        {7, "         1         1"},
        {8, "         2         1"},
        {9, "         1         2"},
        {10, "         2         2"},
        {11, "       1,2         1"},
        {12, "       1,2         2"},
        {13, "         1       1,2"},
        {14, "         2       1,2"},
        {15, "       1,2       1,2"},
        {-2, ""},  // no acceptable fit: the six numbers only
    };
    for (const UnsteadyCase& c : cases) {
        WorkDir dir;
        ua_type ua = field_case(true);
        // iconv[0] belongs to j = 0, quantity p at the first point, whose row is lines[3].
        ua.iconv[0] = c.code;
        fitpar(ua, 0, 3) = 1.5;  // the orders are written unscaled (F10.2), not under the 1P of the numbers
        fitpar(ua, 0, 4) = 0.75;
        capture_stdout([&] { io_w_fielddata_files(ua); });
        const std::vector<std::string> lines = split_lines(read_text("fit_data_run_p.dat"));
        // Three header lines and three point rows.
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[1], "## CoordinateX CoordinateY CoordinateZ phi_0 alpha_s alpha_t p q");
        EXPECT_EQ(lines[3], six + c.orders) << c.code;
    }
}

TEST(FieldResults, NothingForIntegralInput) {
    WorkDir dir;
    ua_type ua = field_case();
    ua.io_option_input = io_input_integral;
    // Integral input prints nothing and creates no file.
    EXPECT_EQ(capture_stdout([&] { io_w_fielddata_files(ua); }), "");
    EXPECT_TRUE(dir.files().empty());
}

// A file that cannot be written ends the call with its error code; the files before it stay.
TEST(FieldResults, FailedFileEndsTheCall) {
    WorkDir dir;
    // A directory already holding the percentage file's name makes opening that file fail.
    std::filesystem::create_directory("u_Percentage_run_file_grids_fine_sol.dat");
    int code = 0;
    const std::string out = capture_stdout([&] { code = io_w_fielddata_files(field_case()); });
    EXPECT_EQ(code, 21);
    // The failure comes after the first progress line, so the coarse solution never starts.
    EXPECT_EQ(out,
              " Writing file 1 of 2\n"
              " Error opening output file u_Percentage_run_file_grids_fine_sol.dat\n"
              " Error code =          21\n");
    // The fit files and the fine solution's absolute file were written before the failing open;
    // nothing for the coarse solution exists. The directory is listed as well.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"fit_data_run_Cf.dat", "fit_data_run_p.dat",
                                                      "u_Percentage_run_file_grids_fine_sol.dat",
                                                      "u_run_file_grids_fine_sol.dat"}));
}

// Headers are not cut: 60 quantities give all 60 names in both headers.
TEST(FieldResults, ManyQuantitiesKeepWholeHeaders) {
    WorkDir dir;
    ua_type ua;
    initialize(ua, "2024.11.0");
    ua.CaseName = "run";
    set(ua, {.inputformat = "FIELD"});
    ua.nVariables = 60;
    ua.nPoints = 1;
    ua.nphi = 1;
    io_construct(ua);
    ua.nvar = 60;
    ua.fieldfile = {"a.dat"};
    for (int v = 0; v < 60; ++v) ua.VARNAME[v] = "quantity_number_" + std::to_string(v);
    capture_stdout([&] { io_w_fielddata_files(ua); });
    const std::vector<std::string> plain = split_lines(read_text("u_run_file_a.dat"));
    // 39 characters of prefix, one extra blank, 59 names in 20-character columns, then the last
    // name's 18 characters with no padding.
    EXPECT_EQ(plain[1].size(), 39u + 1u + 59u * 20u + 18u);
    EXPECT_EQ(plain[1].substr(plain[1].size() - 18), "quantity_number_59");
    // Three coordinates plus 60 values, 15 characters each.
    EXPECT_EQ(plain[3].size(), 63u * 15u);
    ua.io_option_output = io_output_tec;
    // The Tecplot run writes to the same file name, replacing the plain file.
    capture_stdout([&] { io_w_fielddata_files(ua); });
    const std::vector<std::string> tec = split_lines(read_text("u_run_file_a.dat"));
    // "VARIABLES=" is 10 characters and the three quoted coordinate names take 41. Names 0 to 9
    // take 20 characters each as blank, quotes and 17 characters; names 10 to 59 take 21.
    EXPECT_EQ(tec[0].size(), 10u + 41u + 10u * 20u + 50u * 21u);
    EXPECT_EQ(tec[0].substr(tec[0].size() - 21), " \"quantity_number_59\"");
}

// The plain header keeps 20-character columns; a name that fills its column or is longer stands whole,
// followed by one blank, so that names never run together. Their fit files are named from the whole names.
TEST(FieldResults, LongNamesInThePlainHeader) {
    struct Case {
        std::string first;
        std::string second;
        std::string header;
    };
    const std::vector<Case> cases = {
        {"pressure_coefficient_upper", "p", "## CoordinateX CoordinateY CoordinateZ  pressure_coefficient_upper p"},
        {"exactly_twenty_chars", "p", "## CoordinateX CoordinateY CoordinateZ  exactly_twenty_chars p"},
        {"nineteen_characters", "p", "## CoordinateX CoordinateY CoordinateZ  nineteen_characters p"},
        {"p", "exactly_twenty_chars", "## CoordinateX CoordinateY CoordinateZ  p                   exactly_twenty_chars"},
    };
    for (const Case& c : cases) {
        WorkDir dir;
        ua_type ua = field_case();
        // Every point gets the same pair of names, so both header columns and both fit file names
        // follow the case.
        for (int k = 0; k < 3; ++k) {
            ua.VARNAME[static_cast<std::size_t>(2 * k)] = c.first;
            ua.VARNAME[static_cast<std::size_t>(2 * k + 1)] = c.second;
        }
        capture_stdout([&] { io_w_fielddata_files(ua); });
        // The absolute and percentage files share the same plain header.
        for (const char* file : {"u_run_file_grids_fine_sol.dat", "u_Percentage_run_file_grids_fine_sol.dat"}) {
            EXPECT_EQ(split_lines(read_text(file))[1], c.header) << file;
        }
        EXPECT_TRUE(std::filesystem::exists("fit_data_run_" + c.first + ".dat")) << c.first;
        EXPECT_TRUE(std::filesystem::exists("fit_data_run_" + c.second + ".dat")) << c.second;
    }
}

}  // namespace
}  // namespace velkor
