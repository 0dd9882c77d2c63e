#pragma once

#include "orders/materialline.h"
#include "orders/orderparameters.h"

#include <optional>
#include <vector>

namespace fv::orders {

// Where a new line's discounts come from: the product, the order's discount
// table and its class item, and the order's own percentages.
struct DiscountSources {
    double productDesconto = 0;      // produto.Desconto
    double tablePercentual = 0;      // the order's discount table, Percentual
    double classDesc1 = 0;           // tabelaprecositens of the product's class
    double classDesc2 = 0;
    double classDesc3 = 0;
    double margemNegociacao = 0;     // order Margem_Negociacao
    double descontoVendedor = 0;     // order Desconto_Vendedor
};

// Sets PercentualCusto, DesctoMaxDefault, Desc1 and Desc2 of a line being added.
void applyDiscountSources(MaterialLine &line, const DiscountSources &sources, const OrderParameters &parameters);

// 100 - (100 - d1)(100 - d2)(100 - d3) / 10000.
double compoundDiscount(double d1, double d2, double d3);

// The unit price after Desc3, Desc1 and Desc2, rounded to `digits` decimals.
double netUnitPrice(const MaterialLine &line, int digits);

// The pieces rule: quantity and weights from the pieces entered.
void applyPieces(MaterialLine &line, const OrderParameters &parameters);

// The quantity the order's other lines ask of the same product and location.
double quantityOnOtherLines(const std::vector<MaterialLine> &lines, size_t index);

// The stock dialog's answer: no quantity clears quantity and pieces.
void applyStockAnswer(MaterialLine &line, double qtde, double qtdePecas);

// Computes the line's prices, totals and weights (not its taxes) into `figures`.
void computePriceFigures(const MaterialLine &line, const OrderParameters &parameters, LineFigures &figures);

// The maximum-discount check before a post: the refusal text, if any.
// `granted` is the permission lookup's answer that skips the check.
std::optional<QString> validaDescontoMaximo(const MaterialLine &line, const LineFigures &figures,
                                            const OrderParameters &parameters, bool granted);

// The line's share of the order's subtotal and its profitability.
double percentTotal(const LineFigures &figures, double subTotal);
double lucratividade(const MaterialLine &line, const LineFigures &figures, double subTotal);

} // namespace fv::orders
