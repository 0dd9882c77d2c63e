#pragma once

#include <QHash>
#include <QObject>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace fv::lookups {
class LookupModel;
}

namespace fv::widgets {

class LookupCombo;

// How a value is shown: money and rates the Brazilian way ("1.234,56"),
// dates as "31/12/2026".
enum class Shown { Text, Money, Rate, Date };

QString shownText(const QVariant &value, Shown shown);

// How a date column keeps its value.
enum class DateStored { DayNumber, IsoText };

// Fields bound to the columns of one record a presenter holds. Every field
// shows what the rules left in its column whenever `refresh` runs; an edit
// is handed to the field's rule, which may refuse it (the field then shows
// the value kept). Without a rule an edit goes to the record's setter.
// Typed text reaches them without steering characters (a memo keeps its line
// breaks).
class RowFields : public QObject {
    Q_OBJECT
public:
    using Rule = std::function<bool(const QVariant &)>;
    using Source = std::function<QVariant()>;

    struct Record {
        std::function<QVariant(const QString &column)> value;
        std::function<bool(const QString &column, const QVariant &value)> set;
    };

    explicit RowFields(Record record, QObject *parent = nullptr);

    QLabel *label(const QString &column, Shown shown = Shown::Text);
    QLabel *label(const QString &name, Source source, Shown shown = Shown::Text); // a value from elsewhere
    QLineEdit *text(const QString &column, Rule rule = {});
    QDoubleSpinBox *amount(const QString &column, Rule rule = {});
    QDateEdit *date(const QString &column, Rule rule = {}, DateStored stored = DateStored::DayNumber);
    QPlainTextEdit *memo(const QString &column, Rule rule = {});
    LookupCombo *lookup(const QString &column, lookups::LookupModel *model, Rule rule = {});
    // A check box whose ticked and unticked states stand for two texts ("Sim"/"Não").
    QCheckBox *check(const QString &column, const QString &caption, const QString &on, const QString &off);
    // A radio group over (caption, value) pairs.
    QGroupBox *choice(const QString &column, const QString &title, const QList<std::pair<QString, QString>> &items);
    // A drop-down of (caption, value) pairs; `freeEntry` also takes any typed text.
    QComboBox *items(const QString &column, const QList<std::pair<QString, QString>> &items, bool freeEntry = false);

    // The field of a column (or of a label's name); nullptr when none.
    QWidget *field(const QString &column) const { return m_fields.value(column.toLower()); }
    // Shows every field again from the record.
    void refresh();
    QVariant value(const QString &column) const { return m_record.value(column); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool commit(const QString &column, const Rule &rule, const QVariant &value);
    void bind(const QString &column, QWidget *field, std::function<void()> show);

    Record m_record;
    QHash<QString, QWidget *> m_fields; // lower-case column -> field
    std::vector<std::function<void()>> m_shows;
    QHash<QObject *, std::function<void()>> m_memoLeaves; // a memo's edit, handed over on leaving it
    bool m_showing = false;                               // refreshing fields is not an edit
};

} // namespace fv::widgets
