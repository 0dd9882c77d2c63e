/*
 * Checks version texts whose parts fit adding 100 and dropping the first two digits: 12 gives 112,
 * then "2"; missing parts give 0.
 */
#include "common/versiontext.h"

#include <gtest/gtest.h>

TEST(VersionText, EachPartIsItsLastTwoDigitsAfterAddingOneHundred)
{
    struct Case {
        const char *version;
        const char *text;
    };
    for (const Case &c : {Case{"2.0.2.8", "2.0.2.8"}, Case{"1.12.0.7", "1.2.0.7"}, Case{"0.100.123.1234", "0.0.3.34"},
                          Case{"3", "3.0.0.0"}})
        EXPECT_EQ(fv::versionText(fv::FileVersion::parse(c.version)), c.text) << c.version;
}
