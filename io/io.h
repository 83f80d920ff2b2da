// The run object of velkor: everything one run knows — the options of the INI input file, the data of the
// data file and the analysis results of every variable — and the operations that manage it.
//
// There is one run object per run; the readers fill it, the parallel loops store their results into it
// (each thread only its own variable's entries), and the writers only read it.
//
// Indexing. Variables and solutions are counted from 0 in the code: variable ivar = 0 … nvar−1, solution
// (storage row) k = 0 … nphi−1, finest grid first. Numbers that users see (a variable's number, a row number,
// UncertaintySolution, nresults) keep their 1-based meaning when printed: the writers add 1 to an index.
// Two-dimensional arrays are stored column by column: column ivar of phi, uloc and uloc_pct is contiguous
// (nphi values), so a procedure takes it as a span. fitpars is stored by variable: the nfit() values of
// variable ivar are contiguous. coords holds nphi rows and 3·nPoints columns, column by column.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// Output format names; the position + 1 is the code kept in io_option_output.
inline constexpr std::array<std::string_view, 7> io_opt_strs = {"PS   ", "PNG  ", "TEX  ", "WIN  ",
                                                                "TEC  ", "PDF  ", "FILES"};
// Input format names; the position + 1 is the code kept in io_option_input.
inline constexpr std::array<std::string_view, 2> io_opt_input_strs = {"INTEGRAL", "FIELD   "};

// Output format codes.
inline constexpr int io_output_ps = 1;
inline constexpr int io_output_png = 2;
inline constexpr int io_output_tex = 3;
inline constexpr int io_output_win = 4;
inline constexpr int io_output_tec = 5;
inline constexpr int io_output_pdf = 6;
inline constexpr int io_output_files = 7;
// Input format codes.
inline constexpr int io_input_integral = 1;
inline constexpr int io_input_field = 2;

// The smallest positive normal double: lower bound of divisors and threshold of the tests for zero.
inline constexpr double tiny_value = 2.2250738585072014e-308;

// Plot size in centimetres and font size (negative: the terminal's default) of the gnuplot script. They
// hold their values from program start; the INI reader sets them, initialize does not reset them. Only the
// serial start-up writes them.
struct PlotSettings {
    double plot_width = 8.1;
    double plot_height = 5.2;
    double font_size = -1.0;
};
PlotSettings& plot_settings();

struct ua_type {
    std::string version;
    int Procedure = 0;
    bool dataok = false;
    std::string CaseName;
    std::string DatafileName;
    int io_option_output = 0;
    int io_option_input = 0;
    bool IsUnsteady = false;
    bool SuppressTables = false;
    int OMPthreads = 0;
    int GridStepsizeMethod = 0;
    int TimeStepsizeMethod = 0;
    int nvar = 0;
    int nVariables = 0;
    int nPoints = 0;
    int nphi = 0;
    int nphimin = 0;
    int UncertaintySolution = 0;  // 1-based row, in file order, of the reported solution
    // The data file lists the solutions coarsest first (descending step size), the reverse of the storage
    // order; see file_row.
    bool descending = false;
    bool Showp = false;
    bool ShowAllUncertainties = false;

    // Per variable (nc entries: nvar, or nPoints·nVariables for FIELD input).
    std::vector<int> iref;          // storage row (0-based) of the reported solution
    std::vector<int> nresults;      // solutions used in the fit; 0 leaves a steady variable out
    std::vector<std::string> VARNAME;  // variable names, whole
    std::vector<double> phi_exp;    // value of the reference row (INTEGRAL), else 0
    std::vector<int> iconv;         // status of the analysis (the fit kind when >= 0)
    std::vector<double> fitpars;    // nfit() values per variable, contiguous per variable

    // Names of the step-size columns of an INTEGRAL file in file order: the grid column, then for unsteady
    // data the time column.
    std::vector<std::string> stepnames;

    // Per solution (nphi entries), finest grid first.
    std::vector<double> h;                // relative grid step size
    std::vector<double> t;                // relative time step size (unsteady data)
    std::vector<std::string> fieldfile;   // FIELD input: the point file of each solution

    // nphi × nc, column by column.
    std::vector<double> phi;
    std::vector<double> uloc;
    std::vector<double> uloc_pct;
    // FIELD input: nphi × 3·nPoints, column by column (x, y, z of point p in columns 3p, 3p+1, 3p+2).
    std::vector<double> coords;
};

// Number of fit parameters per variable: 3 steady, 5 unsteady (nphimin after io_construct).
inline int nfit(const ua_type& ua) { return ua.nphimin; }
// Number of variables the arrays are sized for.
inline int ncolumns(const ua_type& ua) { return static_cast<int>(ua.iconv.size()); }

