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
            ua.fieldfile = {"a.dat", "b.dat", "c.dat"};
            for (int j = 0; j < 2 * n; ++j) ua.VARNAME[static_cast<std::size_t>(j)] = c.names[static_cast<std::size_t>(j % n)];
        } else {
            ua.nvar = n;
            io_construct(ua);
            ua.VARNAME = c.names;
        }
        EXPECT_EQ(capture_stdout([&] { io_w_shared_name_warnings(ua); }), c.out) << c.what;
    }
}

struct SharedSolutionsCase {
    std::string what;
    bool descending;                 // the master file lists the solutions coarsest first
    std::vector<std::string> files;  // point files in storage order, finest first
    std::string out;
};

// FIELD input: a warning for every solution whose uncertainty files an earlier one (in storage order, the
// order of writing) writes too, naming both by point file and master-file row; after the quantities'.
TEST(SharedOutputNames, FieldSolutionsWithOneResultFileName) {
    const std::string later = "; the second replaces the first\n";
    const std::vector<SharedSolutionsCase> cases = {
        {"distinct names", false, {"grids/fine/sol.dat", "grids/medium/sol.dat", "grids/coarse/sol.dat"}, ""},
        {"a slash where another name has an underscore", false,
         {"grids/fine/sol.dat", "grids/medium_sol.dat", "grids_medium/sol.dat"},
         " WARNING: solutions grids/medium_sol.dat (row 2) and grids_medium/sol.dat (row 3) get the same output "
         "files (u_run_file_grids_medium_sol.dat)" + later},
        {"one point file named by two rows, coarsest first", true, {"a.dat", "b.dat", "b.dat"},
         " WARNING: solutions b.dat (row 2) and b.dat (row 1) get the same output files (u_run_file_b.dat)" + later},
        {"three rows, each later one paired with the first", false, {"s.dat", "s.dat", "s.dat"},
         " WARNING: solutions s.dat (row 1) and s.dat (row 2) get the same output files (u_run_file_s.dat)" + later +
             " WARNING: solutions s.dat (row 1) and s.dat (row 3) get the same output files (u_run_file_s.dat)" +
             later},
    };
    for (const SharedSolutionsCase& c : cases) {
        ua_type ua;
        initialize(ua, "2024.11.0");
        ua.CaseName = "run";
        set(ua, {.outputformat = "FILES", .inputformat = "FIELD"});
        ua.nphi = static_cast<int>(c.files.size());
        ua.nVariables = 2;
        ua.nPoints = 1;
        io_construct(ua);
        ua.nvar = 2;
        ua.VARNAME = {"p", "p"};
        ua.fieldfile = c.files;
        ua.descending = c.descending;
        EXPECT_EQ(capture_stdout([&] { io_w_shared_name_warnings(ua); }),
                  " WARNING: variables p (1) and p (2) get the same output files (fit_data_run_p.dat)" + later + c.out)
            << c.what;
    }
}

}  // namespace
}  // namespace velkor
