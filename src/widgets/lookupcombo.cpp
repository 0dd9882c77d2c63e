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
        int row = findText(typed, Qt::MatchFixedString);
        if (row < 0)
            row = m_model->rowOfCode(typed);
        if (row < 0)
            row = findText(typed, Qt::MatchStartsWith);
        if (row >= 0 && typed != itemText(currentIndex()))
            setCurrentIndex(row);
        choose(row < 0 ? currentIndex() : row);
    });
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
    m_setting = false;
}

} // namespace fv::widgets
