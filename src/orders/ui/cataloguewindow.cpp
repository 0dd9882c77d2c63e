/*
 * Builds the product catalogue as a dialog around an inner main window, whose docks hold the
 * search, the filters, the products, the recent purchases and the cart, and opens it from order
 * entry. The rules stay with CataloguePresenter and the presenters it hands out; this code routes
 * keys, clicks and signals to them and then decides where the focus goes. Double click or Enter
 * puts a product in the cart. Sending and closing both save the arrangement, once the cart has
 * agreed, and the docks get it back at the first showing.
 */
#include "orders/ui/cataloguewindow.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "lookups/lookupmodel.h"
#include "orders/cartmodel.h"
#include "orders/cataloguepresenter.h"
#include "orders/ui/cartpanel.h"
#include "presentation/querymodel.h"
#include "products/ui/productfilterpanel.h"
#include "products/ui/productgridpanel.h"
#include "products/ui/productoptionsmenu.h"
#include "widgets/gridcolumns.h"
#include "widgets/openedits.h"
#include "widgets/resultgrid.h"
#include "widgets/screenlayout.h"
#include "widgets/toolbarkeys.h"

#include <QAction>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace fv::orders::ui {

namespace {

using widgets::GridColumn;

// The product grid's columns in their first order; the "Material" band
// (code, description, unit) stays at the left.
constexpr GridColumn kProductColumns[] = {
    {u"codigo", u"Código"},
    {u"descricao", u"Descrição"},
    {u"unidade", u"UN"},
    {u"precovenda", u"Preço de Venda"},
    {u"saldo_reservado", u"Reservado"},
    {u"saldo_atual", u"Saldo"},
    {u"Fabricante", u"Fabricante"},
    {u"desconto", u"Descto Max %"},
    {u"Classe", u"Classe"},
    {u"Categoria", u"Categoria"},
    {u"ativo", u"Ativo"},
    {u"definicaobc", u"Definição de ICMS"},
    {u"DefinicaopisCofins", u"Definicao PIS/COFINS"},
    {u"NCM", u"NCM"},
    {u"ID_Grupo", u"Grupo"},
    {u"IPI", u"IPI"},
    {u"CSTIPIDefault", u"CSTIPI"},
    {u"UsaMateriaPrimaImportada", u"UsaMateriaPrimaImportada"},
    {u"codigobarras", u"Código de Barras"},
    {u"referencia", u"Referência"},
    {u"codigofabricante", u"ID Fabricante"},
    {u"SaldoFinal", u"Saldo Final"},
    {u"Comissao", u"Comissao"},
};
// Some names here, such as PesoPorM, have no entry in kProductColumns, so the two lists have to be
// kept up separately.
constexpr const char16_t *kHiddenProductColumns[] = {
    u"codigobarras",  u"referencia",  u"codigofabricante", u"SaldoFinal", u"Comissao",          u"PesoPorM",
    u"AreaTamLinear", u"Percent_FCI", u"Custo_FCI",        u"pesoL",      u"CalculaQtdePorPeso"};
constexpr const char16_t *kLookupColumns[] = {u"ID_Grupo",  u"Fabricante",         u"Classe",
                                              u"Categoria", u"DefinicaopisCofins", u"definicaobc"};

constexpr GridColumn kPurchaseColumns[] = {
    {u"Emissao", u"Emissão"},
    {u"ID_Segmento", u"Segmento"},
    {u"Codigo", u"Material"},
    {u"Descricao", u"Descrição"},
    {u"qtde", u"Qtde"},
    {u"UnitarioLiquido", u"Unit. Líquido"},
    {u"Total", u"Total"},
    {u"Unitario", u"Preço Tabela"},
    {u"Desc_Cli", u"Desc1%"},
    {u"Desc_Vend", u"Desc2%"},
    {u"Desconto", u"Desc3%"},
    {u"ID_Situacao", u"Situação"},
    {u"NFiscal", u"Número"},
    {u"IPI", u"IPI"},
    {u"ValorICMSST", u"Valor ICMS-ST"},
};
// None of these has an entry in kPurchaseColumns. They are looked up by name after each model
// reset and skipped when the result lacks them.
constexpr const char16_t *kHiddenPurchaseColumns[] = {u"xref", u"Filial", u"Local", u"Classe"};
constexpr const char16_t *kPurchaseLookupColumns[] = {u"ID_Segmento", u"ID_Situacao"};

// Both names are keys in the stored form settings: saveLayout writes them and showEvent reads
// them, so renaming one leaves a stored arrangement unread.
const QString kDocks = QStringLiteral("Paineis");
const QString kCartHeight = QStringLiteral("AlturaCarrinho");
constexpr int kPurchasesWidth = 520;
constexpr int kFiltersWidth = 380;

QString panelTitle(CatalogueWindow::Panel panel)
{
    switch (panel) {
    case CatalogueWindow::SearchPanel:
        return QStringLiteral("[F8] - Pesquisa de Materiais");
    case CatalogueWindow::ProductsPanel:
        return QStringLiteral("Materiais");
    case CatalogueWindow::FilterPanel:
        return QStringLiteral("[F4] - Opções e Filtros da Pesquisa");
    case CatalogueWindow::CartPanelDock:
        return QStringLiteral("[F6] - Carrinho de Compras");
    // Of the panels docked here only PurchasesPanel comes this way; a further panel without its
    // own case would get this title too.
    default:
        return QStringLiteral("[F7] - Últimas Movimentações");
    }
}

} // namespace

