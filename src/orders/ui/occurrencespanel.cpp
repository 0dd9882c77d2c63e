/*
 * Shows an order's occurrences as a grid beside the fields that edit the current row. Each edit
 * goes through write to the presenter, which may refuse it; rows and changes come back through the
 * presenter's signals. Two flags break the loops: m_showing stops fields being filled from writing
 * back, and m_writing stops an edit from refilling the field being typed in.
 */
#include "orders/ui/occurrencespanel.h"

#include "common/dateformats.h"
#include "common/tabela.h"
#include "lookups/lookupmodule.h"
#include "orders/orderoccurrencespresenter.h"
#include "widgets/lookupcombo.h"

#include <QAbstractTableModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace fv::orders::ui {

// The grid's rows over the presenter's occurrences.
class OccurrencesModel : public QAbstractTableModel {
public:
    explicit OccurrencesModel(OrderOccurrencesPresenter &presenter, QObject *parent)
        : QAbstractTableModel(parent), m_presenter(presenter)
    {
        // The model keeps no rows of its own, so a reset only makes the views read the presenter
        // again.
        connect(&presenter, &OrderOccurrencesPresenter::rowsReset, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    // A flat table: a valid parent has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_presenter.rowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList captions = {QStringLiteral("Usuário"), QStringLiteral("Data"), QStringLiteral("Hora"),
                                             QStringLiteral("Ocorrência"), QStringLiteral("Situação")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return captions.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const store::Row &row = m_presenter.row(index.row());
        switch (index.column()) {
        case 0:
            return row.value(u"User");
        case 1: {
            const QDate day = fromDatabaseDate(row.text(u"Data"));
            // A date that can't be parsed is shown as stored, so the cell doesn't hide it.
            return day.isValid() ? toDisplayDate(day) : row.text(u"Data");
        }
        case 2:
            return row.value(u"Hora");
        case 3:
            return m_presenter.typeName(row.value(u"ID_Ocorr"));
        default:
            return m_presenter.situationName(row.value(u"ID_Situacao"));
        }
    }

private:
    OrderOccurrencesPresenter &m_presenter;
};

OccurrencesPanel::OccurrencesPanel(OrderOccurrencesPresenter &presenter, lookups::LookupModule &lookups,
                                   QWidget *parent)
    : QGroupBox(QStringLiteral("Ocorrências"), parent), m_presenter(presenter)
{
    // The list is opened before its model is handed to the combo.
    lookups.open(Tabela::_OCORR);
    m_type = new widgets::LookupCombo(lookups.model(Tabela::_OCORR), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Ocorrência"), m_type);
    for (const char *column : {"Assunto", "Contato", "Tel", "email"}) {
        auto *edit = new QLineEdit(this);
        const QString name = QString::fromLatin1(column);
        m_texts.append({name, edit});
        form->addRow(name == u"email" ? QStringLiteral("e-mail") : name, edit);
        // textEdited fires only for the user's typing, not for setText, so filling these fields
        // doesn't write.
        connect(edit, &QLineEdit::textEdited, this, [this, name](const QString &text) { write(name, text); });
    }
    m_obs = new QPlainTextEdit(this);
    m_obs->setMaximumHeight(70);
    form->addRow(QStringLiteral("Obs"), m_obs);

    m_new = new QPushButton(QStringLiteral("Nova"), this);
    m_save = new QPushButton(QStringLiteral("Salvar"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_new, m_save, m_cancel})
        buttons->addWidget(button);
    buttons->addStretch(1);

    m_model = new OccurrencesModel(presenter, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("cxGridOcorrencias"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_grid, 1);

    connect(m_type, &widgets::LookupCombo::codeChosen, this, [this](const QVariant &code) { write(QStringLiteral("ID_Ocorr"), code); });
    // QPlainTextEdit has no signal for typing alone; this one also fires when showRow fills the
    // text, which is why write checks m_showing.
    connect(m_obs, &QPlainTextEdit::textChanged, this, [this] { write(QStringLiteral("Obs"), m_obs->toPlainText()); });
    connect(m_new, &QPushButton::clicked, this, [this] {
        const int row = m_presenter.nova();
        // A negative row means that none was added, so selection and fields stay as they are.
        if (row < 0)
            return;
        m_grid->selectRow(row);
        // Selecting shows the row only if the current row changes; this covers the case where it
        // was already current.
        showRow();
        m_type->setFocus();
    });
    connect(m_save, &QPushButton::clicked, &m_presenter, &OrderOccurrencesPresenter::salvar);
    connect(m_cancel, &QPushButton::clicked, &m_presenter, &OrderOccurrencesPresenter::cancelar);
    // Must follow setModel, which gives the view a new selection model.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &OccurrencesPanel::showRow);
    // A change that came from elsewhere than these fields is shown in them.
    connect(&m_presenter, &OrderOccurrencesPresenter::rowChanged, this, [this](int index) {
        // While write is running, the fields already hold the new value; filling them again would
        // move the cursor in the middle of typing.
        if (!m_writing && index == currentRow())
            showRow();
        m_grid->viewport()->update();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset the last row becomes current. With no rows nothing is selected, and
        // showRow then empties and disables the fields.
        if (m_model->rowCount() > 0)
            m_grid->selectRow(m_model->rowCount() - 1);
        showRow();
    });
    showRow();
}

QLineEdit *OccurrencesPanel::field(const QString &column) const
{
    for (const auto &[name, edit] : m_texts)
        if (name == column)
            return edit;
    return nullptr;
}

int OccurrencesPanel::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    // -1 stands for no current row; showRow and write both test for it.
    return current.isValid() ? current.row() : -1;
}

void OccurrencesPanel::showRow()
{
    const int row = currentRow();
    // Covers the fill as a whole: without it, setting the Obs text would be written back to the
    // row as an edit.
    m_showing = true;
    for (const auto &[name, edit] : m_texts) {
        edit->setText(row >= 0 ? m_presenter.row(row).text(name) : QString());
        edit->setEnabled(row >= 0);
    }
    m_obs->setPlainText(row >= 0 ? m_presenter.row(row).text(u"Obs") : QString());
    m_obs->setEnabled(row >= 0);
    m_type->setCode(row >= 0 ? m_presenter.row(row).value(u"ID_Ocorr") : QVariant());
    m_type->setEnabled(row >= 0);
    m_showing = false;
}

void OccurrencesPanel::write(const QString &column, const QVariant &value)
{
    // Ignores changes made by showRow and those with no row to take them.
    if (m_showing || currentRow() < 0)
        return;
    // Set only around setValue, so that a rowChanged emitted during the call doesn't refill the
    // fields.
    m_writing = true;
    const bool taken = m_presenter.setValue(currentRow(), column, value);
    m_writing = false;
    if (!taken)
        showRow(); // refused: the stored value again
    m_grid->viewport()->update();
}

} // namespace fv::orders::ui
