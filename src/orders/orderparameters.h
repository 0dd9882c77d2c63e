#pragma once

#include "store/row.h"

#include <QString>

namespace fv::orders {

// The branch parameters (`parametros`) and company facts the order rules read,
// each already reduced to the test the rules make of it.
struct OrderParameters {
    bool utilizaTabelaPrecos = false;       // "Sim"
    bool tabelaPrecosPorClasse = false;     // "Sim"
    bool calculaDesctoporValor = false;     // "Sim"
    bool icmsMateriaPrimaImportada = false; // "Sim"
    bool calculoIcmsStCargaLiquida = false; // "Sim"
    bool autoNumeracaoProdutos = false;     // "Sim"
    bool optIpi = false;                    // "Sim"
    bool optSupersimples = false;           // anything but "Não"
    bool qtdePorPesoDesligado = false;      // FormulaCalcQtdePorPesoTam "2"
    QString tipoDescontoLancamento;         // "S", "M", "G" or other
    int qtdeDigitosUnitario = 2;
    int qtdeDigitosMaterial = 0;
    QString companyUf;

    static OrderParameters fromRow(const store::Row &parametros, const QString &companyUf);
};

} // namespace fv::orders