CatalogueWindow::CatalogueWindow(CataloguePresenter &presenter, lookups::LookupModel *tables, store::Settings &settings,
                                 QWidget *parent)
    : QDialog(parent), m_presenter(presenter), m_form(settings, CataloguePresenter::kFormKey)
{
    setObjectName(QStringLiteral("ConsMateriais2"));
    setSizeGripEnabled(true);
    // The presenter gets the stored settings first, ahead of the caption, the toolbar and the
    // panels that read from it.
    m_presenter.create(m_form);
    setWindowTitle(m_presenter.caption());

    // Dock widgets need a main window: one lives inside the dialog.
    m_main = new QMainWindow(this);
    // A QMainWindow is a top-level window even when it has a parent; this flag makes it an
    // ordinary child that the dialog's layout can hold.
    m_main->setWindowFlags(Qt::Widget);
    m_main->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    m_main->addToolBar(buildToolbar());

    // The three panels are made without a parent; setWidget in addDock hands each one to its dock,
    // which then owns it.
    m_products = new products::ui::ProductGridPanel(m_presenter.search(),
                                                    {kProductColumns, 3, kHiddenProductColumns, kLookupColumns});
    m_filters = new products::ui::ProductFilterPanel(m_presenter.search());
    m_cart = new CartPanel(m_presenter.cart(), tables);
    // Search across the top; below it the filters, the products and the
    // recent purchases side by side; the cart along the bottom.
    addDock(SearchPanel, QStringLiteral("dpPesquisa"), buildSearchPanel(), Qt::TopDockWidgetArea);
    addDock(FilterPanel, QStringLiteral("dpFiltros"), m_filters, Qt::TopDockWidgetArea);
    addDock(ProductsPanel, QStringLiteral("dpMateriais"), m_products, Qt::TopDockWidgetArea);
    addDock(PurchasesPanel, QStringLiteral("dpMovimentacoes"), buildPurchasesPanel(), Qt::TopDockWidgetArea);
    addDock(CartPanelDock, QStringLiteral("dpCarrinho"), m_cart, Qt::BottomDockWidgetArea);
    // Each split divides the room of a dock that the step before has placed: filters go under the
    // search, products to the right of the filters, purchases to the right of the products.
    // Another order would give another arrangement.
    m_main->splitDockWidget(m_docks[SearchPanel], m_docks[FilterPanel], Qt::Vertical);
    m_main->splitDockWidget(m_docks[FilterPanel], m_docks[ProductsPanel], Qt::Horizontal);
    m_main->splitDockWidget(m_docks[ProductsPanel], m_docks[PurchasesPanel], Qt::Horizontal);
    // Hidden only after the splits, so that both already have their place when a key shows them.
    m_docks[FilterPanel]->hide();
    m_docks[PurchasesPanel]->hide();
    // The first arrangement: most of the height for the products, the rest for the cart.
    m_main->resizeDocks({m_docks[ProductsPanel], m_docks[CartPanelDock]}, {440, 260}, Qt::Vertical);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_main);
    resize(1180, 760);

    // The first filling comes before the connections below, so the handlers connected there cannot
    // run while the window is still being built.
    m_filters->showFilter();
    m_products->restore(m_form);
    m_cart->restoreLayout(m_form);
    showOptions();
    showCartCaption();
    addKeys();

    connect(m_filters, &products::ui::ProductFilterPanel::searchRequested, this, &CatalogueWindow::searchFilter);
    connect(&m_presenter.search(), &products::ProductSearchPresenter::optionsChanged, this,
            &CatalogueWindow::showOptions);
    // Each edit of the text reaches the presenter at once, which is why the search started by
    // Enter passes no text.
    connect(m_searchEdit, &QLineEdit::textChanged, &m_presenter.search(),
            &products::ProductSearchPresenter::setSearchText);
    connect(&m_presenter.cart(), &CartPresenter::totalsChanged, this, &CatalogueWindow::showCartCaption);
    connect(m_cart, &CartPanel::sendRequested, this, &CatalogueWindow::send);
    connect(productGrid(), &QTableView::doubleClicked, this, &CatalogueWindow::addFocusedProduct);
    productGrid()->installEventFilter(this);
    connect(m_products->groupedGrid(), &QTreeView::doubleClicked, this, &CatalogueWindow::addGroupedProduct);
    m_products->groupedGrid()->installEventFilter(this);
    m_docks[CartPanelDock]->installEventFilter(this); // its height as it goes, by F6 or its title bar
}

