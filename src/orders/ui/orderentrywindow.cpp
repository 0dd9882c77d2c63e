/*
 * Lays out the order entry as a toolbar over five tabs and turns clicks and keys into calls on the
 * presenters. Commands that move the user on return a Focus, which followFocus turns into a tab
 * change, a focused field or a close. In the other direction, the entry's stateChanged signal
 * leads to showState, which enables the commands and refreshes the general page. Tab changes,
 * whatever caused them, pass through tabChanged, and closing passes through closeEvent, which may
 * refuse.
 */
#include "orders/ui/orderentrywindow.h"

#include "orders/orderentrypresenter.h"
#include "orders/orderitemspresenter.h"
#include "orders/ui/headerfields.h"
#include "orders/ui/orderfinancepage.h"
#include "orders/ui/ordergeneralpage.h"
#include "orders/ui/orderheaderpages.h"
#include "orders/ui/orderitemspage.h"
#include "widgets/enternavigation.h"
#include "widgets/openedits.h"
#include "widgets/screenlayout.h"
#include "widgets/toolbarkeys.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace fv::orders::ui {

namespace {

using Focus = OrderEntryPresenter::Focus;

// The values are tab positions: the addTab calls in the constructor and the F2 to F6 array in
// addKeys must keep the same order.
enum Tab { GeneralTab, ItemsTab, TaxesTab, CarrierTab, FinanceTab };

// A command is found by its caption with or without its key's "&".
QString commandKey(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

} // namespace

// The parts hold references, so the presenters must outlive the window and its pages.
OrderEntryWindow::OrderEntryWindow(OrderEntryParts parts, QWidget *parent) : QWidget(parent), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("frmPedidosLanc"));
    setMinimumSize(730, 550);
    resize(804, 620);
    // Made before the pages, which are all handed it.
    m_fields = new HeaderFields(m_parts.entry, this);

    m_toolbar = new QToolBar(this);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Must run before the first showState, which looks up each command's action and uses it
    // without a null check.
    addCommands();

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cxPageControl1"));
    m_generalPage = new GeneralPage(m_parts, *m_fields, m_tabs);
    m_itemsPage = new ItemsPage(m_parts, *m_fields, m_tabs);
    connect(m_itemsPage, &ItemsPage::focusRequested, this, &OrderEntryWindow::followFocus);
    m_tabs->addTab(m_generalPage, QStringLiteral("[F2] Dados Gerais"));
    m_tabs->addTab(m_itemsPage, QStringLiteral("[F3] Materias"));
    m_tabs->addTab(taxesPage(m_parts, *m_fields, m_tabs), QStringLiteral("[F4] Impostos"));
    m_tabs->addTab(carrierPage(m_parts, *m_fields, m_tabs), QStringLiteral("[F5] Transportadora"));
    m_financePage = new FinancePage(m_parts, *m_fields, m_parts.installments, m_tabs);
    m_tabs->addTab(m_financePage, QStringLiteral("[F6] Financeiro"));
    // Connected once the pages exist, since tabChanged calls into the items and finance pages.
    connect(m_tabs, &QTabWidget::currentChanged, this, &OrderEntryWindow::tabChanged);
    for (QTabWidget *tabs : {m_tabs, m_itemsPage->innerTabs()})
        widgets::commitEditsOnTabClick(*tabs, *this);
    addKeys();

    // Enter moves to the next field outside the grids and memos; in the
    // customer search it searches.
    for (const Tab tab : {GeneralTab, TaxesTab, CarrierTab, FinanceTab})
        widgets::EnterNavigation::install(m_tabs->widget(tab), {customerSearchEdit()});
    // Within the items page, the inner tab at index 2 is the one that gets Enter navigation.
    widgets::EnterNavigation::install(m_itemsPage->innerTabs()->widget(2));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_tabs, 1);

    m_itemsPage->restoreLayout();
    m_financePage->restoreLayout();
    connect(&m_parts.entry, &OrderEntryPresenter::stateChanged, this, &OrderEntryWindow::showState);
    connect(&m_parts.entry, &OrderEntryPresenter::documentChanged, this,
            [this] { setWindowTitle(m_parts.entry.caption()); });
    // The signals report only later changes, so the initial state is shown here.
    showState();
}

OrderEntryWindow::~OrderEntryWindow() = default;

void OrderEntryWindow::addCommands()
{
    // Capturing this local reference by reference binds the lambdas to the presenter itself, so
    // they stay valid after this method returns.
    OrderEntryPresenter &entry = m_parts.entry;
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"&Novo", [this] { startNewOrder(); }},
        {"&Refresh", [&entry] { entry.refresh(); }},
        {"&Gravar",
         [this, &entry] {
             m_parts.items.discardEmptyLines(); // the other lines' shares follow before the save
             followFocus(int(entry.gravar()));
         }},
        {"Nã&o Gravar", [this, &entry] { followFocus(int(entry.naoGravar())); }},
        {"&Cancelar", [this, &entry] { followFocus(int(entry.cancelaPedido())); }},
        {"&Imprimir", [this, &entry] { entry.imprimir(m_parts.print); }},
        {"&e-mail", [this, &entry] { entry.enviarEmail(m_parts.email); }},
        {"&Fechar", [this] { closeScreen(); }},
    };
    for (const auto &[text, run] : commands) {
        QAction *action = m_toolbar->addAction(QString::fromUtf8(text));
        connect(action, &QAction::triggered, this, widgets::afterOpenEdits(*this, run));
        m_actions.insert(commandKey(QString::fromUtf8(text)), action);
    }
    widgets::bindToolbarKeys(*m_toolbar, *this);
}

