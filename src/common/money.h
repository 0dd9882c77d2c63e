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

// How many decimals a number is shown with: a fixed count (an int converts),
// a range whose trailing zeros past the fewest are dropped ("0.00##"), or
// as many as the value needs.
struct Decimals {
    Decimals(int exactly) : fewest(exactly), most(exactly) {} // NOLINT: 2 reads better than Decimals(2)
    Decimals(int fewestShown, int mostShown) : fewest(fewestShown), most(mostShown) {}
    static Decimals asNeeded() { return {0, kAsNeeded}; }

    static constexpr int kAsNeeded = -1;
    int fewest;
    int most;
};

enum class Grouping { Thousands, None };

// A number as the screens show it whatever the system locale says:
// "1.234,56" with two decimals, "1234,5" with those as needed and no grouping.
QString brazilianNumber(double value, Decimals decimals, Grouping grouping = Grouping::Thousands);

} // namespace fv
