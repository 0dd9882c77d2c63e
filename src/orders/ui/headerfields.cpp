/*
 * Supplies the generic row fields with a reader and a writer for the order's header, and refreshes
 * them when the document changes.
 */
#include "orders/ui/headerfields.h"

#include "orders/orderentrypresenter.h"

namespace fv::orders::ui {

HeaderFields::HeaderFields(OrderEntryPresenter &entry, QObject *parent)
    : RowFields({[&entry](const QString &column) {
                     // Fetched anew on each read, never kept, so it belongs to the current
                     // document.
                     const store::Row &header = entry.document().header;
                     return header.columns().contains(column) ? header.value(column) : QVariant();
                 },
                 [&entry](const QString &column, const QVariant &value) { return entry.setHeaderValue(column, value); }},
                parent)
{
    connect(&entry, &OrderEntryPresenter::documentChanged, this, &HeaderFields::refresh);
}

} // namespace fv::orders::ui
