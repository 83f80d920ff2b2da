#include "io/io_args.h"

#include "capture.h"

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
    std::string unused = "";  // per argument not used, in order: its index and m (misplaced), r (replaced),
                              // d<k> (dropped by the option at index k) or b (after a blank argument)
};

std::string unused_text(const std::vector<ArgumentNotUsed>& unused) {
    std::string text;
    for (const ArgumentNotUsed& a : unused) {
        if (!text.empty()) text += ' ';
        text += std::to_string(a.index);
        switch (a.why) {
            case UnusedArgument::misplaced: text += 'm'; break;
            case UnusedArgument::replaced: text += 'r'; break;
            case UnusedArgument::dropped: text += 'd' + std::to_string(a.option); break;
            case UnusedArgument::after_blank: text += 'b'; break;
        }
    }
    return text;
}

// The input file starts as input_kvr.ini and the output format blank, as in the main program. Every
// argument that the rule does not use is returned with the reason.
TEST(ScanArgs, PositionalOptionsHelpAndArgumentsNotUsed) {
    const std::vector<ArgsCase> cases = {
        {{}, "input_kvr.ini", "", false},
        {{"case.ini"}, "case.ini", "", false},
        {{"case.ini", "PNG"}, "case.ini", "PNG", false},
        {{"case.ini", "PNG", "extra"}, "case.ini", "PNG", false, "2m"},
        {{"-i", "case.ini", "PNG"}, "case.ini", "PNG", false},
        {{"-i", "case.ini", "-o", "PNG"}, "case.ini", "PNG", false},
        {{"--input", "case.ini"}, "case.ini", "", false},
        {{"-o", "PNG", "case.ini"}, "input_kvr.ini", "PNG", false, "2m"},
        {{"-o", "PNG", "case.ini", "TEC"}, "input_kvr.ini", "PNG", false, "2m 3m"},
        {{"case.ini", "-o", "png"}, "case.ini", "png", false},
        {{"--INPUT", "a.ini", "--output", "tec"}, "a.ini", "tec", false},
        {{"-i", "-h"}, "-h", "", false},
        {{"--input=case.ini"}, "--input=case.ini", "", false},
        {{"-i"}, "", "", false},
        {{"a.ini", "-o"}, "a.ini", "", false},
        {{"a.ini", "", "PNG"}, "a.ini", "", false, "2b"},
        {{"a.ini", "  ", "PNG", "x"}, "a.ini", "", false, "2b 3b"},  // an argument of blanks is blank
        {{"", "a.ini"}, "input_kvr.ini", "", false, "1b"},
        {{"a.ini", "-o", "", "-h"}, "a.ini", "", false, "3b"},  // a blank option value ends the scan
        {{" -h"}, " -h", "", false},                            // a leading blank: no option
        {{"-H"}, "input_kvr.ini", "", true},
        {{"--help"}, "input_kvr.ini", "", true},
        {{"-?"}, "input_kvr.ini", "", true},
        {{"a.ini", "PNG", "-h"}, "a.ini", "PNG", true},  // help after other arguments
        {{"a.ini", "x", "y", "-h"}, "a.ini", "x", true},
        // Later options replace earlier values, which are then not used.
        {{"-i", "a.ini", "-i", "b.ini"}, "b.ini", "", false, "1r"},
        {{"a.ini", "-i", "b.ini"}, "b.ini", "", false, "0r"},
        {{"a.ini", "PNG", "-o", "PS"}, "a.ini", "PS", false, "1r"},
        {{"a.ini", "PNG", "-i", "b.ini"}, "b.ini", "PNG", false, "0r"},
        {{"a.ini", "-i", "b.ini", "PNG"}, "b.ini", "PNG", false, "0r"},  // the format follows the value of -i
        {{"-o", "PNG", "-i", "a.ini", "PS"}, "a.ini", "PS", false, "1r"},
        // An option without a value (the last argument, or a blank one after it) drops the earlier value.
        {{"a.ini", "PNG", "-o", ""}, "a.ini", "", false, "1d2"},
        {{"a.ini", "PNG", "-o"}, "a.ini", "", false, "1d2"},
        {{"a.ini", "-i"}, "", "", false, "0d1"},
        {{"-i", "a.ini", "PNG", "--INPUT"}, "", "PNG", false, "1d3"},
        {{"-o", "PNG", "-O", " ", "x"}, "input_kvr.ini", " ", false, "1d2 4b"},
        {{"a.ini", "-o", "PNG", "-o", "PS", "-o"}, "a.ini", "", false, "2r 4d5"},
        {{"-o", "PNG", "extra", "-o", "PS", "", "more"}, "input_kvr.ini", "PS", false, "1r 2m 6b"},
        {{std::string(300, 'x') + ".ini"}, std::string(300, 'x') + ".ini", "", false},  // never cut
    };
    for (const ArgsCase& c : cases) {
        std::string input = "input_kvr.ini";
        std::string output;
        const ArgsScan scan = scan_args(c.args, input, output);
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        EXPECT_EQ(scan.help, c.help) << shown;
        if (!c.help) {
            EXPECT_EQ(input, c.input) << shown;
            EXPECT_EQ(output, c.output) << shown;
        }
        EXPECT_EQ(unused_text(scan.unused), c.unused) << shown;
    }
}

// Each argument that is not used gets one WARNING line that quotes it, with the reason as a hint; the
// arguments that are used print nothing.
TEST(IoGetArgs, NamesEveryArgumentThatIsNotUsed) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"wing.ini", "PNG"}, ""},
        {{"-i", "wing.ini", "-o", "PNG"}, ""},
        {{"--input", "wing.ini"}, ""},
        {{"-o", "PNG", "wing.ini"},
         " WARNING: argument \"wing.ini\" is not used (the input file comes first or after -i, the format right "
         "after it or after -o)\n"},
        {{"wing.ini", "PNG", "-o", "PS"}, " WARNING: argument \"PNG\" is not used (a later argument replaces it)\n"},
        {{"wing.ini", "PNG", "-o"}, " WARNING: argument \"PNG\" is not used (the -o after it has no value and drops it)\n"},
        {{"wing.ini", "-i"}, " WARNING: argument \"wing.ini\" is not used (the -i after it has no value and drops it)\n"},
        {{"wing.ini", "PNG", "-o  "}, " WARNING: argument \"PNG\" is not used (the -o after it has no value and drops it)\n"},
        {{"wing.ini", "PNG", "--Output", ""},
         " WARNING: argument \"PNG\" is not used (the --Output after it has no value and drops it)\n"},
        {{"a.ini", "", " x "},
         " WARNING: argument \" x \" is not used (a blank argument before it ends the command line)\n"},
        {{"a.ini", "-i", "b.ini", "PNG", "extra", "", "more"},
         " WARNING: argument \"a.ini\" is not used (a later argument replaces it)\n"
         " WARNING: argument \"extra\" is not used (the input file comes first or after -i, the format right "
         "after it or after -o)\n"
         " WARNING: argument \"more\" is not used (a blank argument before it ends the command line)\n"},
    };
    for (const Case& c : cases) {
        std::string input = "input_kvr.ini";
        std::string output;
        const std::string out = testing_support::capture_stdout([&] { io_get_args(c.args, input, output); });
        EXPECT_EQ(out, c.out) << ::testing::PrintToString(c.args);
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
