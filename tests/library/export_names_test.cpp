// The library's dynamic symbol table holds exactly the names of the export table: functions only, no
// C++ symbol, template instance or data.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library_host.h"

namespace {

std::set<std::string> table_names() {
    std::set<std::string> names;
#define VELKOR_C_FUNCTION(name) names.insert(#name);
#define VELKOR_MODULE_ENTRY(module) names.insert(#module "._");
#define VELKOR_KERNEL(module, routine) names.insert(#module "_mp_" #routine "_");
#define VELKOR_ROUTINE(module, routine) names.insert(#module "_mp_" #routine "_");
#define VELKOR_FUNCTION(module, routine) names.insert(#module "_mp_" #routine "_");
#include "library/export_names.inc"
#undef VELKOR_C_FUNCTION
#undef VELKOR_MODULE_ENTRY
#undef VELKOR_KERNEL
#undef VELKOR_ROUTINE
#undef VELKOR_FUNCTION
    return names;
}

struct DynamicSymbol {
    std::string type;
    std::string name;
};

// The defined dynamic symbols of the built library, as nm lists them ("address type name").
std::vector<DynamicSymbol> defined_dynamic_symbols() {
    const std::string command = std::string(VELKOR_NM) + " -D --defined-only " + VELKOR_LIBRARY_PATH;
    std::FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    std::vector<DynamicSymbol> symbols;
    if (pipe == nullptr) return symbols;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream in(line);
        std::string address;
        DynamicSymbol s;
        if (in >> address >> s.type >> s.name) symbols.push_back(s);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return symbols;
}

TEST(ExportNames, DynamicSymbolTableEqualsTheTable) {
    const std::set<std::string> expected = table_names();
    std::set<std::string> found;
    for (const DynamicSymbol& s : defined_dynamic_symbols()) {
        // Exported functions are text symbols; anything else (data, weak or unique objects) is a leak.
        EXPECT_EQ(s.type, "T") << s.name;
        EXPECT_TRUE(found.insert(s.name).second) << "listed twice: " << s.name;
    }
    for (const std::string& name : expected) EXPECT_TRUE(found.count(name)) << "not exported: " << name;
    for (const std::string& name : found) EXPECT_TRUE(expected.count(name)) << "exported, not in the table: " << name;
}

// The empty entry point of every module can be looked up and called, and does nothing.
TEST(ExportNames, ModuleEntryPointsCanBeCalled) {
    const velkor::lib_test::LibraryHost& lib = velkor::lib_test::LibraryHost::get();
    std::vector<std::string> entries;
#define VELKOR_C_FUNCTION(name)
#define VELKOR_MODULE_ENTRY(module) entries.push_back(#module "._");
#define VELKOR_KERNEL(module, routine)
#define VELKOR_ROUTINE(module, routine)
#define VELKOR_FUNCTION(module, routine)
#include "library/export_names.inc"
#undef VELKOR_C_FUNCTION
#undef VELKOR_MODULE_ENTRY
#undef VELKOR_KERNEL
#undef VELKOR_ROUTINE
#undef VELKOR_FUNCTION
    EXPECT_FALSE(entries.empty());
    for (const std::string& name : entries) {
        auto entry = lib.symbol<void (*)()>(name.c_str());
        ASSERT_NE(entry, nullptr) << name;
        entry();
    }
}

}  // namespace
