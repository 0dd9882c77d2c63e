#pragma once

#include <QHash>
#include <QObject>
#include <QVariant>

#include <functional>
#include <vector>

class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace fv::lookups {
class LookupModel;
}
namespace fv::widgets {
class LookupCombo;
}

namespace fv::orders {
class OrderEntryPresenter;
}

namespace fv::orders::ui {

// How a header value is shown: money and rates the Brazilian way ("1.234,56"),
// dates as "31/12/2026".
enum class Shown { Text, Money, Rate, Date };

// The order entry's header fields, each bound to a column of the order's
// header row. Every field shows what the rules left in its column whenever
// the document changes; an edit is handed to the field's rule, which may
// refuse it (the field then shows the value kept). Without a rule an edit
// sets the column as typed.
class HeaderFields : public QObject {
    Q_OBJECT
public:
    using Rule = std::function<bool(const QVariant &)>;
    using Source = std::function<QVariant()>;

    explicit HeaderFields(OrderEntryPresenter &entry, QObject *parent = nullptr);

    QLabel *label(const QString &column, Shown shown = Shown::Text);
    QLabel *label(const QString &name, Source source, Shown shown = Shown::Text); // a value from elsewhere
    QLineEdit *text(const QString &column, Rule rule = {});
    QDoubleSpinBox *amount(const QString &column, Rule rule = {});
    QDateEdit *date(const QString &column, Rule rule = {});
    QPlainTextEdit *memo(const QString &column, Rule rule = {});
    widgets::LookupCombo *lookup(const QString &column, lookups::LookupModel *model, Rule rule = {});

    // The field of a column (or of a label's name); nullptr when none.
    QWidget *field(const QString &column) const { return m_fields.value(column.toLower()); }
    // Shows every field again from the document.
    void refresh();
    // A column of the header; null while there is no order or the table lacks it.
    QVariant headerValue(const QString &column) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool commit(const QString &column, const Rule &rule, const QVariant &value);
    void bind(const QString &column, QWidget *field, std::function<void()> show);

    OrderEntryPresenter &m_entry;
    QHash<QString, QWidget *> m_fields; // lower-case column -> field
    std::vector<std::function<void()>> m_shows;
    QHash<QObject *, std::function<void()>> m_memoLeaves; // a memo's edit, handed over on leaving it
    bool m_showing = false; // refreshing fields is not an edit
};

QString shownText(const QVariant &value, Shown shown);

} // namespace fv::orders::ui
