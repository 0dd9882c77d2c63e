/*
 * Lays a grid, a footer of totals, some buttons and a price table drop-down over one
 * CartPresenter, and passes the user's actions on to it. The presenter's signals drive the way
 * back: new totals refill the footer labels, a reload shows the table again, and a refusal goes to
 * the grid's navigation. Sending is not done here; it leaves as a signal for the owner to act on.
 * The presenter is held by reference, so it must outlive the panel.
 */
#include "orders/ui/cartpanel.h"

#include "lookups/lookupmodel.h"
#include "orders/cartmodel.h"
#include "orders/cartpresenter.h"
#include "orders/ui/exceededdiscount.h"
#include "widgets/cellnavigation.h"
#include "widgets/columnfooter.h"
#include "widgets/lookupcombo.h"
#include "widgets/openedits.h"
#include "widgets/screenlayout.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace fv::orders::ui {

namespace {

// Codigo must stay first: the constructor gives it the label the footer already has and calls
// addColumn only for the entries after it.
constexpr int kSummedColumns[] = {CartModel::Codigo, CartModel::Total, CartModel::ValorIpi, CartModel::ValorIcmsSt};

} // namespace

CartPanel::CartPanel(CartPresenter &presenter, lookups::LookupModel *tables, QWidget *parent)
    : QWidget(parent), m_presenter(presenter)
{
    m_model = new CartModel(presenter, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("cxGridCarrinho"));
    widgets::setUpEditableGrid(m_grid, m_model);
    m_grid->setItemDelegate(new ExceededDiscountDelegate(m_grid));
    // The cart takes no typed lines: Enter past the last row stays there.
    m_navigation = new widgets::CellNavigation(m_grid, CartModel::Pecas, {}, this);
    m_layout = new widgets::GridLayoutKeeper(m_grid, QStringLiteral("GridCarrinho"), [](QHeaderView &header) {
        header.resizeSection(CartModel::Codigo, 80);
        header.resizeSection(CartModel::Descricao, 240);
        // Relies on the column numbers from Pecas up to ColumnCount having no gap. Each gets 72
        // first, and the loop below then widens the ones it names to 96, so the two loops cannot
        // change places.
        for (int column = CartModel::Pecas; column < CartModel::ColumnCount; ++column)
            header.resizeSection(column, 72);
        for (const int wide : {CartModel::Unitario, CartModel::Total, CartModel::TotalImpostos, CartModel::ValorIpi,
                               CartModel::ValorIcmsSt, CartModel::Status2})
            header.resizeSection(wide, 96);
    });

    m_footer = new widgets::ColumnFooter(m_grid, CartModel::Codigo, this);
    m_footerLabels.append({CartModel::Codigo, m_footer->label()});
    for (const int column : std::span(kSummedColumns).subspan(1))
        m_footerLabels.append({column, m_footer->addColumn(column)});

    m_restore = new QPushButton(QStringLiteral("[F3]"), this);
    m_restore->setToolTip(QStringLiteral("Cancela todas as alterações"));
    m_remove = new QPushButton(QStringLiteral("[F9]"), this);
    m_remove->setToolTip(QStringLiteral("Remove ítem do Pedido"));
    m_table = new widgets::LookupCombo(tables, this);
    m_table->setMinimumWidth(200);
    // Asked once, when the panel is built; nothing in this panel changes it afterwards.
    m_table->setEnabled(m_presenter.tabelaEnabled());
    m_send = new QPushButton(QStringLiteral("[F10] - Enviar itens"), this);
    m_send->setToolTip(QStringLiteral("Envia todas as alterações para o Lançamento"));
    for (QPushButton *button : {m_restore, m_remove, m_send})
        button->setFocusPolicy(Qt::NoFocus); // the grid keeps the keyboard

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addWidget(m_remove);
    buttons->addSpacing(16);
    buttons->addWidget(new QLabel(QStringLiteral("Tabela de Descontos"), this));
    buttons->addWidget(m_table);
    buttons->addStretch(1);
    buttons->addWidget(m_send);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);
    layout->addLayout(buttons);

    // The buttons take no focus, so the cell being typed in hands its value over first.
    connect(m_restore, &QPushButton::clicked, this, widgets::afterOpenEdits(*this, [this] { restoreRow(); }));
    connect(m_remove, &QPushButton::clicked, this, widgets::afterOpenEdits(*this, [this] { removeRow(); }));
    connect(m_send, &QPushButton::clicked, this, widgets::afterOpenEdits(*this, [this] { Q_EMIT sendRequested(); }));
    connect(m_table, &widgets::LookupCombo::codeChosen, this, [this](const QVariant &code) {
        m_presenter.setTabela(code.toString());
        showTable(); // a refused table leaves the cart's own one chosen
    });
    connect(&m_presenter, &CartPresenter::totalsChanged, this, &CartPanel::showTotals);
    connect(&m_presenter, &CartPresenter::reloaded, this, &CartPanel::showTable);
    connect(&m_presenter, &CartPresenter::refused, m_navigation, &widgets::CellNavigation::refused);
    // The connections above bring only later changes, so what the cart already holds is shown by
    // hand once.
    showTotals();
    showTable();
}

QLabel *CartPanel::footerLabel(int column) const
{
    for (const auto &[shown, label] : m_footerLabels)
        if (shown == column)
            return label;
    return nullptr;
}

void CartPanel::showTotals()
{
    for (const auto &[column, label] : m_footerLabels)
        label->setText(m_model->footer(column));
    // Runs after the loop, when all the labels have their new texts.
    m_footer->place();
}

void CartPanel::showTable()
{
    m_table->setCode(m_presenter.cart().context().tabela);
}

void CartPanel::focusGrid()
{
    m_grid->setFocus(Qt::OtherFocusReason);
    // A cell is chosen only when none is current, so coming back to the grid keeps the user's
    // place. An empty cart takes the focus without a current cell.
    if (!m_grid->currentIndex().isValid() && m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, CartModel::Qtde));
}

void CartPanel::restoreRow()
{
    // No row is passed: unlike removal, this does not depend on the grid's current cell.
    m_presenter.restore();
}

void CartPanel::removeRow()
{
    const QModelIndex current = m_grid->currentIndex();
    // With no current cell, as in an empty cart, there is nothing to remove and the presenter is
    // not asked.
    if (current.isValid())
        m_presenter.remove(current.row());
}

void CartPanel::restoreLayout(const store::FormSettings &settings)
{
    m_layout->restore(settings);
}

void CartPanel::saveLayout(store::FormSettings &settings) const
{
    m_layout->save(settings);
}

} // namespace fv::orders::ui
