/*
 * Turns stored rows into compact JSON, with jsonOf choosing the form of each value. rowSetJson
 * builds the whole document in memory, whereas RowSetJsonWriter sends its text out in pieces: the
 * constructor writes the head, write adds one row per call and finish closes it, in that order.
 */
#include "ctl/rowsetjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace fv::ctl {

namespace {

QJsonValue jsonOf(const QVariant &value)
{
    // Tested before the type, since a null QVariant can still carry one and would come out as 0 or
    // an empty text.
    if (value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    default:
        return value.toString();
    }
}

} // namespace

// Of two columns with the same name only the last value is kept, as insert replaces: a = 1 and a =
// 2 give {"a":2}.
QJsonObject rowObject(const store::Row &row)
{
    QJsonObject object;
    for (int c = 0; c < row.size(); ++c)
        object.insert(row.columns().at(c).name, jsonOf(row.value(c)));
    return object;
}

QByteArray rowSetJson(const store::RowSet &rows)
{
    QJsonArray columns;
    for (const QString &name : rows.columns().names())
        columns.append(name);
    QJsonArray values;
    for (int r = 0; r < rows.size(); ++r) {
        QJsonArray row;
        for (int c = 0; c < rows.columns().size(); ++c)
            row.append(jsonOf(rows.value(r, c)));
        values.append(row);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("columns"), columns}, {QStringLiteral("rows"), values}})
        .toJson(QJsonDocument::Compact);
}

RowSetJsonWriter::RowSetJsonWriter(QTextStream &out, const QStringList &columns) : m_out(out)
{
    m_out << "{\"columns\":" << QJsonDocument(QJsonArray::fromStringList(columns)).toJson(QJsonDocument::Compact)
          << ",\"rows\":[";
}

void RowSetJsonWriter::write(const QVariantList &values)
{
    QJsonArray row;
    for (const QVariant &value : values)
        row.append(jsonOf(value));
    // exchange clears the flag and returns its old value, so a comma precedes each row but the
    // first.
    if (!std::exchange(m_first, false))
        m_out << ',';
    m_out << QJsonDocument(row).toJson(QJsonDocument::Compact);
}

void RowSetJsonWriter::finish()
{
    m_out << "]}";
}

} // namespace fv::ctl
