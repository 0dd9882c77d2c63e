#include "lookups/jsonrows.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace fv::lookups {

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

QJsonValue textToJson(const QString &text, QString *errorMessage)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(toSevenBit(text).toLatin1(), &error);
    if (error.error != QJsonParseError::NoError) {
        if (errorMessage)
            *errorMessage = QStringLiteral("%1 (posição %2)").arg(error.errorString()).arg(error.offset);
        return QJsonValue(QJsonValue::Undefined);
    }
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    return QJsonValue(QJsonValue::Null);
}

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

void RowSetBatch::begin(store::ColumnSetPtr columns)
{
    m_target.clear();
    m_rows = store::RowSet(std::move(columns));
    m_begun = true;
}

void RowSetBatch::append(QVariantList values)
{
    if (!m_begun)
        begin();
    m_rows.append(std::move(values));
}

void RowSetBatch::finish()
{
    if (!m_begun)
        begin();
    m_target = std::move(m_rows);
    m_rows = store::RowSet();
    m_begun = false;
}

namespace {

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
// objects of a table name their fields is read from the text itself. The text
// has already parsed as JSON, so this walk only needs to follow its structure.
class MemberOrder {
public:
    explicit MemberOrder(const QString &text) : m_text(text) {}

    // The members of the objects of the array `tableName`, in order of first appearance.
    QStringList of(const QString &tableName)
    {
        QStringList names;
        skipSpace();
        if (!take(u'{'))
            return names;
        while (true) {
            skipSpace();
            if (take(u'}') || atEnd())
                break;
            const QString key = string();
            skipSpace();
            take(u':');
            skipSpace();
            if (key == tableName && peek() == u'[')
                objectMembers(names);
            else
                skipValue();
            skipSpace();
            take(u',');
        }
        return names;
    }

private:
    void objectMembers(QStringList &names)
    {
        take(u'[');
        while (true) {
            skipSpace();
            if (take(u']') || atEnd())
                return;
            if (peek() == u'{') {
                take(u'{');
                while (true) {
                    skipSpace();
                    if (take(u'}') || atEnd())
                        break;
                    const QString key = string();
                    if (!names.contains(key, Qt::CaseInsensitive))
                        names.append(key);
                    skipSpace();
                    take(u':');
                    skipSpace();
                    skipValue();
                    skipSpace();
                    take(u',');
                }
            } else {
                skipValue();
            }
            skipSpace();
            take(u',');
        }
    }

    void skipValue()
    {
        const QChar c = peek();
        if (c == u'"') {
            string();
        } else if (c == u'{' || c == u'[') {
            int depth = 0;
            while (!atEnd()) {
                const QChar d = peek();
                if (d == u'"') {
                    string();
                    continue;
                }
                ++m_pos;
                if (d == u'{' || d == u'[')
                    ++depth;
                else if ((d == u'}' || d == u']') && --depth == 0)
                    return;
            }
        } else {
            while (!atEnd() && peek() != u',' && peek() != u'}' && peek() != u']' && !peek().isSpace())
                ++m_pos;
        }
    }

    QString string()
    {
        QString result;
        if (!take(u'"'))
            return result;
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            if (c == u'"')
                break;
            if (c != u'\\' || atEnd()) {
                result.append(c);
                continue;
            }
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case 'b':
                result.append(u'\b');
                break;
            case 'f':
                result.append(u'\f');
                break;
            case 'n':
                result.append(u'\n');
                break;
            case 'r':
                result.append(u'\r');
                break;
            case 't':
                result.append(u'\t');
                break;
            case 'u':
                result.append(QChar(char16_t(m_text.mid(m_pos, 4).toUShort(nullptr, 16))));
                m_pos += 4;
                break;
            default:
                result.append(e);
            }
        }
        return result;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    void skipSpace()
    {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

store::ColumnSetPtr columnsOf(const QString &sevenBitText, const QString &tableName)
{
    QList<store::Column> columns;
    for (const QString &name : MemberOrder(sevenBitText).of(tableName))
        columns.append({name, {}});
    return std::make_shared<const store::ColumnSet>(std::move(columns));
}

} // namespace

bool loadJsonTable(const QString &tableName, const QString &text, store::RowSet &target)
{
    if (text.isEmpty()) {
        emptyRows(target);
        return false;
    }
    const auto fail = [&](const QString &why) {
        const QString message =
            QStringLiteral("Ocorreu um erro ao buscar os dados da Tabela: ") + tableName + QStringLiteral("\r\n") + why;
        return JsonTableError(message.toStdString());
    };
    QString parseError;
    const QJsonValue root = textToJson(text, &parseError);
    if (root.isUndefined())
        throw fail(parseError);
    QJsonArray objects;
    if (!findJsonArray(root, tableName, objects)) {
        emptyRows(target);
        return false;
    }
    for (qsizetype i = 0; i < objects.size(); ++i)
        if (!objects.at(i).isObject())
            throw fail(QStringLiteral("o item %1 da tabela não é um objeto").arg(i + 1));

    try {
        RowSetBatch batch(target);
        if (target.columns().size() == 0)
            batch.begin(columnsOf(toSevenBit(text), tableName));
        else
            batch.begin();
        const store::ColumnSet &columns = batch.columns();
        for (const QJsonValue &item : objects) {
            const QJsonObject object = item.toObject();
            QVariantList values(columns.size());
            for (auto field = object.begin(); field != object.end(); ++field) {
                const int column = columns.indexOf(field.key());
                if (column >= 0)
                    values[column] = valueOf(field.value());
            }
            batch.append(std::move(values));
        }
        batch.finish();
    } catch (const std::exception &error) {
        throw fail(QString::fromUtf8(error.what()));
    }
    return true;
}

} // namespace fv::lookups
