/*
 * Converts dates and times between Qt values, the fixed text forms of the local tables and
 * fractional day numbers. Reading goes by character position: each parser checks length and
 * separators, lets digits() turn the fields into numbers, and leaves the range check to the Qt
 * constructors. Failure comes back as an invalid value, so callers test isValid().
 */
#include "common/dateformats.h"

#include <cmath>

namespace fv {

QString toDatabaseDate(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd");
}

QString toDatabaseDateTime(const QDateTime &moment)
{
    return moment.toString(u"yyyy-MM-dd HH:mm:ss");
}

namespace {

// The number in text[from, from + count), or -1 when any of it is not a digit.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    // The length check comes first because at() must stay inside the text. A sign or space also
    // gives -1, which no run of digits can produce.
    if (text.size() < from + count)
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QDate fromDatabaseDate(QStringView text)
{
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return {};
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return {};
    // An impossible date such as 2023-02-30 passes the digit checks but still comes out invalid
    // here.
    return QDate(year, month, day);
}

QTime fromDatabaseTime(QStringView text)
{
    if (text.size() < 8 || text.at(2) != u':' || text.at(5) != u':')
        return {};
    const int hour = digits(text, 0, 2), minute = digits(text, 3, 2), second = digits(text, 6, 2);
    if (hour < 0 || minute < 0 || second < 0)
        return {};
    return QTime(hour, minute, second);
}

QDateTime fromDatabaseDateTime(QStringView text, Qt::TimeSpec spec)
{
    const QDate date = fromDatabaseDate(text);
    if (!date.isValid())
        return {};
    if (text.size() <= 10)
        return QDateTime(date, QTime(0, 0), spec);
    if (text.at(10) != u' ' && text.at(10) != u'T')
        return {};
    // Only the first eight characters after the separator are read, so "2024-03-05T14:30:15.250"
    // gives 14:30:15.
    const QTime time = fromDatabaseTime(text.mid(11));
    return time.isValid() ? QDateTime(date, time, spec) : QDateTime();
}

QString toDatabaseText(const QVariant &value)
{
    return value.typeId() == QMetaType::QDateTime ? toDatabaseDateTime(value.toDateTime()) : value.toString();
}

QString toDisplayDate(const QDate &date)
{
    return date.toString(QString::fromLatin1(kDisplayDateFormat));
}

namespace {
const QDate kDateNumberEpoch(1899, 12, 30);
} // namespace

double toDateNumber(const QDateTime &moment)
{
    return double(kDateNumberEpoch.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromDateNumber(double days)
{
    // floor, not truncation, keeps the time of day positive before the epoch: -1.25 splits into
    // day -2 and 0.75, which is 1899-12-28 18:00, matching toDateNumber().
    const qint64 whole = qint64(std::floor(days));
    const int msecs = int(std::llround((days - double(whole)) * 86400000.0));
    return QDateTime(kDateNumberEpoch.addDays(whole), QTime(0, 0)).addMSecs(msecs);
}

} // namespace fv
