/*
 * Turns tables into readable JSON and back. dumpTables walks tables, columns and rows and hands
 * each cell to writeDumpValue, which picks the JSON form from the column type. tablesFromDump goes
 * the other way: it reads a table's columns before its rows, because readValue needs the column
 * type to interpret a cell. The first bad column, row or cell ends the reading with a message that
 * names its place, and no partial list is returned.
 */
#include "wire/fddump.h"

#include "wire/jsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>
#include <QUuid>

namespace fv::wire {

void writeDumpValue(JsonWriter &json, const QVariant &value, FdDataType type)
{
    // The null test comes first, so a NULL in a date or number column does not reach a conversion
    // that would turn it into 0 or an empty text.
    if (value.isNull()) {
        json.null();
        return;
    }
    switch (type) {
    case FdDataType::Boolean:
        json.value(value.toBool());
        return;
    case FdDataType::UInt64:
        // Written as raw digits because the upper half of the range, such as 18446744073709551615,
        // does not fit the signed 64-bit number used for other integers.
        json.raw(QByteArray::number(value.toULongLong()));
        return;
    case FdDataType::Single:
    case FdDataType::Double:
    case FdDataType::Extended:
        // The shortest digits that still parse back to the same double: 0.1 is written as 0.1, not
        // as 0.10000000000000001.
        json.raw(QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        return;
    case FdDataType::DateTime:
    case FdDataType::DateTimeStamp:
        json.value(value.toDateTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"));
        return;
    case FdDataType::Date:
        json.value(value.toDate().toString(u"yyyy-MM-dd"));
        return;
    case FdDataType::Time:
        json.value(value.toTime().toString(u"HH:mm:ss.zzz"));
        return;
    case FdDataType::GUID:
        json.value(value.toUuid().toString());
        return;
    default:
        break;
    }
    // For the remaining types the variant decides too: Int and LongLong become JSON numbers, other
    // non-binary values, such as decimals kept as text, become strings.
    if (isBinary(type))
        json.value(QString::fromLatin1(value.toByteArray().toBase64()));
    else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        json.value(value.toLongLong());
    else
        json.value(value.toString());
}

namespace {

// Adds the place to a message from readValue, which knows only the value. Rows count from 0.
Failure badValue(const QString &table, int row, const QString &column, const QString &why)
{
    return {QStringLiteral("Tabela \"%1\", linha %2, coluna \"%3\": %4").arg(table).arg(row).arg(column, why)};
}

Result<QVariant> readValue(const QJsonValue &json, FdDataType type)
{
    // A column missing from the row object arrives as undefined and is read as NULL, so a fixture
    // may leave out its NULL columns.
    if (json.isNull() || json.isUndefined())
        return QVariant();
    auto wrong = [&](const char *expected) {
        return Failure{QStringLiteral("esperava %1").arg(QLatin1String(expected))};
    };
    switch (type) {
    case FdDataType::Boolean:
        if (!json.isBool())
            return wrong("true ou false");
        return QVariant(json.toBool());
    case FdDataType::SByte:
    case FdDataType::Byte:
    case FdDataType::Int16:
    case FdDataType::UInt16:
    case FdDataType::Int32:
    case FdDataType::UInt32:
    case FdDataType::Int64:
    case FdDataType::UInt64:
        if (!json.isDouble())
            return wrong("um número inteiro");
        return QVariant(qlonglong(json.toInteger()));
    case FdDataType::Single:
    case FdDataType::Double:
    case FdDataType::Extended:
        if (!json.isDouble())
            return wrong("um número");
        return QVariant(json.toDouble());
    case FdDataType::Currency:
    case FdDataType::BCD:
    case FdDataType::FmtBCD:
        // A JSON number is accepted too, but it passes through a double and is printed with up to
        // 17 significant digits: 12.5 gives "12.5", 0.1 gives "0.10000000000000001". A quoted
        // decimal is kept digit for digit.
        if (json.isDouble())
            return QVariant(QString::number(json.toDouble(), 'g', 17));
        if (!json.isString())
            return wrong("um número decimal em texto");
        return QVariant(json.toString());
    case FdDataType::DateTime:
    case FdDataType::DateTimeStamp: {
        QDateTime moment = QDateTime::fromString(json.toString(), Qt::ISODateWithMs);
        if (!moment.isValid())
            return wrong("data e hora AAAA-MM-DDTHH:MM:SS.mmm");
        // Relabels the moment as UTC without converting it: a text with 10:00 stays 10:00, where a
        // conversion would shift it by the machine's local offset.
        moment.setTimeSpec(Qt::UTC);
        return QVariant(moment);
    }
    case FdDataType::Date: {
        const QDate date = QDate::fromString(json.toString(), u"yyyy-MM-dd");
        if (!date.isValid())
            return wrong("data AAAA-MM-DD");
        return QVariant(date);
    }
    case FdDataType::Time: {
        QTime time = QTime::fromString(json.toString(), u"HH:mm:ss.zzz");
        // Milliseconds are optional: "08:30:00" fails the first format and is read by the second.
        if (!time.isValid())
            time = QTime::fromString(json.toString(), u"HH:mm:ss");
        if (!time.isValid())
            return wrong("hora HH:MM:SS.mmm");
        return QVariant(time);
    }
    case FdDataType::GUID: {
        const QUuid id = QUuid::fromString(json.toString());
        // QUuid::fromString gives the null id for bad text too, so a null result is accepted only
        // when the text is exactly the null GUID as QUuid prints it, braces included.
        if (id.isNull() && json.toString() != QUuid().toString())
            return wrong("um GUID");
        return QVariant(id);
    }
    default:
        break;
    }
    if (!json.isString())
        return wrong("um texto");
    if (isBinary(type)) {
        // Strict decoding: a character outside the base64 alphabet is an error instead of being
        // skipped.
        const auto decoded = QByteArray::fromBase64Encoding(json.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return wrong("base64");
        return QVariant(decoded.decoded);
    }
    return QVariant(json.toString());
}

} // namespace

QByteArray dumpTables(const QList<FdTable> &tables)
{
    JsonWriter json(JsonWriter::Style::Utf8);
    json.beginObject().key("tables").beginArray();
    for (const FdTable &table : tables) {
        json.beginObject().key("name").value(table.name).key("columns").beginArray();
        for (const FdColumn &column : table.columns) {
            json.beginObject().key("name").value(column.name).key("type").value(typeName(column.type));
            json.key("size").value(column.size).key("precision").value(column.precision);
            json.key("scale").value(column.scale).key("nullable").value(column.nullable).endObject();
        }
        json.endArray().key("rows").beginArray();
        for (const QVariantList &row : table.rows) {
            json.beginObject();
            for (int c = 0; c < table.columns.size(); ++c) {
                json.key(table.columns.at(c).name);
                // value(c) gives a null variant when a row has fewer values than the table has
                // columns, so such cells are written as null.
                writeDumpValue(json, row.value(c), table.columns.at(c).type);
            }
            json.endObject();
        }
        json.endArray().endObject();
    }
    json.endArray().endObject();
    return json.text() + '\n';
}

Result<QList<FdTable>> tablesFromDump(const QByteArray &text)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Failure{QStringLiteral("JSON inválido: %1 (posição %2)").arg(parseError.errorString()).arg(parseError.offset)};
    // If the root is not an object, object() is empty and the lookup gives undefined, so that
    // input also ends in the missing list error.
    const QJsonValue tablesValue = document.object().value(QLatin1String("tables"));
    if (!tablesValue.isArray())
        return Failure{QStringLiteral("JSON sem a lista \"tables\"")};

    QList<FdTable> tables;
    for (const QJsonValue &tableValue : tablesValue.toArray()) {
        const QJsonObject tableObject = tableValue.toObject();
        FdTable table;
        table.name = tableObject.value(QLatin1String("name")).toString();
        if (!tableObject.value(QLatin1String("columns")).isArray())
            return Failure{QStringLiteral("Tabela \"%1\" sem a lista \"columns\"").arg(table.name)};
        for (const QJsonValue &columnValue : tableObject.value(QLatin1String("columns")).toArray()) {
            const QJsonObject c = columnValue.toObject();
            FdColumn column;
            column.name = c.value(QLatin1String("name")).toString();
            const auto type = typeFromName(c.value(QLatin1String("type")).toString());
            if (column.name.isEmpty() || !type || *type == FdDataType::Unknown)
                return Failure{QStringLiteral("Tabela \"%1\": coluna \"%2\" sem nome ou com tipo \"%3\" desconhecido")
                                   .arg(table.name, column.name, c.value(QLatin1String("type")).toString())};
            column.type = *type;
            // Missing numbers read as 0 and a missing nullable as true, so a fixture needs only
            // the name and type of a column.
            column.size = c.value(QLatin1String("size")).toInt();
            column.precision = c.value(QLatin1String("precision")).toInt();
            column.scale = c.value(QLatin1String("scale")).toInt();
            column.nullable = c.value(QLatin1String("nullable")).toBool(true);
            table.columns.append(column);
        }
        const QJsonArray rows = tableObject.value(QLatin1String("rows")).toArray();
        for (int r = 0; r < rows.size(); ++r) {
            if (!rows.at(r).isObject())
                return Failure{QStringLiteral("Tabela \"%1\", linha %2: esperava um objeto").arg(table.name).arg(r)};
            const QJsonObject rowObject = rows.at(r).toObject();
            QVariantList row;
            // Values are stored in column order, not in the key order of the JSON, because a row
            // is addressed by column index. Keys that name no column are not looked at.
            for (const FdColumn &column : std::as_const(table.columns)) {
                Result<QVariant> value = readValue(rowObject.value(column.name), column.type);
                if (!value)
                    return badValue(table.name, r, column.name, value.error());
                row.append(value.value());
            }
            table.rows.append(row);
            // Keeps rowStates parallel to rows, one state at the same index; the dump itself
            // carries no states.
            table.rowStates.append(QStringLiteral("rsUnchanged"));
        }
        tables.append(std::move(table));
    }
    return tables;
}

} // namespace fv::wire
