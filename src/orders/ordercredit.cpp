/*
 * Ties an order entry to a credit position, so that replacing the whole document and editing the
 * customer column both end in the same lookup.
 */
#include "orders/ordercredit.h"

#include "customers/creditposition.h"
#include "orders/orderentrypresenter.h"

namespace fv::orders {

void followOrderCustomer(customers::CreditPosition &credit, OrderEntryPresenter &entry)
{
    const auto follow = [&credit, &entry] {
        const store::Row &header = entry.document().header;
        // An emptied document has a header without columns, so its customer code counts as blank
        // and the credit is emptied.
        const QString code = header.columns().contains(u"CP") ? header.text(u"CP") : QString();
        if (code.trimmed().isEmpty())
            credit.setCustomer(QString());
        else
            credit.request(code);
    };
    QObject::connect(&entry, &OrderEntryPresenter::documentReplaced, &credit, follow);
    QObject::connect(&entry, &OrderEntryPresenter::headerValueChanged, &credit, [follow](const QString &column) {
        if (column.compare(u"CP", Qt::CaseInsensitive) == 0)
            follow();
    });
}

} // namespace fv::orders
