/*
 * Turns database rows into JSON, choosing each value's form from the column's declared SQL type
 * rather than from what SQLite happens to hold. orderJson runs the queries and hands each result
 * to a writer of its own; writeRows and writeRow walk the rows and columns, formOf picks the form
 * and writeValue emits the value. A declared type without a form stops the work with an exception,
 * so an order is converted whole or not at all.
 */
#include "orders/orderjson.h"

#include "common/dateformats.h"
#include "store/database.h"
#include "wire/jsonwriter.h"

#include <QDateTime>
#include <QLocale>

namespace fv::orders {

namespace {

// Declared types are reduced to these few forms, so writeValue needs one case per form and a new
// SQL type name needs only an entry in formOf's table.
enum class Form { Text, Integer, Number, Currency, Date, Time, DateTime, Boolean, Blob };

// The declared type's form; SQLite keeps what the dictionary wrote ("VARCHAR(40)", "DOUBLE").
std::optional<Form> formOf(const QString &declared)
{
    // Cuts the length off and ignores case: "varchar(40)" becomes "VARCHAR", and "DECIMAL(10,2)"
    // becomes "DECIMAL".
    const QString type = declared.section(u'(', 0, 0).trimmed().toUpper();
    static const QHash<QString, Form> forms = {
        {QStringLiteral("VARCHAR"), Form::Text},     {QStringLiteral("CHAR"), Form::Text},
        {QStringLiteral("TEXT"), Form::Text},        {QStringLiteral("MEMO"), Form::Text},
        {QStringLiteral("NVARCHAR"), Form::Text},    {QStringLiteral("INT"), Form::Integer},
        {QStringLiteral("INTEGER"), Form::Integer},  {QStringLiteral("SMALLINT"), Form::Integer},
        {QStringLiteral("TINYINT"), Form::Integer},  {QStringLiteral("BIGINT"), Form::Integer},
        {QStringLiteral("DOUBLE"), Form::Number},    {QStringLiteral("FLOAT"), Form::Number},
        {QStringLiteral("REAL"), Form::Number},      {QStringLiteral("NUMERIC"), Form::Number},
        {QStringLiteral("DECIMAL"), Form::Number},   {QStringLiteral("CURRENCY"), Form::Currency},
        {QStringLiteral("MONEY"), Form::Currency},   {QStringLiteral("DATE"), Form::Date},
        {QStringLiteral("TIME"), Form::Time},        {QStringLiteral("DATETIME"), Form::DateTime},
        {QStringLiteral("TIMESTAMP"), Form::DateTime}, {QStringLiteral("BOOLEAN"), Form::Boolean},
        {QStringLiteral("BOOL"), Form::Boolean},     {QStringLiteral("BLOB"), Form::Blob},
    };
    // The lookup is exact, so a type name outside the table gives nullopt, which writeRow turns
    // into an exception.
    const auto found = forms.find(type);
    return found == forms.end() ? std::nullopt : std::optional<Form>(*found);
}

// A stored moment: the text the program writes, or a day number.
QDateTime momentOf(const QVariant &value)
{
    bool number = false;
    const double days = value.toDouble(&number);
    if (number && value.typeId() != QMetaType::QString)
        return fromDateNumber(days);
    const QString text = value.toString().trimmed();
    // The text is cut to each format's length, so "2024-05-01 10:20:30.500" fits the first one
    // without its fraction. The bare date must stay last: tried earlier, it would match the first
    // ten characters and drop the time.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"})
        if (const QDateTime moment = QDateTime::fromString(text.left(int(qstrlen(format))), QLatin1String(format));
            moment.isValid())
            return moment;
    return {};
}

// "0.00##": two decimals at least, four at most.
QString currencyText(double value)
{
    // Starts from four decimals and drops zeros while more than two remain: 12.5 gives "12.5000",
    // then "12.500", then "12.50"; 12.3456 keeps all four.
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(u'0') && text.indexOf(u'.') < text.size() - 3)
        text.chop(1);
    return text;
}

bool flagOf(const QVariant &value)
{
    // A text is true only for these four words, whatever their case or outer spaces; any other
    // text, the empty one included, is false. Values of other types follow QVariant's own
    // conversion.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == u"true" || text == u"sim" || text == u"s" || text == u"1";
    }
    return value.toBool();
}