QAction *OrderEntryWindow::action(const QString &text) const
{
    return m_actions.value(commandKey(text));
}

void OrderEntryWindow::addKeys()
{
    auto key = [this](Qt::Key key, std::function<void()> run) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        // The key acts only while this widget or one of its children has the focus, so it does not
        // take keys meant for other windows.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, widgets::afterOpenEdits(*this, std::move(run)));
    };
    const Qt::Key tabKeys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6};
    // The array index doubles as the Tab value: F4 is index 2, which is TaxesTab. F2 goes through
    // followFocus instead, so that the search field gets the focus as well.
    for (int tab = 0; tab < int(std::size(tabKeys)); ++tab)
        key(tabKeys[tab], [this, tab] {
            if (tab == GeneralTab)
                followFocus(int(Focus::CustomerSearch)); // where an order starts
            else
                m_tabs->setCurrentIndex(tab);
        });
    // F8 and F9 do nothing on the other tabs, where the line they would act on is out of sight.
    key(Qt::Key_F8, [this] {
        if (m_tabs->currentIndex() == ItemsTab)
            m_itemsPage->addItem();
    });
    key(Qt::Key_F9, [this] {
        if (m_tabs->currentIndex() == ItemsTab)
            m_itemsPage->removeItem();
    });
    const Qt::Key innerKeys[] = {Qt::Key_F10, Qt::Key_F11, Qt::Key_F12};
    for (int inner = 0; inner < int(std::size(innerKeys)); ++inner)
        key(innerKeys[inner], [this, inner] {
            // The items tab is raised first, so its entered() has run before the inner page is
            // chosen. F11, for example, gives inner index 1.
            m_tabs->setCurrentIndex(ItemsTab);
            m_itemsPage->showInner(inner);
        });
}

void OrderEntryWindow::startNewOrder()
{
    followFocus(int(m_parts.entry.novo()));
}

QLineEdit *OrderEntryWindow::customerSearchEdit() const
{
    return m_generalPage->customerSearch();
}

QTableView *OrderEntryWindow::itemsGrid() const
{
    return m_itemsPage->grid();
}

QWidget *OrderEntryWindow::field(const QString &column) const
{
    return m_fields->field(column);
}

// m_currentTab still holds the tab being left until it is updated below. Going from items (1) to
// finance (4) discards the empty lines first and then enters the finance page.
void OrderEntryWindow::tabChanged(int tab)
{
    // A line left without a code does not outlive the items page.
    if (m_currentTab == ItemsTab && tab != ItemsTab)
        m_parts.items.discardEmptyLines();
    m_currentTab = tab;
    if (tab == ItemsTab)
        m_itemsPage->entered();
    else if (tab == FinanceTab)
        m_financePage->entered();
}

void OrderEntryWindow::showState()
{
    const OrderCommands commands = m_parts.entry.commands();
    // The captions must match those in addCommands apart from the "&"; one that differs would make
    // action() return null.
    const std::pair<const char *, bool> enabled[] = {
        {"&Novo", commands.novo},         {"&Refresh", commands.refresh},
        {"&Gravar", commands.gravar},     {"Nã&o Gravar", commands.naoGravar},
        {"&Cancelar", commands.cancelar}, {"&Imprimir", commands.imprimir},
        {"&e-mail", commands.email},      {"&Fechar", commands.fechar},
    };
    for (const auto &[text, on] : enabled)
        action(QString::fromUtf8(text))->setEnabled(on);
    m_generalPage->showState();
    setWindowTitle(m_parts.entry.caption());
}

// Takes an int holding a Focus value, and also serves as the slot for the items page's requests. A
// tab change made here runs tabChanged before the next statement, so empty lines are dropped
// before a field is focused. Unchanged leaves tab and focus alone.
void OrderEntryWindow::followFocus(int focus)
{
    switch (Focus(focus)) {
    case Focus::CustomerSearch:
        m_tabs->setCurrentIndex(GeneralTab);
        customerSearchEdit()->setFocus();
        break;
    case Focus::FirstTab:
        m_tabs->setCurrentIndex(GeneralTab);
        break;
    case Focus::FinanceiroTab:
        m_tabs->setCurrentIndex(FinanceTab);
        break;
    case Focus::CloseForm:
        closeScreen();
        break;
    case Focus::OperationType:
        m_tabs->setCurrentIndex(GeneralTab);
        m_generalPage->focusOperationType();
        break;
    case Focus::Unchanged:
        break;
    }
}

void OrderEntryWindow::closeScreen()
{
    widgets::closeScreen(*this); // inside the main window the frame goes too; it asks the form first
}

void OrderEntryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // std::exchange sets the flag and returns its old value, so the layout is restored once, and
    // showing the window again keeps the size and place the user gave it.
    if (!std::exchange(m_layoutRestored, true))
        widgets::restoreScreenLayout(*this, m_parts.form, QSize(804, 620));
}

void OrderEntryWindow::closeEvent(QCloseEvent *event)
{
    // Open edits are committed first, so queryClose judges the order with them included; if the
    // commit fails, the question is not asked. An entry in the Closed state skips the question
    // too.
    if (!widgets::commitOpenEdits(*this) ||
        (m_parts.entry.state() != OrderEntryPresenter::State::Closed && !m_parts.entry.queryClose())) {
        event->ignore();
        return;
    }
    // Reached only when the close goes ahead, so a refused close stores no layout.
    widgets::saveWindowLayout(widgets::screenWindow(*this), m_parts.form);
    m_itemsPage->saveLayout();
    m_financePage->saveLayout();
    event->accept();
}

} // namespace fv::orders::ui
