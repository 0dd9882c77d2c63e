#pragma once

#include <QString>

namespace fv::customers {

// The customer registration screen as the screens that open it see it.
class CustomerRegistration {
public:
    virtual ~CustomerRegistration() = default;
    virtual bool isEditing() const = 0; // a customer in edit or insert state
    virtual void bringToFront() = 0;    // restored and in front, on its first page
    virtual void openCustomer(const QString &codigo) = 0;
    virtual void newCustomer() = 0;
};

// Until the registration screen exists: opening a customer does nothing further.
class NoCustomerRegistration : public CustomerRegistration {
public:
    bool isEditing() const override { return false; }
    void bringToFront() override {}
    void openCustomer(const QString &) override {}
    void newCustomer() override {}
};

} // namespace fv::customers
