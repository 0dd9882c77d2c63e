/*
 * Checks the binary form of single field values against hand-written bytes, in both directions,
 * and then the decimal text helpers and the error paths. A codec call takes a format and, when
 * reading, a caller-owned offset that moves past the value just read, so consecutive fields are
 * decoded by repeated calls on one buffer. Results carry either a value or an error text, which is
 * why the tests check success before they rely on a value that might be absent. The small helpers
 * build expected bytes and zone-independent dates.
 */
#include "support/qtprinters.h"
#include "wire/fdvalues.h"

#include <QDateTime>
#include <QUuid>

#include <cstring>

#include <gtest/gtest.h>

using namespace fv::wire;

namespace {

// Spaces only group the bytes for reading. fromHex skips characters that are not hex digits, so a
// typo in a literal shortens the bytes instead of failing here.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray doubleBytes(double value)
{
    QByteArray bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8); // the test machine is little-endian, like the wire
    return bytes;
}

// Fixing the zone to UTC keeps the expected millisecond counts the same whatever the local time
// zone.
QDateTime utc(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC);
}

struct Case {
    FdDataType type;
    QVariant value;
    QByteArray bytes;
    // Only the decimal rows set these two. The digit count on the wire follows the value, not the
    // precision: "1000" with precision 8 is written with a count of 4.
    int precision = 0;
    int scale = 0;
};

} // namespace

TEST(FdValues, EveryTypeBothWays)
{
    // Multi-byte numbers are little-endian. Currency is a 64-bit count of ten-thousandths: 12.5
    // becomes 125000, or 01E848 in hex. DateTime is a double of milliseconds in which 0001-01-01
    // is already day 1, hence 86400000; Date counts the same days, 719163 for 1970-01-01. Text
    // lengths count bytes, not characters, so "Sã" as wide text has length 4. In a decimal, 03 01
    // 81 50 means three bytes follow: one digit, then scale 1 with the sign bit 80 set, then digit
    // 5 and a padding nibble.
    const Case cases[] = {
        {FdDataType::Boolean, true, hex("01 00")},
        {FdDataType::Boolean, false, hex("00 00")},
        {FdDataType::SByte, -2, hex("FE")},
        {FdDataType::Byte, 200, hex("C8")},
        {FdDataType::Int16, -2, hex("FE FF")},
        {FdDataType::UInt16, 65535, hex("FF FF")},
        {FdDataType::Int32, -1, hex("FF FF FF FF")},
        {FdDataType::UInt32, qlonglong(4294967295LL), hex("FF FF FF FF")},
        {FdDataType::Int64, qlonglong(-2), hex("FE FF FF FF FF FF FF FF")},
        {FdDataType::UInt64, qulonglong(18446744073709551615ULL), hex("FF FF FF FF FF FF FF FF")},
        {FdDataType::Single, 1.5, hex("00 00 C0 3F")},
        {FdDataType::Double, 2777815.0, hex("00 00 00 80 6b 31 45 41")},
        {FdDataType::Extended, 1.0, hex("00 00 00 00 00 00 00 80 FF 3F")},
        {FdDataType::Extended, -2.5, hex("00 00 00 00 00 00 00 A0 00 C0")},
        {FdDataType::Currency, QString("12.5"), hex("48 E8 01 00 00 00 00 00")},
        {FdDataType::Currency, QString("-0.0001"), hex("FF FF FF FF FF FF FF FF")},
        {FdDataType::BCD, QString("123.45"), hex("05 05 02 12 34 50"), 10, 2},
        {FdDataType::FmtBCD, QString("-0.5"), hex("03 01 81 50"), 5, 1},
        {FdDataType::FmtBCD, QString("1000"), hex("04 04 00 10 00"), 8, 0},
        {FdDataType::DateTime, utc({1, 1, 1}, {0, 0}), doubleBytes(86400000.0)},
        {FdDataType::DateTime, utc({1970, 1, 1}, {0, 0}), doubleBytes(62135683200000.0)},
        {FdDataType::DateTime, utc({1970, 1, 1}, {10, 0, 0, 5}), doubleBytes(62135683200000.0 + 36000005.0)},
        {FdDataType::Date, QDate(1, 1, 1), hex("01 00 00 00")},
        {FdDataType::Date, QDate(1970, 1, 1), hex("3B F9 0A 00")},
        {FdDataType::Time, QTime(10, 0, 0, 5), hex("05 51 25 02")},
        {FdDataType::DateTimeStamp, utc({2019, 3, 1}, {10, 20, 30, 40}),
         hex("E3 07 03 00 01 00 0A 00 14 00 1E 00 28 00 00 00")},
        {FdDataType::GUID, QUuid("{00112233-4455-6677-8899-AABBCCDDEEFF}"),
         hex("33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF")},
        {FdDataType::AnsiString, QString("São €"), hex("05 00 00 00 53 E3 6F 20 80")},
        {FdDataType::Memo, QString("ç"), hex("01 00 00 00 E7")},
        {FdDataType::WideString, QString("Sã"), hex("04 00 00 00 53 00 E3 00")},
        {FdDataType::WideMemo, QString("😀"), hex("04 00 00 00 3D D8 00 DE")},
        {FdDataType::Blob, QByteArray("\0\1", 2), hex("02 00 00 00 00 01")},
        {FdDataType::ByteString, QByteArray(), hex("00 00 00 00")},
    };
    const FdValueCodec codec;
    for (const Case &c : cases) {
        const FdValueFormat format{c.type, c.precision, c.scale};
        const auto written = codec.write(c.value, format);
        ASSERT_TRUE(written) << typeName(c.type) << ": " << written.error();
        EXPECT_EQ(written.value().toHex(' '), c.bytes.toHex(' ')) << typeName(c.type);

        qsizetype offset = 0;
        // The extra bytes show that a read stops at the end of its own value: offset must equal
        // the size without the tail.
        const QByteArray padded = c.bytes + "tail";
        const auto read = codec.read(padded, offset, format);
        ASSERT_TRUE(read) << typeName(c.type) << ": " << read.error();
        EXPECT_EQ(offset, c.bytes.size()) << typeName(c.type);
        EXPECT_EQ(read.value(), c.value) << typeName(c.type) << " read " << read.value().toString();
    }
}