CatalogueWindow::~CatalogueWindow() = default;

QTableView *CatalogueWindow::productGrid() const
{
    return m_products->grid();
}

QToolBar *CatalogueWindow::buildToolbar()
{
    auto *toolbar = new QToolBar(m_main);
    // QMainWindow::saveState tells toolbars apart by object name, as it does docks, so this name
    // is part of the stored arrangement.
    toolbar->setObjectName(QStringLiteral("Ferramentas"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *refresh = toolbar->addAction(QStringLiteral("Refre&sh"));
    connect(refresh, &QAction::triggered, &m_presenter.search(), &products::ProductSearchPresenter::refresh);
    // Not in use in this version.
    for (const char *text : {"&Reservas", "&Pesagens", "&Ficha", "E&xcel"})
        toolbar->addAction(QString::fromLatin1(text))->setEnabled(false);
    m_options = new products::ui::ProductOptionsMenu(m_presenter.search(), this);
    widgets::addOptionsButton(*toolbar, m_options);
    QAction *close = toolbar->addAction(QStringLiteral("F&echar"));
    connect(close, &QAction::triggered, this, &CatalogueWindow::reject);
    widgets::bindToolbarKeys(*toolbar, *this);
    return toolbar;
}

QWidget *CatalogueWindow::buildSearchPanel()
{
    auto *panel = new QWidget;
    m_searchTitle = new QLabel(QStringLiteral("Pesquisa por:"), panel);
    m_searchEdit = new QLineEdit(panel);
    m_searchEdit->setObjectName(QStringLiteral("edtPesquisa"));
    m_searchEdit->installEventFilter(this);
    m_searchTitle->setBuddy(m_searchEdit);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_searchTitle);
    layout->addWidget(m_searchEdit, 1);
    // Caps the strip at its natural height plus 8 pixels, so that spare room goes to the other
    // docks.
    panel->setMaximumHeight(panel->sizeHint().height() + 8);
    return panel;
}

QWidget *CatalogueWindow::buildPurchasesPanel()
{
    auto *panel = new QWidget;
    m_purchasesDate = new QLineEdit(panel);
    m_purchasesDate->setObjectName(QStringLiteral("edtData"));
    m_purchasesDate->setInputMask(QStringLiteral("99/99/9999;_"));
    // Starts three months back. addMonths falls back to the last day of a shorter month: 31 May
    // gives 28 or 29 February.
    m_purchasesDate->setText(toDisplayDate(QDate::currentDate().addMonths(-3)));
    m_purchasesDate->setMaximumWidth(110);
    auto *show = new QPushButton(QStringLiteral("Exibir"), panel);
    show->setToolTip(QStringLiteral("Exibe as últimas compras do Material"));
    m_purchasesGrid = new QTableView(panel);
    m_purchasesGrid->setObjectName(QStringLiteral("cxGridMovim"));
    presentation::QueryModel *model = m_presenter.purchases().model();
    widgets::setCaptions(*model, kPurchaseColumns);
    m_purchasesGrid->setModel(model);
    auto *descriptions = new widgets::LookupCellDelegate(
        [this](const QString &column, const QVariant &code) { return m_presenter.purchaseDescription(column, code); },
        m_purchasesGrid);
    m_purchasesGrid->setItemDelegate(descriptions);
    widgets::setUpResultGrid(*m_purchasesGrid, 0);
    m_purchasesFooter = new QLabel(panel);
    m_purchasesFooter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Data"), panel));
    top->addWidget(m_purchasesDate);
    top->addWidget(show);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(m_purchasesGrid, 1);
    layout->addWidget(m_purchasesFooter);

    const auto arrange = widgets::tableArrangement(*model, kPurchaseColumns, 40, 260);
    // Column positions belong to one result, so the delegate's columns, the widths and the hidden
    // columns are set again whenever the model resets. The grid owns the delegate captured here.
    connect(model, &QAbstractItemModel::modelReset, this, [this, model, arrange, descriptions] {
        descriptions->bindColumns(*model, kPurchaseLookupColumns);
        arrange(*m_purchasesGrid->horizontalHeader());
        for (const char16_t *name : kHiddenPurchaseColumns)
            if (const int column = model->columnIndex(widgets::utf16(name)); column >= 0)
                m_purchasesGrid->hideColumn(column);
    });
    connect(show, &QPushButton::clicked, this, &CatalogueWindow::showPurchases);
    // With an input mask Qt emits returnPressed only for complete input, so Enter on an unfinished
    // date does nothing, while the button still starts the search and lets it refuse the date.
    connect(m_purchasesDate, &QLineEdit::returnPressed, this, &CatalogueWindow::showPurchases);
    return panel;
}

QDockWidget *CatalogueWindow::addDock(Panel panel, const QString &name, QWidget *content, Qt::DockWidgetArea area)
{
    auto *dock = new QDockWidget(panelTitle(panel), m_main);
    dock->setObjectName(name); // what the remembered arrangement goes by
    dock->setWidget(content);
    m_main->addDockWidget(area, dock);
    // The helpers below use this entry without a null check, so a panel needs its addDock call
    // before anything asks about it.
    m_docks[panel] = dock;
    return dock;
}

void CatalogueWindow::addKeys()
{
    // The keys work while the focus is in the dialog or its children. Each action goes through
    // afterOpenEdits, so that a cell still being typed in hands its value over before a row is
    // restored, removed or sent.
    auto key = [this](Qt::Key key, std::function<void()> run) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, widgets::afterOpenEdits(*this, std::move(run)));
    };
    // F3, F9 and F10 act on the cart and F5 on the filters; each does nothing while its panel is
    // hidden.
    key(Qt::Key_F3, [this] {
        if (shown(CartPanelDock))
            m_cart->restoreRow();
    });
    key(Qt::Key_F4, [this] {
        togglePanel(FilterPanel);
        // Read after the toggle: a panel now shown takes the focus, and one now hidden gives it to
        // the products or, when there is no result, to the search box.
        if (shown(FilterPanel))
            m_filters->focusFirst();
        else
            focusAfterFilters();
    });
    key(Qt::Key_F5, [this] {
        if (shown(FilterPanel))
            searchFilter();
    });
    key(Qt::Key_F6, [this] {
        if (shown(CartPanelDock)) {
            // The Hide event this causes makes eventFilter note the cart's height, which showCart
            // needs later.
            m_docks[CartPanelDock]->hide();
            return;
        }
        showCart();
        m_cart->focusGrid();
    });
    key(Qt::Key_F7, [this] { togglePanel(PurchasesPanel); });
    key(Qt::Key_F8, [this] {
        // Unlike F4, F6 and F7 this key does not toggle: the panel ends up shown, with its old
        // text selected so that typing replaces it.
        m_docks[SearchPanel]->show();
        m_searchEdit->selectAll();
        m_searchEdit->setFocus(Qt::OtherFocusReason);
    });
    key(Qt::Key_F9, [this] {
        if (shown(CartPanelDock))
            m_cart->removeRow();
    });
    key(Qt::Key_F10, [this] {
        if (shown(CartPanelDock))
            send();
    });
}

