/*
 * Checks the money helpers of fv: decimal rounding, comparison with a tolerance and Brazilian
 * number text. The rounding and text tests run a table of cases through one loop and stream each
 * case's inputs, so a failure names its row. The comparison test uses sums that binary doubles
 * cannot hold exactly.
 */
#include "common/money.h"

#include <gtest/gtest.h>

// A double seldom holds the decimal it was written as: 1.005 is stored a little below 1.005, so
// rounding the binary value would give 1.00. The table expects the result for the decimal reading,
// 1.01, while 1.0049999999 is far enough below the half to stay at 1.0.
TEST(Money, RoundsHalfAwayFromZeroOnTheDecimalValue)
{
    struct Case {
        double value;
        int decimals;
        double expected;
    };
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
    // The streamed value has six significant digits by default, so a failure of 1.0049999999 also
    // reads as 1.005.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(fv::roundHalfAwayFromZero(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals << " places";
}

TEST(Money, ComparesWithATolerance)
{
    // The sum is 0.30000000000000004, which a plain > would call greater than 0.3.
    EXPECT_TRUE(fv::nearlyEqual(0.1 + 0.2, 0.3));
    EXPECT_FALSE(fv::greaterThan(0.1 + 0.2, 0.3));
    EXPECT_TRUE(fv::greaterThan(10.01, 10));
}

TEST(Money, WritesBrazilianNumbers)
{
    using fv::Decimals;
    using fv::Grouping;
    struct Case {
        double value;
        Decimals decimals;
        Grouping grouping;
        const char *expected;
    };
    // The dot groups thousands and the comma starts the decimals: 1234.5 without decimals rounds
    // to "1.235", a whole number.
    const Case cases[] = {
        {1234.567, 2, Grouping::Thousands, "1.234,57"},
        {-1234567.5, 2, Grouping::Thousands, "-1.234.567,50"},
        {1234.5, 0, Grouping::Thousands, "1.235"},
        {0.5, 3, Grouping::Thousands, "0,500"},
        {1234.5, 2, Grouping::None, "1234,50"},
        // a range drops the trailing zeros past its fewest decimals
        {1234.5, {2, 4}, Grouping::Thousands, "1.234,50"},
        {1.23456, {2, 4}, Grouping::Thousands, "1,2346"},
        {1.234, {2, 4}, Grouping::Thousands, "1,234"},
        {7, {2, 4}, Grouping::Thousands, "7,00"},
        {7, {0, 3}, Grouping::Thousands, "7"},
        {7.1, {0, 3}, Grouping::Thousands, "7,1"},
        {1000, {0, 3}, Grouping::Thousands, "1.000"},
        // as many decimals as the value needs
        {0.3, Decimals::asNeeded(), Grouping::None, "0,3"},
        {12345.125, Decimals::asNeeded(), Grouping::None, "12345,125"},
        {12345.125, Decimals::asNeeded(), Grouping::Thousands, "12.345,125"},
        {30, Decimals::asNeeded(), Grouping::None, "30"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fv::brazilianNumber(c.value, c.decimals, c.grouping).toStdString(), c.expected)
            << c.value << " with " << c.decimals.fewest << ".." << c.decimals.most << " decimals";
}
