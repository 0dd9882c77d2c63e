#pragma once

#include "orders/materialline.h"
#include "orders/orderparameters.h"
#include "orders/serviceline.h"

#include <vector>

namespace fv::orders {

// The header figures of an order (`movim`) that its lines add up to, and the
// amounts entered for the whole order.
struct OrderHeader {
    QString customerUf;
    double frete = 0;
    double seguro = 0;
    double despesas = 0;
    double desconto = 0;

    double subTotal = 0;
    double subTotalBruto = 0;
    double baseIcms = 0;
    double valorIcms = 0;
    double baseIpi = 0;
    double valorIpi = 0;
    double baseIcmsSt = 0;
    double valorIcmsSt = 0; // the lines' additional ST
    double pis = 0;
    double cofins = 0;
    double valorTributos = 0;
    double pesoLT = 0;
    double pesoBT = 0;
    double qtdeTotal = 0;
    double qtdePecasTotal = 0;

    double totalServico = 0;
    double baseIss = 0;
    double valorIss = 0;

    double total = 0;
};

// An order being edited: its header and its lines, with the computations that
// keep them consistent. Each change costs time linear in the number of lines.
class Order {
public:
    explicit Order(OrderParameters parameters) : m_parameters(std::move(parameters)) {}

    const OrderParameters &parameters() const { return m_parameters; }
    OrderHeader header;
    std::vector<MaterialLine> lines;
    std::vector<ServiceLine> services;

    // A material line was added or changed: its figures are computed and
    // stored, the totals follow and the order's amounts are distributed again.
    void postLine(size_t index);
    void deleteLine(size_t index);
    void postService(size_t index);
    void deleteService(size_t index);
    // Freight, insurance, expenses or discount changed.
    void setAmounts(double frete, double seguro, double despesas, double desconto);

    // The distribution of the order's amounts over the lines and services,
    // and the order's total.
    void rateiaTotais();

private:
    void storeFigures(MaterialLine &line) const;
    void refreshMaterialTotals();
    void refreshServiceTotals();

    OrderParameters m_parameters;
};

} // namespace fv::orders
