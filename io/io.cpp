/*
 * Keeps the run object's life cycle. initialize resets the scalars and frees the arrays. The
 * reader then sets nvar, nphi and the input kind, and io_construct sizes every array from them.
 * set turns format names into codes and stores one variable's uncertainties with their percentage
 * form. plot_settings hands out one shared instance that none of these functions reset; set's
 * uncertainty path indexes arrays sized by io_construct, so it must run after it.
 */
#include "io/io.h"

#include "util/console.h"
#include "util/quiet_stop.h"
#include "util/stringfunctions.h"
#include "util/text_trim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velkor {
namespace {

// Extent of an array: negative counts as 0; computed in 64 bits.
std::size_t extent(std::int64_t n) { return n < 0 ? 0 : static_cast<std::size_t>(n); }

// The code of a format name: the name without trailing blanks, upper-cased (leading blanks stay part of
// it), compared with each table entry, the shorter operand padded with blanks. 0 when none is equal.
template <std::size_t N>
int format_code(std::string_view name, const std::array<std::string_view, N>& table) {
    const std::string upper = str_upcase(name);
    for (std::size_t i = 0; i < N; ++i) {
        std::string a = upper;
        std::string b(table[i]);
        // Both operands are padded to the same length, so "png" becomes "PNG" and then "PNG  ",
        // matching the table entry; "field" is padded to "FIELD   " and matches entry 2.
        const std::size_t n = std::max(a.size(), b.size());
        a.resize(n, ' ');
        b.resize(n, ' ');
        // Codes start at 1 so that 0 can mean no match.
        if (a == b) return static_cast<int>(i) + 1;
    }
    return 0;
}

template <std::size_t N>
void report_unknown(std::string_view message, std::string_view name,
                    const std::array<std::string_view, N>& table) {
    // Parsed once on first use and reused for every later report.
    static const FortranLayout name_line = fmt_parse("(TR1,A)");
    // Only trailing blanks of the given name are dropped before the closing "***"; the valid names
    // follow, one per line.
    std::string text = fmt_free(std::string(message) + std::string(trim_right(name)) + "***");
    text.push_back('\n');
    for (std::string_view entry : table) {
        fmt_append(text, name_line, entry);
        text.push_back('\n');
    }
    out_text(text);
}

}  // namespace

PlotSettings& plot_settings() {
    // A function-local static: created on first call, shared by all callers for the rest of the
    // program.
    static PlotSettings settings;
    return settings;
}

void initialize(ua_type& ua, std::string_view version) {
    // Frees any arrays from an earlier construct before the scalars are reset, so a second run
    // starts empty.
    io_destruct(ua);
    ua.version = std::string(trim_right(version));
    ua.Procedure = 2023;
    ua.dataok = false;
    ua.CaseName.clear();
    ua.DatafileName.clear();
    ua.io_option_output = io_output_tex;
    ua.io_option_input = io_input_integral;
    ua.IsUnsteady = false;
    ua.SuppressTables = false;
    ua.OMPthreads = -1;
    ua.GridStepsizeMethod = 3;
    ua.TimeStepsizeMethod = -1;
    ua.nvar = 0;
    ua.nVariables = 0;
    ua.nPoints = 0;
    ua.nphi = 0;
    ua.nphimin = 0;
    ua.UncertaintySolution = 1;
    ua.descending = false;
    ua.Showp = true;
    ua.ShowAllUncertainties = false;
}

