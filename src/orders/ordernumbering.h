#pragma once

#include "store/database.h"

#include <QString>
#include <QVariant>

namespace fv::orders {

// The arguments of an order key reservation (a new row of `auxmovim`).
struct Reservation {
    QString tipomov = QStringLiteral("010");
    QString tipo = QStringLiteral("S");
    QString filial;
    QString especie = QStringLiteral("PED");
    QString serie = QStringLiteral("VEN");
    QString nfiscal;
    QString seloserie; // empty is stored as NULL
    QString seloNumero;
    QString utilizaSerieSaida = QStringLiteral("False");
    QString sistema = QStringLiteral("E");
};

// Reserves a new order key: the new row's id padded with zeros to eight
// characters. Throws store::SqlError, having rolled back, on failure.
QString reservaNumeroPedido(store::Database &db, const Reservation &reservation);

// Gives a reservation back when its new order is abandoned.
void liberaNumeroPedido(store::Database &db, const QString &xref);

// The next document number of a branch, movement type and series: only
// numbered rows (Controle "I") count.
int getProxNFiscal(store::Database &db, const QString &filial, const QString &tipomov, const QString &serie);

// Marks the reservation numbered, inside the caller's save transaction.
struct Numbering {
    QString xref;
    QString nfiscal; // six digits
    QString especie;
    QString serie;
    QString utilizaSerieSaida;
};
void numeraLancamento(store::Database &db, const Numbering &numbering);

// A quotation becomes a sales order. Throws std::runtime_error with the
// user's text when the order is not there (exactly one row must change).
void aprovaCotacao(store::Database &db, const QString &xref);

} // namespace fv::orders
