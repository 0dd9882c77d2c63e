#pragma once

#include "store/row.h"

#include <QDateTime>
#include <QString>

class QPagedPaintDevice;

namespace fv::store {
class Database;
}

namespace fv::printing {

// "Ficha Cadastral": one customer's record on a page, with the descriptions
// of its codes, and who printed it when.
struct CustomerSheet {
    store::Row customer; // no columns when the code has no customer
    QString empresa;     // the logged-in user's company, at the top
    QString usuario;     // "Usuário:"
    QDateTime printedAt;

    bool isEmpty() const { return customer.columns().size() == 0; }
};

// The customer of `codigo` joined with its group, history, outgoing and
// incoming CFOP, route, bearer and seller descriptions; the code is bound.
// Throws store::SqlError.
CustomerSheet loadCustomerSheet(store::Database &db, const QString &codigo, const QString &empresa,
                                const QString &usuario, const QDateTime &printedAt);

// Paints the sheet on one A4 page of a device with no margins of its own.
void renderCustomerSheet(const CustomerSheet &sheet, QPagedPaintDevice &device);

// The sheet as a PDF file; false, with nothing left behind, when the file
// cannot be written.
bool writeCustomerSheetPdf(const QString &fileName, const CustomerSheet &sheet);

} // namespace fv::printing
