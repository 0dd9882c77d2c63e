/*
 * Converts tables between the encoded FireDAC form and the store's row sets and statements, in
 * both directions. Incoming values go through storedForm(), or through readStoredRow(), which
 * tries sendDirect() on the encoded bytes and falls back to the codec, storedForm() and
 * sendVariant(). The other way, tableSourceOf() builds callbacks that share one row cursor, so
 * next() has to run before a value is asked for. sendDirect() and encodeFromRow() are shortcuts
 * that must agree with the general path behind them, so they decline values they do not handle.
 */
#include "wire/rowsetconversion.h"

#include "common/dateformats.h"
#include "wire/fdvalues.h"
#include "wire/littleendian.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <bit>
#include <cmath>

namespace fv::wire {

namespace {

// Null stays null whatever the type, so a missing date does not become an empty text. Dates and
// times become fixed-width text without fractions of a second, decimals go through their text, so
// "1500.50" becomes 1500.5, and types without a case pass unchanged.
QVariant storedForm(const QVariant &value, FdDataType type)
{
    if (value.isNull())
        return value;
    switch (type) {
    case FdDataType::Time:
        return value.toTime().toString(u"HH:mm:ss");
    case FdDataType::DateTime:
    case FdDataType::DateTimeStamp:
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss");
    case FdDataType::Date:
        return value.toDate().toString(u"yyyy-MM-dd");
    case FdDataType::Currency:
    case FdDataType::BCD:
    case FdDataType::FmtBCD:
        return value.toString().toDouble();
    case FdDataType::GUID:
        return value.toUuid().toString();
    default:
        return value;
    }
}

// "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" read straight from ASCII bytes; anything
// else (other forms, invalid dates) is left to the general path.
int digitsAt(QByteArrayView text, qsizetype at, int count)
{
    // The caller has checked that `at + count` lies inside the text. Signs and spaces are not
    // digits, so -1 cannot be a value that was read.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text.at(at + i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Bytes after the tenth are ignored, so callers check the length or cut the text first. A day that
// does not exist, such as 2023-02-30, gives an invalid QDate, as a wrong character does.
QDate asciiDate(QByteArrayView text)
{
    if (text.size() < 10 || text.at(4) != '-' || text.at(7) != '-')
        return {};
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    return year < 0 || month < 0 || day < 0 ? QDate() : QDate(year, month, day);
}

QTime asciiTime(QByteArrayView text)
{
    if (text.size() != 8 || text.at(2) != ':' || text.at(5) != ':')
        return {};
    const int hour = digitsAt(text, 0, 2), minute = digitsAt(text, 3, 2), second = digitsAt(text, 6, 2);
    return hour < 0 || minute < 0 || second < 0 ? QTime() : QTime(hour, minute, second);
}

// The first matching test wins, so the order matters: DECIMAL and NUMERIC come first, and the
// substring tests for INT, REAL and BLOB come before the exact names. A declared type that matches
// nothing keeps `textType`. `sample` decides only where no type is declared, and a null sample
// leaves `textType` too.
FdColumn columnForDeclared(const QString &name, const QString &declared, const QVariant &sample, FdDataType textType)
{
    // Finds (n) or (p,s): DECIMAL(15,2) gives 15 and 2, VARCHAR(40) gives 40 and 0, and a type
    // without parentheses gives 0 and 0.
    static const QRegularExpression sized(QStringLiteral(R"(\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
    const QString upper = declared.toUpper();
    const QRegularExpressionMatch size = sized.match(upper);
    const int first = size.hasMatch() ? size.captured(1).toInt() : 0;
    const int second = size.hasMatch() ? size.captured(2).toInt() : 0;
    FdColumn column{name, textType};
    if (upper.startsWith(u"DECIMAL") || upper.startsWith(u"NUMERIC"))
        column = {name, FdDataType::FmtBCD, 0, first > 0 ? first : 18, second};
    else if (upper.contains(u"INT"))
        column.type = (upper.startsWith(u"BIGINT") || upper == u"INTEGER") ? FdDataType::Int64 : FdDataType::Int32;
    else if (upper.contains(u"REAL") || upper.contains(u"DOUB") || upper.contains(u"FLOA"))
        column.type = FdDataType::Double;
    else if (upper.contains(u"BLOB"))
        column.type = FdDataType::Blob;
    else if (upper == u"DATE")
        column.type = FdDataType::Date;
    else if (upper == u"DATETIME" || upper == u"TIMESTAMP")
        column.type = FdDataType::DateTime;
    else if (upper == u"TIME")
        column.type = FdDataType::Time;
    else if (upper == u"TEXT")
        column.type = textType == FdDataType::AnsiString ? FdDataType::Memo : textType;
    else if (upper.startsWith(u"VARCHAR") || upper.startsWith(u"CHAR"))
        column.size = first;
    else if (declared.isEmpty() && (sample.typeId() == QMetaType::LongLong || sample.typeId() == QMetaType::Int))
        column.type = FdDataType::Int64;
    else if (declared.isEmpty() && sample.typeId() == QMetaType::Double)
        column.type = FdDataType::Double;
    else if (declared.isEmpty() && sample.typeId() == QMetaType::QByteArray)
        column.type = FdDataType::Blob;
    return column;
}

// Goes the opposite way to storedForm(). A FmtBCD number is written with the column's scale, so
// 1500.5 at scale 2 becomes "1500.50", while a value that is already text is left alone.
QVariant fdForm(const QVariant &value, const FdColumn &column)
{
    if (value.isNull())
        return value;
    switch (column.type) {
    case FdDataType::FmtBCD:
        return value.typeId() == QMetaType::QString ? value : QVariant(QString::number(value.toDouble(), 'f', column.scale));
    case FdDataType::Date:
        return fromDatabaseDate(value.toString());
    case FdDataType::DateTime:
        return fromDatabaseDateTime(value.toString(), Qt::UTC); // the codec's zone-less form
    case FdDataType::Time:
        return fromDatabaseTime(value.toString());
    default:
        return value;
    }
}

// Integers, doubles, decimals, plain dates and ASCII text (the same bytes in
// UTF-8 and in any 8-bit code page) go straight from the query row to bytes.
FdTableSource::Shortcut encodeFromRow(const store::Statement &statement, int column, const FdColumn &format,
                                      QByteArray &out)
{
    using Storage = store::Statement::Storage;
    using Shortcut = FdTableSource::Shortcut;
    // This is the storage class of one value, not of the column, since SQLite lets rows differ. A
    // case that cannot take the value breaks out to the last line, which reports a NULL as Null
    // and other values as AskValue.
    const Storage storage = statement.storage(column);
    switch (format.type) {
    case FdDataType::Int32:
        if (storage != Storage::Integer)
            break;
        appendLE(out, qint32(statement.integer(column)));
        return Shortcut::Appended;
    case FdDataType::Int64:
        if (storage != Storage::Integer)
            break;
        appendLE(out, qint64(statement.integer(column)));
        return Shortcut::Appended;
    case FdDataType::Double:
        if (storage != Storage::Real && storage != Storage::Integer)
            break;
        appendLE(out, std::bit_cast<quint64>(statement.real(column)));
        return Shortcut::Appended;
    case FdDataType::BCD:
    case FdDataType::FmtBCD: {
        if ((storage == Storage::Real || storage == Storage::Integer)
            && appendBcdOfDouble(out, statement.real(column), format.precision, format.scale))
            return Shortcut::Appended;
        break;
    }
    case FdDataType::Date: {
        const QByteArrayView text = storage == Storage::Text ? statement.textBytes(column) : QByteArrayView();
        // asciiDate() would accept a longer text, so the length is checked here: "2020-02-29
        // 00:00:00" in a DATE column goes to the general path.
        const QDate date = text.size() == 10 ? asciiDate(text) : QDate();
        if (!date.isValid())
            break;
        appendLE(out, dayNumberFromDate(date));
        return Shortcut::Appended;
    }
    case FdDataType::DateTime: {
        const QByteArrayView text = storage == Storage::Text ? statement.textBytes(column) : QByteArrayView();
        // Bytes 0 to 9 are the date, byte 10 the separator and bytes 11 to 18 the time, the length
        // asciiTime() demands. Fractions or a zone suffix make the text longer and are left to the
        // general path.
        if (text.size() != 19 || (text.at(10) != ' ' && text.at(10) != 'T'))
            break;
        const QDate date = asciiDate(text.first(10));
        const QTime time = asciiTime(text.sliced(11));
        if (!date.isValid() || !time.isValid())
            break;
        // UTC keeps the clock time as written, since a local zone may have no such hour at a
        // daylight-saving change. The double goes out as its raw 64 bits.
        appendLE(out, std::bit_cast<quint64>(millisecondsFromDateTime(QDateTime(date, time, Qt::UTC))));
        return Shortcut::Appended;
    }
    case FdDataType::AnsiString:
    case FdDataType::Memo: {
        if (storage != Storage::Text)
            break;
        const QByteArrayView text = statement.textBytes(column);
        if (!std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; }))
            break;
        // The prefix counts bytes. An empty text passes the test above and is sent with length 0,
        // which keeps it apart from NULL.
        appendLE(out, quint32(text.size()));
        out.append(text);
        return Shortcut::Appended;
    }
    default:
        break;
    }
    return storage == Storage::Null ? Shortcut::Null : Shortcut::AskValue;
}

// A stored form handed over as the store's Statement::bind would bind it.
void sendVariant(StoredValueSink &sink, int column, const QVariant &value)
{
    if (value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        sink.integer(column, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sink.real(column, value.toDouble());
        break;
    case QMetaType::QByteArray:
        sink.blob(column, value.toByteArray());
        break;
    case QMetaType::QDate:
        sink.text(column, toDatabaseDate(value.toDate()).toUtf8());
        break;
    case QMetaType::QDateTime:
        sink.text(column, toDatabaseDateTime(value.toDateTime()).toUtf8());
        break;
    default:
        sink.text(column, value.toString().toUtf8());
    }
}

// Writes from the last digit back, so the value is padded with zeros: 7 with count 2 becomes "07".
// No terminator is written, and the result points to where the next character goes.
char *putDigits(char *at, int value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
    return at + count;
}

// "YYYY-MM-DD" as QDate::toString(u"yyyy-MM-dd") writes it, for years 1 to 9999.
bool putDate(char *at, const QDate &date)
{
    // Four digits cannot hold other years. The test comes before the first write, so a refused
    // date leaves the buffer untouched.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    at = putDigits(at, date.year(), 4);
    *at++ = '-';
    at = putDigits(at, date.month(), 2);
    *at++ = '-';
    putDigits(at, date.day(), 2);
    return true;
}

// Expects 0 to 86399999 and cuts off fractions of a second. For 45296789 the seconds are 45296,
// which gives "12:34:56".
void putTime(char *at, int millisecondsOfDay)
{
    const int seconds = millisecondsOfDay / 1000;
    at = putDigits(at, seconds / 3600, 2);
    *at++ = ':';
    at = putDigits(at, seconds / 60 % 60, 2);
    *at++ = ':';
    putDigits(at, seconds % 60, 2);
}

constexpr qint64 kMillisecondsPerDay = 86400000;

// One value in its stored form without a QVariant; false when only the general
// path can tell (the value is then read again from `offset` by it).
bool sendDirect(StoredValueSink &sink, int column, FdDataType type, QByteArrayView data, qsizetype &offset)
{
    // A refusal comes before the sink is called and before `offset` moves, so the caller can read
    // the same value again through the codec without sending it twice.
    const qsizetype left = data.size() - offset;
    const char *at = data.data() + offset;
    switch (type) {
    case FdDataType::Int32:
        if (left < 4)
            return false;
        sink.integer(column, readLE<qint32>(at));
        offset += 4;
        return true;
    case FdDataType::Int64:
        if (left < 8)
            return false;
        sink.integer(column, readLE<qint64>(at));
        offset += 8;
        return true;
    case FdDataType::Double:
        if (left < 8)
            return false;
        sink.real(column, std::bit_cast<double>(readLE<quint64>(at)));
        offset += 8;
        return true;
    case FdDataType::Currency: {
        if (left < 8)
            return false;
        const qint64 scaled = readLE<qint64>(at);
        // Up to 2^53 a double holds every integer exactly; larger amounts go to the general path.
        // The unit is a ten-thousandth, so 15005000 is stored as 1500.5.
        if (scaled > (qint64(1) << 53) || scaled < -(qint64(1) << 53))
            return false;
        // Both exact, so the quotient is the decimal text's nearest double.
        sink.real(column, double(scaled) / 10000.0);
        offset += 8;
        return true;
    }
    case FdDataType::Date: {
        if (left < 4)
            return false;
        char text[10];
        if (!putDate(text, dateFromDayNumber(readLE<qint32>(at))))
            return false;
        sink.text(column, QByteArrayView(text, 10));
        offset += 4;
        return true;
    }
    case FdDataType::Time: {
        if (left < 4)
            return false;
        const qint32 ms = readLE<qint32>(at);
        if (ms < 0 || ms >= kMillisecondsPerDay)
            return false;
        char text[8];
        putTime(text, ms);
        sink.text(column, QByteArrayView(text, 8));
        offset += 4;
        return true;
    }
    case FdDataType::DateTime: {
        if (left < 8)
            return false;
        const double milliseconds = std::bit_cast<double>(readLE<quint64>(at));
        // The limit of 1e17 keeps both conversions below in range: the rounded value fits a
        // qint64, and 1e17 / 86400000 is about 1.16e9 days, which fits a qint32.
        if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 1e17)
            return false;
        const qint64 total = std::llround(milliseconds);
        // Division truncates toward zero, so a negative total could leave a negative time of day.
        // A total of 176400000 splits into day 2 and 3600000 ms, which is 01:00:00.
        if (total < 0)
            return false;
        char text[19];
        if (!putDate(text, dateFromDayNumber(qint32(total / kMillisecondsPerDay))))
            return false;
        text[10] = ' ';
        putTime(text + 11, int(total % kMillisecondsPerDay));
        sink.text(column, QByteArrayView(text, 19));
        offset += 8;
        return true;
    }
    case FdDataType::AnsiString:
    case FdDataType::Memo:
    case FdDataType::HMemo: {
        if (left < 4)
            return false;
        const quint32 length = readLE<quint32>(at);
        // Compared as a 64-bit number with what is left after the prefix, so a length near 2^32
        // cannot overflow. Length 0 is valid and gives an empty text, not NULL.
        if (qint64(length) > left - 4)
            return false;
        const QByteArrayView bytes(at + 4, qsizetype(length));
        // ASCII reads the same in every 8-bit code page and in UTF-8.
        if (!std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
            return false;
        sink.text(column, bytes);
        offset += 4 + qsizetype(length);
        return true;
    }
    case FdDataType::Blob:
    case FdDataType::HBlob:
    case FdDataType::ByteString:
    case FdDataType::HBFile: {
        if (left < 4)
            return false;
        const quint32 length = readLE<quint32>(at);
        if (qint64(length) > left - 4)
            return false;
        sink.blob(column, QByteArrayView(at + 4, qsizetype(length)));
        offset += 4 + qsizetype(length);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

store::ColumnSetPtr columnSetOf(const QList<FdColumn> &fdColumns)
{
    QList<store::Column> columns;
    columns.reserve(fdColumns.size());
    for (const FdColumn &column : fdColumns)
        columns.append({column.name, typeName(column.type)});
    return std::make_shared<const store::ColumnSet>(std::move(columns));
}

QVariant storedValue(const FdTableRows &rows, int column)
{
    return storedForm(rows.values().value(column), rows.columns().at(column).type);
}

void readStoredRow(const FdTableRows &rows, StoredValueSink &sink)
{
    // The row is a sequence of two-byte column indexes, each followed by its value. For an Int32
    // in column 2, the bytes 02 00 07 00 00 00 send the integer 7 and move `at` from 0 to 6.
    const QByteArrayView encoded = rows.encodedValues();
    const QList<FdColumn> &columns = rows.columns();
    // As FdTable's rows are built: a value that cannot be read ends the row.
    for (qsizetype at = 0; at + 2 <= encoded.size();) {
        const int column = readLE<quint16>(encoded.data() + at);
        at += 2;
        // Without a column there is no type, so the length of the value is unknown and the rest of
        // the row cannot be read.
        if (column >= columns.size())
            break;
        const FdColumn &format = columns.at(column);
        if (sendDirect(sink, column, format.type, encoded, at))
            continue;
        // sendDirect() left `at` on the start of the value, so the codec reads from there, and the
        // loop goes on from where the codec leaves `at`.
        Result<QVariant> value = rows.codec().read(encoded, at, {format.type, format.precision, format.scale});
        if (!value)
            break;
        sendVariant(sink, column, storedForm(value.value(), format.type));
    }
}

store::RowSet toRowSet(FdTableRows &source)
{
    store::RowSet rows(columnSetOf(source.columns()));
    rows.reserve(source.size());
    // Starts over even if the caller has already read some rows, and leaves the source at its end.
    source.rewind();
    while (source.next()) {
        const QVariantList decoded = source.values();
        QVariantList values;
        values.reserve(decoded.size());
        for (int c = 0; c < decoded.size(); ++c)
            values.append(storedForm(decoded.at(c), source.columns().at(c).type));
        rows.append(std::move(values));
    }
    return rows;
}

store::RowSet toRowSet(const FdTable &table)
{
    store::RowSet rows(columnSetOf(table.columns));
    for (const QVariantList &source : table.rows) {
        QVariantList values;
        values.reserve(table.columns.size());
        // Counts over the columns, not the row's values: value() gives null past the end, so a
        // short row is still filled to full width.
        for (int c = 0; c < table.columns.size(); ++c)
            values.append(storedForm(source.value(c), table.columns.at(c).type));
        rows.append(std::move(values));
    }
    return rows;
}

FdTableSource tableSourceOf(const store::RowSet &rows, const QString &tableName, FdDataType textType)
{
    FdTableSource source{tableName, {}, {}, {}};
    for (int c = 0; c < rows.columns().size(); ++c) {
        QVariant sample;
        // Takes the first value that is not null, so leading NULLs do not hide the type of an
        // undeclared column.
        for (int r = 0; r < rows.size() && sample.isNull(); ++r)
            sample = rows.value(r, c);
        const store::Column &column = rows.columns().at(c);
        source.columns.append(columnForDeclared(column.name, column.declaredType, sample, textType));
    }
    // The cursor is shared so that `next` and `value` see the same row, also in copies of the
    // source. It starts before the first row, so next() must have returned true before value() is
    // called. `rows` is held by reference and must outlive the source.
    auto row = std::make_shared<int>(-1);
    source.next = [&rows, row] { return ++*row < rows.size(); };
    source.value = [&rows, row, columns = source.columns](int column) {
        return fdForm(rows.value(*row, column), columns.at(column));
    };
    return source;
}

FdTableSource tableSourceOf(store::Statement &statement, const QString &tableName, FdDataType textType)
{
    // The first row is read now, for the types of undeclared columns, and handed out by the first next().
    auto pending = std::make_shared<bool>(statement.step());
    const store::ColumnSetPtr declared = statement.columns();
    FdTableSource source{tableName, {}, {}, {}};
    for (int c = 0; c < declared->size(); ++c) {
        const store::Column &column = declared->at(c);
        // One row is all there is to go by here. An undeclared column that is NULL in it becomes
        // `textType`, even if later rows hold numbers.
        const QVariant sample = *pending && column.declaredType.isEmpty() ? statement.column(c) : QVariant();
        source.columns.append(columnForDeclared(column.name, column.declaredType, sample, textType));
    }
    // The row fetched above is handed out once; without the flag it would be skipped. If that
    // first step fails, the error is thrown while the source is being built, not from here.
    source.next = [&statement, pending] {
        if (*pending) {
            *pending = false;
            return true;
        }
        return statement.step();
    };
    // Reads the row the statement stands on, so the answer changes with each step. The columns are
    // copied into the callback because the local `source` does not outlive this function.
    source.value = [&statement, columns = source.columns](int column) {
        return fdForm(statement.column(column), columns.at(column));
    };
    source.appendEncoded = [&statement, columns = source.columns](int column, QByteArray &out) {
        return encodeFromRow(statement, column, columns.at(column), out);
    };
    return source;
}

} // namespace fv::wire
