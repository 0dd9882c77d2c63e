#pragma once

#include <QString>

namespace fv::orders {

// The orders list's in-memory filters: the "Tipo" menu (quotations, orders)
// and the "Situação" menu (cancelled, transmitted, not transmitted), each
// item a toggle. The texts are the list's filter as the menus build it.
struct OrdersListFilter {
    bool cotacoes = false, pedidos = false;
    bool cancelados = false, transmitidos = false, naoTransmitidos = false;

    QString filtroTipo() const; // "(ID_TipoLancamento = 10) OR (ID_TipoLancamento = 1)"
    QString filtro() const;     // "((ID_Situacao = 7) OR ...)"
    QString text() const;       // both joined by " AND ", or the one there is
    bool tipoDown() const { return cotacoes || pedidos; }
    bool situacaoDown() const { return cancelados || transmitidos || naoTransmitidos; }
    // Whether a row passes: a type and a situation the chosen items allow
    // (both menus must agree, whatever precedence the joined text suggests).
    bool accepts(int tipoLancamento, int situacao) const;
    bool operator==(const OrdersListFilter &) const = default;
};

} // namespace fv::orders
