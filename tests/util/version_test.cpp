// The version text and how the library's version query reads it.
#include "util/version.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

static_assert(version_numbers.major == 2024 && version_numbers.minor == 11 && version_numbers.patch == 0);

TEST(Version, PartsAroundTheFirstAndLastDot) {
    struct Case {
        const char* text;
        VersionNumbers expected;
    };
    const Case cases[] = {
        {"2024.11.0", {2024, 11, 0, true}},
        {"1.2.3", {1, 2, 3, true}},
        {" 7 . 08 .9 ", {7, 8, 9, true}},  // blanks around a part are read over
        {"2024.11", {1, 0, 0, true}},       // fewer than two dots
        {"2024", {1, 0, 0, true}},
        {"", {1, 0, 0, true}},
        {"1.2.3.4", {1, 0, 4, false}},      // the middle part "2.3" is not an integer
        {".11.0", {0, 11, 0, false}},       // an empty part is not an integer
        {"a.1.2", {0, 1, 2, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const VersionNumbers v = parse_version(c.text);
        EXPECT_EQ(v.ok, c.expected.ok);
        if (c.expected.ok) {
            EXPECT_EQ(v.major, c.expected.major);
            EXPECT_EQ(v.minor, c.expected.minor);
            EXPECT_EQ(v.patch, c.expected.patch);
        }
    }
}

}  // namespace
}  // namespace velkor
