/*
 * Converts column values between QVariant and their little-endian bytes in FireDAC's binary
 * storage. FdValueCodec switches on the column type: read() decodes at an offset and moves it on,
 * skip() moves it without building simple values, and append() encodes onto the end of a buffer,
 * with write() as a wrapper around it. The free functions above them do the conversions that need
 * arithmetic: scaled currency, packed decimals, day numbers and ten-byte floats. Currency and
 * decimals travel as text so that no digit is lost to a double. Nothing here keeps state between
 * calls, and failures come back as a Result.
 */
#include "wire/fdvalues.h"

#include "wire/littleendian.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace fv::wire {

namespace {

constexpr qint64 kMillisecondsPerDay = 86'400'000;
// The Julian day of 0001-01-01 is 1,721,426, one more than this.
constexpr qint64 kJulianDayBeforeYearOne = 1'721'425; // so that 0001-01-01 is day 1

Failure truncated(qsizetype offset)
{
    return {QStringLiteral("valor truncado no deslocamento %1").arg(offset)};
}

// Digits of a decimal text without sign or point. After parseDecimal(), integerDigits holds at
// least one digit and no needless leading zeros, while fractionDigits may be empty and keeps its
// trailing zeros.
struct ParsedDecimal {
    bool negative = false;
    QString integerDigits;
    QString fractionDigits;
};

// Takes plain decimals with a point, whatever the locale: "-007.50" gives negative, "7" and "50",
// and ".5" gives "0" and "5". Exponents, commas and group separators are refused.
std::optional<ParsedDecimal> parseDecimal(QString text)
{
    text = text.trimmed();
    ParsedDecimal d;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        d.negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    // A second point stays in the fraction and is refused by the digit check.
    const qsizetype point = text.indexOf(u'.');
    d.integerDigits = point < 0 ? text : text.left(point);
    d.fractionDigits = point < 0 ? QString() : text.mid(point + 1);
    auto digitsOnly = [](const QString &s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // all_of() is true for an empty string, so a text with no digits, such as "-" or ".", has to
    // be caught separately.
    if ((d.integerDigits.isEmpty() && d.fractionDigits.isEmpty()) || !digitsOnly(d.integerDigits)
        || !digitsOnly(d.fractionDigits))
        return std::nullopt;
    while (d.integerDigits.size() > 1 && d.integerDigits.startsWith(u'0'))
        d.integerDigits.remove(0, 1);
    if (d.integerDigits.isEmpty())
        d.integerDigits = QStringLiteral("0");
    return d;
}

QString decimalFromVariant(const QVariant &value)
{
    // A text goes on as it is, so its digits reach the parsers without passing through a double.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        QString text = QString::number(value.toDouble(), 'f', 15);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text;
    }
    return value.toString();
}

} // namespace

