/*
 * Shows the price and balance lookup as a window: a toolbar, a search box and the product grid
 * panel, with the searching left to the presenter. Keys and actions go to the presenter, and the
 * Focus that a context search returns is carried out by applyFocus(). Option changes come back
 * through the optionsChanged signal to showOptions(). The constructor builds the widgets, connects
 * them, and then has the presenter create and restore its state; the window's layout waits for the
 * first show, and closing saves everything to the same m_form.
 */
#include "products/ui/pricelookupwindow.h"

#include "products/ui/productgridpanel.h"
#include "products/ui/productoptionsmenu.h"
#include "store/settings.h"
#include "widgets/resultgrid.h"
#include "widgets/screenlayout.h"
#include "widgets/toolbarkeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace fv::products::ui {

namespace {

using widgets::GridColumn;

// The grid's columns in their first order; the "Material" band (code,
// description, unit) stays at the left.
constexpr GridColumn kColumns[] = {
    {u"codigo", u"Código"},
    {u"descricao", u"Descrição"},
    {u"unidade", u"UN"},
    {u"precovenda", u"Preço de Venda"},
    {u"desconto", u"Descto Max %"},
    {u"saldo_reservado", u"Reservado"},
    {u"saldo_atual", u"Saldo"},
    {u"SaldoFinal", u"Saldo Final"},
    {u"Fabricante", u"Fabricante"},
    {u"Classe", u"Classe"},
    {u"Categoria", u"Categoria"},
    {u"ID_Grupo", u"Grupo"},
    {u"ativo", u"Ativo"},
    {u"definicaobc", u"Definição de ICMS"},
    {u"DefinicaopisCofins", u"Definicao PIS/COFINS"},
    {u"NCM", u"NCM"},
    {u"IPI", u"IPI"},
    {u"Comissao", u"Comissão"},
    {u"codigobarras", u"Código de Barras"},
    {u"referencia", u"Referência"},
    {u"codigofabricante", u"ID Fabricante"},
    {u"PesoL", u"Peso Líq"},
};
// Hidden in the first arrangement of the grid. The panel looks them up by name in each result and
// skips a name the result does not have.
constexpr const char16_t *kHiddenColumns[] = {u"codigobarras", u"referencia", u"codigofabricante", u"SaldoFinal",
                                              u"PesoL"};
// Columns that show the description of their code.
constexpr const char16_t *kLookupColumns[] = {u"ID_Grupo",  u"Fabricante",         u"Classe",
                                              u"Categoria", u"DefinicaopisCofins", u"definicaobc"};

} // namespace

// The presenter is held by reference and must outlive the window.
PriceLookupWindow::PriceLookupWindow(PriceLookupPresenter &presenter, store::Settings &settings, QWidget *parent)
    : QWidget(parent), m_presenter(presenter), m_form(settings, PriceLookupPresenter::kFormKey)
{
    setWindowTitle(QStringLiteral("Consulta Saldos e Preços de Venda"));
    setObjectName(QStringLiteral("FRMconsultaPrecos"));
    // The 3 is the number of leading kColumns entries that stay fixed: codigo, descricao and
    // unidade. Reordering the start of that table changes which columns are fixed.
    m_gridPanel = new ProductGridPanel(m_presenter, {kColumns, 3, kHiddenColumns, kLookupColumns});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildToolbar());
    layout->addWidget(buildSearchBox());
    layout->addWidget(m_gridPanel, 1);
    resize(1000, 600);

    // Has to follow the build calls, which create the actions and the search box it connects, and
    // to precede restore(), whose optionsChanged signal would otherwise reach nobody.
    bind();
    m_presenter.create();
    // The end of creation: what the screen remembers.
    m_presenter.restore(m_form);
    m_gridPanel->restore(m_form);
    showOptions();
}

PriceLookupWindow::~PriceLookupWindow() = default;

QTableView *PriceLookupWindow::grid() const
{
    return m_gridPanel->grid();
}

QLabel *PriceLookupWindow::footerCodes() const
{
    return m_gridPanel->footerCodes();
}

QLabel *PriceLookupWindow::footerSaldo() const
{
    return m_gridPanel->footerSaldo();
}

QWidget *PriceLookupWindow::footer() const
{
    return m_gridPanel->footer();
}

QLabel *PriceLookupWindow::gridTitle() const
{
    return m_gridPanel->gridTitle();
}

QWidget *PriceLookupWindow::groupingBar() const
{
    return m_gridPanel->groupingBar();
}

