#include "orders/ui/headerfields.h"

#include "common/dateformats.h"
#include "orders/orderentrypresenter.h"
#include "widgets/lookupcombo.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include <limits>

namespace fv::orders::ui {

namespace {

QLocale brazil()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

// An unset optional date shows as this, blank.
const QDate kNoDate(1900, 1, 1);

} // namespace

QString shownText(const QVariant &value, Shown shown)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (shown) {
    case Shown::Money:
    case Shown::Rate:
        return brazil().toString(value.toDouble(), 'f', 2);
    case Shown::Date: {
        bool number = false;
        const double days = value.toDouble(&number);
        const QDate date = number ? fromDateNumber(days).date() : QDate::fromString(value.toString().left(10), Qt::ISODate);
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case Shown::Text:
        break;
    }
    return value.toString();
}

HeaderFields::HeaderFields(OrderEntryPresenter &entry, QObject *parent) : QObject(parent), m_entry(entry)
{
    connect(&m_entry, &OrderEntryPresenter::documentChanged, this, &HeaderFields::refresh);
}

QVariant HeaderFields::headerValue(const QString &column) const
{
    const store::Row &header = m_entry.document().header;
    return header.columns().contains(column) ? header.value(column) : QVariant();
}

bool HeaderFields::commit(const QString &column, const Rule &rule, const QVariant &value)
{
    if (m_showing)
        return true;
    const bool taken = rule ? rule(value) : m_entry.setHeaderValue(column, value);
    if (!taken)
        refresh(); // the field goes back to what the header kept
    return taken;
}

void HeaderFields::bind(const QString &column, QWidget *field, std::function<void()> show)
{
    field->setObjectName(column);
    m_fields.insert(column.toLower(), field);
    m_shows.push_back(std::move(show));
    m_showing = true;
    m_shows.back()();
    m_showing = false;
}

void HeaderFields::refresh()
{
    m_showing = true;
    for (const auto &show : m_shows)
        show();
    m_showing = false;
}

QLabel *HeaderFields::label(const QString &column, Shown shown)
{
    return label(column, [this, column] { return headerValue(column); }, shown);
}

QLabel *HeaderFields::label(const QString &name, Source source, Shown shown)
{
    auto *field = new QLabel;
    field->setFrameShape(QFrame::StyledPanel);
    field->setMinimumWidth(90);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (shown == Shown::Money || shown == Shown::Rate)
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bind(name, field, [field, source = std::move(source), shown] { field->setText(shownText(source(), shown)); });
    return field;
}

QLineEdit *HeaderFields::text(const QString &column, Rule rule)
{
    auto *field = new QLineEdit;
    connect(field, &QLineEdit::editingFinished, this, [this, field, column, rule] {
        if (field->isModified()) {
            field->setModified(false);
            commit(column, rule, field->text());
        }
    });
    bind(column, field, [this, field, column] { field->setText(headerValue(column).toString()); });
    return field;
}

QDoubleSpinBox *HeaderFields::amount(const QString &column, Rule rule)
{
    auto *field = new QDoubleSpinBox;
    field->setLocale(brazil());
    field->setDecimals(2);
    field->setRange(0, 999'999'999.99);
    field->setGroupSeparatorShown(true);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setAlignment(Qt::AlignRight);
    field->setKeyboardTracking(false);
    connect(field, &QDoubleSpinBox::editingFinished, this, [this, field, column, rule] {
        if (field->value() != headerValue(column).toDouble())
            commit(column, rule, field->value());
    });
    bind(column, field, [this, field, column] { field->setValue(headerValue(column).toDouble()); });
    return field;
}

QDateEdit *HeaderFields::date(const QString &column, Rule rule)
{
    auto *field = new QDateEdit;
    field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    field->setCalendarPopup(true);
    field->setMinimumDate(kNoDate);
    field->setSpecialValueText(QStringLiteral(" "));
    auto dateOf = [this, column] {
        const QVariant value = headerValue(column);
        return value.isNull() || !value.isValid() ? kNoDate : fromDateNumber(value.toDouble()).date();
    };
    connect(field, &QDateEdit::editingFinished, this, [this, field, column, rule, dateOf] {
        const QDate date = field->date();
        if (date != dateOf())
            commit(column, rule, date == kNoDate ? QVariant() : QVariant(toDateNumber(date.startOfDay())));
    });
    bind(column, field, [field, dateOf] { field->setDate(dateOf()); });
    return field;
}

QPlainTextEdit *HeaderFields::memo(const QString &column, Rule rule)
{
    auto *field = new QPlainTextEdit;
    field->setTabChangesFocus(true);
    // A memo keeps its text to itself until the user leaves it.
    field->installEventFilter(this);
    m_memoLeaves.insert(field, [this, field, column, rule] {
        if (field->document()->isModified()) {
            field->document()->setModified(false);
            commit(column, rule, field->toPlainText());
        }
    });
    bind(column, field, [this, field, column] {
        const QString text = headerValue(column).toString();
        if (field->toPlainText() != text)
            field->setPlainText(text);
        field->document()->setModified(false);
    });
    return field;
}

bool HeaderFields::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        if (const auto leave = m_memoLeaves.find(watched); leave != m_memoLeaves.end())
            leave.value()();
    return false;
}

widgets::LookupCombo *HeaderFields::lookup(const QString &column, lookups::LookupModel *model, Rule rule)
{
    auto *field = new widgets::LookupCombo(model);
    connect(field, &widgets::LookupCombo::codeChosen, this,
            [this, column, rule](const QVariant &code) { commit(column, rule, code); });
    bind(column, field, [this, field, column] { field->setCode(headerValue(column)); });
    return field;
}

} // namespace fv::orders::ui
