/*
 * Builds edit widgets over the columns of one record and carries values both ways. Each builder
 * hands `bind` a closure that shows its column, and the editable ones route the user's edit to
 * `commit`. `commit` passes it to the field's rule, or to the record's setter when there is none;
 * a refusal shows all fields again, while an accepted edit refreshes nothing from here.
 * `m_showing` is up while the closures run, so signals the widgets send at that time are not taken
 * for edits.
 */
#include "widgets/rowfields.h"

#include "common/dateformats.h"
#include "common/money.h"
#include "common/typedtext.h"
#include "widgets/lookupcombo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace fv::widgets {

namespace {

QLocale brazil()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

// An unset optional date shows as this, blank.
const QDate kNoDate(1900, 1, 1);

// A null value gives an invalid date, which the caller has to map to something a date field can
// show.
QDate storedDate(const QVariant &value, DateStored stored)
{
    if (value.isNull() || !value.isValid())
        return {};
    // Only the first ten characters are read, so "2026-12-31T08:00:00" gives 31 December 2026 and
    // the time is dropped.
    if (stored == DateStored::IsoText)
        return QDate::fromString(value.toString().left(10), Qt::ISODate);
    return fromDateNumber(value.toDouble()).date();
}

} // namespace

QString shownText(const QVariant &value, Shown shown)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (shown) {
    case Shown::Money:
    case Shown::Rate:
        return brazilianNumber(value.toDouble(), 2);
    case Shown::Date: {
        // The storage form is not known here, so the value decides: whatever converts to a number
        // is a day number, while "2026-12-31" does not convert and is read as ISO text. What fits
        // neither shows as empty.
        bool number = false;
        const double days = value.toDouble(&number);
        const QDate date =
            number ? fromDateNumber(days).date() : QDate::fromString(value.toString().left(10), Qt::ISODate);
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case Shown::Text:
        break;
    }
    return value.toString();
}

RowFields::RowFields(Record record, QObject *parent) : QObject(parent), m_record(std::move(record))
{}

// True means the edit was taken, or that fields were being shown and there was nothing to hand
// over.
bool RowFields::commit(const QString &column, const Rule &rule, const QVariant &value)
{
    if (m_showing)
        return true;
    // An empty `std::function` tests false, so the builders' default `{}` rule leads to the
    // record's setter.
    const bool taken = rule ? rule(value) : m_record.set(column, value);
    if (!taken) {
        // All fields are shown, so columns a rule changed before refusing are brought up to date
        // too. The focus call below waits for the event loop, after the current focus change has
        // finished; with the field as its context, it is dropped if the field is destroyed first.
        refresh(); // the field goes back to what the record kept
        // and keeps the user there to type again, wherever Enter or Tab was taking them.
        if (QWidget *refused = field(column))
            QTimer::singleShot(0, refused, [refused] { refused->setFocus(Qt::OtherFocusReason); });
    }
    return taken;
}

// The key is lower-cased, so `field` finds a column whatever its case. The closures hold plain
// pointers to their widgets, which therefore have to live as long as `refresh` can run.
void RowFields::bind(const QString &column, QWidget *field, std::function<void()> show)
{
    field->setObjectName(column);
    m_fields.insert(column.toLower(), field);
    m_shows.push_back(std::move(show));
    // The closure runs at once, so the record's `value` function must already work when a field is
    // built.
    m_showing = true;
    m_shows.back()();
    m_showing = false;
}

void RowFields::refresh()
{
    m_showing = true;
    for (const auto &show : m_shows)
        show();
    m_showing = false;
}

QLabel *RowFields::label(const QString &column, Shown shown)
{
    return label(
        column, [this, column] { return value(column); }, shown);
}

// `name` serves only as the lookup key and object name; the text comes from `source`, called here
// once through `bind` and again at each `refresh`.
QLabel *RowFields::label(const QString &name, Source source, Shown shown)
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

QLineEdit *RowFields::text(const QString &column, Rule rule)
{
    auto *field = new QLineEdit;
    // `editingFinished` comes on Enter and again when the focus leaves; the modified flag lets an
    // edit through once.
    connect(field, &QLineEdit::editingFinished, this, [this, field, column, rule] {
        if (field->isModified()) {
            // Cleared before `commit`: if the rule moves the focus, say by opening a dialog, a
            // second `editingFinished` finds nothing left to hand over.
            field->setModified(false);
            commit(column, rule, typedText(field->text()));
        }
    });
    bind(column, field, [this, field, column] {
        field->setText(value(column).toString());
        field->setModified(false);
    });
    return field;
}

QDoubleSpinBox *RowFields::amount(const QString &column, Rule rule)
{
    auto *field = new QDoubleSpinBox;
    // Decimal comma and grouping dots hold whatever the system's locale is.
    field->setLocale(brazil());
    field->setDecimals(2);
    field->setRange(0, 999'999'999.99);
    field->setGroupSeparatorShown(true);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setAlignment(Qt::AlignRight);
    field->setKeyboardTracking(false);
    connect(field, &QDoubleSpinBox::editingFinished, this, [this, field, column, rule] {
        // Comparing with the record keeps Enter followed by Tab from handing over 12,50 twice,
        // once the record has kept it.
        if (field->value() != value(column).toDouble())
            commit(column, rule, field->value());
    });
    bind(column, field, [this, field, column] { field->setValue(value(column).toDouble()); });
    return field;
}

