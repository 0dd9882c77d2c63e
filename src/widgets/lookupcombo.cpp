#include "widgets/lookupcombo.h"

#include "lookups/lookupmodel.h"

#include <QCompleter>
#include <QIdentityProxyModel>
#include <QLineEdit>

namespace fv::widgets {

namespace {

// The rows as the list shows them: "code - description" in the description column.
class CodeAndDescription : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *lookup = static_cast<lookups::LookupModel *>(sourceModel());
        // An editable combo shows the edit role in its line edit.
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.isValid()) {
            const QString code = lookup->codeAt(index.row()).toString();
            const QString description = lookup->descriptionAt(index.row());
            return code.isEmpty() ? description : code + QStringLiteral(" - ") + description;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

LookupCombo::LookupCombo(lookups::LookupModel *model, QWidget *parent) : QComboBox(parent), m_model(model)
{
    auto *shown = new CodeAndDescription(this);
    shown->setSourceModel(model);
    setModel(shown);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setFilterMode(Qt::MatchContains);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    connect(this, &QComboBox::activated, this, &LookupCombo::choose);
    // A code or description typed and left is a choice too.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString typed = currentText().trimmed();
        if (typed.isEmpty())
            return; // leaving an empty field (or opening its list) chooses nothing
        const int row = rowOfTyped(typed);
        if (row >= 0 && row != currentIndex())
            setCurrentIndex(row);
        choose(row < 0 ? currentIndex() : row);
    });
}

int LookupCombo::rowOfTyped(const QString &typed) const
{
    // The shown texts are composed here, so the model's own search would not see them.
    if (const int row = m_model->rowOfCode(typed); row >= 0)
        return row;
    // The whole shown text or description first, then the first that starts so.
    for (const Qt::MatchFlag match : {Qt::MatchFixedString, Qt::MatchStartsWith})
        for (int row = 0; row < count(); ++row)
            for (const QString &shown : {itemText(row), m_model->descriptionAt(row)})
                if (match == Qt::MatchFixedString ? shown.compare(typed, Qt::CaseInsensitive) == 0
                                                  : shown.startsWith(typed, Qt::CaseInsensitive))
                    return row;
    return -1;
}

void LookupCombo::choose(int row)
{
    if (m_setting || row < 0)
        return;
    const QVariant code = m_model->codeAt(row);
    if (code.toString() == m_code.toString())
        return;
    m_code = code;
    Q_EMIT codeChosen(code);
}

QVariant LookupCombo::code() const
{
    const int row = currentIndex();
    return row < 0 ? QVariant() : m_model->codeAt(row);
}

void LookupCombo::setCode(const QVariant &code)
{
    m_setting = true;
    m_code = code;
    const int row = code.isNull() || code.toString().isEmpty() ? -1 : m_model->rowOfCode(code);
    setCurrentIndex(row);
    if (row < 0)
        setEditText(code.toString()); // a code the lookup lacks still shows
    lineEdit()->setCursorPosition(0);   // a long text shows its code, not its end
    m_setting = false;
}

} // namespace fv::widgets
