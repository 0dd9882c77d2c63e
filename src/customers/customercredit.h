#pragma once

#include "customers/creditposition.h"

#include <QString>

#include <optional>

namespace fv::customers {

// The figures of the credit page ("Limite de Crédito", "Em Aberto", "Em Atraso",
// "Disponível"): the server's credit position and nothing else, so that a
// local value never sits beside the server's. Until the server answers, and
// for a figure it leaves out, a figure is zero.
struct CreditPageFigures {
    double limite = 0, emAberto = 0, emAtraso = 0, disponivel = 0;
    bool operator==(const CreditPageFigures &) const = default;
};
CreditPageFigures creditPageFigures(const std::optional<CreditFigures> &position);

// The caption of a customer column the server alone keeps (the credit
// columns, which every order carries to it); none for the columns a user types.
std::optional<QString> serverKeptCaption(const QString &column);

} // namespace fv::customers
