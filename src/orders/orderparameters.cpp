/*
 * Turns one row of branch parameters into typed settings, so the order rules need not compare
 * texts. Each column is read through a helper that accepts its absence, and the defaults are
 * settled here.
 */
#include "orders/orderparameters.h"

namespace fv::orders {

namespace {

// Exact match: "sim" or "SIM" counts as false, and so does an absent column.
bool isSim(const store::Row &row, QStringView column)
{
    return row.columns().contains(column) && row.text(column) == u"Sim";
}

QString textOf(const store::Row &row, QStringView column)
{
    return row.columns().contains(column) ? row.text(column) : QString();
}

} // namespace

OrderParameters OrderParameters::fromRow(const store::Row &parametros, const QString &companyUf)
{
    OrderParameters p;
    p.utilizaTabelaPrecos = isSim(parametros, u"UtilizaTabelaPrecos");
    p.tabelaPrecosPorClasse = isSim(parametros, u"TabelaPrecosPorClasse");
    p.calculaDesctoporValor = isSim(parametros, u"CalculaDesctoporValor");
    p.icmsMateriaPrimaImportada = isSim(parametros, u"ICMSMateriaPrimaImportada");
    p.calculoIcmsStCargaLiquida = isSim(parametros, u"CalculoICMSSTCargaLiquida");
    p.autoNumeracaoProdutos = isSim(parametros, u"AutoNumeracaoProdutos");
    p.optIpi = isSim(parametros, u"OptIPI");
    // The reverse test: an absent or empty column gives true, although the struct's own default is
    // false.
    p.optSupersimples = textOf(parametros, u"OptSupersimples") != u"Não";
    p.qtdePorPesoDesligado = textOf(parametros, u"FormulaCalcQtdePorPesoTam") == u"2";
    p.tipoDescontoLancamento = textOf(parametros, u"TipoDescontoLancamento");
    const QString unitDigits = textOf(parametros, u"QtdeDigitosUnitario");
    // Empty means 2 digits, but a stored "0" stays 0.
    p.qtdeDigitosUnitario = unitDigits.isEmpty() ? 2 : unitDigits.toInt();
    p.qtdeDigitosMaterial = textOf(parametros, u"QtdeDigitosMaterial").toInt();
    p.companyUf = companyUf;
    return p;
}

} // namespace fv::orders
