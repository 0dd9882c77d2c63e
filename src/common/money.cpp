/*
 * Rounds numbers by their decimal digits rather than their binary value, and formats them the
 * Brazilian way. Rounding turns the double into a 15-digit integer mantissa and a decimal
 * exponent, drops the surplus digits in integer arithmetic, then scales the result back.
 * Formatting is separate: brazilianNumber does not call the rounding function but leaves that to
 * QLocale.
 */
#include "common/money.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <cstdint>

namespace fv {

namespace {

constexpr int kSignificantDigits = 15;

// Repeated multiplication stays exact here, because a double holds powers of ten up to 10^22
// exactly.
constexpr std::array<double, 23> kPowersOfTen = [] {
    std::array<double, 23> powers{};
    double p = 1;
    for (double &power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

constexpr std::array<std::int64_t, 19> kIntegerPowersOfTen = [] {
    std::array<std::int64_t, 19> powers{1};
    for (size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

// value x 10^exponent, exact in the power for |exponent| <= 22.
double scaled(double value, int exponent)
{
    if (exponent >= 0)
        return exponent <= 22 ? value * kPowersOfTen[size_t(exponent)] : value * std::pow(10.0, exponent);
    // Dividing by an exact power avoids multiplying by 0.01 or the like, which no double holds
    // exactly.
    return -exponent <= 22 ? value / kPowersOfTen[size_t(-exponent)] : value / std::pow(10.0, -exponent);
}

} // namespace

double roundHalfAwayFromZero(double value, int decimals)
{
    if (value == 0 || !std::isfinite(value))
        return value;
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);

    // The 15 significant digits: magnitude = mantissa x 10^(exponent - 14).
    int exponent = int(std::floor(std::log10(magnitude)));
    auto mantissaFor = [&](int e) { return std::int64_t(std::llround(scaled(magnitude, kSignificantDigits - 1 - e))); };
    std::int64_t mantissa = mantissaFor(exponent);
    // Near a power of ten log10 may be one off, or rounding may carry into a sixteenth digit; the
    // exponent then moves by one and the mantissa is taken again.
    if (mantissa >= kIntegerPowersOfTen[kSignificantDigits])
        mantissa = mantissaFor(++exponent);
    else if (mantissa < kIntegerPowersOfTen[kSignificantDigits - 1])
        mantissa = mantissaFor(--exponent);

    // Digits below the wanted decimal place are dropped, rounding half up on the magnitude.
    const int dropped = (kSignificantDigits - 1 - exponent) - decimals;
    if (dropped <= 0)
        return value; // already no finer than asked
    // Too small to reach half a unit: 0.0004 at two decimals drops 16 digits, while 0.005 drops 15
    // and still becomes 0.01.
    if (dropped > kSignificantDigits)
        return negative ? -0.0 : 0.0;
    const std::int64_t unit = kIntegerPowersOfTen[size_t(dropped)];
    std::int64_t kept = mantissa / unit;
    // 1.005 at two decimals: mantissa 100500000000000, unit 10^12, kept 100 and a remainder of
    // exactly half, so 101, scaled back to 1.01.
    if ((mantissa % unit) * 2 >= unit)
        ++kept;
    const double rounded = scaled(double(kept), -decimals);
    return negative ? -rounded : rounded;
}

QString brazilianNumber(double value, Decimals decimals, Grouping grouping)
{
    static const QLocale grouped(QLocale::Portuguese, QLocale::Brazil);
    static const QLocale ungrouped = [] {
        QLocale locale(QLocale::Portuguese, QLocale::Brazil);
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale;
    }();
    const QLocale &brazil = grouping == Grouping::Thousands ? grouped : ungrouped;
    if (decimals.most == Decimals::kAsNeeded)
        return brazil.toString(value, 'f', QLocale::FloatingPointShortest);

    QString text = brazil.toString(value, 'f', decimals.most);
    // With 2 to 4 decimals, 1.5 arrives as "1,5000" and is cut to "1,50".
    if (decimals.most > decimals.fewest) {
        const qsizetype point = text.lastIndexOf(brazil.decimalPoint());
        qsizetype end = text.size();
        while (end - point - 1 > decimals.fewest && text.at(end - 1) == u'0')
            --end;
        if (end == point + 1) // no decimals left, so no comma either
            --end;
        text.truncate(end);
    }
    return text;
}

} // namespace fv
