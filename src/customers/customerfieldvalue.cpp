/*
 * Checks and normalises what is typed into the few customer columns that hold a number or a date.
 * The column name picks an entry of a small table, whose kind decides between the number and the
 * date reading. Columns outside the table and empty values go through untouched; anything
 * unreadable becomes a refusal with the field's caption.
 */
#include "customers/customerfieldvalue.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace fv::customers {

namespace {

enum class Kind { NonNegativeNumber, Date };

struct Field {
    const char16_t *column;
    const char16_t *caption; // as the form labels it
    Kind kind;
};

const Field kFields[] = {
    {u"desconto", u"Descto Padrão (%)", Kind::NonNegativeNumber},
    {u"datacadastro", u"Data Cadastro", Kind::Date},
    {u"nascimento", u"Nascimento", Kind::Date},
};

const Field *fieldOf(const QString &column)
{
    for (const Field &field : kFields)
        if (column.compare(QStringView(field.column), Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

// A number as a program or a person writes it: "1234.5", or "1.234,5" the Brazilian way.
std::optional<double> numberOf(const QVariant &typed)
{
    bool ok = false;
    double number = 0;
    if (typed.typeId() == QMetaType::QString) {
        const QString text = typed.toString().trimmed();
        // The C reading goes first and wins where both would accept the text. "12.5" is read at
        // once; "1.234,5" fails here and the Brazilian reading makes it 1234.5.
        number = QLocale::c().toDouble(text, &ok);
        if (!ok)
            number = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(text, &ok);
    } else {
        number = typed.toDouble(&ok);
    }
    // The locale readings accept words such as "inf" and "nan", which are no use as a figure.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<QDate> dateOf(const QVariant &typed)
{
    // A date with a time keeps only its date.
    if (typed.typeId() == QMetaType::QDate || typed.typeId() == QMetaType::QDateTime) {
        const QDate date = typed.toDate();
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    const QString text = typed.toString().trimmed();
    // The patterns fix the number of digits, so "5/3/2024" is refused. They test the shape alone:
    // "31/02/2024" passes, and it is QDate that finds no such day.
    static const QRegularExpression iso(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    static const QRegularExpression shown(QStringLiteral(R"(^\d{2}/\d{2}/\d{4}$)"));
    QDate date;
    if (iso.match(text).hasMatch())
        date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    else if (shown.match(text).hasMatch())
        date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

bool isEmpty(const QVariant &typed)
{
    // A number 0 is not empty and goes on to the checks.
    return typed.isNull() || (typed.typeId() == QMetaType::QString && typed.toString().trimmed().isEmpty());
}

} // namespace

Result<QVariant> customerFieldValue(const QString &column, const QVariant &typed)
{
    const Field *field = fieldOf(column);
    if (!field || isEmpty(typed))
        return typed;
    const QString caption = QString::fromUtf16(field->caption);
    const QString text = typed.toString();
    if (field->kind == Kind::Date) {
        // Either form ends up the same in the record: "05/03/2024" and "2024-03-05" both give
        // "2024-03-05".
        if (const std::optional<QDate> date = dateOf(typed))
            return QVariant(date->toString(QStringLiteral("yyyy-MM-dd")));
        return Failure{
            QStringLiteral("O Valor digitado : %1 Não corresponde a uma data válida para o campo %2! Averigue.")
                .arg(text, caption)};
    }
    const std::optional<double> number = numberOf(typed);
    if (!number)
        return Failure{
            QStringLiteral("O Valor digitado : %1 Não corresponde a um número válido para o campo %2! Averigue.")
                .arg(text, caption)};
    // Zero is allowed; only values below it are refused.
    if (field->kind == Kind::NonNegativeNumber && *number < 0)
        return Failure{QStringLiteral("O campo %1 não pode ser negativo! Averigue.").arg(caption)};
    return QVariant(*number);
}

} // namespace fv::customers
