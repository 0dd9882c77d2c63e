#pragma once

#include "common/result.h"
#include "orders/refusal.h"

#include <QDateTime>

#include <variant>
#include <vector>

namespace fv::orders {

// The payment condition's terms (`CondicaoPagto`).
struct PaymentCondition {
    double percentualEntrada = 0; // 100: a single payment
    int entradaDias = 0;
    int numeroParcelas = 0;
    double percentualParcelas = 0;
    int parcelasDias = 0;
};

// What the schedule is generated from.
struct ScheduleRequest {
    double total = 0;
    double valorIss = 0;
    bool reterIssFinan = false;
    QString formaPagto;
    QString condicaoPagto;
    QString portador;
    QDateTime emissao; // the moment the order was created
};

// One row of `movimdupls`.
struct Installment {
    int parcela = 0;
    double valor = 0;
    int dias = 0;
    QDateTime vencimento; // CVencimento: the issue moment plus the days
    QString portador;
    QString fpg;
};

// What the installments of an order add up to: its total, less its ISS when
// the ISS is withheld from what the customer pays.
double installmentsAmount(double total, double valorIss, bool reterIssFinan);

// The due moment `dias` days after the issue moment, and back.
QDateTime dueMoment(const QDateTime &emissao, int dias);
int daysBetween(const QDateTime &emissao, const QDateTime &vencimento);

// The refusals of "Criar Parcelas" before anything is replaced, in order.
std::optional<Refusal> scheduleRefusal(const ScheduleRequest &request);

// The new schedule (it replaces the old one): the amount is the order's total,
// less its ISS when that is withheld; the last installment takes exactly what
// the others left, so the schedule adds up to that amount.
std::vector<Installment> geraParcelas(const ScheduleRequest &request, const PaymentCondition &condition);

// A row added by hand: numbered after the highest existing installment, due
// in 30 days; its days are counted when it is posted.
Installment newInstallment(const ScheduleRequest &request, const std::vector<Installment> &existing);

// Before a row is posted: its days from its due moment, and the due moment
// again from the issue moment plus those days.
void settleInstallment(Installment &installment, const QDateTime &emissao);

} // namespace fv::orders
