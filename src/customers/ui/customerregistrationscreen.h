#pragma once

#include "customers/customerregistration.h"
#include "customers/customersearchpresenter.h"
#include "customers/customerserverlookup.h"
#include "customers/ui/customerregistrationwindow.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace fv {
class MessageService;
struct SessionSettings;
} // namespace fv
namespace fv::store {
class Database;
class Settings;
} // namespace fv::store
namespace fv::lookups {
class LookupModule;
}
namespace fv::customers {
class CreditQueries;
}

namespace fv::customers::ui {

// Opens the customer search dialog for a screen: the text to search and what a choice does.
using CustomerSearch = std::function<bool(const QString &text, SelectionTarget target)>;

// What the registration form needs from the program.
struct CustomerRegistrationServices {
    store::Database &db;
    MessageService &messages;
    const SessionSettings &session;
    store::Settings &settings;
    lookups::LookupModule &lookups;
    CustomerServer server;           // the look-up by document; empty: never asked
    CustomerSearch customerSearch;   // choosing dependants
    CreditQueries *credit = nullptr; // the credit position; none without a server
};

// The form with its presenter and remembered size, all freed with the window.
CustomerRegistrationWindow *createCustomerRegistration(const CustomerRegistrationServices &services);

// The registration form as the customer list opens it: one window, made on
// demand and shown as a child of the main window through `addChild`.
class CustomerRegistrationScreen : public CustomerRegistration {
public:
    CustomerRegistrationScreen(CustomerRegistrationServices services, std::function<void(QWidget *)> addChild);

    bool isEditing() const override;
    void bringToFront() override;
    void openCustomer(const QString &codigo) override;
    void newCustomer() override;

    CustomerRegistrationWindow *window() const { return m_window; }

private:
    CustomerRegistrationWindow &ensureWindow();

    CustomerRegistrationServices m_services;
    std::function<void(QWidget *)> m_addChild;
    QPointer<CustomerRegistrationWindow> m_window;
};

} // namespace fv::customers::ui
