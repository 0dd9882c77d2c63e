#pragma once

#include <QString>

namespace fv {

// Rounds half away from zero at `decimals` places, deciding on the value as
// written in decimal: the double is first reduced to 15 significant digits, so
// 1.005 -> 1.01 and 209.47499999999997 (250 x 83.79 %) -> 209.48.
double roundHalfAwayFromZero(double value, int decimals);

// Money: two decimals.
inline double rnd2(double value)
{
    return roundHalfAwayFromZero(value, 2);
}

// Compares computed percentages and amounts without trusting the last bit.
constexpr double kComparisonTolerance = 1e-9;
inline bool greaterThan(double a, double b)
{
    return a - b > kComparisonTolerance;
}
inline bool nearlyEqual(double a, double b)
{
    return (a > b ? a - b : b - a) <= kComparisonTolerance;
}

// A number as the screens show it whatever the system locale says:
// "1.234,56" with the given decimals.
QString brazilianNumber(double value, int decimals);

} // namespace fv
