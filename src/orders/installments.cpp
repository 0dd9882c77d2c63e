/*
 * Builds an order's payment schedule and keeps the days and due moment of its rows in step. The
 * caller asks scheduleRefusal first, since geraParcelas does not check the request again. Rows
 * edited by hand start from newInstallment and go through settleInstallment. Nothing is stored
 * here: the functions work on the values passed in.
 */
#include "orders/installments.h"

#include "common/money.h"

#include <algorithm>

namespace fv::orders {

QDateTime dueMoment(const QDateTime &emissao, int dias)
{
    return emissao.addDays(dias);
}

int daysBetween(const QDateTime &emissao, const QDateTime &vencimento)
{
    // Whole days of wall-clock time, the part day dropped, as day numbers with
    // a fraction count them (no zone: a summer-time hour changes nothing).
    qint64 days = emissao.date().daysTo(vencimento.date());
    // Drops the part day towards zero on either side: from the 10th at 15:00 to the 12th at 14:00
    // is 2 dates but 1 whole day, and back to the 8th at 16:00 is -1, not -2.
    if (days > 0 && vencimento.time() < emissao.time())
        --days;
    else if (days < 0 && vencimento.time() > emissao.time())
        ++days;
    return int(days);
}

std::optional<Refusal> scheduleRefusal(const ScheduleRequest &request)
{
    // The first failing test wins. The total is tested before any ISS is withheld, and its refusal
    // names no field.
    if (nearlyEqual(request.total, 0))
        return Refusal{QStringLiteral("O Valor Total do Lançamento é igual a R$ 0,00."), {}};
    if (request.formaPagto.trimmed().isEmpty())
        return Refusal{QStringLiteral("Campo Forma de Pagamento deve ser preenchido...!"), QStringLiteral("FormaPagto")};
    if (request.condicaoPagto.trimmed().isEmpty())
        return Refusal{QStringLiteral("Campo Condição de Pagamento deve ser preenchido...!"), QStringLiteral("CondicaoPagto")};
    if (request.portador.trimmed().isEmpty())
        return Refusal{QStringLiteral("Campo Portador deve ser preenchido...!"), QStringLiteral("Portador")};
    return std::nullopt;
}

double installmentsAmount(double total, double valorIss, bool reterIssFinan)
{
    return total - (reterIssFinan ? valorIss : 0);
}

std::vector<Installment> geraParcelas(const ScheduleRequest &request, const PaymentCondition &condition)
{
    const double amount = installmentsAmount(request.total, request.valorIss, request.reterIssFinan);
    std::vector<Installment> schedule;
    auto add = [&](int parcela, double valor, int dias) {
        schedule.push_back({parcela, valor, dias, dueMoment(request.emissao, dias), request.portador, request.formaPagto});
    };
    // Without an entry percentage the schedule stays empty, whatever the number of installments.
    if (nearlyEqual(condition.percentualEntrada, 0))
        return schedule;
    if (nearlyEqual(condition.percentualEntrada, 100)) {
        add(1, rnd2(amount), condition.entradaDias);
        return schedule;
    }
    add(1, rnd2(amount * condition.percentualEntrada / 100), condition.entradaDias);
    double given = schedule.front().valor;
    // The entry is row 1, so these rows number from 2. For 100.00 with 33.33% entry and two
    // installments of 33.33% every 30 days, the rows are 33.33, 33.33 and 100 - 66.66 = 33.34, the
    // last two due 30 and 60 days after the entry.
    for (int i = 1; i <= condition.numeroParcelas; ++i) {
        const int dias = i * condition.parcelasDias + condition.entradaDias;
        // The last takes what is left as it is, fractions of a cent included
        // (a withheld ISS may leave some), so the schedule adds up to the amount.
        const double valor =
            i < condition.numeroParcelas ? rnd2(amount * condition.percentualParcelas / 100) : amount - given;
        given = rnd2(given + valor); // whole cents so far: summed as decimals
        add(i + 1, valor, dias);
    }
    return schedule;
}

Installment newInstallment(const ScheduleRequest &request, const std::vector<Installment> &existing)
{
    int highest = 0;
    // Takes the highest number, not the row count, so a gap causes no duplicate: 1, 2 and 5 give
    // 6, and an empty schedule gives 1.
    for (const Installment &installment : existing)
        highest = std::max(highest, installment.parcela);
    return {highest + 1, 0, 0, dueMoment(request.emissao, 30), request.portador, request.formaPagto};
}

void settleInstallment(Installment &installment, const QDateTime &emissao)
{
    // The days come first because the due moment is rebuilt from them, which gives it the issue's
    // time of day: issued on the 1st at 10:00 and due on the 31st at 18:00 becomes 30 days, the
    // 31st at 10:00.
    installment.dias = daysBetween(emissao, installment.vencimento);
    installment.vencimento = dueMoment(emissao, installment.dias);
}

} // namespace fv::orders