bool CatalogueWindow::shown(Panel panel) const
{
    // isHidden looks at the dock's own state, whereas isVisible would also be false whenever the
    // dialog itself is not on the screen.
    return !m_docks[panel]->isHidden();
}

void CatalogueWindow::togglePanel(Panel panel)
{
    if (shown(panel))
        m_docks[panel]->hide();
    else
        showPanel(panel);
}

void CatalogueWindow::showPanel(Panel panel)
{
    QDockWidget *dock = m_docks[panel];
    dock->show();
    dock->raise(); // a tabbed panel comes to the front
    // The side panels open wide enough to read them.
    const int width = panel == PurchasesPanel ? kPurchasesWidth : panel == FilterPanel ? kFiltersWidth : 0;
    // Widens only a docked panel narrower than half its width: for the purchases' 520, a dock of
    // 259 pixels grows and one of 260 stays as the user left it. The other panels have width 0 and
    // skip this.
    if (width > 0 && !dock->isFloating() && dock->width() < width / 2)
        m_main->resizeDocks({dock}, {width}, Qt::Horizontal);
}

// Shown again, the cart takes back the height it had: the products would
// otherwise keep the room it left, the window's arrangement having been
// saved while it was hidden.
void CatalogueWindow::showCart()
{
    QDockWidget *dock = m_docks[CartPanelDock];
    if (!dock->isHidden())
        return;
    dock->show();
    // A height of 0 means that none has been noted yet, and a floating cart takes no room from the
    // products.
    if (m_cartHeight <= 0 || dock->isFloating())
        return;
    // The cart's area takes what the areas above leave: they give it back.
    m_main->layout()->activate();
    QDockWidget *products = m_docks[ProductsPanel];
    // Measured after the layout was activated, so it is the height the cart really came back with.
    // Remembered at 260 and back at 100, give is 160 and the products shrink by 160; a negative
    // give lets them grow.
    const int give = m_cartHeight - dock->height();
    if (give != 0 && !products->isHidden() && !products->isFloating())
        m_main->resizeDocks({products}, {products->height() - give}, Qt::Vertical);
}

