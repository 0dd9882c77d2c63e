/*
 * Puts the registration presenter on screen as a toolbar, five tabbed pages and a status bar.
 * RowFields links fields to the presenter's columns in both directions: documentChanged refreshes
 * them, and their edits go through setValue. stateChanged leads to showState(), which reads afresh
 * what is enabled and which texts to show. Toolbar commands are wrapped by afterOpenEdits, and
 * closing first commits open edits and then asks the presenter. The parts passed in are
 * references, so their owner must keep them alive as long as the window.
 */
#include "customers/ui/customerregistrationwindow.h"

#include "customers/ui/customerdetailpages.h"
#include "customers/ui/customerpages.h"
#include "widgets/enternavigation.h"
#include "widgets/openedits.h"
#include "widgets/rowfields.h"
#include "widgets/screenlayout.h"
#include "widgets/toolbarkeys.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace fv::customers::ui {

namespace {

// Used both as the starting size and as the size handed to restoreScreenLayout, so the two cannot
// drift apart.
const QSize kFormSize(760, 560);

// A field the user types into: a check box is left out, where a stray Space
// would change the customer unseen.
bool takesTyping(const QWidget *widget)
{
    if (!widget->isEnabled() || !widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
        return false;
    // The line edit inside an editable combo box is turned down because the combo box itself is
    // accepted below; a read-only edit takes no typing.
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return !edit->isReadOnly() && !qobject_cast<const QComboBox *>(edit->parentWidget());
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace

CustomerRegistrationWindow::CustomerRegistrationWindow(CustomerRegistrationParts parts, QWidget *parent)
    : QWidget(parent), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("FRMCliFor"));
    setMinimumSize(690, 530);
    resize(kFormSize);
    CustomerRegistrationPresenter &form = m_parts.form;
    // Made before the pages, since several take it in their constructors. The setter passes the
    // result of setValue back to RowFields.
    m_fields = new widgets::RowFields(
        {[&form](const QString &column) { return form.value(column); },
         [&form](const QString &column, const QVariant &value) { return form.setValue(column, value); }},
        this);

    m_toolbar = new QToolBar(this);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addCommands();

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_data = new CustomerDataPage(form, *m_fields, m_parts.lookups, m_pages);
    m_contacts = new CustomerContactsPage(form, m_pages);
    m_credit =
        new CustomerCreditPage(form, *m_fields, m_parts.lookups, m_parts.credit, m_parts.chooseDependant, m_pages);
    // Tab order is a contract: follow() and startNew() turn a CustomerPage value into a tab index,
    // and showState() reads enabling().pages by the same index. Moving a tab means changing those
    // too.
    m_pages->addTab(m_data, QStringLiteral("Dados Cadastrais"));
    m_pages->addTab(addressesPage(form, *m_fields), QStringLiteral("Endereços"));
    m_pages->addTab(m_contacts, QStringLiteral("Contatos"));
    m_pages->addTab(otherPage(form, *m_fields, m_parts.lookups), QStringLiteral("Outros"));
    m_pages->addTab(m_credit, QStringLiteral("Limite de Crédito"));
    // Enter moves to the next field everywhere but in the grids, which take it themselves.
    for (int page = 0; page < m_pages->count(); ++page)
        widgets::EnterNavigation::install(m_pages->widget(page), {m_contacts->cards(), m_credit->dependants()});
    widgets::commitEditsOnTabClick(*m_pages, *this);

    m_status = new QStatusBar(this);
    m_stateText = new QLabel;
    m_stateText->setMinimumWidth(260);
    m_status->addWidget(m_stateText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_status);

    connect(&form, &CustomerRegistrationPresenter::documentChanged, m_fields, &widgets::RowFields::refresh);
    connect(&form, &CustomerRegistrationPresenter::stateChanged, this, &CustomerRegistrationWindow::showState);
    // Queued so that the presenter call that sent the signal can return before the window starts
    // to close; closing may free the presenter along with the window.
    connect(&form, &CustomerRegistrationPresenter::closeForm, this, &CustomerRegistrationWindow::closeScreen,
            Qt::QueuedConnection);
    // The connections above only report later changes, so the first state is shown by hand.
    showState();
}

CustomerRegistrationWindow::~CustomerRegistrationWindow() = default;

QWidget *CustomerRegistrationWindow::field(const QString &column) const
{
    return m_fields->field(column);
}

void CustomerRegistrationWindow::addCommands()
{
    // A reference to the presenter itself, so the lambdas that capture it stay valid after this
    // method returns.
    CustomerRegistrationPresenter &form = m_parts.form;
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"&Novo", [this] { startNew(); }},
        {"&Refresh", [] {}},
        {"Excluir", [&form] { form.remove(); }},
        {"&Salvar",
         [this, &form] {
             m_pages->setFocus(); // the field being typed in hands its text over first
             // A returned focus names the page and column that stopped the save; with no value
             // there is nowhere to go.
             if (const std::optional<CustomerFocus> refused = form.save())
                 follow(*refused);
         }},
        {"&Cancelar", [&form] { form.cancel(); }},
        {"&Imprimir",
         [this] {
             if (m_parts.print)
                 m_parts.print();
         }},
        {"&Fechar", [this] { closeScreen(); }},
    };
    for (const auto &[text, run] : commands) {
        const QString caption = QString::fromUtf8(text);
        QAction *action = m_toolbar->addAction(caption);
        // The name without the ampersand is the key: "&Salvar" is stored as "Salvar" and its
        // action is named "btnSalvar". showState() looks actions up by these names, so a renamed
        // command must change there too.
        const QString name = QString(caption).remove(QLatin1Char('&'));
        action->setObjectName(QStringLiteral("btn") + name);
        connect(action, &QAction::triggered, this, widgets::afterOpenEdits(*this, run));
        m_actions.insert(name, action);
    }
    widgets::bindToolbarKeys(*m_toolbar, *this);
    // Hidden but still in m_actions, because showState() sets its enabled state like the others.
    m_actions.value(QStringLiteral("Excluir"))->setVisible(false); // kept off the toolbar
}

