/*
 * Builds the order's presenters in the struct's declaration order, since each takes references to
 * members declared above it.
 */
#include "orders/orderentrypresenters.h"

namespace fv::orders {

OrderEntryPresenters::OrderEntryPresenters(store::Database &db, MessageService &messages,
                                           const SessionSettings &session, StockDialog &stockDialog,
                                           OrderServer *server)
    : audit(db, session, messages), entry(db, messages, session, audit, server), rules(db, messages, entry),
      items(entry, db, messages, session, stockDialog), installments(entry, db, messages)
{
    entry.create();
    rules.setLineHooks(items.headerHooks());
    // The hook holds this struct's address, so the struct must stay where it was built.
    installments.setPendingLineHook([this] { items.discardEmptyLines(); });
}

} // namespace fv::orders
