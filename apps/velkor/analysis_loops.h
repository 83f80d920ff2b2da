// The two parallel analysis loops of velkor: every variable analysed by the procedure of the chosen version,
// its results stored in the variable's own entries of the run object.
//
// The loops are plain functions with the procedure passed in, so tests run them with stand-in procedures.
#pragma once

#include <atomic>
#include <span>

#include "io/io.h"

namespace velkor {

// The steady and unsteady procedure interfaces (ucalc_std, ucalc_unstd).
using SteadyProcedure = void (*)(std::span<const double> h, std::span<const double> phi, std::span<double> uloc,
                                 double& p, double& alfa, double& phi0, int nmax, int n, int& ier, bool report);
using UnsteadyProcedure = void (*)(std::span<const double> x, std::span<const double> t,
                                   std::span<const double> phi, std::span<double> uloc, std::span<double, 5> coef,
                                   int n, int& ier, bool report);

// The procedure of a version (2014, 2016, 2023); nullptr for any other version.
SteadyProcedure steady_procedure(int version);
UnsteadyProcedure unsteady_procedure(int version);

// State the loops share with the main program. procerror and twoterm are only ever set, by any thread;
// threadsshown only by thread 0.
struct LoopFlags {
    std::atomic<bool> procerror{false};
    std::atomic<bool> twoterm{false};
    bool threadsshown = false;
};

// Interval of the progress lines: min(200, max(1, nint(0.1·nvar))), computed in integers.
int progress_interval(int nvar);

// The steady loop over every variable (guided schedule on the threads set before): a variable with
// nresults 0 is skipped; a negative status is reported, with a warning line naming the variable, and only
// stored in iconv; otherwise iconv, fitpars (phi0, alfa, p) and, through set, uloc and uloc_pct.
// `procedure` nullptr: the unknown-version message (once, by variable 1) and procerror. Procedures report
// to their file only with screenout on a single thread.
void steady_loop(ua_type& ua, SteadyProcedure procedure, int nprogress, bool screenout, LoopFlags& flags);

// The unsteady loop: every variable is analysed and stored, also with a negative status (−1 is reported
// with a warning line, −2 with one naming the variable without an acceptable fit). Procedures report only
// when singlethread.
void unsteady_loop(ua_type& ua, UnsteadyProcedure procedure, int nprogress, bool singlethread, LoopFlags& flags);

}  // namespace velkor
