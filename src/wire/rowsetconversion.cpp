#include "wire/rowsetconversion.h"

#include "common/dateformats.h"
#include "wire/fdvalues.h"
#include "wire/littleendian.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <bit>

namespace fv::wire {

namespace {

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
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text.at(at + i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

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

FdColumn columnForDeclared(const QString &name, const QString &declared, const QVariant &sample, FdDataType textType)
{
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
        const QDate date = text.size() == 10 ? asciiDate(text) : QDate();
        if (!date.isValid())
            break;
        appendLE(out, dayNumberFromDate(date));
        return Shortcut::Appended;
    }
    case FdDataType::DateTime: {
        const QByteArrayView text = storage == Storage::Text ? statement.textBytes(column) : QByteArrayView();
        if (text.size() != 19 || (text.at(10) != ' ' && text.at(10) != 'T'))
            break;
        const QDate date = asciiDate(text.first(10));
        const QTime time = asciiTime(text.sliced(11));
        if (!date.isValid() || !time.isValid())
            break;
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
        appendLE(out, quint32(text.size()));
        out.append(text);
        return Shortcut::Appended;
    }
    default:
        break;
    }
    return storage == Storage::Null ? Shortcut::Null : Shortcut::AskValue;
}

} // namespace

store::RowSet toRowSet(const FdTable &table)
{
    QList<store::Column> columns;
    columns.reserve(table.columns.size());
    for (const FdColumn &column : table.columns)
        columns.append({column.name, typeName(column.type)});
    store::RowSet rows(std::make_shared<const store::ColumnSet>(std::move(columns)));
    for (const QVariantList &source : table.rows) {
        QVariantList values;
        values.reserve(table.columns.size());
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
        for (int r = 0; r < rows.size() && sample.isNull(); ++r)
            sample = rows.value(r, c);
        const store::Column &column = rows.columns().at(c);
        source.columns.append(columnForDeclared(column.name, column.declaredType, sample, textType));
    }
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
        const QVariant sample = *pending && column.declaredType.isEmpty() ? statement.column(c) : QVariant();
        source.columns.append(columnForDeclared(column.name, column.declaredType, sample, textType));
    }
    source.next = [&statement, pending] {
        if (*pending) {
            *pending = false;
            return true;
        }
        return statement.step();
    };
    source.value = [&statement, columns = source.columns](int column) {
        return fdForm(statement.column(column), columns.at(column));
    };
    source.appendEncoded = [&statement, columns = source.columns](int column, QByteArray &out) {
        return encodeFromRow(statement, column, columns.at(column), out);
    };
    return source;
}

} // namespace fv::wire
