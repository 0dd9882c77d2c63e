/*
 * Builds the customer registration window with all it binds to, and keeps one such window for
 * reuse. createCustomerRegistration puts the presenter, audit, settings and credit position in one
 * heap object that is deleted when the window is destroyed. CustomerRegistrationScreen makes the
 * window on first need, hands it to m_addChild and then drives it through its presenter. Its
 * QPointer turns null when the window dies, so the next request builds a fresh one.
 */
#include "customers/ui/customerregistrationscreen.h"

#include "common/messageservice.h"
#include "common/sessionsettings.h"
#include "customers/creditposition.h"
#include "customers/ui/customerregistrationwindow.h"
#include "printing/customersheet.h"
#include "printing/ui/customersheetpreview.h"
#include "store/audit.h"
#include "store/formsettings.h"
#include "store/shownfailure.h"

#include <QPointer>
#include <QTabWidget>

#include <exception>
#include <memory>

namespace fv::customers::ui {

namespace {

// Everything the window binds to; it outlives the window's widgets.
struct Parts final {
    explicit Parts(const CustomerRegistrationServices &s)
        : audit(s.db, s.session, s.messages), form(s.db, s.messages, s.session, audit, s.server),
          settings(s.settings, CustomerRegistrationPresenter::kFormKey), credit(s.credit, s.messages)
    {
        // Runs before the connection below, so a documentChanged sent during create() does not
        // reach credit.
        form.create();
        QObject::connect(&form, &CustomerRegistrationPresenter::documentChanged, &credit,
                         [this] { credit.setCustomer(form.document().storedCodigo); });
    }

    // Member order matters: form is built with audit, so audit must come first, and destruction in
    // reverse order frees form before it.
    store::Audit audit;
    CustomerRegistrationPresenter form;
    store::FormSettings settings;
    CreditPosition credit;
};

// An empty sheet opens no preview and shows no message; a std::exception from loading or
// previewing becomes an error message instead of leaving the toolbar command.
void showSheet(const CustomerRegistrationServices &services, const QString &codigo, QWidget *parent)
{
    try {
        const printing::CustomerSheet sheet =
            printing::loadCustomerSheet(services.db, codigo, services.session.nomeEmpresaAtual,
                                        services.session.usuarioAtual, QDateTime::currentDateTime());
        if (!sheet.isEmpty())
            printing::ui::showCustomerSheetPreview(sheet, parent);
    } catch (const std::exception &error) {
        services.messages.error(
            store::shownFailure(error, QStringLiteral("Não foi possível abrir a Ficha Cadastral.")));
    }
}

} // namespace

CustomerRegistrationWindow *createCustomerRegistration(const CustomerRegistrationServices &services)
{
    auto *parts = new Parts(services);
    CustomerRegistrationPresenter &form = parts->form;
    // Copies the search function, so it does not depend on the caller's services object. With an
    // empty function, choosing does nothing; otherwise the chosen code goes into the row captured
    // here.
    auto choose = [&form, search = services.customerSearch](int row) {
        if (search)
            search(QString(),
                   RelationshipTarget{[&form, row](const QString &codigo) { form.setClienteRel(row, codigo); }});
    };
    // The print callback is needed before the window exists, so both share this pointer, which is
    // filled in right after construction.
    auto owner = std::make_shared<QPointer<QWidget>>();
    // Copying services copies its references, not the objects behind them, so the database,
    // messages and session must outlive the window. The code is read at print time and so follows
    // the customer then open.
    auto print = [services, &form, owner] { showSheet(services, form.document().storedCodigo, *owner); };
    auto *window =
        new CustomerRegistrationWindow({form, services.lookups, parts->settings, parts->credit, choose, print});
    *owner = window;
    // `destroyed` comes after the window's widgets are gone, so nothing bound is left to call them.
    QObject::connect(window, &QObject::destroyed, [parts] { delete parts; });
    return window;
}

CustomerRegistrationScreen::CustomerRegistrationScreen(CustomerRegistrationServices services,
                                                       std::function<void(QWidget *)> addChild)
    : m_services(std::move(services)), m_addChild(std::move(addChild))
{}

CustomerRegistrationWindow &CustomerRegistrationScreen::ensureWindow()
{
    if (!m_window) {
        m_window = createCustomerRegistration(m_services);
        m_addChild(m_window);
    }
    return *m_window;
}

bool CustomerRegistrationScreen::isEditing() const
{
    return m_window && m_window->presenter().isEditing();
}

void CustomerRegistrationScreen::bringToFront()
{
    if (!m_window)
        return;
    // When the window has a parent, that frame is what must be restored and raised; otherwise the
    // window itself is.
    QWidget *frame = m_window->parentWidget() ? m_window->parentWidget() : m_window.data();
    frame->showNormal();
    frame->raise();
    frame->activateWindow();
    m_window->pages()->setCurrentIndex(0);
}

void CustomerRegistrationScreen::openCustomer(const QString &codigo)
{
    CustomerRegistrationWindow &window = ensureWindow();
    window.pages()->setCurrentIndex(0);
    window.presenter().openCustomer(codigo);
    bringToFront();
    // Must follow bringToFront(): focusFirstField() skips fields that are not visible.
    window.focusFirstField();
}

void CustomerRegistrationScreen::newCustomer()
{
    CustomerRegistrationWindow &window = ensureWindow();
    // When the presenter refuses a new customer, startNew() changes neither page nor focus, yet
    // the window still comes to the front.
    window.startNew();
    bringToFront();
}

} // namespace fv::customers::ui
