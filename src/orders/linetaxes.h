#pragma once

#include "orders/materialline.h"
#include "orders/orderparameters.h"

namespace fv::orders {

// Computes the line's IPI, ICMS, ICMS-ST, PIS and COFINS and its totals with
// taxes into `figures`, whose price figures (total) are already computed.
// `customerUf` is the order's customer's state.
void computeTaxFigures(const MaterialLine &line, const OrderParameters &parameters, const QString &customerUf,
                       LineFigures &figures);

// Both steps: the line's whole set of figures.
LineFigures computeLine(const MaterialLine &line, const OrderParameters &parameters, const QString &customerUf);

} // namespace fv::orders
