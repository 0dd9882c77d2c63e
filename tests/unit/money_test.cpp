/*
 * Pins the rounding and the tolerant comparison of amounts held as doubles. A table of value,
 * places and expected result goes through one loop, and the comparisons use a sum that is not
 * exact in binary.
 */
#include "common/money.h"

#include <gtest/gtest.h>

TEST(Money, RoundsHalfAwayFromZeroOnTheDecimalValue)
{
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // 1.005 is held as about 1.00499999999999989, so rounding the binary value would give 1.0; the
    // expected 1.01 follows the decimal the double prints as.
    const Case cases[] = {
        {1.005, 2, 1.01},
        {2.675, 2, 2.68},
        {-1.005, 2, -1.01},
        {250 * 0.8379, 2, 209.48}, // the double is 209.47499999999997
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {0.124999, 2, 0.12},
        {1.0049999999, 2, 1.0},
        {10.0 / 3, 2, 3.33},
        {20.0 / 3, 2, 6.67},
        {3.3350, 2, 3.34},
        {100.0 * 0.4, 2, 40.0},
        {1234.5, 0, 1235.0},
        {-1234.5, 0, -1235.0},
        {0.5, 0, 1.0},
        {0.49999999999999994, 0, 1.0}, // 0.500000000000000 in 15 digits
        {12.34565, 4, 12.3457},
        {9.99999, 4, 10.0},
        {0.004, 2, 0.0},
        {0.005, 2, 0.01},
        {1e-20, 2, 0.0},
        {123456789012.345, 2, 123456789012.35},
        {7.5, 2, 7.5},
        {41.67 * 18 / 100, 2, 7.5}, // 7.5006
        {0, 2, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(fv::roundHalfAwayFromZero(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals << " places";
}

TEST(Money, ComparesWithATolerance)
{
    // 0.1 + 0.2 comes out as 0.30000000000000004, which must count neither as different from 0.3
    // nor as greater.
    EXPECT_TRUE(fv::nearlyEqual(0.1 + 0.2, 0.3));
    EXPECT_FALSE(fv::greaterThan(0.1 + 0.2, 0.3));
    EXPECT_TRUE(fv::greaterThan(10.01, 10));
}