// The stored integer counts ten-thousandths: 12345678 gives "1234.5678" and -5000 gives "-0.5".
QString currencyText(qint64 scaledBy10000)
{
    const bool negative = scaledBy10000 < 0;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart and negating it
    // as signed would overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(scaledBy10000) : quint64(scaledBy10000);
    QString text = QString::number(magnitude / 10000);
    const quint64 fraction = magnitude % 10000;
    if (fraction != 0) {
        // The padding restores zeros lost in the remainder: 50 becomes "0050" and, once trimmed,
        // "005", so the text reads 0.005 and not 0.5.
        QString digits = QString::number(fraction).rightJustified(4, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

// The reverse of currencyText(): "12.5" becomes "12" and "5000" joined, which is 125000. Digits
// beyond the fourth place are accepted when they are zeros; others are an error, since rounding
// would change the amount.
Result<qint64> currencyFromText(const QString &text)
{
    std::optional<ParsedDecimal> d = parseDecimal(text);
    if (!d)
        return Failure{QStringLiteral("valor monetário inválido: \"%1\"").arg(text)};
    while (d->fractionDigits.size() > 4 && d->fractionDigits.endsWith(u'0'))
        d->fractionDigits.chop(1);
    if (d->fractionDigits.size() > 4)
        return Failure{QStringLiteral("valor monetário com mais de 4 casas: \"%1\"").arg(text)};
    bool ok = false;
    const quint64 magnitude = QString(d->integerDigits + d->fractionDigits.leftJustified(4, u'0')).toULongLong(&ok);
    // The negative side of qint64 reaches one further than the positive, so the lowest amount is
    // accepted with a minus sign alone.
    const quint64 limit = d->negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                      : quint64(std::numeric_limits<qint64>::max());
    if (!ok || magnitude > limit)
        return Failure{QStringLiteral("valor monetário fora do intervalo: \"%1\"").arg(text)};
    return d->negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
}

// The first byte is the digit count, the second holds the sign in its top bit and the scale in its
// low six, and the digits follow two to a byte, high half first. The bytes 05 02 12 34 50 read as
// "123.45". The fraction keeps as many digits as the scale says, trailing zeros included.
Result<QString> decimalFromBcd(const QByteArray &bcd)
{
    if (bcd.size() < 2)
        return Failure{QStringLiteral("BCD curto demais")};
    const int precision = static_cast<unsigned char>(bcd[0]);
    const bool negative = bcd[1] & 0x80;
    const int scale = bcd[1] & 0x3F;
    // Rounded up, as an odd digit count leaves half a byte unused: 5 digits take 3 bytes. Bytes
    // past that are ignored.
    if (bcd.size() < 2 + (precision + 1) / 2)
        return Failure{QStringLiteral("BCD com %1 dígitos em %2 bytes").arg(precision).arg(bcd.size())};
    QString digits;
    digits.reserve(precision);
    for (int i = 0; i < precision; ++i) {
        const auto byte = static_cast<unsigned char>(bcd[2 + i / 2]);
        const int nibble = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
        if (nibble > 9)
            return Failure{QStringLiteral("dígito BCD inválido")};
        digits.append(QChar(u'0' + nibble));
    }
    // Makes sure that a digit stands before the point: the single digit 5 with scale 2 becomes
    // "005" and then "0.05". A count of zero digits becomes "0" the same way.
    if (digits.size() < scale + 1)
        digits = digits.rightJustified(scale + 1, u'0');
    QString integer = digits.left(digits.size() - scale);
    while (integer.size() > 1 && integer.startsWith(u'0'))
        integer.remove(0, 1);
    const QString fraction = digits.right(scale);
    QString text = scale > 0 ? integer + u'.' + fraction : integer;
    // A zero loses its sign, so "-0" or "-0.00" is not produced.
    const bool zero = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == u'0'; });
    return negative && !zero ? u'-' + text : text;
}

// A scale above zero fixes the number of decimals; otherwise the text's own count is kept. With
// precision 10 and scale 4, "12.5" gives the digits 125000. Extra decimals are dropped when they
// are zeros and refused when they are not.
Result<QByteArray> bcdFromText(const QString &text, int precision, int scale)
{
    std::optional<ParsedDecimal> d = parseDecimal(text);
    if (!d)
        return Failure{QStringLiteral("número decimal inválido: \"%1\"").arg(text)};
    const int targetScale = scale > 0 ? scale : int(d->fractionDigits.size());
    while (d->fractionDigits.size() > targetScale && d->fractionDigits.endsWith(u'0'))
        d->fractionDigits.chop(1);
    // 63 is the largest scale that fits the six bits packBcd() gives it.
    if (d->fractionDigits.size() > targetScale || targetScale > 63)
        return Failure{QStringLiteral("número com casas decimais demais: \"%1\"").arg(text)};
    // A lone integer zero is not counted as a digit: "0.05" with scale 2 is stored as the two
    // digits 05.
    const QString integer = d->integerDigits == u"0" ? QString() : d->integerDigits;
    const QString digits = integer + d->fractionDigits.leftJustified(targetScale, u'0');
    const int digitCount = std::max<int>(int(digits.size()), 1);
    // The limit falls on the integer part: precision 5 and scale 2 leave room for three digits, so
    // "1234.5" is refused. A precision of zero, or one below the scale, sets no such limit, and
    // the cap of 64 digits remains.
    if (digitCount > 64 || (precision > 0 && int(integer.size()) > precision - targetScale && precision >= targetScale))
        return Failure{QStringLiteral("número grande demais para %1 dígitos: \"%2\"").arg(precision).arg(text)};
    return packBcd(digits.toLatin1(), d->negative, targetScale);
}

// Packs as decimalFromBcd() unpacks: "12345" with scale 2 gives 05 02 12 34 50. The digits must be
// the characters 0 to 9 and the scale at most 63, since a larger one would spill into the upper
// bits of the second byte. No digits at all are written as a single 0.
QByteArray packBcd(QByteArrayView digits, bool negative, int scale)
{
    const int digitCount = std::max<int>(int(digits.size()), 1);
    QByteArray bcd;
    bcd.reserve(2 + (digitCount + 1) / 2);
    bcd.append(char(digitCount));
    const bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    bcd.append(char((negative && !zero ? 0x80 : 0) | scale));
    const QByteArrayView padded = digits.isEmpty() ? QByteArrayView("0") : digits;
    for (int i = 0; i < digitCount; i += 2) {
        const int high = padded.at(i) - '0';
        // An odd count leaves the last low half at zero; the count byte tells readers to ignore
        // it.
        const int low = i + 1 < digitCount ? padded.at(i + 1) - '0' : 0;
        bcd.append(char((high << 4) | low));
    }
    return bcd;
}

// Scales the number, rounds it to an integer and packs its digits, without going through a decimal
// text. 12.346 with scale 2 becomes 1234.6, then 1235, which stands for 12.35. False means that
// `out` was not touched and the caller must encode the value another way. On success the length
// byte is already included.
bool appendBcdOfDouble(QByteArray &out, double value, int precision, int scale)
{
    if (!std::isfinite(value) || scale < 0 || scale > 18)
        return false;
    const double scaled = std::fabs(value) * std::pow(10.0, scale);
    // Keeps the integer within 18 digits, which fits quint64 and the buffers below.
    if (scaled >= 1e17)
        return false;
    double whole = 0;
    const double fraction = std::modf(scaled, &whole);
    // Multiplying by a power of ten is inexact, so close to a half the direction of rounding
    // cannot be told. 12.345 with scale 2 lands at about 1234.5 and is turned down.
    if (std::fabs(fraction - 0.5) < 1e-6)
        return false; // near a tie, the decimal text decides
    const auto units = quint64(fraction > 0.5 ? whole + 1 : whole);
    // The digits as the fixed-point text gives them: no integer "0", `scale` fraction digits.
    char text[24];
    const auto [end, error] = std::to_chars(text, text + sizeof text, units);
    const int length = int(end - text);
    char digits[48];
    int count = 0;
    if (length > scale) {
        std::memcpy(digits, text, size_t(length));
        count = length;
    } else {
        // The number is below one, so it is padded to the full scale: 5 units with scale 2 become
        // "05".
        count = scale;
        std::memset(digits, '0', size_t(scale - length));
        std::memcpy(digits + scale - length, text, size_t(length));
    }
    const int integerDigits = std::max(0, length - scale);
    // to_chars() gives "0" here; the count is cleared because an integer zero is not counted, and
    // packBcd() then writes its single 0.
    if (units == 0 && scale == 0)
        count = 0;
    if (precision > 0 && integerDigits > precision - scale && precision >= scale)
        return false; // too large: the text path reports it
    const QByteArray bcd = packBcd(QByteArrayView(digits, count), value < 0, scale);
    out.append(char(bcd.size()));
    out.append(bcd);
    return true;
}

QDate dateFromDayNumber(qint32 day)
{
    return QDate::fromJulianDay(qint64(day) + kJulianDayBeforeYearOne);
}

// The date must be valid, since the Julian day of an invalid one would not fit the result.
// append() checks this before calling.
qint32 dayNumberFromDate(const QDate &date)
{
    return qint32(date.toJulianDay() - kJulianDayBeforeYearOne);
}

// Counts milliseconds from the start of day 0, the day before 0001-01-01: 86,400,000 is midnight
// on 0001-01-01. Returns an invalid QDateTime for an infinity, a NaN or a number out of range,
// which read() reports as an error.
QDateTime dateTimeFromMilliseconds(double milliseconds)
{
    // At 1e17 milliseconds the day number is about 1.16 billion, so within this bound it fits
    // qint32 and llround() cannot overflow.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 1e17)
        return {};
    const auto total = qint64(std::llround(milliseconds));
    // Rounds towards the earlier day, so that the time of day is not negative. For -1 the day is
    // -1 and the rest 86,399,999, which is 23:59:59.999; plain division would give day 0 and a
    // time of -1.
    const qint64 day = total >= 0 ? total / kMillisecondsPerDay : -((-total + kMillisecondsPerDay - 1) / kMillisecondsPerDay);
    const qint64 ofDay = total - day * kMillisecondsPerDay;
    return QDateTime(dateFromDayNumber(qint32(day)), QTime::fromMSecsSinceStartOfDay(int(ofDay)), Qt::UTC);
}

// Takes the date and clock time as the value shows them and ignores its time zone. 08:00 local
// time is stored as 08:00 and read back as 08:00 UTC.
double millisecondsFromDateTime(const QDateTime &moment)
{
    return double(qint64(dayNumberFromDate(moment.date())) * kMillisecondsPerDay + moment.time().msecsSinceStartOfDay());
}

// Needs ten bytes: a 64-bit mantissa whose top bit is the integer bit, then the sign and a 15-bit
// exponent. 1.0 has just the top mantissa bit set and the exponent 16383, so 2^63 is scaled by
// 2^-63. A double has fewer mantissa bits, so the lowest ones are rounded.
double extendedToDouble(const QByteArray &tenBytes)
{
    const auto mantissa = readLE<quint64>(tenBytes.constData());
    const auto signExponent = readLE<quint16>(tenBytes.constData() + 8);
    const bool negative = signExponent & 0x8000;
    const int exponent = signExponent & 0x7FFF;
    double value;
    // The shift drops the integer bit. Infinity has nothing set below it, and a NaN does.
    if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    else
        value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

// A double fits in the wider format without loss. Zero keeps a mantissa and exponent of zero and
// just its sign bit, so -0.0 stays distinct from 0.0.
QByteArray doubleToExtended(double value)
{
    QByteArray out;
    quint64 mantissa = 0;
    quint16 signExponent = std::signbit(value) ? 0x8000 : 0;
    if (std::isnan(value)) {
        mantissa = 0xC000000000000000ULL;
        signExponent |= 0x7FFF;
    } else if (std::isinf(value)) {
        mantissa = 0x8000000000000000ULL;
        signExponent |= 0x7FFF;
    } else if (value != 0) {
        int exponent = 0;
        const double fraction = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
        // For 1.0, frexp() gives 0.5 and exponent 1, so the mantissa is 2^63 and the stored
        // exponent 16383. The fraction is below 1, which keeps the product below 2^64.
        mantissa = quint64(std::ldexp(fraction, 64));
        signExponent |= quint16(exponent - 1 + 16383);
    }
    appendLE(out, mantissa);
    appendLE(out, signExponent);
    return out;
}

// On success `offset` stands just after the value. On failure it may already be past a length
// prefix, so the caller should not read on from it; the messages name `start`, where the value
// began.
Result<QVariant> FdValueCodec::read(QByteArrayView data, qsizetype &offset, const FdValueFormat &format) const
{
    const qsizetype start = offset;
    auto take = [&](qsizetype n) -> const char * {
        // Compares with the bytes left instead of adding to the offset, so a huge length cannot
        // overflow the sum.
        if (n < 0 || n > data.size() - offset)
            return nullptr;
        const char *at = data.data() + offset;
        offset += n;
        return at;
    };
// Declares `var` and returns from read() when the bytes run out, hence the braces around the cases
// that use it.
#define FV_TAKE(var, n)                                                                                                \
    const char *var = take(n);                                                                                         \
    if (!var)                                                                                                          \
        return truncated(start);

    switch (format.type) {
    case FdDataType::Boolean: {
        FV_TAKE(at, 2);
        return QVariant(readLE<quint16>(at) != 0);
    }
    case FdDataType::SByte: {
        FV_TAKE(at, 1);
        return QVariant(int(qint8(*at)));
    }
    case FdDataType::Byte: {
        FV_TAKE(at, 1);
        return QVariant(int(quint8(*at)));
    }
    case FdDataType::Int16: {
        FV_TAKE(at, 2);
        return QVariant(int(readLE<qint16>(at)));
    }
    case FdDataType::UInt16: {
        FV_TAKE(at, 2);
        return QVariant(int(readLE<quint16>(at)));
    }
    case FdDataType::Int32: {
        FV_TAKE(at, 4);
        return QVariant(readLE<qint32>(at));
    }
    case FdDataType::UInt32: {
        FV_TAKE(at, 4);
        // Widened to 64 bits, since values above 2,147,483,647 do not fit an int.
        return QVariant(qlonglong(readLE<quint32>(at)));
    }
    case FdDataType::Int64: {
        FV_TAKE(at, 8);
        return QVariant(qlonglong(readLE<qint64>(at)));
    }
    case FdDataType::UInt64: {
        FV_TAKE(at, 8);
        return QVariant(qulonglong(readLE<quint64>(at)));
    }
    case FdDataType::Single: {
        FV_TAKE(at, 4);
        float f;
        const quint32 bits = readLE<quint32>(at);
        // Copies the bit pattern instead of casting the pointer, because `at` may be unaligned and
        // a cast would break the aliasing rules.
        std::memcpy(&f, &bits, 4);
        return QVariant(double(f));
    }
    case FdDataType::Double: {
        FV_TAKE(at, 8);
        double d;
        const quint64 bits = readLE<quint64>(at);
        std::memcpy(&d, &bits, 8);
        return QVariant(d);
    }
    case FdDataType::Extended: {
        FV_TAKE(at, 10);
        return QVariant(extendedToDouble(QByteArray(at, 10)));
    }
    case FdDataType::Currency: {
        FV_TAKE(at, 8);
        return QVariant(currencyText(readLE<qint64>(at)));
    }
    case FdDataType::BCD:
    case FdDataType::FmtBCD: {
        FV_TAKE(lengthAt, 1);
        const int length = static_cast<unsigned char>(*lengthAt);
        FV_TAKE(at, length);
        const Result<QString> text = decimalFromBcd(QByteArray(at, length));
        if (!text)
            return Failure{text.error() + QStringLiteral(" no deslocamento %1").arg(start)};
        return QVariant(text.value());
    }
    case FdDataType::DateTime: {
        FV_TAKE(at, 8);
        double d;
        const quint64 bits = readLE<quint64>(at);
        std::memcpy(&d, &bits, 8);
        const QDateTime moment = dateTimeFromMilliseconds(d);
        if (!moment.isValid())
            return Failure{QStringLiteral("data e hora inválida no deslocamento %1").arg(start)};
        return QVariant(moment);
    }
    case FdDataType::Time: {
        FV_TAKE(at, 4);
        const qint32 ms = readLE<qint32>(at);
        if (ms < 0 || ms >= kMillisecondsPerDay)
            return Failure{QStringLiteral("hora inválida no deslocamento %1").arg(start)};
        return QVariant(QTime::fromMSecsSinceStartOfDay(ms));
    }
    case FdDataType::Date: {
        FV_TAKE(at, 4);
        const QDate date = dateFromDayNumber(readLE<qint32>(at));
        if (!date.isValid())
            return Failure{QStringLiteral("data inválida no deslocamento %1").arg(start)};
        return QVariant(date);
    }
    case FdDataType::DateTimeStamp: {
        FV_TAKE(at, 16);
        const QDate date(readLE<quint16>(at), readLE<quint16>(at + 2), readLE<quint16>(at + 4));
        // The fraction is a 32-bit number of milliseconds, capped at 999 while still unsigned so
        // that a large one does not turn negative as an int.
        const QTime time(readLE<quint16>(at + 6), readLE<quint16>(at + 8), readLE<quint16>(at + 10),
                         int(std::min<quint32>(readLE<quint32>(at + 12), 999)));
        return QVariant(QDateTime(date, time, Qt::UTC)); // an invalid stamp stays invalid; its bytes are kept
    }
    case FdDataType::GUID: {
        FV_TAKE(at, 16);
        // The first three fields are stored little-endian, but the last eight bytes are taken in
        // the order they stand.
        const auto *b = reinterpret_cast<const uchar *>(at + 8);
        return QVariant(QUuid(readLE<quint32>(at), readLE<quint16>(at + 4), readLE<quint16>(at + 6), b[0], b[1], b[2],
                              b[3], b[4], b[5], b[6], b[7]));
    }
    case FdDataType::AnsiString:
    case FdDataType::Memo:
    case FdDataType::HMemo:
    case FdDataType::WideString:
    case FdDataType::WideMemo:
    case FdDataType::XML:
    case FdDataType::WideHMemo:
    case FdDataType::ByteString:
    case FdDataType::Blob:
    case FdDataType::HBlob:
    case FdDataType::HBFile: {
        FV_TAKE(lengthAt, 4);
        const quint32 length = readLE<quint32>(lengthAt);
        // Checked ahead of the general test so that the message can name the length. It is widened
        // first, as a quint32 may exceed what an int holds.
        if (qint64(length) > data.size() - offset)
            return Failure{QStringLiteral("comprimento %1 além do fim dos dados no deslocamento %2").arg(length).arg(start)};
        FV_TAKE(at, qsizetype(length));
        if (isEightBitText(format.type))
            return QVariant(m_ansi.decode(QByteArrayView(at, length)));
        if (isWideText(format.type)) {
            // The length counts bytes, not characters: two UTF-16 units take 4. Passing the unit
            // count also keeps zero characters inside the text.
            if (length % 2 != 0)
                return Failure{QStringLiteral("texto UTF-16 com número ímpar de bytes no deslocamento %1").arg(start)};
            return QVariant(QString::fromUtf16(reinterpret_cast<const char16_t *>(at), length / 2));
        }
        return QVariant(QByteArray(at, length));
    }
    default:
        return Failure{QStringLiteral("tipo de dado não suportado: %1 no deslocamento %2")
                           .arg(typeName(format.type))
                           .arg(start)};
    }
#undef FV_TAKE
}

// The widths here must match those in read(), or the values that follow would be read from the
// wrong place. Where a width is enough, nothing is decoded or copied and a failure leaves `offset`
// alone.
Result<void> FdValueCodec::skip(QByteArrayView data, qsizetype &offset, const FdValueFormat &format) const
{
    auto fixed = [&](qsizetype n) -> Result<void> {
        if (n > data.size() - offset)
            return truncated(offset);
        offset += n;
        return {};
    };
    switch (format.type) {
    case FdDataType::Boolean:
    case FdDataType::Int16:
    case FdDataType::UInt16:
        return fixed(2);
    case FdDataType::SByte:
    case FdDataType::Byte:
        return fixed(1);
    case FdDataType::Int32:
    case FdDataType::UInt32:
    case FdDataType::Single:
        return fixed(4);
    case FdDataType::Int64:
    case FdDataType::UInt64:
    case FdDataType::Double:
    case FdDataType::Currency:
        return fixed(8);
    case FdDataType::Extended:
        return fixed(10);
    case FdDataType::DateTimeStamp:
    case FdDataType::GUID:
        return fixed(16);
    case FdDataType::AnsiString:
    case FdDataType::Memo:
    case FdDataType::HMemo:
    case FdDataType::ByteString:
    case FdDataType::Blob:
    case FdDataType::HBlob:
    case FdDataType::HBFile: {
        if (4 > data.size() - offset)
            return truncated(offset);
        const quint32 length = readLE<quint32>(data.data() + offset);
        // The 4 is taken off because `offset` still stands at the length itself.
        if (qint64(length) > data.size() - offset - 4)
            return Failure{QStringLiteral("comprimento %1 além do fim dos dados no deslocamento %2").arg(length).arg(offset)};
        offset += 4 + qsizetype(length);
        return {};
    }
    default:
        break; // the rest need their content checked: decode them
    }
    // Reached by packed decimals, dates and times with a range to check, and wide text, whose
    // length must be even. Unsupported types also come here and get read()'s error.
    const Result<QVariant> value = read(data, offset, format);
    if (!value)
        return Failure{value.error()};
    return {};
}

Result<QByteArray> FdValueCodec::write(const QVariant &value, const FdValueFormat &format) const
{
    QByteArray out;
    if (Result<void> written = append(out, value, format); !written)
        return Failure{written.error()};
    return out;
}

// Adds to `out` and leaves what is there alone; the checks that can fail come before the first
// byte is written, so a failure leaves it unchanged. NULL has no form of its own here, so the
// caller must leave such a column out, as documentOf() does.
Result<void> FdValueCodec::append(QByteArray &out, const QVariant &value, const FdValueFormat &format) const
{
    auto appendLength = [&](const QByteArray &bytes) {
        appendLE(out, quint32(bytes.size()));
        out.append(bytes);
    };
    switch (format.type) {
    case FdDataType::Boolean:
        appendLE(out, quint16(value.toBool() ? 1 : 0));
        break;
    case FdDataType::SByte:
    case FdDataType::Byte:
        // One branch serves both signs, because the low byte is the same: -1 as SByte and 255 as
        // Byte are both FF, and read() tells them apart by the type.
        out.append(char(value.toInt()));
        break;
    case FdDataType::Int16:
    case FdDataType::UInt16:
        appendLE(out, quint16(value.toInt()));
        break;
    case FdDataType::Int32:
    case FdDataType::UInt32:
        // Goes through 64 bits so that a UInt32 such as 4,000,000,000 survives; toInt() could not
        // hold it.
        appendLE(out, quint32(value.toLongLong()));
        break;
    case FdDataType::Int64:
        appendLE(out, qint64(value.toLongLong()));
        break;
    case FdDataType::UInt64:
        appendLE(out, quint64(value.toULongLong()));
        break;
    case FdDataType::Single: {
        const float f = value.toFloat();
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        appendLE(out, bits);
        break;
    }
    case FdDataType::Double: {
        const double d = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        appendLE(out, bits);
        break;
    }
    case FdDataType::Extended:
        out.append(doubleToExtended(value.toDouble()));
        break;
    case FdDataType::Currency: {
        const Result<qint64> scaled = currencyFromText(decimalFromVariant(value));
        if (!scaled)
            return Failure{scaled.error()};
        appendLE(out, scaled.value());
        break;
    }
    case FdDataType::BCD:
    case FdDataType::FmtBCD: {
        const Result<QByteArray> bcd = bcdFromText(decimalFromVariant(value), format.precision, format.scale);
        if (!bcd)
            return Failure{bcd.error()};
        // One byte is enough for the length: 64 digits at most take 32 bytes, plus 2 for the
        // header.
        out.append(char(bcd.value().size()));
        out.append(bcd.value());
        break;
    }
    case FdDataType::DateTime: {
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            return Failure{QStringLiteral("data e hora inválida: \"%1\"").arg(value.toString())};
        const double d = millisecondsFromDateTime(moment);
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        appendLE(out, bits);
        break;
    }
    case FdDataType::Time: {
        const QTime time = value.toTime();
        if (!time.isValid())
            return Failure{QStringLiteral("hora inválida: \"%1\"").arg(value.toString())};
        appendLE(out, qint32(time.msecsSinceStartOfDay()));
        break;
    }
    case FdDataType::Date: {
        const QDate date = value.toDate();
        if (!date.isValid())
            return Failure{QStringLiteral("data inválida: \"%1\"").arg(value.toString())};
        appendLE(out, dayNumberFromDate(date));
        break;
    }
    case FdDataType::DateTimeStamp: {
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            return Failure{QStringLiteral("data e hora inválida: \"%1\"").arg(value.toString())};
        // Six 16-bit parts and the 32-bit milliseconds make the 16 bytes that read() and skip()
        // expect, in this order.
        for (int part : {moment.date().year(), moment.date().month(), moment.date().day(), moment.time().hour(),
                         moment.time().minute(), moment.time().second()})
            appendLE(out, quint16(part));
        appendLE(out, quint32(moment.time().msec()));
        break;
    }
    case FdDataType::GUID: {
        const QUuid id = value.toUuid();
        appendLE(out, quint32(id.data1));
        appendLE(out, quint16(id.data2));
        appendLE(out, quint16(id.data3));
        out.append(reinterpret_cast<const char *>(id.data4), 8);
        break;
    }
    case FdDataType::AnsiString:
    case FdDataType::Memo:
    case FdDataType::HMemo: {
        // Encoded in place, the length written over its slot afterwards.
        const qsizetype lengthAt = out.size();
        // The encoded size is not known until the text has been encoded. The slot is remembered as
        // a position and not as a pointer, since appending may move the buffer. If the text takes
        // 3 bytes, the buffer has grown by 7, and taking off the slot's own 4 leaves 3.
        appendLE(out, quint32(0));
        m_ansi.appendEncoded(out, value.toString());
        qToLittleEndian(quint32(out.size() - lengthAt - 4), out.data() + lengthAt);
        break;
    }
    case FdDataType::WideString:
    case FdDataType::WideMemo:
    case FdDataType::XML:
    case FdDataType::WideHMemo: {
        const QString text = value.toString();
        // QString::size() counts UTF-16 units, so twice that is the byte length: "AB" gives 4.
        appendLE(out, quint32(text.size() * 2));
        out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        break;
    }
    case FdDataType::ByteString:
    case FdDataType::Blob:
    case FdDataType::HBlob:
    case FdDataType::HBFile:
        appendLength(value.toByteArray());
        break;
    default:
        return Failure{QStringLiteral("tipo de dado não suportado: %1").arg(typeName(format.type))};
    }
    return {};
}

} // namespace fv::wire
