#include "io/output_names.h"

#include "io/io.h"
#include "capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkor {
namespace {

using testing_support::capture_stdout;

struct SharedNamesCase {
    std::string what;
    std::string input;   // INTEGRAL or FIELD
    std::string output;  // output format
    std::vector<std::string> names;
    std::string out;
};

// A warning for every variable whose per-variable files an earlier one writes too; none where no such
// files are written. FIELD names repeat for every point by design: only the quantities are compared.
TEST(SharedOutputNames, WarningsBeforeTheOutputs) {
    const std::string later = "; the second replaces the first\n";
    const std::vector<SharedNamesCase> cases = {
        {"distinct names", "INTEGRAL", "PNG", {"pressure_coefficient_upper", "pressure_coefficient_lower"}, ""},
        {"the same name three times, and names made equal by the clean-up", "INTEGRAL", "TEC",
         {"a", "C'p", "a", "Cprimep", "a"},
         " WARNING: variables a (1) and a (3) get the same output files (tec_run_a.dat)" + later +
             " WARNING: variables C'p (2) and Cprimep (4) get the same output files (tec_run_Cprimep.dat)" + later +
             " WARNING: variables a (1) and a (5) get the same output files (tec_run_a.dat)" + later},
        {"no per-variable files", "INTEGRAL", "FILES", {"a", "a"}, ""},
        {"FIELD quantities", "FIELD", "FILES", {"p", "p/q", "pdivq"},
         " WARNING: variables p/q (2) and pdivq (3) get the same output files (fit_data_run_pdivq.dat)" + later},
    };
    for (const SharedNamesCase& c : cases) {
        ua_type ua;
        initialize(ua, "2024.11.0");
        ua.CaseName = "run";
        set(ua, {.outputformat = c.output, .inputformat = c.input});
        const int n = static_cast<int>(c.names.size());
        ua.nphi = 3;
        if (c.input == "FIELD") {
            ua.nVariables = n;
            ua.nPoints = 2;
            io_construct(ua);
            ua.nvar = 2 * n;
            for (int j = 0; j < 2 * n; ++j) ua.VARNAME[static_cast<std::size_t>(j)] = c.names[static_cast<std::size_t>(j % n)];
        } else {
            ua.nvar = n;
            io_construct(ua);
            ua.VARNAME = c.names;
        }
        EXPECT_EQ(capture_stdout([&] { io_w_shared_name_warnings(ua); }), c.out) << c.what;
    }
}

}  // namespace
}  // namespace velkor