QDateEdit *RowFields::date(const QString &column, Rule rule, DateStored stored)
{
    auto *field = new QDateEdit;
    field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    field->setCalendarPopup(true);
    // The minimum date stands for "no date": the field shows its special text at the minimum, and
    // that text has to be a space because an empty one turns the feature off.
    field->setMinimumDate(kNoDate);
    field->setSpecialValueText(QStringLiteral(" "));
    // Used both to show and to compare, so a blank field over an unset column counts as unchanged.
    auto dateOf = [this, column, stored] {
        const QDate date = storedDate(value(column), stored);
        return date.isValid() ? date : kNoDate;
    };
    connect(field, &QDateEdit::editingFinished, this, [this, field, column, rule, dateOf, stored] {
        const QDate date = field->date();
        if (date == dateOf())
            return;
        // Stays an invalid variant when the user blanked the date, which is how the rule or setter
        // learns of it. Otherwise 31/12/2026 goes out as "2026-12-31" or as the number of that
        // day's start.
        QVariant kept;
        if (date != kNoDate)
            kept = stored == DateStored::IsoText ? QVariant(date.toString(Qt::ISODate))
                                                 : QVariant(toDateNumber(date.startOfDay()));
        commit(column, rule, kept);
    });
    bind(column, field, [field, dateOf] { field->setDate(dateOf()); });
    return field;
}

QPlainTextEdit *RowFields::memo(const QString &column, Rule rule)
{
    auto *field = new QPlainTextEdit;
    // Tab leaves the memo instead of being typed into it, and leaving is what commits the edit.
    field->setTabChangesFocus(true);
    // A memo keeps its text to itself until the user leaves it.
    field->installEventFilter(this);
    // `QPlainTextEdit` has no `editingFinished`, so this closure takes its place; `eventFilter`
    // finds it by the widget that lost the focus.
    m_memoLeaves.insert(field, [this, field, column, rule] {
        if (field->document()->isModified()) {
            field->document()->setModified(false);
            commit(column, rule, typedText(field->toPlainText(), LineBreaks::Kept));
        }
    });
    bind(column, field, [this, field, column] {
        const QString text = value(column).toString();
        // `setPlainText` resets the cursor and the undo history, so equal text is left alone.
        if (field->toPlainText() != text)
            field->setPlainText(text);
        field->document()->setModified(false);
    });
    return field;
}

// A focus lost to a popup or another window commits as well. Returning false lets the memo handle
// the event itself.
bool RowFields::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        if (const auto leave = m_memoLeaves.find(watched); leave != m_memoLeaves.end())
            leave.value()();
    return false;
}

LookupCombo *RowFields::lookup(const QString &column, lookups::LookupModel *model, Rule rule)
{
    auto *field = new LookupCombo(model);
    connect(field, &LookupCombo::codeChosen, this,
            [this, column, rule](const QVariant &code) { commit(column, rule, code); });
    bind(column, field, [this, field, column] { field->setCode(value(column)); });
    return field;
}

QCheckBox *RowFields::check(const QString &column, const QString &caption, const QString &on, const QString &off)
{
    auto *field = new QCheckBox(caption);
    // `toggled` also fires for `setChecked`, so `m_showing` matters here: with "Sim"/"Não",
    // refreshing a ticked box to a null column would otherwise write "Não" into the record.
    connect(field, &QCheckBox::toggled, this,
            [this, column, on, off](bool ticked) { commit(column, {}, ticked ? on : off); });
    bind(column, field, [this, field, column, on] { field->setChecked(value(column).toString() == on); });
    return field;
}

QGroupBox *RowFields::choice(const QString &column, const QString &title,
                             const QList<std::pair<QString, QString>> &items)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i).first);
        button->setObjectName(column + u'_' + items.at(i).second);
        // The id is the index in `items`, which both the click handler and the show closure rely
        // on.
        group->addButton(button, i);
        layout->addWidget(button);
    }
    // `idClicked` answers the user's clicks, not `setChecked`, so showing a value does not come
    // back through it.
    connect(group, &QButtonGroup::idClicked, this,
            [this, column, items](int id) { commit(column, {}, items.at(id).second); });
    bind(column, box, [this, group, column, items] {
        const QString current = value(column).toString();
        group->setExclusive(false); // a value of none of the items leaves every button off
        for (int i = 0; i < items.size(); ++i)
            group->button(i)->setChecked(items.at(i).second == current);
        group->setExclusive(true);
    });
    return box;
}

QComboBox *RowFields::items(const QString &column, const QList<std::pair<QString, QString>> &items, bool freeEntry)
{
    auto *field = new QComboBox;
    field->setEditable(freeEntry);
    // Typed text must not become an entry of the list, since it would carry no value of its own.
    field->setInsertPolicy(QComboBox::NoInsert);
    for (const auto &[caption, itemValue] : items)
        field->addItem(caption, itemValue);
    connect(field, &QComboBox::activated, this,
            [this, field, column](int index) { commit(column, {}, field->itemData(index)); });
    if (freeEntry)
        connect(field->lineEdit(), &QLineEdit::editingFinished, this, [this, field, column] {
            // The match ignores case: typing "sim" where a caption is "Sim" commits that entry's
            // value. Text that matches no caption is committed as typed.
            const int index = field->findText(field->currentText(), Qt::MatchFixedString);
            const QVariant typed = index >= 0 ? field->itemData(index) : QVariant(typedText(field->currentText()));
            // After a choice from the list the record already holds the value, so leaving the
            // field does not commit it again.
            if (typed.toString() != value(column).toString())
                commit(column, {}, typed);
        });
    bind(column, field, [this, field, column, freeEntry] {
        const QString current = value(column).toString();
        const int index = field->findData(current);
        // In a fixed list an unknown value gives index -1 and an empty display; with free entry it
        // is shown as text.
        if (index >= 0 || !freeEntry)
            field->setCurrentIndex(index);
        else
            field->setEditText(current);
    });
    return field;
}

} // namespace fv::widgets
