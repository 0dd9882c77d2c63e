#pragma once

#include "store/row.h"

#include <QString>

#include <optional>

namespace fv::store {
class Database;
}

namespace fv::printing {

// How the product lines are listed ("Ordenação dos Materiais").
enum class MaterialOrdering { Codigo, Descricao, Lancamento };

// What an order's printout is made of: the header with its customer and
// descriptions, the product lines with their derived totals, the
// installments and the issuing company. Read with the key bound.
struct OrderReport {
    std::optional<store::Row> master; // none: no such order (an empty report)
    store::RowSet lines;
    store::RowSet installments;
    std::optional<store::Row> company;

    // A value of the header or of a line; empty where the local table lacks the
    // column (tables follow the server's dictionary).
    static QVariant field(const store::Row &row, QStringView column);
    QVariant header(QStringView column) const { return master ? field(*master, column) : QVariant(); }
    bool cancelled() const { return header(u"ID_Situacao").toInt() == 7; }
};

OrderReport loadOrderReport(store::Database &db, const QString &xref, const QString &companyCode,
                            MaterialOrdering ordering = MaterialOrdering::Lancamento);

} // namespace fv::printing
