/*
 * Turns the text of a JSON reply into rows of a store::RowSet. Text is reduced to 7-bit and
 * parsed, the table's array is picked out of the root object, and each object in it becomes one
 * row that a RowSetBatch collects and hands to the target at the end. A target that has no columns
 * gets them from a second pass over the same text, because the parsed objects no longer know their
 * members' order. Input that holds no such table empties the target and returns false, while text
 * that cannot be parsed or loaded throws JsonTableError.
 */
#include "lookups/jsonrows.h"

#include "common/jsonscanner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace fv::lookups {

// Yields one character below 0x80 for each input character, so "São" becomes "S?o" and a surrogate
// pair shrinks to a single "?". A surrogate without its partner gets a "?" of its own. The result
// converts to Latin-1 without loss, one byte per character.
QString toSevenBit(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            result.append(c);
            continue;
        }
        // A character beyond the basic plane is one character, one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        result.append(u'?');
    }
    return result;
}

// Undefined is kept for parse failures alone, which is how loadJsonTable knows when to throw. The
// reported offset counts bytes of the 7-bit text, where a surrogate pair in the input takes one
// position instead of two.
QJsonValue textToJson(const QString &text, QString *errorMessage)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(toSevenBit(text).toLatin1(), &error);
    if (error.error != QJsonParseError::NoError) {
        if (errorMessage)
            *errorMessage = QStringLiteral("A resposta não é um JSON válido (erro na posição %1).").arg(error.offset);
        return QJsonValue(QJsonValue::Undefined);
    }
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    return QJsonValue(QJsonValue::Null);
}

// On false, out keeps whatever it held before.
bool findJsonArray(const QJsonValue &value, const QString &name, QJsonArray &out)
{
    if (!value.isObject())
        return false;
    const QJsonValue member = value.toObject().value(name);
    if (!member.isArray())
        return false;
    out = member.toArray();
    return true;
}

void emptyRows(store::RowSet &rows)
{
    rows.clear();
}

void RowSetBatch::begin()
{
    begin(m_target.columnSet());
}

// The column set arrives by value, so this call holds its own reference before the target is
// cleared, even when the set came from that target.
void RowSetBatch::begin(store::ColumnSetPtr columns)
{
    m_target.clear();
    m_rows = store::RowSet(std::move(columns));
    m_begun = true;
}

// Starts the batch if nobody has, which empties the target at that moment and keeps its columns.
void RowSetBatch::append(QVariantList values)
{
    if (!m_begun)
        begin();
    m_rows.append(std::move(values));
}

// A batch that got no rows still begins here, so the target ends up empty with its columns in
// place. Resetting m_rows and m_begun lets the same object be used for another load.
void RowSetBatch::finish()
{
    if (!m_begun)
        begin();
    m_target = std::move(m_rows);
    m_rows = store::RowSet();
    m_begun = false;
}

namespace {

// Null gives an invalid QVariant, the same value a row holds for a field its object lacks. Nested
// arrays and objects are stored as compact JSON text, so [1, 2] becomes the string "[1,2]".
QVariant valueOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toVariant(); // a whole number written without a fraction stays an integer
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

// QJsonObject keeps its members sorted by name, so the order in which the
// objects of a table name their fields is read from the text itself.
QStringList memberOrder(const QByteArray &json, const QString &tableName)
{
    QStringList names;
    JsonScanner scan(json);
    if (!scan.takeIf('{'))
        return names;
    while (scan.peek() == '"') {
        const QString key = scan.string();
        scan.takeIf(':');
        if (key != tableName || scan.peek() != '[') {
            scan.skipValue();
            scan.takeIf(',');
            continue;
        }
        scan.take(); // [
        while (scan.peek() != ']' && scan.peek() != '\0') {
            if (scan.takeIf('{')) {
                while (scan.peek() == '"') {
                    const QString field = scan.string();
                    if (!names.contains(field, Qt::CaseInsensitive))
                        names.append(field);
                    scan.takeIf(':');
                    scan.skipValue();
                    scan.takeIf(',');
                }
                scan.takeIf('}');
            } else {
                scan.skipValue();
            }
            scan.takeIf(',');
        }
        return names;
    }
    return names;
}

store::ColumnSetPtr columnsOf(const QString &sevenBitText, const QString &tableName)
{
    QList<store::Column> columns;
    for (const QString &name : memberOrder(sevenBitText.toLatin1(), tableName))
        columns.append({name, {}});
    return std::make_shared<const store::ColumnSet>(std::move(columns));
}

// The member's name as the object spells it: the exact name, else the first
// that differs only in letter case; empty when there is none.
QString memberName(const QJsonObject &object, const QString &name)
{
    if (object.contains(name))
        return name;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return {};
}

} // namespace

JsonTableError::JsonTableError(const QString &tableName, const QString &reason)
    : std::runtime_error(
          QString(QStringLiteral("Ocorreu um erro ao buscar os dados da Tabela: ") + tableName + u"\r\n" + reason)
              .toStdString()),
      m_reason(reason)
{}

bool loadJsonTable(const QString &tableName, const QString &text, store::RowSet &target, JsonTableMiss *miss)
{
    // Every false return goes through here, so the target is emptied and the reason recorded
    // together.
    const auto missed = [&](JsonTableMiss why) {
        emptyRows(target);
        if (miss)
            *miss = why;
        return false;
    };
    if (miss)
        *miss = JsonTableMiss::None;
    if (text.isEmpty())
        return missed(JsonTableMiss::NoText);
    const auto fail = [&](const QString &why) { return JsonTableError(tableName, why); };
    QString parseError;
    const QJsonValue root = textToJson(text, &parseError);
    if (root.isUndefined())
        throw fail(parseError);
    if (!root.isObject())
        return missed(JsonTableMiss::NotAnObject);
    const QString member = memberName(root.toObject(), tableName);
    if (member.isEmpty())
        return missed(JsonTableMiss::NoMember);
    QJsonArray objects;
    if (!findJsonArray(root, member, objects))
        return missed(JsonTableMiss::NotAnArray);
    // Records are checked before the batch begins, so this throw leaves the target's earlier rows
    // in place. Numbering in the message starts at 1: index 0 is reported as record 1.
    for (qsizetype i = 0; i < objects.size(); ++i)
        if (!objects.at(i).isObject())
            throw fail(QStringLiteral("O registro %1 de %2 não é um objeto.").arg(i + 1).arg(tableName));

    try {
        RowSetBatch batch(target);
        if (target.columns().size() == 0)
            batch.begin(columnsOf(toSevenBit(text), member));
        else
            batch.begin();
        // Refers to the column set inside the batch's own rows, so it must not be used after
        // finish() has moved them away.
        const store::ColumnSet &columns = batch.columns();
        for (const QJsonValue &item : objects) {
            const QJsonObject object = item.toObject();
            // Starts with one invalid QVariant per column, so every row has full width whatever
            // its object names. Members that match no column are skipped.
            QVariantList values(columns.size());
            for (auto field = object.begin(); field != object.end(); ++field) {
                const int column = columns.indexOf(field.key());
                if (column >= 0)
                    values[column] = valueOf(field.value());
            }
            batch.append(std::move(values));
        }
        // Until this line the target holds no rows; an exception above leaves it empty and is
        // rethrown under the table's name.
        batch.finish();
    } catch (const std::exception &error) {
        throw fail(QString::fromUtf8(error.what()));
    }
    return true;
}

} // namespace fv::lookups