// Column ivar of an nphi × nc array.
inline std::span<double> column(std::vector<double>& a, int nphi, int ivar) {
    return {a.data() + static_cast<std::size_t>(ivar) * static_cast<std::size_t>(nphi), static_cast<std::size_t>(nphi)};
}
inline std::span<const double> column(const std::vector<double>& a, int nphi, int ivar) {
    return {a.data() + static_cast<std::size_t>(ivar) * static_cast<std::size_t>(nphi), static_cast<std::size_t>(nphi)};
}
// phi(k, ivar), uloc(k, ivar), uloc_pct(k, ivar), coords(k, c).
inline double& at(std::vector<double>& a, int nphi, int k, int ivar) {
    return a[static_cast<std::size_t>(ivar) * static_cast<std::size_t>(nphi) + static_cast<std::size_t>(k)];
}
inline double at(const std::vector<double>& a, int nphi, int k, int ivar) {
    return a[static_cast<std::size_t>(ivar) * static_cast<std::size_t>(nphi) + static_cast<std::size_t>(k)];
}
// fitpars(ivar, c), c = 0 … nfit−1.
inline double& fitpar(ua_type& ua, int ivar, int c) {
    return ua.fitpars[static_cast<std::size_t>(ivar) * static_cast<std::size_t>(nfit(ua)) + static_cast<std::size_t>(c)];
}
inline double fitpar(const ua_type& ua, int ivar, int c) {
    return ua.fitpars[static_cast<std::size_t>(ivar) * static_cast<std::size_t>(nfit(ua)) + static_cast<std::size_t>(c)];
}

// The row of storage row k (0-based) among the solution rows of the data file, counted from 1 in file order,
// as UncertaintySolution counts them.
inline int file_row(const ua_type& ua, int k) { return ua.descending ? ua.nphi - k : k + 1; }

// A steady variable whose count on the nresults line is 0: it is left out of the analysis, so it has no
// fit and no uncertainty estimate, and the writers show it as they show a variable without an acceptable fit.
inline bool left_out(const ua_type& ua, int ivar) {
    return !ua.IsUnsteady && ua.nresults[static_cast<std::size_t>(ivar)] == 0;
}

// The storage rows first … last (in storage order, finest grid first) whose uncertainties the screen report
// and the TeX table list for variable ivar. Without ShowAllUncertainties: the reported solution iref. With
// it: unsteady data every solution; a steady variable left out of the analysis every solution from the
// reported one on; any other steady variable the fitted solutions (the first nresults) from the reported
// one on, and the reported one alone when it lies outside the fit, so that showing all uncertainties never
// hides the reported one.
struct ReportedRows {
    int first = 0;
    int last = 0;
};
inline ReportedRows reported_rows(const ua_type& ua, int ivar) {
    const int iref = ua.iref[static_cast<std::size_t>(ivar)];
    if (!ua.ShowAllUncertainties) return {iref, iref};
    if (ua.IsUnsteady) return {0, ua.nphi - 1};
    if (left_out(ua, ivar)) return {iref, ua.nphi - 1};
    return {iref, std::max(iref, ua.nresults[static_cast<std::size_t>(ivar)] - 1)};
}

// Empties the object (io_destruct), stores the version text and sets the scalars to their defaults:
// Procedure 2023, output TEX, input INTEGRAL, steady, OMPthreads −1, GridStepsizeMethod 3,
// TimeStepsizeMethod −1, UncertaintySolution 1, Showp true, everything else 0, false or empty.
void initialize(ua_type& ua, std::string_view version);

// Sizes and presets the arrays from nvar (FIELD: nPoints·nVariables), nphi, io_option_input and IsUnsteady:
// h, fieldfile (nphi); iref 0, nresults nphi, phi_exp 0, iconv 0, fitpars 0 (nc); phi, uloc, uloc_pct 0
// (nphi × nc); steady: nphimin 3, fitpars nc × 3; unsteady: t 0 (nphi), nphimin 5, fitpars nc × 5; FIELD
// input: coords (nphi × 3·nPoints, 0). Negative extents count as 0. The extents come from a reader that
// has validated them. An input code other than 1 or 2 is a caller's fault: message and stop (status 1).
void io_construct(ua_type& ua);

// Frees every array; the scalars keep their values.
void io_destruct(ua_type& ua);

// Copies the fields whose output is given.
void get(const ua_type& ua, bool* IsUnsteady, int* nphi, bool* SuppressTables, int* OMPthreads);

struct SetArgs {
    std::optional<int> ivar = std::nullopt;                       // variable (0-based)
    std::optional<std::string_view> outputformat = std::nullopt;  // output format name, any case
    std::optional<std::string_view> inputformat = std::nullopt;   // input format name, any case
    std::optional<std::span<const double>> uloc = std::nullopt;   // at least nphi uncertainties of variable ivar
};

// In this order: the output format name → io_option_output (an unknown name is reported with the valid
// names and changes nothing); the input format name → io_option_input, and FIELD input sets SuppressTables;
// the uncertainties of variable ivar → column ivar of uloc, and uloc_pct = (uloc·100)·(1/divisor) with the
// divisor max(|phi(iref, ivar)|, tiny), or 0 for a variable whose solutions are all equal. Called from the
// parallel loops with ivar and uloc: it then touches only column ivar.
void set(ua_type& ua, const SetArgs& args);

}  // namespace velkor