void writeValue(wire::JsonWriter &out, Form form, const QVariant &value)
{
    // Comes before the forms, because the conversions below would turn NULL into 0, false or an
    // empty text.
    if (value.isNull() || !value.isValid()) {
        out.null();
        return;
    }
    switch (form) {
    case Form::Text:
        out.value(value.toString());
        return;
    case Form::Integer: {
        // SQLite keeps a text that is no number as it came ("C01" in an INT
        // column): it goes as text rather than as a made-up 0.
        bool number = false;
        const qint64 integer = value.toLongLong(&number);
        if (number)
            out.value(integer);
        else
            out.value(value.toString());
        return;
    }
    case Form::Number:
        out.value(value.toDouble());
        return;
    // Goes out as a string, unlike Number, so that its fixed decimals survive.
    case Form::Currency:
        out.value(currencyText(value.toDouble()));
        return;
    case Form::Boolean:
        out.value(flagOf(value));
        return;
    case Form::Blob:
        out.value(QString::fromLatin1(value.toByteArray().toBase64()));
        return;
    case Form::Date:
    case Form::Time:
    case Form::DateTime:
        break;
    }
    // The three date forms share one parser and differ only in the output format. A time alone,
    // such as "14:30:00", fits none of momentOf's formats and so leaves unchanged through the
    // branch below.
    const QDateTime moment = momentOf(value);
    if (!moment.isValid()) {
        out.value(value.toString()); // a text the program did not write: as it is
        return;
    }
    const char *format = form == Form::Date ? "yyyy-MM-dd" : form == Form::Time ? "HH:mm:ss" : "yyyy-MM-dd HH:mm:ss";
    out.value(moment.toString(QLatin1String(format)));
}

// Each call has its own writer, so the texts are independent and an exception from the callback
// discards the half-written one.
QByteArray written(bool dataSnapText, const std::function<void(wire::JsonWriter &)> &write)
{
    wire::JsonWriter out(dataSnapText ? wire::JsonWriter::Style::DataSnap : wire::JsonWriter::Style::Utf8);
    write(out);
    return out.text();
}

} // namespace

void writeRow(wire::JsonWriter &out, const store::Row &row)
{
    const store::ColumnSet &columns = row.columns();
    out.beginObject();
    for (int i = 0; i < columns.size(); ++i) {
        const store::Column &column = columns.at(i);
        // The type is looked up before the value, so an unknown type throws even when the row
        // holds NULL there. The object is already open by then, so after the exception the
        // writer's text is not usable.
        const std::optional<Form> form = formOf(column.declaredType);
        if (!form)
            throw UnknownColumnType(QStringLiteral("Cannot find type for field \"%1\"").arg(column.name).toStdString());
        out.key(column.name.toLower());
        writeValue(out, *form, row.value(i));
    }
    out.endObject();
}

void writeRows(wire::JsonWriter &out, const store::RowSet &rows)
{
    if (rows.isEmpty()) {
        out.null();
        return;
    }
    out.beginArray();
    for (int i = 0; i < rows.size(); ++i)
        writeRow(out, rows.row(i));
    out.endArray();
}

OrderJson orderJson(store::Database &db, const QString &xref, bool dataSnapText)
{
    // For tables that give a single object: only row 0 is written, and further rows are ignored.
    auto first = [&](const store::RowSet &rows) {
        return written(dataSnapText, [&](wire::JsonWriter &out) {
            if (rows.isEmpty())
                out.null();
            else
                writeRow(out, rows.row(0));
        });
    };
    auto all = [&](const store::RowSet &rows) {
        return written(dataSnapText, [&](wire::JsonWriter &out) { writeRows(out, rows); });
    };
    const store::RowSet movim = db.query(u"SELECT * FROM movim WHERE xref = ?", {xref});
    OrderJson json;
    json.movim = first(movim);
    // Without an order there is no customer code to look up, so the empty set is passed on and
    // cliente becomes null without a query.
    json.cliente = first(movim.isEmpty() ? movim
                                         : db.query(u"SELECT * FROM cp WHERE codigo = ?", {movim.value(0, u"CP")}));
    // The ORDER BY fixes the order of the array. OrderJson compares its texts byte by byte, so the
    // same rows in another order would count as a difference.
    json.movimmater = all(db.query(u"SELECT * FROM movimmater WHERE xref = ? ORDER BY Item", {xref}));
    json.movimdupls = all(db.query(u"SELECT * FROM movimdupls WHERE Xref = ? ORDER BY parcela", {xref}));
    return json;
}

} // namespace fv::orders
