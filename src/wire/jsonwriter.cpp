#include "wire/jsonwriter.h"

#include <QTimeZone>

#include <cmath>

namespace fv::wire {

// Writes the comma owed by the previous item and then owes one for the next. beginObject,
// key("a"), value(1), key("b") gives {"a":1,"b": because opening and key clear the flag again.
void JsonWriter::separate()
{
    if (m_needsComma)
        m_out.append(',');
    m_needsComma = true;
}

JsonWriter &JsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    m_needsComma = false;
    return *this;
}

JsonWriter &JsonWriter::endObject()
{
    m_out.append('}');
    // An empty object leaves the flag clear, so it has to be set here or the next sibling would
    // follow without a comma.
    m_needsComma = true;
    return *this;
}

JsonWriter &JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    m_needsComma = false;
    return *this;
}

JsonWriter &JsonWriter::endArray()
{
    m_out.append(']');
    m_needsComma = true;
    return *this;
}

JsonWriter &JsonWriter::key(const QString &name)
{
    separate();
    m_out.append(quoted(name, m_style));
    m_out.append(':');
    m_needsComma = false;
    return *this;
}

JsonWriter &JsonWriter::value(const QString &text)
{
    separate();
    m_out.append(quoted(text, m_style));
    return *this;
}

JsonWriter &JsonWriter::value(qint64 number)
{
    separate();
    m_out.append(QByteArray::number(number));
    return *this;
}

JsonWriter &JsonWriter::value(double number)
{
    separate();
    if (!std::isfinite(number)) {
        m_out.append("null"); // JSON has no form for them
        return *this;
    }
    // Fifteen digits keep 0.1 as 0.1, where seventeen would print 0.10000000000000001; a whole
    // number such as 2.0 comes out as 2.
    m_out.append(QByteArray::number(number, 'g', 15));
    return *this;
}

JsonWriter &JsonWriter::value(bool flag)
{
    separate();
    m_out.append(flag ? "true" : "false");
    return *this;
}

JsonWriter &JsonWriter::null()
{
    separate();
    m_out.append("null");
    return *this;
}

JsonWriter &JsonWriter::raw(const QByteArray &json)
{
    separate();
    m_out.append(json);
    return *this;
}

namespace {

void appendUnicodeEscape(QByteArray &out, char16_t unit)
{
    static const char hex[] = "0123456789ABCDEF";
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(hex[(unit >> shift) & 0xF]);
}

// An ASCII unit as the text holds it: escaped where JSON (or DataSnap, for
// "/") wants it, else as it is.
void appendAscii(QByteArray &out, char16_t unit, JsonWriter::Style style)
{
    switch (unit) {
    case u'"':
        out.append("\\\"");
        return;
    case u'\\':
        out.append("\\\\");
        return;
    case u'/':
        out.append(style == JsonWriter::Style::DataSnap ? "\\/" : "/");
        return;
    case u'\b':
        out.append("\\b");
        return;
    case u'\f':
        out.append("\\f");
        return;
    case u'\n':
        out.append("\\n");
        return;
    case u'\r':
        out.append("\\r");
        return;
    case u'\t':
        out.append("\\t");
        return;
    default:
        break;
    }
    if (unit < 0x20)
        appendUnicodeEscape(out, unit);
    else
        out.append(char(unit));
}

} // namespace

QByteArray JsonWriter::quoted(const QString &text, Style style)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    out.append('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            appendAscii(out, unit, style);
        } else if (style == Style::DataSnap) {
            appendUnicodeEscape(out, unit); // a surrogate pair comes out as two escapes
        } else {
            const qsizetype length = (QChar::isHighSurrogate(unit) && i + 1 < text.size()) ? 2 : 1;
            out.append(text.mid(i, length).toUtf8());
            i += length - 1;
        }
    }
    out.append('"');
    return out;
}

JsonWriter &JsonWriter::asciiValue(QByteArrayView text)
{
    for (const char c : text)
        if (uchar(c) >= 0x80)
            return value(QString::fromLatin1(text));
    separate();
    // Large texts (a dataset's base64 lines) go straight in, without a copy
    // of their own in UTF-16.
    m_out.reserve(m_out.size() + text.size() + text.size() / 16 + 2);
    m_out.append('"');
    for (const char c : text)
        appendAscii(m_out, char16_t(uchar(c)), m_style);
    m_out.append('"');
    return *this;
}

QString dataSnapDateTime(const QDateTime &moment)
{
    // The part after the point is a count of milliseconds, not a decimal fraction: 5 ms is written
    // .5 and 120 ms .120.
    return moment.toString(u"yyyy-MM-dd HH:mm:ss") + u'.' + QString::number(moment.time().msec());
}

QString pathDateTime(const QDateTime &moment)
{
    return moment.toString(u"yyyy-MM-dd HH:mm:ss");
}

QDateTime parseDataSnapDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QDate date = QDate::fromString(trimmed.left(10), u"yyyy-MM-dd");
    if (!date.isValid())
        return {};
    QString rest = trimmed.mid(10);
    if (rest.isEmpty() || rest.startsWith(u'.'))
        return QDateTime(date, QTime(0, 0), Qt::UTC); // midnight may lose its time part
    if (!rest.startsWith(u' ') && !rest.startsWith(u'T'))
        return {};
    rest = rest.mid(1);
    int milliseconds = 0;
    if (const qsizetype point = rest.indexOf(u'.'); point >= 0) {
        bool ok = false;
        milliseconds = rest.mid(point + 1).toInt(&ok);
        // With 999 as the upper bound the addition below cannot carry into the seconds or past
        // midnight.
        if (!ok || milliseconds < 0 || milliseconds > 999)
            return {};
        rest = rest.left(point);
    }
    const QTime time = QTime::fromString(rest, u"HH:mm:ss");
    if (!time.isValid())
        return {};
    return QDateTime(date, time.addMSecs(milliseconds), Qt::UTC);
}

} // namespace fv::wire
