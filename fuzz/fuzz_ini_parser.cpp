// Fuzz target of the INI parser and its readers: the input is an INI file. It is parsed, every key of
// velkor's input file is read from section "Velkor" (also through velkor's own INI reader), a list is read
// with each list reader, the object is written and parsed again. Nothing may crash, hang or trip a
// sanitizer, and a parse that succeeds must keep the object's invariants: every stored line is a header or
// a line of exactly one section.
#include "fuzz_support.h"
#include "io/io.h"
#include "io/readiniinput.h"
#include "util/inifile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The invariants of a parse that succeeded.
void check_invariants(const velkor::IniFile& ini) {
    std::size_t lines = static_cast<std::size_t>(ini.NumSections);
    for (const velkor::Section& s : ini.Section) {
        if (s.NumLines != static_cast<int>(s.Buffer.size())) std::abort();
        lines += s.Buffer.size();
    }
    if (lines != static_cast<std::size_t>(ini.NumLines)) std::abort();
    if (static_cast<int>(ini.Section.size()) != ini.NumSections) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velkor;
    // velkor's INI reader and the list readers print messages; the fuzzer only cares for faults.
    static const bool quiet = [] {
        std::cout.setstate(std::ios::badbit);
        return true;
    }();
    (void)quiet;
    const std::string file = fuzzing::work_dir() + "/input.ini";
    fuzzing::write_bytes(file, std::string_view(reinterpret_cast<const char*>(data), size));

    IniFile ini;
    int status = 0;
    inifile_openfilename(ini, file, status);
    if (status == 0) check_invariants(ini);
    static const char* const keys[] = {"Procedure", "CaseName", "DatafileName", "OutputFormat", "PlotWidth",
                                       "PlotHeight", "FontSize", "InputFormat", "IsUnsteady", "StepsizeMethod",
                                       "GridStepsizeMethod", "TimeStepsizeMethod", "Showp",
                                       "ShowAllUncertainties", "SuppressTables", "OMPthreads",
                                       "UncertaintySolution"};
    for (const char* key : keys) {
        bool found = false;
        (void)inifile_readstring(ini, "Velkor", key, "***", &found);
        (void)inifile_readinteger(ini, "velkor", key, 7);
        (void)inifile_readdouble(ini, "VELKOR", key, 1.5);
        (void)inifile_readlogical(ini, "Velkor", key, true);
    }
    std::vector<double> fixed(3);
    int error = 0;
    inifile_readdoublearray(ini, "Velkor", "List", 0.0, fixed, nullptr, &error);
    std::vector<std::int32_t> grid(6);
    error = 0;
    inifile_readintegerarray2(ini, "Velkor", "List", 0, grid, 2, 3, nullptr, &error);
    std::vector<std::string> texts;
    error = 0;
    inifile_readstringarrayptr(ini, "Velkor", "List", "***", texts, &error);
    std::vector<bool> flags;
    error = 0;
    inifile_readlogicalarrayptr(ini, "Velkor", "List", false, flags, &error);
    bool found = false;
    inifile_setstring(ini, "Velkor", "CaseName", "fuzz", &found);
    if (status == 0) {
        const std::string copy = fuzzing::work_dir() + "/copy.ini";
        int write_status = 0;
        inifile_write(ini, copy, write_status);
        IniFile again;
        int again_status = 0;
        inifile_openfilename(again, copy, again_status);
        if (again_status == 0) check_invariants(again);
        inifile_destruct(again);
    }
    inifile_destruct(ini);

    ua_type ua;
    initialize(ua, "fuzz");
    readiniinput(ua, file, status);
    return 0;
}