// The toolbar is made without a parent; adding it to the window's layout gives it one.
QWidget *PriceLookupWindow::buildToolbar()
{
    auto *toolbar = new QToolBar;
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_refresh = toolbar->addAction(QStringLiteral("&Refresh"));
    m_options = new ProductOptionsMenu(m_presenter, this);
    m_optionsButton = widgets::addOptionsButton(*toolbar, m_options);
    m_close = toolbar->addAction(QStringLiteral("&Fechar"));
    widgets::bindToolbarKeys(*toolbar, *this);
    return toolbar;
}

QWidget *PriceLookupWindow::buildSearchBox()
{
    auto *box = new QWidget;
    auto *label = new QLabel(QStringLiteral("Pesquisa por:"));
    m_searchEdit = new QLineEdit;
    m_searchEdit->setObjectName(QStringLiteral("edtPesquisa"));
    // Sends the box's key presses through eventFilter() below, which picks out Enter.
    m_searchEdit->installEventFilter(this);
    label->setBuddy(m_searchEdit);

    // The filter panel: its title follows its option, the panel itself is never shown here.
    m_searchPanel = new QWidget(box);
    m_searchTitle = new QLabel(QStringLiteral("Opções e Filtros da Pesquisa"), m_searchPanel);
    // The panel is a child of the box but is not put in its layout, so it takes no space. Its
    // title can be switched on and off without appearing, since a child of a hidden widget is not
    // painted.
    m_searchPanel->hide();

    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label);
    layout->addWidget(m_searchEdit, 1);
    return box;
}

void PriceLookupWindow::bind()
{
    connect(m_refresh, &QAction::triggered, &m_presenter, &PriceLookupPresenter::refresh);
    connect(m_close, &QAction::triggered, this, [this] { widgets::closeScreen(*this); });
    connect(&m_presenter, &PriceLookupPresenter::optionsChanged, this, &PriceLookupWindow::showOptions);
    // Keeps the presenter's text equal to the box at each change, typed or set by code, so
    // searchContext() needs no argument.
    connect(m_searchEdit, &QLineEdit::textChanged, &m_presenter, &PriceLookupPresenter::setSearchText);

    // Shortcuts reach the window before the focused control handles the key.
    auto *f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    // Limits the key to the time when the focus is in this window or one of its children, so other
    // open screens can use F4 and F5 for themselves.
    f4->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f4, &QShortcut::activated, this, [this] { applyFocus(PriceLookupPresenter::Focus::SearchBox); });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    // Connected directly, so the Focus that searchFilter() returns is dropped and the focus stays
    // where it was. Enter differs: its result goes through applyFocus().
    connect(f5, &QShortcut::activated, &m_presenter, &PriceLookupPresenter::searchFilter);
}

void PriceLookupWindow::showOptions()
{
    const ProductSearchOptions &options = m_presenter.options();
    // Read again each time, because the hint changes once a field item has been touched.
    m_searchEdit->setPlaceholderText(m_presenter.searchHint());
    m_searchEdit->setToolTip(m_presenter.searchHint());
    m_gridPanel->showOptions(options);
    m_searchTitle->setVisible(options.exibirTituloPesquisa);
}

void PriceLookupWindow::applyFocus(PriceLookupPresenter::Focus focus)
{
    using Focus = PriceLookupPresenter::Focus;
    switch (focus) {
    case Focus::Unchanged:
        return;
    case Focus::Grid:
        m_gridPanel->focusGrid();
        return;
    case Focus::SearchBox:
        // Selects the old text, so that typing replaces it.
        m_searchEdit->selectAll();
        m_searchEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
}

bool PriceLookupWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the search box searches; the key goes no further.
    if (watched == m_searchEdit && event->type() == QEvent::KeyPress) {
        // The cast holds because the event type was checked as KeyPress just above.
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyFocus(m_presenter.searchContext());
            // True ends the handling here, so the line edit never sees the key and emits no
            // returnPressed. Other keys fall through to the base class and are typed as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PriceLookupWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window can be shown many times, for example after being hidden. Restoring again would undo
    // the size and place the user has given it since, and would pull the focus back to the search
    // box.
    if (m_layoutRestored)
        return;
    m_layoutRestored = true;
    // Left until now because the window that holds this widget may be set up only after the
    // constructor has returned.
    widgets::restoreWindowLayout(widgets::screenWindow(*this), m_form);
    m_searchEdit->setFocus(Qt::OtherFocusReason);
}

// Layout, presenter state and grid columns go into the one m_form, the counterpart of what the
// constructor and showEvent() read from it.
void PriceLookupWindow::closeEvent(QCloseEvent *event)
{
    widgets::saveScreenLayout(*this, m_form);
    m_presenter.save(m_form);
    m_gridPanel->save(m_form);
    QWidget::closeEvent(event);
}

} // namespace fv::products::ui