void CatalogueWindow::focusAfterFilters()
{
    if (m_presenter.search().model()->isEmpty()) {
        m_searchEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_products->focusGrid();
}

void CatalogueWindow::searchContext()
{
    using Focus = products::ProductSearchPresenter::Focus;
    // The presenter runs the search and answers where the focus belongs, so the result and the
    // focus come from one call.
    switch (m_presenter.search().searchContext()) {
    case Focus::Grid:
        m_products->focusGrid();
        break;
    case Focus::SearchBox:
        m_searchEdit->setFocus(Qt::OtherFocusReason);
        break;
    case Focus::Unchanged:
        break;
    }
}

void CatalogueWindow::searchFilter()
{
    // An answer other than Grid leaves the focus where it was, so the user can go on changing the
    // filters.
    if (m_presenter.search().searchFilter() == products::ProductSearchPresenter::Focus::Grid)
        m_products->focusGrid();
}

void CatalogueWindow::addFocusedProduct()
{
    const QModelIndex current = productGrid()->currentIndex();
    if (current.isValid())
        afterAdding(!m_presenter.addResultRow(current.row()), productGrid());
}

void CatalogueWindow::addGroupedProduct(const QModelIndex &index)
{
    // A group's own row holds no product.
    if (!index.isValid() || !index.parent().isValid())
        return;
    // The column number comes from the flat search model and is used on the grouped view, so both
    // must keep the same column order. The product is passed by code because a grouped row's
    // number counts within its group.
    const int codigo = m_presenter.search().model()->columnIndex(u"codigo");
    const QString code = index.siblingAtColumn(codigo).data(Qt::EditRole).toString();
    afterAdding(!m_presenter.cart().adicionaAoCarrinho(code), m_products->groupedGrid());
}

// The next product is picked where this one was; a taken one shows in the cart.
void CatalogueWindow::afterAdding(bool taken, QWidget *view)
{
    if (taken)
        showCart();
    view->setFocus(Qt::OtherFocusReason);
}

void CatalogueWindow::showPurchases()
{
    // Text that is no date gives an invalid QDate, which the search refuses with its own message;
    // the footer then keeps its last text.
    const QDate date = QDate::fromString(m_purchasesDate->text(), QString::fromLatin1(kDisplayDateFormat));
    m_presenter.purchases().setDate(date);
    if (!m_presenter.purchases().search())
        return;
    const RecentPurchases::Footer footer = m_presenter.purchases().footer();
    m_purchasesFooter->setText(QStringLiteral("%1 registro(s)    Total: %2").arg(footer.count, footer.total));
}

void CatalogueWindow::showCartCaption()
{
    // Takes the place of the fixed title that addDock gave this dock.
    m_docks[CartPanelDock]->setWindowTitle(m_presenter.cart().caption());
}

void CatalogueWindow::showOptions()
{
    const products::ProductSearchOptions &options = m_presenter.search().options();
    // The hint is set twice because the placeholder disappears once something is typed, while the
    // tooltip remains.
    m_searchEdit->setPlaceholderText(m_presenter.search().searchHint());
    m_searchEdit->setToolTip(m_presenter.search().searchHint());
    m_products->showOptions(options);
    m_searchTitle->setVisible(options.exibirTituloPesquisa);
}

void CatalogueWindow::send()
{
    // A cart that does not send keeps the window open and its layout unsaved.
    if (!m_presenter.cart().enviaItens())
        return;
    saveLayout();
    QDialog::accept();
}

void CatalogueWindow::reject()
{
    // The open edit is committed first, so that mayClose judges the cart with the value just
    // typed; a no from either keeps the dialog open. QDialog brings Escape here too.
    if (!widgets::commitOpenEdits(*this) || !m_presenter.cart().mayClose())
        return;
    saveLayout();
    QDialog::reject();
}

void CatalogueWindow::saveLayout()
{
    // Told before save, so that the panel's present state is what the presenter has when it writes
    // to the form.
    m_presenter.setSearchPanelHidden(!shown(SearchPanel));
    m_presenter.save(m_form);
    m_form.setState(kDocks, m_main->saveState());
    // A visible cart is measured now; for a hidden one the height noted when it was last hidden is
    // kept.
    m_form.setNumber(kCartHeight, shown(CartPanelDock) ? m_docks[CartPanelDock]->height() : m_cartHeight);
    widgets::saveScreenLayout(*this, m_form);
    m_products->save(m_form);
    m_cart->saveLayout(m_form);
}

void CatalogueWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_layoutRestored)
        return;
    // Done once: a later show event, for instance after minimising, must not undo what the user
    // has rearranged since.
    m_layoutRestored = true;
    widgets::restoreWindowLayout(*this, m_form);
    m_main->restoreState(m_form.state(kDocks));
    // Read after restoreState, which may hide the cart and so make eventFilter note the height of
    // an unfinished arrangement; the stored number replaces it. Without a stored one it is 0, and
    // showCart leaves the sizes alone.
    m_cartHeight = m_form.number(kCartHeight, 0);
    // Set after restoreState, so the presenter's flag has the last word over the stored dock
    // state.
    m_docks[SearchPanel]->setVisible(!m_presenter.searchPanelHidden());
    if (shown(SearchPanel))
        m_searchEdit->setFocus(Qt::OtherFocusReason);
    else
        m_products->focusGrid();
}

bool CatalogueWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A floating cart is left out, since its height says nothing about the room it had when
    // docked.
    if (watched == m_docks[CartPanelDock] && event->type() == QEvent::Hide && !m_docks[CartPanelDock]->isFloating())
        m_cartHeight = m_docks[CartPanelDock]->height();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter in the search text searches; on a product it goes into the cart.
        if (enter && watched == m_searchEdit) {
            // Returning true ends the key press here. Passed on, Enter in a line edit would reach
            // the dialog, which answers it with its default button.
            searchContext();
            return true;
        }
        if (enter && watched == productGrid()) {
            addFocusedProduct();
            return true;
        }
        if (enter && watched == m_products->groupedGrid()) {
            auto *tree = m_products->groupedGrid();
            const QModelIndex current = tree->currentIndex();
            if (current.isValid() && !current.parent().isValid())
                tree->setExpanded(current, !tree->isExpanded(current)); // a group opens and closes
            else
                addGroupedProduct(current);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

OrderEntryPresenter::Focus openCatalogue(OrderEntryPresenter &entry, OrderItemsPresenter &items,
                                         const store::RowSet &tables, const CatalogueServices &services, QWidget *owner)
{
    // Asked before anything is built: on a refusal no catalogue opens, and the caller learns that
    // the focus belongs in the customer search.
    if (const std::optional<QString> refusal = CataloguePresenter::refusal(entry)) {
        services.messages.information(*refusal);
        return OrderEntryPresenter::Focus::CustomerSearch;
    }
    // The presenter and the table model are declared before the window and so destroyed after it,
    // as the window keeps using both while it lives.
    CataloguePresenter presenter(entry, items, services.db, services.messages, services.lookups, services.stockDialog);
    lookups::LookupModel tableModel(QStringLiteral("Codigo"), QStringLiteral("Descricao"));
    tableModel.setRows(tables);
    CatalogueWindow catalogue(presenter, &tableModel, services.settings, owner);
    catalogue.exec();
    // The answer is the same whether the cart was sent or the window closed; the result of exec is
    // not used.
    return OrderEntryPresenter::Focus::Unchanged;
}

} // namespace fv::orders::ui