TEST(FdValues, WorkedRowBytesOfTheCountriesFile)
{
    const QByteArray row = hex("09 00 00 00 41 72 67 65 6e 74 69 6e 61 00 00 00 80 6b 31 45 41");
    const FdValueCodec codec;
    // Both reads share this offset, so their order must match the row: 4 length bytes and 9
    // characters bring it to 13, and the 8-byte double to 21.
    qsizetype offset = 0;
    EXPECT_EQ(codec.read(row, offset, {FdDataType::AnsiString}).value(), QString("Argentina"));
    EXPECT_EQ(codec.read(row, offset, {FdDataType::Double}).value(), 2777815.0);
    EXPECT_EQ(offset, row.size());
}

TEST(FdValues, DecimalTextsAreExact)
{
    struct DecimalCase {
        const char *bcd;
        const char *text;
    };
    // These bytes lack the leading length byte that the codec puts before a decimal. Leading zeros
    // go but trailing decimals stay, so digits 000150 with scale 2 give "1.50". Digits 005 with
    // scale 2 and the sign bit give "-0.05", while a negative zero loses its sign and an empty
    // digit list reads as "0".
    for (const DecimalCase &c : {DecimalCase{"05 02 12 34 50", "123.45"}, DecimalCase{"03 82 00 50", "-0.05"},
                                 DecimalCase{"04 80 00 00", "0"}, DecimalCase{"06 02 00 01 50", "1.50"},
                                 DecimalCase{"00 00", "0"}}) {
        const auto text = decimalFromBcd(hex(c.bcd));
        ASSERT_TRUE(text) << c.bcd;
        EXPECT_EQ(text.value(), c.text) << c.bcd;
    }
    EXPECT_FALSE(decimalFromBcd(hex("02 00 1A"))); // a nibble above 9
    // The lowest qint64 has no positive counterpart, so its text cannot come from simply negating
    // it. The same digits without the minus are one ten-thousandth above the maximum and must be
    // refused.
    EXPECT_EQ(currencyText(std::numeric_limits<qint64>::min()), "-922337203685477.5808");
    EXPECT_EQ(currencyFromText("-922337203685477.5808").value(), std::numeric_limits<qint64>::min());
    EXPECT_FALSE(currencyFromText("922337203685477.5808"));
    // A fifth decimal is accepted only when it is zero, as nothing may be rounded away: 1.23450
    // still fits as 12345.
    EXPECT_FALSE(currencyFromText("1.23456"));
    EXPECT_EQ(currencyFromText("1.23450").value(), 12345);
    EXPECT_FALSE(bcdFromText("abc", 5, 2));
}

TEST(FdValues, TruncatedAndUnsupportedValuesAreErrors)
{
    const FdValueCodec codec;
    struct BadCase {
        FdDataType type;
        const char *bytes;
        const char *says;
    };
    // Each input breaks one rule: too few bytes for the number, a length beyond the buffer, an odd
    // byte count for two-byte characters, a decimal announcing 9 bytes with 2 left, a time outside
    // the day, and a type the codec does not handle.
    for (const BadCase &c : {BadCase{FdDataType::Int32, "01 02", "truncado"},
                             BadCase{FdDataType::AnsiString, "FF FF FF FF 41", "além do fim"},
                             BadCase{FdDataType::WideString, "03 00 00 00 41 00 42", "ímpar"},
                             BadCase{FdDataType::BCD, "09 05 02", "truncado"},
                             BadCase{FdDataType::Time, "FF FF FF FF", "hora inválida"},
                             BadCase{FdDataType::RowSetRef, "00 00 00 00", "não suportado"}}) {
        qsizetype offset = 0;
        const auto read = codec.read(hex(c.bytes), offset, {c.type});
        ASSERT_FALSE(read) << typeName(c.type);
        // Only a fragment of the message is compared, so the rest of the wording can change, but
        // these fragments must stay in step with the codec's texts.
        EXPECT_TRUE(read.error().contains(QString::fromUtf8(c.says))) << read.error();
    }
}
