// Every output of the procedures, of calc_ordp and of the kernels called alone keeps its bits: the records
// of data/procedure_bits.txt (seeded series of every status, written by tools/record_procedure_bits) are
// made again and compared as text, a group of routines per test.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/procedures/procedure_bits.h"

namespace velkor {
namespace {

using namespace procedure_bits;

// Splits on any run of whitespace, so two lines that differ only in spacing give the same words.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The fields in which two record lines differ, each as "field k: want … got …".
std::string difference(const std::string& want, const std::string& got) {
    const std::vector<std::string> a = words(want), b = words(got);
    std::string out;
    // Field 0 is never compared, since the loop starts at 1. When one line is shorter, each field
    // it lacks shows as "(none)", so a dropped field is reported rather than skipped.
    for (std::size_t k = 1; k < std::max(a.size(), b.size()); ++k) {
        const std::string wa = k < a.size() ? a[k] : "(none)", wb = k < b.size() ? b[k] : "(none)";
        if (wa != wb) out += "\n  field " + std::to_string(k) + ": want " + wa + " got " + wb;
    }
    return out;
}

// One test instance: the name it is shown under and a predicate on record names that picks the
// records it checks.
struct Group {
    const char* name;
    bool (*member)(const std::string& record);
};

// gtest calls this to print the parameter in messages, so a failure shows the group name.
void PrintTo(const Group& g, std::ostream* os) { *os << g.name; }

// rfind starting at position 0 can only match there, so this is true exactly when s begins with
// prefix.
bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// "pfitxt5" also begins with "pfit", so SteadyKernels excludes it by name and UnsteadyKernels
// takes it; the unsteady procedure groups match whole names only.
const Group groups[] = {
    {"SteadyProcedures", [](const std::string& r) { return starts(r, "ucalc_std") || starts(r, "ucalc_iter"); }},
    {"CalcOrdp", [](const std::string& r) { return starts(r, "calc_ordp"); }},
    {"SteadyKernels", [](const std::string& r) { return starts(r, "pfit") && !starts(r, "pfitxt5"); }},
    {"Unsteady2014", [](const std::string& r) { return r == "ucalc_unstd_2014"; }},
    {"Unsteady2016", [](const std::string& r) { return r == "ucalc_unstd_2016"; }},
    {"Unsteady2023", [](const std::string& r) { return r == "ucalc_unstd_2023"; }},
    {"UnsteadyKernels",
     [](const std::string& r) { return starts(r, "fit") || starts(r, "rob") || r == "pfitxt5"; }},
};

class ProcedureBits : public ::testing::TestWithParam<Group> {};

TEST_P(ProcedureBits, RecordedOutputsKeepEveryBit) {
    const Group& g = GetParam();
    // Each instance reads the fixture again. With 300 entries or fewer the test stops here instead
    // of passing on a short file.
    const std::vector<Entry> entries = read_fixture(std::string(VELKOR_TEST_DATA_DIR) + "/procedure_bits.txt");
    ASSERT_GT(entries.size(), 300u);
    int checked = 0, failed = 0;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        for (const std::string& want : entries[e].lines) {
            const std::string name = record_name(want);
            // Records outside the group are neither counted nor rebuilt.
            if (!g.member(name)) continue;
            ++checked;
            const std::string got = record_line(name, entries[e].series);
            if (got == want) continue;
            // Only the first 20 mismatches are reported one by one; failed still counts every
            // mismatch for the total below.
            if (++failed <= 20)
                ADD_FAILURE() << "series " << e << " (" << series_line(entries[e].series).substr(0, 40)
                              << " …), " << name << difference(want, got);
        }
    }
    EXPECT_EQ(failed, 0) << "of " << checked << " records";
    // Keeps a group whose predicate matches no record from passing with nothing checked.
    EXPECT_GT(checked, 0);
}

// The group name becomes the test-name suffix, for example
// Groups/ProcedureBits.RecordedOutputsKeepEveryBit/CalcOrdp.
INSTANTIATE_TEST_SUITE_P(Groups, ProcedureBits, ::testing::ValuesIn(groups),
                         [](const ::testing::TestParamInfo<Group>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkor
