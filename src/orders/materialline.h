#pragma once

#include <QString>

#include <optional>

namespace fv::orders {

// A figure that may be NULL in the table; arithmetic reads NULL as 0, as the
// data set's fields do, while the checks before a post tell the two apart.
using Nullable = std::optional<double>;
inline double valueOf(const Nullable &figure)
{
    return figure.value_or(0.0);
}

// The figures of a material line computed from its prices, quantities, rates
// and shares of the order; they are stored in the line's columns when it is posted.
struct LineFigures {
    double totalBruto = 0;      // TotalBruto
    double total = 0;           // total
    double unitarioLiquido = 0; // UnitarioLiquido
    double descTotal = 0;       // compound discount %, not stored
    double pesoLT = 0;
    double pesoBT = 0;
    double baseIpi = 0;
    double valorIpi = 0;
    double baseIcms = 0;
    double valorIcms = 0;
    double baseIcmsSt = 0;
    double valorIcmsSt = 0;
    double adicionalIcmsSt = 0;
    double basePis = 0;
    double valorPis = 0;
    double baseCofins = 0;
    double valorCofins = 0;
    double totalImp = 0;          // total with ST and IPI, not stored
    double valorTributosItem = 0; // ValorTributosItem
    bool acimaDoDescontoMaximo = false; // CStatusDescontoMax "C": shown in red
};

// One material line of an order (`movimmater`, ItemSaida "M"): the columns the
// pricing and tax rules read.
struct MaterialLine {
    QString codigo;
    QString descricao;
    QString local;
    QString tipo = QStringLiteral("S"); // "S" outgoing, "E" incoming
    QString unidade;                    // the product's unit
    QString unidadeTeste = QStringLiteral("UN"); // the line's sale unit

    Nullable qtde;
    double qtdeSeparada = 0; // confirmed by the stock dialog
    double qtdePecas = 0;
    int qtdeItensPesados = 0;
    bool calculaQtdePorPeso = false;
    double pesoL = 0;
    double pesoB = 0;

    Nullable unitario;
    double prVendaDefault = 0;
    Nullable descCli;  // Desc1 %
    Nullable descVend; // Desc2 %
    Nullable desconto; // Desc3 %
    double desctoMaxDefault = 0;
    double percentualCusto = 0; // the line's maximum discount %

    // The line's shares of the order's discount, freight, insurance and expenses.
    double descontoItem = 0;
    double freteItem = 0;
    double seguroItem = 0;
    double outrosItem = 0;
    double outrosAcresimosItem = 0;
    double iiItem = 0;

    QString codigoTributario;
    QString cst; // origin
    QString cstIcms;
    QString csosn;
    QString cstIpi;
    QString cstPis;
    QString requerNatureza; // whether cstPis asks for a revenue nature: "Sim", "Não", or none
    QString cstCofins;
    QString cfopMater;
    QString naturezaReceitaPisCofins;
    Nullable icms;
    Nullable basereduzuf;
    Nullable ipi;
    Nullable aliqPis;
    Nullable aliqCofins;
    Nullable comissao;
    double icmsst = 0;
    double mvaIcmsSt = 0;
    bool ipiSobreIcmsSt = false; // "True"

    QString obsMateriaPrimaImportada;

    double valorSte = 0;
    double precoCusto = 0;

    LineFigures figures; // as last computed and stored
};

} // namespace fv::orders
