#pragma once

#include "store/database.h"

#include <QStringList>

namespace fv::test {

// The tables a priced material line reads, beside the order entry's own.
inline QStringList pricedProductTables()
{
    return QStringList{"empresas", "tipolancamento", "produto", "saldos", "uf", "basereduzitem",
                       "basepiscofins_itens", "codigotributario", "codigotributarioipi",
                       "codigotributariopiscofins", "tabelaprecos", "tabelaprecositens"};
}

// Branch "00" of company "010" in MG; three products for customers of type
// "R" in `uf` (ICMS 12 %, IPI 5 %, PIS 1,65 %, COFINS 7,6 %, maximum discount
// 10 %), with stock to spare; product 10009 is inactive.
inline void seedPricedProducts(store::Database &db, const QString &uf)
{
    db.executeScript(
        u"INSERT INTO parametros (filial, GeraIDNaIclusao, DoAuditoria, OptIPI, OptSupersimples, "
        u"TipoDescontoLancamento, QtdeDigitosUnitario, QtdeDigitosQtde) VALUES ('00', 'Sim', 'Não', 'Sim', 'Não', "
        u"'M', 2, 3);"
        u"INSERT INTO empresas (Codigo, filial, UF) VALUES ('010', '00', 'MG');"
        u"INSERT INTO tipolancamento VALUES (1, 'Pedido de Venda', 1, 'Sim');"
        u"INSERT INTO produto (codigo, descricao, unidade, pesoL, pesoB, ipi, precoVenda, desconto, comissao, "
        u"DefinicaoBC, DefinicaoPisCofins, CSTIPIDefault, UsaMateriaPrimaImportada, CalculaQtdePorPeso, Ativo, "
        u"TipoItem) VALUES "
        u"('10001', 'CAFE 500G', 'UN', 0.5, 0.55, 5, 20, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Sim', 'M'),"
        u"('10002', 'ACUCAR 1KG', 'UN', 1, 1.02, 5, 7.5, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Sim', 'M'),"
        u"('10003', 'OLEO 900ML', 'UN', 0.9, 0.95, 5, 12.34, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Sim', 'M'),"
        u"('10009', 'FARINHA', 'UN', 1, 1, 5, 5, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Não', 'M');"
        u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES ('10001', 100, 0), ('10002', 100, 0), "
        u"('10003', 100, 0);"
        u"INSERT INTO codigotributario VALUES ('00', 'Tributada', 'Sim', 'Não', 'Não', '101', '00');"
        u"INSERT INTO codigotributarioipi VALUES ('50', 'S', 'Saída tributada', 'Sim');"
        u"INSERT INTO codigotributariopiscofins VALUES ('01', '01', 'S', 'Tributável', 'Sim', 'Não');"
        u"INSERT INTO basepiscofins_itens VALUES (1, 'PC01', 1, 'R', '01', '01', 1.65, 7.6, 'P1', NULL);");
    db.execute(u"INSERT INTO uf (UF, Nome) VALUES (?, ?)", {uf, uf});
    // The CFOP of a sale within the company's state or to another one.
    db.execute(u"INSERT INTO basereduzitem VALUES (1, 'DEF01', 1, 'R', ?, '00', 100, ?, 0, 'A1', 12, NULL, 0, 0)",
               {uf, uf == u"MG" ? QStringLiteral("5102") : QStringLiteral("6102")});
}

} // namespace fv::test
