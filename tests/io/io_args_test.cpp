#include "io/io_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkor {
namespace {

struct ArgsCase {
    std::vector<std::string> args;
    std::string input;
    std::string output;
    bool help;
};

// The input file starts as input_kvr.ini and the output format blank, as in the main program.
TEST(ScanArgs, PositionalOptionsAndHelp) {
    const std::vector<ArgsCase> cases = {
        {{}, "input_kvr.ini", "", false},
        {{"case.ini"}, "case.ini", "", false},
        {{"case.ini", "PNG"}, "case.ini", "PNG", false},
        {{"case.ini", "PNG", "extra"}, "case.ini", "PNG", false},
        {{"-i", "case.ini", "PNG"}, "case.ini", "PNG", false},
        {{"-o", "PNG", "case.ini"}, "input_kvr.ini", "PNG", false},
        {{"case.ini", "-o", "png"}, "case.ini", "png", false},
        {{"--INPUT", "a.ini", "--output", "tec"}, "a.ini", "tec", false},
        {{"-i", "-h"}, "-h", "", false},
        {{"--input=case.ini"}, "--input=case.ini", "", false},
        {{"-i"}, "", "", false},
        {{"a.ini", "", "PNG"}, "a.ini", "", false},
        {{"a.ini", "-o", "", "-h"}, "a.ini", "", false},  // a blank option value ends the scan
        {{" -h"}, " -h", "", false},                      // a leading blank: no option
        {{"-H"}, "input_kvr.ini", "", true},
        {{"--help"}, "input_kvr.ini", "", true},
        {{"-?"}, "input_kvr.ini", "", true},
        {{"a.ini", "PNG", "-h"}, "a.ini", "PNG", true},   // help after other arguments
        {{"-i", "a.ini", "-i", "b.ini"}, "b.ini", "", false},  // later options override earlier ones
        {{std::string(300, 'x') + ".ini"}, std::string(300, 'x') + ".ini", "", false},  // never cut
    };
    for (const ArgsCase& c : cases) {
        std::string input = "input_kvr.ini";
        std::string output;
        const bool help = scan_args(c.args, input, output);
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        EXPECT_EQ(help, c.help) << shown;
        if (!c.help) {
            EXPECT_EQ(input, c.input) << shown;
            EXPECT_EQ(output, c.output) << shown;
        }
    }
}

TEST(IoGetArgsDeathTest, HelpPrintsTheUsageTextAndStopsWithStatusZero) {
    EXPECT_EQ(velkor_usage_text(),
              "usage: velkor [[-i|--input] <inputfilename>] [[-o|--output] <outputformat>]\n\n"
              "<inputfilename>: name of the input file (default = input_kvr.ini)\n"
              "<outputformat>:  output format (PS,PNG,TEX,WIN,TEC,PDF, FILES overrides input file)\n\n");
    const std::vector<std::string> args = {"-h"};
    EXPECT_EXIT(
        {
            std::string input = "input_kvr.ini";
            std::string output;
            io_get_args(args, input, output);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velkor
