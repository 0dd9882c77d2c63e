#include "orders/ui/orderitemspage.h"

#include "lookups/lookupmodel.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderitemsmodel.h"
#include "orders/orderitemspresenter.h"
#include "orders/ui/headerfields.h"
#include "orders/ui/orderentryparts.h"
#include "widgets/lookupcombo.h"
#include "widgets/screenlayout.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace fv::orders::ui {

namespace {

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & ~Qt::KeypadModifier);
}

} // namespace

ItemsPage::ItemsPage(const OrderEntryParts &parts, HeaderFields &fields, QWidget *parent)
    : QWidget(parent), m_parts(parts), m_fields(fields)
{
    m_inner = new QTabWidget(this);
    m_inner->addTab(materialsTab(), QStringLiteral("[F10] Materiais"));
    m_inner->addTab(new QWidget(m_inner), QStringLiteral("[F11] Serviços"));
    m_inner->setTabEnabled(1, false);
    m_inner->addTab(m_fields.memo(QStringLiteral("Obs_Nao_Impressas")), QStringLiteral("[F12] Obs não Impressas"));

    auto *add = new QPushButton(QStringLiteral("Adicionar [F8]"), this);
    auto *remove = new QPushButton(QStringLiteral("Remover [F9]"), this);
    connect(add, &QPushButton::clicked, this, &ItemsPage::addItem);
    connect(remove, &QPushButton::clicked, this, &ItemsPage::removeItem);

    m_tables = new lookups::LookupModel(QStringLiteral("Codigo"), QStringLiteral("Descricao"), this);
    OrderHeaderRules &rules = m_parts.rules;
    m_table = m_fields.lookup(QStringLiteral("Tabela"), m_tables,
                              [&rules](const QVariant &code) { return rules.setTabela(code.toString()); });
    m_table->setMinimumWidth(220);
    m_table->installEventFilter(this);
    reloadTables();

    auto *top = new QHBoxLayout;
    top->addWidget(add);
    top->addWidget(remove);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("Tabela de Descontos"), this));
    top->addWidget(m_table);
    top->addStretch(1);

    auto *totals = new QHBoxLayout;
    totals->addStretch(1);
    for (const auto &[caption, column] :
         {std::pair{"Materiais", "SubTotal"}, {"Serviços", "TotalServico"}, {"Total com Impostos", "Total"}}) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this));
        totals->addWidget(m_fields.label(QStringLiteral("itens.") + QString::fromLatin1(column),
                                         [this, column = QString::fromLatin1(column)] {
                                             return m_fields.headerValue(column);
                                         },
                                         Shown::Money));
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_inner, 1);
    layout->addLayout(totals);

    connect(&m_parts.entry, &OrderEntryPresenter::documentReplaced, this, &ItemsPage::reloadTables);
    connect(&m_parts.entry, &OrderEntryPresenter::headerValueChanged, this, [this](const QString &column) {
        if (column.compare(u"Vendedor", Qt::CaseInsensitive) == 0
            || column.compare(u"ID_Segmento", Qt::CaseInsensitive) == 0)
            reloadTables();
    });
    connect(&m_parts.items, &OrderItemsPresenter::totalsChanged, this, &ItemsPage::showMinimumValue);
    connect(&m_parts.items, &OrderItemsPresenter::refused, this, [this] { m_refused = true; });
}

