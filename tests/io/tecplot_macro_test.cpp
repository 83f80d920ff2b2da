#include "io/tecplot.h"

#include "io/io.h"
#include "capture.h"
#include "work_dir.h"
#include "util/fortran_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::capture_stdout;
using testing_support::expect_matches_golden;
using testing_support::read_text;
using testing_support::WorkDir;
using testing_support::split_lines;

// Five unsteady solutions of phi = 2 + 0.05·x² + 0.02·t with uncertainties 0.01 … 0.05, fitted by kind 0.
// Values with uncertainties span 2.06 … 2.28; the sampled surface (indices up to 90) adds 2.0 at the origin,
// while its far corner 2.286 (index 99) lies outside the samples: Z = 2·1.375/0.28 = 9.82 → 9.9, where the
// data alone would give 12.5 → 13 and a sample at index 99 9.62 → 9.7.
ua_type unsteady_case() {
    ua_type ua;
    initialize(ua, "2024.11.0");
    ua.CaseName = "case";
    ua.IsUnsteady = true;
    ua.nvar = 1;
    ua.nphi = 5;
    io_construct(ua);
    ua.VARNAME[0] = "F_x";
    ua.h = {1.0, 1.0, 2.0, 2.0, 1.5};
    ua.t = {1.0, 2.0, 1.0, 2.0, 1.5};
    for (int k = 0; k < 5; ++k) {
        at(ua.phi, 5, k, 0) = 2.0 + 0.05 * ua.h[k] * ua.h[k] + 0.02 * ua.t[k];
        at(ua.uloc, 5, k, 0) = 0.01 * (k + 1);
    }
    const double coef[5] = {2.0, 0.05, 0.02, 2.0, 1.0};
    for (int c = 0; c < 5; ++c) fitpar(ua, 0, c) = coef[c];
    return ua;
}

std::vector<std::string> write_macro(const ua_type& ua, int* ierr_out = nullptr) {
    int ierr = -99;
    io_w_tecplot_macro(ua, 0, ierr);
    if (ierr_out != nullptr) *ierr_out = ierr;
    return split_lines(read_text("tec_case_F_x.mcr"));
}

TEST(TecplotMacro, SeventyLinesLoadingTheDataFile) {
    WorkDir dir;
    int ierr = -99;
    write_macro(unsteady_case(), &ierr);
    EXPECT_EQ(ierr, 0);
    expect_matches_golden("tec_case_F_x.mcr", "tecplot_macro.mcr");
}

struct FactorCase {
    double ratio;
    std::string text;  // the factor in the macro's field (G12.2)
};

TEST(TecplotMacro, ScaleFactorRoundsUpToTwoDigits) {
    static const FortranLayout g12_2 = fmt_parse("(G12.2)");
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<FactorCase> cases = {
        {2.0, "     2.0    "},
        {2.341, "     2.4    "},
        {25.0, "     25.    "},  // already two digits: unchanged
        {25.01, "     26.    "},
        {0.0123, "    0.13E-01"},
        {150.0, "    0.15E+03"},
        {1.0, "     1.0    "},
        {99.5, "    0.10E+03"},
        // No logarithm, or no usable rounding: an unscaled axis.
        {inf, "     1.0    "},
        {std::nan(""), "     1.0    "},
        {0.0, "     1.0    "},
        {-3.0, "     1.0    "},
        {DBL_MAX, "     1.0    "},
        {5e-324, "     1.0    "},
    };
    for (const FactorCase& c : cases) {
        EXPECT_EQ(fmt_str(g12_2, macro_scale_factor(c.ratio)), c.text) << c.ratio;
    }
    EXPECT_EQ(macro_scale_factor(25.0), 25.0);
    EXPECT_EQ(macro_scale_factor(25.01), 26.0);
    EXPECT_DOUBLE_EQ(macro_scale_factor(0.0123), 0.013);
    EXPECT_DOUBLE_EQ(macro_scale_factor(2.341), 2.4);
}

struct AxisCase {
    std::string what;
    ua_type ua;
    std::string y_line;
    std::string z_line;
};

TEST(TecplotMacro, AxisScaleFactorsFromTheData) {
    std::vector<AxisCase> cases;
    {
        ua_type ua = unsteady_case();
        ua.h = {1.0, 1.0, 4.0, 4.0, 2.0};  // largest h 4, largest t 2: r = 2
        cases.push_back({"h 4, t 2", ua, "$!GLOBALTHREED AXISSCALEFACT{Y =      2.0    }", ""});
    }
    {
        ua_type ua = unsteady_case();
        ua.t = {0.0, 0.0, 0.0, 0.0, 0.0};
        cases.push_back({"all t 0", ua, "$!GLOBALTHREED AXISSCALEFACT{Y =      1.0    }", ""});
    }
    {
        // A constant value without uncertainty and a flat fitted surface.
        ua_type ua = unsteady_case();
        for (int k = 0; k < 5; ++k) {
            at(ua.phi, 5, k, 0) = 3.0;
            at(ua.uloc, 5, k, 0) = 0.0;
        }
        const double coef[5] = {3.0, 0.0, 0.0, 2.0, 1.0};
        for (int c = 0; c < 5; ++c) fitpar(ua, 0, c) = coef[c];
        cases.push_back({"flat", ua, "", "$!GLOBALTHREED AXISSCALEFACT{Z =      1.0    }"});
    }
    {
        // No acceptable fit: the surface is not sampled, the data alone give 2·1.375/0.22 = 12.5 → 13.
        ua_type ua = unsteady_case();
        ua.iconv[0] = -2;
        cases.push_back({"no fit", ua, "", "$!GLOBALTHREED AXISSCALEFACT{Z =      13.    }"});
    }
    {
        // NaN values are passed over in the value range.
        ua_type ua = unsteady_case();
        at(ua.phi, 5, 4, 0) = std::nan("");
        cases.push_back({"NaN value", ua, "", "$!GLOBALTHREED AXISSCALEFACT{Z =      9.9    }"});
    }
    for (const AxisCase& c : cases) {
        WorkDir dir;
        const std::vector<std::string> lines = write_macro(c.ua);
        ASSERT_EQ(lines.size(), 70u) << c.what;
        if (!c.y_line.empty()) {
            EXPECT_EQ(lines[63], c.y_line) << c.what;
        }
        if (!c.z_line.empty()) {
            EXPECT_EQ(lines[64], c.z_line) << c.what;
        }
    }
}

TEST(TecplotMacro, NothingForFilesOutputOrFieldInput) {
    for (const auto& [output, input] : {std::pair{io_output_files, io_input_integral}, {io_output_png, io_input_field}}) {
        WorkDir dir;
        ua_type ua = unsteady_case();
        ua.io_option_output = output;
        ua.io_option_input = input;
        int ierr = -99;
        EXPECT_EQ(capture_stdout([&] { io_w_tecplot_macro(ua, 0, ierr); }), "");
        EXPECT_EQ(ierr, -99);
        EXPECT_TRUE(dir.files().empty());
    }
}

TEST(TecplotMacro, FailedOpenIsReported) {
    WorkDir dir;
    std::filesystem::create_directory("tec_case_F_x.mcr");
    int ierr = 0;
    const std::string out = capture_stdout([&] { io_w_tecplot_macro(unsteady_case(), 0, ierr); });
    EXPECT_EQ(ierr, EISDIR);
    EXPECT_EQ(out, " Error opening output file tec_case_F_x.mcr\n Error code =          21\n");
}

}  // namespace
}  // namespace velkor
