#pragma once

#include "common/result.h"
#include "wire/ansicodec.h"
#include "wire/fdtypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

namespace fv::wire {

// Column metadata a value's bytes depend on.
struct FdValueFormat {
    FdDataType type = FdDataType::Unknown;
    int precision = 0;
    int scale = 0;
};

// Decoded forms: bool; int (8 to 32-bit); qlonglong (UInt32, Int64); qulonglong
// (UInt64); double (Single, Double, Extended); QString decimal text (Currency,
// BCD, FmtBCD); QDateTime without time zone (DateTime, DateTimeStamp); QDate;
// QTime; QString (texts); QByteArray (binary); QUuid (GUID).
class FdValueCodec {
public:
    explicit FdValueCodec(AnsiCodec ansi = AnsiCodec()) : m_ansi(std::move(ansi)) {}

    // Reads one value at `offset`, advancing it; fails on truncation or an
    // unsupported type.
    Result<QVariant> read(QByteArrayView data, qsizetype &offset, const FdValueFormat &format) const;
    // Checks one value as read() would, without building it.
    Result<void> skip(QByteArrayView data, qsizetype &offset, const FdValueFormat &format) const;
    Result<QByteArray> write(const QVariant &value, const FdValueFormat &format) const;
    Result<void> append(QByteArray &out, const QVariant &value, const FdValueFormat &format) const;

private:
    AnsiCodec m_ansi;
};

// Exact decimal texts for the money types.
QString currencyText(qint64 scaledBy10000);
Result<qint64> currencyFromText(const QString &text);
Result<QString> decimalFromBcd(const QByteArray &bcd); // the L bytes after the length byte
Result<QByteArray> bcdFromText(const QString &text, int precision, int scale);
// The digit count, sign and scale byte and packed digits of a decimal given
// as its digits: the integer part without a lone "0", then `scale` fraction digits.
QByteArray packBcd(QByteArrayView digits, bool negative, int scale);
// Appends a double as a BCD value (length byte first) exactly as its fixed
// text with `scale` decimals would be; false, appending nothing, when only the
// text can decide (a tie, too many digits).
bool appendBcdOfDouble(QByteArray &out, double value, int precision, int scale);

// Days and milliseconds since 0001-01-01 (day 1), as FireDAC counts them.
QDateTime dateTimeFromMilliseconds(double milliseconds);
double millisecondsFromDateTime(const QDateTime &moment);
QDate dateFromDayNumber(qint32 day);
qint32 dayNumberFromDate(const QDate &date);

double extendedToDouble(const QByteArray &tenBytes);
QByteArray doubleToExtended(double value);

} // namespace fv::wire