QWidget *ItemsPage::materialsTab()
{
    auto *page = new QWidget(this);
    m_model = new OrderItemsModel(m_parts.items, page);
    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("cxGridMateriais"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::DoubleClicked);
    m_grid->horizontalHeader()->setDefaultSectionSize(80);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->installEventFilter(this);
    // Enter in an editor commits it; the move waits until the view has closed the editor.
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    QTimer::singleShot(0, this, &ItemsPage::nextCell);
            });
    // A refusal counts for the cell it was made in only.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { m_refused = false; });

    const bool pieces = m_parts.entry.operation(QStringLiteral("CalculaQtdeporPeso")) == u"Sim";
    m_gridLayout = new widgets::GridLayoutKeeper(m_grid, QStringLiteral("GridMateriais"), [pieces](QHeaderView &header) {
        for (const auto &[column, width] : {std::pair{OrderItemsModel::Item, 36}, {OrderItemsModel::Codigo, 90},
                                            {OrderItemsModel::Descricao, 240}, {OrderItemsModel::Unidade, 40}})
            header.resizeSection(column, width);
        for (const int hidden :
             {OrderItemsModel::PrecoTabela, OrderItemsModel::UnitarioLiquido, OrderItemsModel::TotalImpostos})
            header.setSectionHidden(hidden, true);
        header.setSectionHidden(OrderItemsModel::Pecas, !pieces);
    });

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    return page;
}

void ItemsPage::restoreLayout()
{
    m_gridLayout->restore(m_parts.form);
}

void ItemsPage::saveLayout() const
{
    m_gridLayout->save(m_parts.form);
}

void ItemsPage::editCell(int row, int column)
{
    const QModelIndex cell = m_model->index(row, column);
    m_grid->setCurrentIndex(cell);
    m_grid->setFocus();
    m_grid->edit(cell);
}

void ItemsPage::addItem()
{
    showInner(0);
    const int line = m_parts.items.addLine();
    if (line >= 0)
        editCell(line, OrderItemsModel::Codigo);
}

void ItemsPage::removeItem()
{
    if (m_grid->currentIndex().isValid())
        m_parts.items.removeLine(m_grid->currentIndex().row());
}

void ItemsPage::nextCell()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    if (m_refused) { // the message was shown; the cell is typed again
        m_refused = false;
        editCell(current.row(), current.column());
        return;
    }
    const QHeaderView *header = m_grid->horizontalHeader();
    for (int visual = header->visualIndex(current.column()) + 1; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column) && (m_model->flags(m_model->index(current.row(), column)) & Qt::ItemIsEditable)) {
            editCell(current.row(), column);
            return;
        }
    }
    if (current.row() + 1 < m_model->rowCount())
        editCell(current.row() + 1, OrderItemsModel::Codigo);
    else
        addItem();
}

bool ItemsPage::eventFilter(QObject *watched, QEvent *event)
{
    // An editor passes Enter on to the grid after queueing its commit; the
    // move waits for that (see closeEditor). Only the grid's own Enter moves here.
    if (watched == m_grid && isEnter(event) && QApplication::focusWidget() == m_grid) {
        m_refused = false;
        nextCell();
        return true;
    }
    if (watched == m_table && isEnter(event) && !m_table->view()->isVisible()) {
        m_grid->setFocus();
        addItem();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ItemsPage::entered()
{
    const QString tabela = m_fields.headerValue(QStringLiteral("Tabela")).toString();
    if (tabela.trimmed().isEmpty() && m_tables->rowCount() > 0) {
        m_table->setFocus();
        m_table->showPopup();
        return;
    }
    m_grid->setFocus();
    if (!m_grid->currentIndex().isValid() && m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, OrderItemsModel::Codigo));
}

void ItemsPage::showInner(int tab)
{
    m_inner->setCurrentIndex(tab);
    if (tab == 0)
        m_grid->setFocus();
    else if (QWidget *page = m_inner->currentWidget(); page && page->isEnabled())
        page->setFocus();
}

void ItemsPage::reloadTables()
{
    m_tables->setRows(m_parts.rules.tabelas());
    m_fields.refresh();
    showMinimumValue();
}

void ItemsPage::showMinimumValue()
{
    // Under the table's minimum order value the table shows red with yellow text.
    m_table->setStyleSheet(m_parts.rules.abaixoDoValorMinimo()
                               ? QStringLiteral("QComboBox { background-color: red; color: yellow; }")
                               : QString());
}

} // namespace fv::orders::ui
