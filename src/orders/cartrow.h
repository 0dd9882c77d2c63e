#pragma once

#include "orders/materialline.h"
#include "orders/orderparameters.h"

#include <QString>

namespace fv::orders {

// What the order entry tells the product catalogue about the order before
// showing it (`mtGeral`): the customer, the operation, the stock flags, the
// order's discounts and price table, and the branch's parameters the cart
// prices its rows with.
struct CartContext {
    QString tipoCp;                        // aTipoCP: the customer's tp_cliente
    QString uf;                            // aUF: the customer's state
    QString cp;                            // aCP: the customer's code
    int tipoLanc = 1;                      // aTipoLanc: the order's ID_TipoLancamento
    bool suspensaoIpi = false;             // aSuspensaoIPI is anything but "Não"
    int qtdeDigitosQtde = 3;               // QtdeDigitosQtde (QtdeDigitosUnitario is in `parameters`)
    QString xref;                          // aXREF: the order's key
    QString filial = QStringLiteral("00"); // the order's branch and stock location: those of new rows
    QString local = QStringLiteral("01");
    QString tipo = QStringLiteral("S");                     // aTipo
    QString movimentaEstoque;                               // aMovimenta_Estoque
    QString permiteEstoqueNegativo = QStringLiteral("Sim"); // aPermiteEstoqueNegativo
    bool exibeEstoqueMaterial = false;                      // the operation type shows stock
    bool carrinhoAlterado = false;                          // changes not yet sent to the order
    double descCli = 0;                                     // the order's Margem_Negociacao
    double descVend = 0;                                    // the order's Desconto_Vendedor
    QString tabela;                                         // the cart's price table ("Tabela de Descontos")
    double tablePercentual = 0;                             // that table's Percentual, where tables do not go by class
    bool checaDescontoMaximo = false;                       // the permission lookup denies exceeding a row's maximum
    // QtdeDigitosUnitario, CalculoICMSSTCargaLiquida, CalculaDesctoporValor,
    // the price-table switches and the company's state.
    OrderParameters parameters;

    // The "Tabela de Descontos" drop-down is enabled only where prices go by class.
    bool tabelaPorClasse() const { return parameters.utilizaTabelaPrecos && parameters.tabelaPrecosPorClasse; }
};

enum class CartRowState { Unmodified, Modified, Inserted, Deleted };

// "Unmodified", "Modified", "Inserted" or "Deleted" (`Status2`).
QString cartRowStateText(CartRowState state);

// One product in the cart (`mtCarrinho`). A row loaded from the order has
// ID -1, -2, ...: its absolute value is the position of the order item it
// mirrors. Rows added in the catalogue count up from 1.
struct CartRow {
    int id = 0;
    QString xref;
    int item = -1;
    QString filial = QStringLiteral("00");
    QString local = QStringLiteral("01");
    QString codigo;
    QString descricao;
    QString classe;
    Nullable qtdePecas = 1.0;
    Nullable qtde;
    Nullable descCli = 0.0;   // Desc1%
    Nullable descVend = 0.0;  // Desc2%
    Nullable descMater = 0.0; // Desc3%, the order item's Desconto
    double desctoMaxDefault = 0;
    Nullable unitario;
    double prVendaDefault = 0;
    Nullable ipi;
    Nullable icms;
    double icmsst = 0;
    Nullable mva;
    QString cst; // origin
    QString codigoTributario;
    QString cstIpi;
    QString cstIcms; // cod_situacao_tributaria of codigoTributario
    bool calculaQtdePorPeso = false;
    double pesoL = 0;
    CartRowState state = CartRowState::Inserted;
};

// What the cart shows of a row beside its own fields.
struct CartFigures {
    int item = 1;               // CItem: the row's position
    double descTotal = 0;       // CDesc_Total
    double unitarioLiquido = 0; // CUnitarioLiquido
    QString statusDescontoMax;  // "N", "C" (above the row's maximum) or empty without the drop-down
    double total = 0;           // CTotal
    double valorIpi = 0;        // CValorIPI
    double valorIcms = 0;       // CValorICMS
    double valorIcmsSt = 0;     // CValorICMSST
    double totalImp = 0;        // CTotalImp
};

// The cart's footer and caption figures.
struct CartTotals {
    int count = 0;
    double total = 0;
    double valorIpi = 0;
    double valorIcms = 0;
    double valorIcmsSt = 0;
    double withTaxes() const { return total + valorIpi + valorIcmsSt; }
};

} // namespace fv::orders
