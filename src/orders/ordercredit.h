#pragma once

namespace fv::customers {
class CreditPosition;
}

namespace fv::orders {

class OrderEntryPresenter;

// Keeps the credit position on the order's customer: asked when an order with
// a customer is opened and when the customer changes; emptied without one.
void followOrderCustomer(customers::CreditPosition &credit, OrderEntryPresenter &entry);

} // namespace fv::orders