void CustomerRegistrationWindow::startNew()
{
    // On refusal the page and the focus stay as they were.
    if (!m_parts.form.newCustomer())
        return;
    m_pages->setCurrentIndex(int(CustomerPage::Dados));
    if (isVisible())
        m_data->personType()->setFocus();
}

void CustomerRegistrationWindow::focusFirstField()
{
    // In the order Tab and Enter walk the page.
    QWidget *page = m_pages->currentWidget();
    // The focus chain is a ring through the whole window, so the walk ends on coming back to the
    // page, and isAncestorOf drops toolbar controls and fields of other pages. When no field
    // qualifies, the focus does not move.
    for (QWidget *field = page->nextInFocusChain(); field && field != page; field = field->nextInFocusChain())
        if (page->isAncestorOf(field) && takesTyping(field)) {
            // With the Tab reason a line edit selects its whole text, so typing replaces it.
            field->setFocus(Qt::TabFocusReason);
            return;
        }
}

void CustomerRegistrationWindow::showState()
{
    const CustomerRegistrationPresenter &form = m_parts.form;
    const CustomerCommands commands = form.commands();
    const std::pair<const char *, bool> enabled[] = {
        {"Novo", commands.novo},     {"Refresh", commands.refresh},   {"Excluir", commands.excluir},
        {"Salvar", commands.salvar}, {"Cancelar", commands.cancelar}, {"Imprimir", commands.imprimir},
        {"Fechar", commands.fechar},
    };
    // The looked-up action is used without a null check, so each name in this table must match one
    // stored by addCommands().
    for (const auto &[text, on] : enabled)
        m_actions.value(QString::fromUtf8(text))->setEnabled(on);
    m_stateText->setText(form.statusText());
    const CustomerEnabling on = form.enabling();
    // pages needs an entry for each tab, here indexes 0 to 4.
    for (int page = 0; page < m_pages->count(); ++page)
        m_pages->setTabEnabled(page, on.pages[page]);
    m_data->showState();
    m_credit->showState();
    setWindowTitle(form.caption());
}

void CustomerRegistrationWindow::follow(const CustomerFocus &focus)
{
    // The page is switched first, so that the field is on the shown page when it takes the focus.
    // An empty or unbound column changes only the page.
    m_pages->setCurrentIndex(int(focus.page));
    if (QWidget *target = focus.column.isEmpty() ? nullptr : m_fields->field(focus.column))
        target->setFocus();
}

void CustomerRegistrationWindow::closeScreen()
{
    widgets::closeScreen(*this); // inside the main window the frame goes too; it asks the form first
}

void CustomerRegistrationWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // exchange() returns the old flag: false on the first show, which restores the layout, and
    // true afterwards, so showing the window again keeps the size the user gave it.
    if (!std::exchange(m_layoutRestored, true))
        widgets::restoreScreenLayout(*this, m_parts.settings, kFormSize);
}

void CustomerRegistrationWindow::closeEvent(QCloseEvent *event)
{
    // Edits are committed first so that the presenter decides with the last typed value in place.
    // If the commit fails, closeRequested() is not called; either refusal keeps the window open
    // and skips saving the layout.
    if (!widgets::commitOpenEdits(*this) || !m_parts.form.closeRequested()) {
        event->ignore();
        return;
    }
    widgets::saveScreenLayout(*this, m_parts.settings);
    event->accept();
}

} // namespace fv::customers::ui
