#include "wire/rowsetconversion.h"

#include <QDateTime>
#include <QUuid>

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

FdDataType typeForDeclared(const QString &declared, const QVariant &sample)
{
    const QString upper = declared.toUpper();
    if (upper.contains(u"INT"))
        return FdDataType::Int64;
    if (upper.contains(u"REAL") || upper.contains(u"DOUB") || upper.contains(u"FLOA") || upper.contains(u"NUMERIC")
        || upper.contains(u"DECIMAL"))
        return FdDataType::Double;
    if (upper.contains(u"BLOB"))
        return FdDataType::Blob;
    if (upper == u"DATE")
        return FdDataType::Date;
    if (upper == u"DATETIME" || upper == u"TIMESTAMP")
        return FdDataType::DateTime;
    if (upper == u"TIME")
        return FdDataType::Time;
    if (!declared.isEmpty())
        return FdDataType::WideString;
    switch (sample.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return FdDataType::Int64;
    case QMetaType::Double:
        return FdDataType::Double;
    case QMetaType::QByteArray:
        return FdDataType::Blob;
    default:
        return FdDataType::WideString;
    }
}

QVariant fdForm(const QVariant &value, FdDataType type)
{
    if (value.isNull())
        return value;
    switch (type) {
    case FdDataType::Date:
        return QDate::fromString(value.toString().left(10), u"yyyy-MM-dd");
    case FdDataType::DateTime:
        return QDateTime::fromString(value.toString().left(19), u"yyyy-MM-dd HH:mm:ss");
    case FdDataType::Time:
        return QTime::fromString(value.toString().left(8), u"HH:mm:ss");
    default:
        return value;
    }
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

FdTable fromRowSet(const store::RowSet &rows, const QString &tableName)
{
    FdTable table;
    table.name = tableName;
    for (int c = 0; c < rows.columns().size(); ++c) {
        QVariant sample;
        for (int r = 0; r < rows.size() && sample.isNull(); ++r)
            sample = rows.value(r, c);
        const store::Column &column = rows.columns().at(c);
        table.columns.append({column.name, typeForDeclared(column.declaredType, sample)});
    }
    for (int r = 0; r < rows.size(); ++r) {
        QVariantList values;
        for (int c = 0; c < table.columns.size(); ++c)
            values.append(fdForm(rows.value(r, c), table.columns.at(c).type));
        table.rows.append(values);
        table.rowStates.append(QStringLiteral("rsUnchanged"));
    }
    return table;
}

} // namespace fv::wire
