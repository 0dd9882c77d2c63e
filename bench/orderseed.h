/*
 * Prepares the data, the login and the stock dialog that an order typed without a user needs.
 * seedOrderCatalogue has to run before an order is entered, since the codes typed later must
 * already exist; productCode gives both sides the same spelling of them. seededSession names the
 * company and branch that the seeding writes, so the two must change together.
 */
#pragma once

// A local database ready for order entry, shared by the benchmarks that type
// orders: the company in MG, customer 00001 in PE (ICMS-ST, IPI, PIS and
// COFINS on every line) and `products` materials coded 000000, 000001, ...
// with stock large enough that no quantity opens the stock dialog.
#include "common/sessionsettings.h"
#include "orders/stockmovement.h"
#include "store/database.h"
#include "store/localschema.h"
#include "store/transaction.h"

namespace fv::bench {

// Returns at once instead of waiting for a user, so a benchmark cannot hang here; shown tells how
// often it was asked for.
class SilentStockDialog : public orders::StockDialog {
public:
    void show(orders::StockMovementPresenter &) override { ++shown; }
    int shown = 0;
};

// The login the seeded file is entered under.
inline SessionSettings seededSession()
{
    // 010 and 00 match the empresas row, and 00 also matches the parametros row.
    SessionSettings session;
    session.empresaAtual = "010";
    session.filialAtual = "00";
    session.usuarioAtual = "BENCH";
    return session;
}

inline QString productCode(int i)
{
    // Pads with zeros to six places, so 42 becomes 000042. A longer number is kept whole, not cut.
    return QString::number(i).rightJustified(6, u'0');
}

inline void seedOrderCatalogue(store::Database &db, int products)
{
    // Creates only the tables still absent, so a database that already has some of them can be
    // passed in. Other kinds of schema object are skipped.
    for (const store::SchemaObject &object : store::localSchema())
        if (!object.base && !db.tableExists(object.table) && object.kind == u"table")
            db.execute(object.sql);
    // One transaction covers all the rows, so there is a single commit instead of one for each of
    // the two inserts per product.
    store::Transaction tx(db);
    // These rows find each other by code: products point to DEF01 and PC01, whose rows carry the
    // customer's type R, and DEF01 also the state PE. Changing one code alone breaks the chain.
    db.executeScript(
        u"INSERT INTO parametros (filial, GeraIDNaIclusao, OptIPI, OptSupersimples, TipoDescontoLancamento, "
        u"QtdeDigitosUnitario) VALUES ('00', 'Sim', 'Sim', 'Não', 'G', 4);"
        u"INSERT INTO empresas (Codigo, filial, UF) VALUES ('010', '00', 'MG');"
        u"INSERT INTO tipooperacao (Codigo, Descricao, Tipo, Local, Especie, Serie) VALUES "
        u"('010', 'Pedido de Venda', 'S', '01', 'PED', 'VEN');"
        u"INSERT INTO tipolancamento VALUES (1, 'Pedido de Venda', 1, 'Sim');"
        u"INSERT INTO cp (codigo, nome, uf, tp_cliente, SuspensaoIPI) VALUES ('00001', 'Mercearia Ana', 'PE', 'R', 'Não');"
        u"INSERT INTO basereduzitem VALUES (1, 'DEF01', 1, 'R', 'PE', '10', 100, '6403', 140, NULL, 12, NULL, 18, 0);"
        u"INSERT INTO basepiscofins_itens VALUES (1, 'PC01', 1, 'R', '01', '01', 1.65, 7.6, NULL, NULL);"
        u"INSERT INTO codigotributario VALUES ('10', 'Com ST', 'Sim', 'Sim', 'Não', '201', '10');"
        u"INSERT INTO codigotributarioipi VALUES ('50', 'S', 'Saída tributada', 'Sim');"
        u"INSERT INTO codigotributariopiscofins VALUES ('01', '01', 'S', 'Tributável', 'Sim', 'Não');");
    for (int i = 0; i < products; ++i) {
        const QString code = productCode(i);
        // Prices follow the same 13-step cycle as the bare order's lines: product 14 costs 11.37.
        db.execute(u"INSERT INTO produto (codigo, descricao, unidade, pesoL, pesoB, ipi, precoVenda, desconto, comissao, "
                   u"DefinicaoBC, DefinicaoPisCofins, CSTIPIDefault, UsaMateriaPrimaImportada, ipi_sobre_icms_st, "
                   u"CalculaQtdePorPeso, Ativo, TipoItem) VALUES (?, ?, 'UN', 1, 1.1, 5, ?, 10, 2, 'DEF01', 'PC01', "
                   u"'50', 'Não', 'True', 'Não', 'Sim', 'M')",
                   {code, QStringLiteral("PRODUTO %1").arg(i), 10.37 + i % 13});
        db.execute(u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES (?, 1000000, 0)", {code});
    }
    tx.commit();
}

} // namespace fv::bench
