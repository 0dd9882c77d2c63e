#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace fv::wire {

// A streaming JSON writer that keeps members in the order written. In
// DataSnap mode the text is pure ASCII as the server writes it: "/" as "\/",
// every non-ASCII character as upper-case "\uXXXX" (surrogate pairs above
// U+FFFF); otherwise text is plain UTF-8.
class JsonWriter {
public:
    enum class Style { DataSnap, Utf8 };
    explicit JsonWriter(Style style = Style::DataSnap) : m_style(style) {}

    JsonWriter &beginObject();
    JsonWriter &endObject();
    JsonWriter &beginArray();
    JsonWriter &endArray();
    JsonWriter &key(const QString &name);

    JsonWriter &value(const QString &text);
    JsonWriter &value(const char *text) { return value(QString::fromUtf8(text)); }
    // The same for a text of bytes; any byte above 0x7F is read as Latin-1.
    JsonWriter &asciiValue(QByteArrayView text);
    JsonWriter &value(qint64 number);
    JsonWriter &value(int number) { return value(qint64(number)); }
    JsonWriter &value(double number); // up to 15 significant digits
    JsonWriter &value(bool flag);
    JsonWriter &null();
    JsonWriter &raw(const QByteArray &json); // an already written JSON value

    const QByteArray &text() const { return m_out; }

    static QByteArray quoted(const QString &text, Style style);

private:
    void separate();

    Style m_style;
    QByteArray m_out;
    bool m_needsComma = false;
};

// Date-time texts of the DataSnap protocol.
QString dataSnapDateTime(const QDateTime &moment);    // "YYYY-MM-DD hh:nn:ss.F", F = ms without padding
QString pathDateTime(const QDateTime &moment);        // "YYYY-MM-DD hh:nn:ss"
QDateTime parseDataSnapDateTime(const QString &text); // both forms, and "YYYY-MM-DD.0" at midnight

} // namespace fv::wire
