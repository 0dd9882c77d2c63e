#pragma once

#include "common/result.h"
#include "store/row.h"
#include "store/rowwrite.h"

#include <QList>
#include <QString>

namespace fv::store {
class Database;
}

namespace fv::orders {

// An order as the entry screen holds it until it is saved: every column of
// its rows (header `movim`, lines `movimmater` — materials and services —,
// installments `movimdupls`, occurrences `movimocorrencia`), so what is
// written back loses nothing the tables hold. Edits stay here, and the file
// changes only when the whole document is saved.
struct OrderDocument {
    store::Row header;
    QList<store::Row> lines; // in item order; ItemSaida "S" are services
    QList<store::Row> installments;
    QList<store::Row> occurrences;
    bool stored = false; // the header is in the file (edit), or new (insert)

    QString xref() const { return header.text(u"xref"); }
    bool isService(int line) const { return lines.at(line).text(u"ItemSaida") == u"S"; }
};

// The stored order of a key; a document with no header columns when the key
// has no order. Throws store::SqlError.
OrderDocument loadOrder(store::Database &db, const QString &xref);

// A new order's empty document: rows with the tables' columns, nulls, `xref` set.
OrderDocument newOrderDocument(store::Database &db, const QString &xref);
// An empty row of one of the order tables, for a new line or installment.
using store::emptyRowOf;

// The order's stored occurrences replaced by these, their new keys written
// back; throws on failure, inside the caller's transaction.
void writeOccurrences(store::Database &db, const QString &xref, QList<store::Row> &occurrences);

struct SaveOptions {
    bool numberNewOrder = false; // the branch's GeraIDNaIclusao is "Sim"
};

// Writes the whole document in one transaction: numbering a new order when
// asked, then its lines (materials and services, in the document's order),
// installments and occurrences (the stored rows of the order replaced by the
// document's), then the header with ID_Situacao 1. On any failure everything is rolled back, the file is as it
// was, the document keeps the user's edits, and the failure names the step
// ("Erro ao salvar os Materiais. Verifique!", ...). On success the document
// holds what was written (new lines' item numbers, NFiscal, ID_Situacao).
Result<void> saveOrder(store::Database &db, OrderDocument &document, const SaveOptions &options);

} // namespace fv::orders
