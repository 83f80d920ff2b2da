#include "apps/velkor/analysis_loops.h"

#include "procedures/ucalc_std.h"
#include "procedures/ucalc_unstd.h"
#include "util/console.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {
namespace {

// Names a variable for which the procedure found no acceptable fit (steady: any negative status; unsteady:
// −2, as −1 has a warning of its own), with its number.
constexpr std::string_view no_fit_warning = "WARNING: no acceptable fit for variable ivar=";

const FortranLayout& threads_layout() {
    static const FortranLayout layout = fmt_parse("('Using ',I0,' parallel threads')");
    return layout;
}
const FortranLayout& progress_layout() {
    static const FortranLayout layout = fmt_parse("('Analysing ',I0,' of ',I0)");
    return layout;
}

// The thread-count line, written once by thread 0 when the team starts, before any variable is handed
// out (the barrier keeps every progress line after it).
void show_threads(const ua_type& ua, LoopFlags& flags) {
    if (omp_get_thread_num() == 0 && !flags.threadsshown && ua.OMPthreads >= 2) {
        out_fmt(threads_layout(), omp_get_num_threads());
        flags.threadsshown = true;
    }
#pragma omp barrier
}

// The unknown-version lines, written by the iteration of variable 1 only.
void report_unknown_procedure(const ua_type& ua, int ivar, LoopFlags& flags) {
    if (ivar == 0) {
        static const FortranLayout layout = fmt_parse("(A,I0,A)");
        std::string text = fmt_free("");
        text += '\n';
        text += fmt_str(layout, " ERROR: procedure ", ua.Procedure, " not implemented!");
        text += '\n';
        text += fmt_free("");
        text += '\n';
        out_text(text);
    }
    flags.procerror = true;
}

}  // namespace

SteadyProcedure steady_procedure(int version) {
    switch (version) {
        case 2014: return static_cast<SteadyProcedure>(&ucalc_std_2014);
        case 2016: return static_cast<SteadyProcedure>(&ucalc_std_2016);
        case 2023: return static_cast<SteadyProcedure>(&ucalc_std_2023);
        default: return nullptr;
    }
}

UnsteadyProcedure unsteady_procedure(int version) {
    switch (version) {
        case 2014: return static_cast<UnsteadyProcedure>(&ucalc_unstd_2014);
        case 2016: return static_cast<UnsteadyProcedure>(&ucalc_unstd_2016);
        case 2023: return static_cast<UnsteadyProcedure>(&ucalc_unstd_2023);
        default: return nullptr;
    }
}

int progress_interval(int nvar) {
    // nint(0.1·nvar) with halves away from zero equals (nvar + 5) / 10 for nvar >= 0.
    const int rounded = nvar <= 0 ? 0 : (nvar + 5) / 10;
    return std::min(200, std::max(1, rounded));
}

void steady_loop(ua_type& ua, SteadyProcedure procedure, int nprogress, bool screenout, LoopFlags& flags) {
    const int nvar = ua.nvar;
    const int nphi = ua.nphi;
    if (nvar < 1) return;
#pragma omp parallel
    {
        show_threads(ua, flags);
        std::vector<double> ULOC(static_cast<std::size_t>(std::max(nphi, 0)));
        // Whether this thread runs in an active parallel region, asked once as it enters the loop.
        const bool active = omp_in_parallel() != 0;
#pragma omp for schedule(guided)
        for (int ivar = 0; ivar < nvar; ++ivar) {
            const int n = ua.nresults[static_cast<std::size_t>(ivar)];
            if (n == 0) continue;
            if ((ivar + 1) % nprogress == 0 && !flags.procerror && (active || !screenout)) {
                out_fmt(progress_layout(), ivar + 1, nvar);
            }
            if (procedure == nullptr) {
                report_unknown_procedure(ua, ivar, flags);
                continue;
            }
            // A fresh buffer for every variable: results never depend on what the thread did before.
            std::fill(ULOC.begin(), ULOC.end(), 0.0);
            double p = 0.0;
            double alfa = 0.0;
            double phi0 = 0.0;
            int ier = 0;
            procedure(ua.h, column(ua.phi, nphi, ivar), ULOC, p, alfa, phi0, nphi, n, ier,
                      screenout && omp_in_parallel() == 0);
            if (ier < 0) {
                // Only the status is kept: the writers show the variable as one without an estimate. The
                // variable is named here too, as the screen report is not written for 100 variables or more.
                std::string text = fmt_free("Error in ucalc_std: return code = ", ier);
                text += '\n';
                text += fmt_free(no_fit_warning, ivar + 1);
                text += '\n';
                out_text(text);
                ua.iconv[static_cast<std::size_t>(ivar)] = ier;
                continue;
            }
            ua.iconv[static_cast<std::size_t>(ivar)] = ier;
            if (ier % 10 == 3) flags.twoterm = true;
            fitpar(ua, ivar, 0) = phi0;
            fitpar(ua, ivar, 1) = alfa;
            fitpar(ua, ivar, 2) = p;
            set(ua, {.ivar = ivar, .uloc = std::span<const double>(ULOC)});
        }
    }
}

void unsteady_loop(ua_type& ua, UnsteadyProcedure procedure, int nprogress, bool singlethread, LoopFlags& flags) {
    const int nvar = ua.nvar;
    const int nphi = ua.nphi;
    if (nvar < 1) return;
#pragma omp parallel
    {
        show_threads(ua, flags);
        std::vector<double> ULOC(static_cast<std::size_t>(std::max(nphi, 0)));
#pragma omp for schedule(guided)
        for (int ivar = 0; ivar < nvar; ++ivar) {
            if ((ivar + 1) % nprogress == 0 && !flags.procerror && (omp_in_parallel() != 0 || !singlethread)) {
                out_fmt(progress_layout(), ivar + 1, nvar);
            }
            if (procedure == nullptr) {
                report_unknown_procedure(ua, ivar, flags);
                continue;
            }
            std::fill(ULOC.begin(), ULOC.end(), 0.0);
            std::array<double, 5> coef{};
            int ier = 0;
            procedure(ua.h, ua.t, column(ua.phi, nphi, ivar), ULOC, coef, nphi, ier, singlethread);
            if (ier == -1) out_free("WARNING: Error in the determination of upsi! ivar=", ivar + 1);
            if (ier == -2) out_free(no_fit_warning, ivar + 1);
            for (int c = 0; c < 5; ++c) fitpar(ua, ivar, c) = coef[static_cast<std::size_t>(c)];
            ua.iconv[static_cast<std::size_t>(ivar)] = ier;
            set(ua, {.ivar = ivar, .uloc = std::span<const double>(ULOC)});
        }
    }
}

}  // namespace velkor
