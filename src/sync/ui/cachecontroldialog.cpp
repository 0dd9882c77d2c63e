/*
 * Lets the user edit the cache-control rows in a grid whose model works on the presenter. The
 * delegate picks an editor by column, and values go from the editor through the model's setData().
 * OK first moves the current cell so that an open editor is committed, then calls the presenter,
 * then accepts the dialog. That order matters, because the presenter would otherwise act before
 * the last typed value was stored.
 */
#include "sync/ui/cachecontroldialog.h"

#include "sync/cachecontrolmodel.h"
#include "sync/cachecontrolpresenter.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace fv::sync::ui {

namespace {

// DH with a date-time editor; ID with a spin box whose every step is stored.
class CacheControlDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == CacheControlModel::Dh) {
            auto *editor = new QDateTimeEdit(parent);
            editor->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            editor->setCalendarPopup(true);
            return editor;
        }
        if (index.column() == CacheControlModel::Id) {
            auto *editor = new QSpinBox(parent);
            // The spin box accepts -1 as its lowest value, one step below zero.
            editor->setRange(-1, std::numeric_limits<int>::max());
            // Every step is stored at once, not only when the editor closes.
            const QPersistentModelIndex cell(index);
            // The persistent index follows its cell if rows move and turns invalid if the row
            // goes, which isValid() catches. Comparing first avoids a write when the spin box is
            // merely loaded with the stored value: a cell holding 5 is not written when the editor
            // shows 5, but a step to 6 is. The editor is the connection's context, so the
            // connection ends with it.
            connect(editor, &QSpinBox::valueChanged, editor, [cell](int value) {
                if (cell.isValid() && cell.data(Qt::EditRole).toInt() != value)
                    const_cast<QAbstractItemModel *>(cell.model())->setData(cell, value);
            });
            return editor;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

} // namespace

CacheControlDialog::CacheControlDialog(CacheControlPresenter &presenter, QWidget *parent)
    : QDialog(parent), m_presenter(presenter), m_model(new CacheControlModel(presenter, this)), m_grid(new QTableView),
      m_ok(new QPushButton(QStringLiteral("OK")))
{
    setWindowTitle(QStringLiteral("Forçar atualização..."));
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new CacheControlDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // With all triggers on, a cell opens its editor as soon as it becomes current, without a
    // double click or a key.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(CacheControlModel::Tabela, QHeaderView::Stretch);
    m_grid->setColumnWidth(CacheControlModel::Dh, 170);
    m_grid->setColumnWidth(CacheControlModel::Id, 90);

    m_ok->setObjectName(QStringLiteral("cxButton1"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(520, 420);

    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Leaving the cell stores a value still in its editor; then back to the first row.
        m_grid->setCurrentIndex(m_model->index(0, CacheControlModel::Tabela));
        m_presenter.ok();
        accept();
    });
    // Runs after the model is set, since the index comes from it; the first row's ID is then ready
    // to be changed.
    m_grid->setCurrentIndex(m_model->index(0, CacheControlModel::Id));
    m_grid->setFocus();
}

} // namespace fv::sync::ui