void io_construct(ua_type& ua) {
    // A negative nphi yields 0 rows rather than a huge unsigned extent.
    const std::size_t nphi = extent(ua.nphi);
    std::size_t nc = 0;
    if (ua.io_option_input == io_input_integral) {
        nc = extent(ua.nvar);
    } else if (ua.io_option_input == io_input_field) {
        // The product is taken in 64 bits so that two large int counts cannot overflow before the
        // negative check.
        nc = extent(static_cast<std::int64_t>(ua.nPoints) * static_cast<std::int64_t>(ua.nVariables));
        ua.coords.assign(nphi * extent(3 * static_cast<std::int64_t>(ua.nPoints)), 0.0);
    } else {
        out_free("Error in io_Construct: value of io_option_input", ua.io_option_input, " not implemented");
        quiet_stop(StopStatus::error);
    }
    ua.h.assign(nphi, 0.0);
    ua.fieldfile.assign(nphi, std::string());
    ua.phi_exp.assign(nc, 0.0);
    // Each variable starts by using every solution in the fit; a negative nphi stores 0.
    ua.nresults.assign(nc, ua.nphi < 0 ? 0 : ua.nphi);
    ua.iref.assign(nc, 0);
    ua.iconv.assign(nc, 0);
    ua.phi.assign(nphi * nc, 0.0);
    ua.uloc.assign(nphi * nc, 0.0);
    ua.uloc_pct.assign(nphi * nc, 0.0);
    ua.VARNAME.assign(nc, std::string());
    if (!ua.IsUnsteady) {
        ua.nphimin = 3;
        ua.stepnames.assign(1, std::string());
    } else {
        ua.t.assign(nphi, 0.0);
        ua.nphimin = 5;
        // Unsteady INTEGRAL files have a grid and a time column; FIELD input keeps a single name.
        ua.stepnames.assign(ua.io_option_input == io_input_integral ? 2 : 1, std::string());
    }
    // Sized after nphimin is set, so steady data gets 3 parameters per variable and unsteady data
    // 5.
    ua.fitpars.assign(nc * static_cast<std::size_t>(ua.nphimin), 0.0);
}

void io_destruct(ua_type& ua) {
    ua.iref = {};
    ua.nresults = {};
    ua.VARNAME = {};
    ua.phi_exp = {};
    ua.iconv = {};
    ua.fitpars = {};
    ua.stepnames = {};
    ua.h = {};
    ua.t = {};
    ua.fieldfile = {};
    ua.phi = {};
    ua.uloc = {};
    ua.uloc_pct = {};
    ua.coords = {};
}

void get(const ua_type& ua, bool* IsUnsteady, int* nphi, bool* SuppressTables, int* OMPthreads) {
    if (IsUnsteady != nullptr) *IsUnsteady = ua.IsUnsteady;
    if (nphi != nullptr) *nphi = ua.nphi;
    if (SuppressTables != nullptr) *SuppressTables = ua.SuppressTables;
    if (OMPthreads != nullptr) *OMPthreads = ua.OMPthreads;
}

void set(ua_type& ua, const SetArgs& args) {
    if (args.outputformat) {
        const int code = format_code(*args.outputformat, io_opt_strs);
        if (code != 0) {
            ua.io_option_output = code;
        } else {
            report_unknown("*** Unknown gnuplot output option ", *args.outputformat, io_opt_strs);
        }
    }
    if (args.inputformat) {
        const int code = format_code(*args.inputformat, io_opt_input_strs);
        if (code != 0) {
            ua.io_option_input = code;
        } else {
            report_unknown("*** Unknown input option ", *args.inputformat, io_opt_input_strs);
        }
        // The check reads the stored code, so an unknown name still suppresses tables when the
        // input was already FIELD.
        if (ua.io_option_input == io_input_field) ua.SuppressTables = true;
    }
    if (args.uloc) {
        // Without a variable there is nowhere to store the values: the message, and nothing stored.
        if (!args.ivar) {
            out_free("*** Error in call to UA%Set: ivar value not specified ***");
            return;
        }
        const int ivar = *args.ivar;
        const int nphi = ua.nphi;
        const std::span<const double> values = *args.uloc;
        // These spans assume io_construct has sized the arrays and that ivar < nc.
        std::span<double> u = column(ua.uloc, nphi, ivar);
        std::span<double> pct = column(ua.uloc_pct, nphi, ivar);
        const std::span<const double> phi = column(ua.phi, nphi, ivar);
        for (int i = 0; i < nphi; ++i) u[i] = values[i];
        double lo = phi.empty() ? 0.0 : phi[0];
        double hi = lo;
        for (double v : phi) {
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
        // For phi = {1, 1, 1}, lo = hi, so every percentage is 0 and no division happens.
        if (hi - lo < tiny_value) {
            std::fill(pct.begin(), pct.end(), 0.0);
        } else {
            // For phi(iref) = 2.0 and an uncertainty of 0.1: 0.1·100·(1/2) = 5 percent; the floor
            // at tiny keeps phi(iref) = 0 from dividing by zero.
            const double divisor = std::max(std::abs(phi[static_cast<std::size_t>(ua.iref[ivar])]), tiny_value);
            for (int i = 0; i < nphi; ++i) pct[i] = (values[i] * 100.0) * (1.0 / divisor);
        }
    }
}

}  // namespace velkor
