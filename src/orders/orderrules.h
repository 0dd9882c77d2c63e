#pragma once

#include <QString>

#include <optional>

namespace fv::orders {

// The CFOP must fit the operation: abroad ("EX"), within the company's state,
// or interstate; tipo "S" outgoing or "E" incoming. The refusal text, if any.
std::optional<QString> validaCfop(const QString &cfop, const QString &uf, const QString &tipo,
                                  const QString &companyUf);

// The stock balance check's figures: what would be left after this line.
struct StockBalance {
    double saldoAtual = 0;
    double movimentado = 0; // already moved by the stored order
    double reservado = 0;
    double sumQtde = 0; // requested on the order's other lines
    double qtde = 0;    // requested on this line

    double saldo() const { return saldoAtual + movimentado; }
    double saldoFinal() const { return saldo() - sumQtde - qtde - reservado; }
    // The dialog is shown when the balance would go negative or when asked to.
    bool showDialog(bool always) const { return always || saldoFinal() < 0; }
};

} // namespace fv::orders
