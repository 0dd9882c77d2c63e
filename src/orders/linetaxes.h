#pragma once

#include "orders/materialline.h"
#include "orders/orderparameters.h"

namespace fv::orders {

// The ICMS situations ("10", "60", "70") that carry ICMS-ST.
bool withIcmsSt(const QString &cstIcms);

// Computes the line's IPI, ICMS, ICMS-ST, PIS and COFINS and its totals with
// taxes into `figures`, whose price figures (total) are already computed.
// `customerUf` is the order's customer's state.
void computeTaxFigures(const MaterialLine &line, const OrderParameters &parameters, const QString &customerUf,
                       LineFigures &figures);

// Both steps: the line's whole set of figures.
LineFigures computeLine(const MaterialLine &line, const OrderParameters &parameters, const QString &customerUf);

} // namespace fv::orders
