/*
 * Each test picks a customer, seller, carrier, note, branch, entry type or price table through
 * OrderHeaderRules and reads the result back from the header that OrderEntryPresenter holds. The
 * fixture seeds the tables, opens a new order and then installs line hooks that record repricing
 * and table discounts in test fields. Questions and messages go through a scripted service, so an
 * answer is queued before the call that asks. Tests that add columns to the parameters or the
 * operation by SQL call create() again before relying on them, which leaves the open order in
 * place.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "lookups/lookupmodule.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "store/audit.h"
#include "support/orderfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;

namespace {

class OrderHeaderRulesTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::seedSalesOperation(*db);
        // The rows are chosen to tell sources apart: seller 002 has a discount of 5 while customer
        // 00002 has 7.5, and only 00003 lies outside MG. Table T01 has an item for class A alone,
        // so any other class finds no discount there.
        db->executeScript(uR"(
INSERT INTO parametros (filial, TabelaPrecosPorClasse) VALUES ('00', 'Sim');
INSERT INTO vendedor (Codigo, Nome, Ativo, Comissao, Desconto) VALUES ('001', 'Carlos', 'Sim', 3, 2), ('002', 'Beatriz', 'Sim', 4, 5);
INSERT INTO vendedorcodigos (Vendedor, VendedorExterno, Corretor) VALUES ('002', '002', '017');
INSERT INTO cp (codigo, nome, uf, SuspensaoIPI, tp_cliente, vendedor, desconto, CondicaoPagamento, formapgto, portador) VALUES
  ('00001', 'Mercearia Ana', 'MG', 'Não', 'R', '001', 1, '030', 'BOL', '001'),
  ('00002', 'Padaria Ouro', 'MG', 'Não', 'R', '002', 7.5, '060', 'DIN', '002'),
  ('00003', 'Mercado Rio', 'RJ', 'Não', 'R', '001', 0, '030', 'BOL', '001');
INSERT INTO transportadora (Codigo, Nome, CNPJ, CGF, Endereco, Cidade, UF) VALUES ('007', 'Rápido Sete', '11.111.111/0001-11', '123', 'Rua A, 1', 'Betim', 'MG');
INSERT INTO observacoes (Codigo, Descricao, Texto) VALUES ('001', 'Entrega', 'Entregar pela manhã');
INSERT INTO tabelaprecos (Codigo, Descricao, ValorMinimo) VALUES ('T01', 'Atacado', 100);
INSERT INTO tabelaprecositens (ID, Codigo, Classe, Desc1, Desc2, Desc3) VALUES (1, 'T01', 'A', 10, 5, 0);
)");
        entry.create();
        // A fatal failure inside SetUp keeps the test body from running, so no test goes on
        // without an open new order.
        ASSERT_EQ(entry.novo(), orders::OrderEntryPresenter::Focus::OperationType);
        rules.setLineHooks({[this] { ++repriced; },
                            [this](double desc1, int line) { tableDiscounts[line] = desc1; },
                            [](int line) { return line == 0 ? QStringLiteral("A") : QStringLiteral("B"); },
                            nullptr});
    }
    void addLine()
    {
        // The row goes straight into the document with only its code filled in. That is enough for
        // the rules to see that the order has lines, and no line logic runs on the way.
        store::Row line = orders::emptyRowOf(*db, "movimmater");
        line.setValue(u"codigo", "10001");
        entry.editableDocument().lines.append(line);
    }
    QString header(const char16_t *column) { return entry.document().header.text(QStringView(column)); }
    // The new order saved (no lines, nothing to pay) and browsed.
    void saveAndBrowse()
    {
        // The customer's terms overwrite the seller, the payment terms and the bearer, so whatever
        // a test put there before is gone afterwards: the bearer becomes 001. The assertions
        // return from this helper alone, and the calling test still goes on after a failure.
        ASSERT_TRUE(rules.trocaCliente("00001", "MG", "Não", "R"));
        ASSERT_EQ(entry.gravar(), orders::OrderEntryPresenter::Focus::Unchanged);
        ASSERT_EQ(entry.state(), orders::OrderEntryPresenter::State::Browsing) << messages.texts().join(" | ").toStdString();
        messages.clear();
    }

    // Declaration order matters: the database comes from the home, the audit and the presenter
    // refer to the database, and the rules refer to the presenter. Destruction runs the other way
    // round, so users go before what they use.
    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(test::orderEntryTables(
        {"vendedor", "vendedorcodigos", "transportadora", "observacoes", "tabelaprecos", "tabelaprecositens",
         "tabelaprecosvendedor", "codigotributarioipi"}));
    SessionSettings session = test::orderSession();
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    orders::OrderEntryPresenter entry{*db, messages, session, audit, nullptr};
    orders::OrderHeaderRules rules{*db, messages, entry};
    int repriced = 0;
    // Keyed by line index. A missing key reads as 0 unless value() is given a default, so tests
    // that expect a discount of 0 pass -1 to tell "reported as 0" from "never reported".
    QHash<int, double> tableDiscounts;
};

} // namespace

TEST_F(OrderHeaderRulesTest, ACustomerBringsSellerTermsAndCommission)
{
    ASSERT_TRUE(rules.trocaCliente("00002", "MG", "Não", "R"));
    EXPECT_EQ(header(u"CP"), "00002");
    EXPECT_EQ(header(u"Vendedor"), "002");
    EXPECT_EQ(entry.document().header.value(u"Desconto_Vendedor").toDouble(), 5); // the seller's own discount
    // The negotiation margin is the customer's own 7.5, not the seller's 5 checked just above.
    EXPECT_EQ(entry.document().header.value(u"Margem_Negociacao").toDouble(), 7.5);
    EXPECT_EQ(entry.document().header.value(u"Comissao").toDouble(), 4);
    // The broker is found through the seller's row in vendedorcodigos, where it is stored as the
    // text '017', hence the comparison as a number.
    EXPECT_EQ(entry.document().header.value(u"Corretor").toInt(), 17);
    EXPECT_EQ(header(u"CondicaoPagto") + header(u"FormaPagto") + header(u"Portador"), "060DIN002");
    EXPECT_TRUE(messages.texts().isEmpty());
}

// With lines present, a customer of another state asks twice; a "No" keeps everything.
TEST_F(OrderHeaderRulesTest, AnotherStateAsksBeforeRepricingTheLines)
{
    rules.trocaCliente("00001", "MG", "Não", "R");
    addLine();
    // This call also makes 00002 the current customer, which is the one the refused changes below
    // must leave in place.
    ASSERT_TRUE(rules.trocaCliente("00002", "MG", "Não", "R")); // same state and type: no question
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(repriced, 0);

    // The first pass answers "No" at once and sees one question. The second answers "Yes" and then
    // "No" and sees two. Both end with the old customer and no repricing.
    for (const bool first : {false, true}) {
        messages.clear();
        messages.answer(first);
        if (first)
            messages.answer(false); // "Tem certeza?"
        EXPECT_FALSE(rules.trocaCliente("00003", "RJ", "Não", "R"));
        EXPECT_EQ(header(u"CP"), "00002");
        EXPECT_EQ(repriced, 0);
        EXPECT_EQ(messages.texts().size(), first ? 2 : 1);
    }
    // Both questions need a "Yes" before the customer changes, and the lines are then repriced by
    // a single call of the hook, not one per question.
    messages.answer(true);
    messages.answer(true);
    ASSERT_TRUE(rules.trocaCliente("00003", "RJ", "Não", "R"));
    EXPECT_EQ(header(u"CP"), "00003");
    EXPECT_EQ(repriced, 1);
}

TEST_F(OrderHeaderRulesTest, TheDiscountTableFoldsItsThreeDiscountsPerClass)
{
    addLine();
    addLine();
    // Setting the field by itself only stores the code; tabelaMudou() then reads it and hands each
    // line its discount.
    entry.setHeaderValue("Tabela", "T01");
    rules.tabelaMudou();
    // The discounts apply one after another to what is left: 100 less 10% is 90, less 5% is 85.5,
    // less 0% stays 85.5, so the total discount is 14.5 and not 15.
    EXPECT_DOUBLE_EQ(tableDiscounts.value(0), 14.5);
    EXPECT_DOUBLE_EQ(tableDiscounts.value(1, -1), 0); // a class the table lacks: no discount

    // The table's minimum is 100. A subtotal of 50 is below it, while exactly 100 is not, so the
    // limit itself is accepted.
    entry.setHeaderValue("SubTotal", 50.0);
    EXPECT_TRUE(rules.abaixoDoValorMinimo());
    entry.setHeaderValue("SubTotal", 100.0);
    EXPECT_FALSE(rules.abaixoDoValorMinimo());
}

TEST_F(OrderHeaderRulesTest, CarrierNoteAndPlate)
{
    // A short code is filled with zeros to the stored width, so "7" finds carrier 007 and the
    // header keeps the full code.
    EXPECT_TRUE(rules.setTransportadora("7"));
    EXPECT_EQ(header(u"Transportadora"), "007");
    EXPECT_EQ(header(u"TrNome"), "Rápido Sete");
    EXPECT_EQ(header(u"TrCidade") + "/" + header(u"TrUF"), "Betim/MG");
    // An unknown carrier clears the code already in the header instead of leaving 007 there.
    EXPECT_FALSE(rules.setTransportadora("8"));
    EXPECT_EQ(messages.texts().last(), "Código da Transportadora não encontrado! Averigue.");
    EXPECT_EQ(header(u"Transportadora"), "");

    // An unknown note clears only its code, and the text the user wrote survives. A known one then
    // brings its stored text, which replaces what was written.
    entry.setHeaderValue("Obs_New", "Já escrita");
    EXPECT_FALSE(rules.setObservacao("9"));
    EXPECT_EQ(messages.texts().last(), "O código da Observação não existe.");
    EXPECT_EQ(header(u"Obs"), "");
    EXPECT_EQ(header(u"Obs_New"), "Já escrita");
    EXPECT_TRUE(rules.setObservacao("1"));
    EXPECT_EQ(header(u"Obs"), "001");
    EXPECT_EQ(header(u"Obs_New"), "Entregar pela manhã");

    // The accepted plate has three letters, a dash and four digits. A digit in the third place is
    // refused, and the message repeats the value as typed.
    EXPECT_TRUE(rules.placaValida("ABC-1234"));
    EXPECT_FALSE(rules.placaValida("AB1-1234"));
    EXPECT_EQ(messages.texts().last(), "O Valor digitado : AB1-1234 Não corresponde a um Placa Válida! Averigue.");
}

TEST_F(OrderHeaderRulesTest, AnExistingNoteIsKeptWhenTheUserSaysSo)
{
    // The fixture's parameters lack this column, so it is added and filled first. The create()
    // that follows makes the presenter work with the changed parameters.
    db->execute(u"ALTER TABLE parametros ADD UtilizaObsCFOP VARCHAR(3)");
    db->execute(u"UPDATE parametros SET UtilizaObsCFOP = 'Não'");
    entry.create();
    entry.setHeaderValue("Obs_New", "Já escrita");
    messages.answer(false);
    // The call succeeds although the user says "No": the answer only decides whether the existing
    // text is overwritten.
    EXPECT_TRUE(rules.setObservacao("001"));
    EXPECT_EQ(messages.texts(), QStringList{"Sobrescrever a observação existente?"});
    EXPECT_EQ(header(u"Obs_New"), "Já escrita");
}

// A new order may move to another branch and takes its parameters; a stored one keeps its branch.
TEST_F(OrderHeaderRulesTest, OnlyANewOrderChangesBranch)
{
    // Branch 01 has the opposite value of branch 00, so the parameter shows which branch's row is
    // in use.
    db->execute(u"INSERT INTO parametros (filial, TabelaPrecosPorClasse) VALUES ('01', 'Não')");
    ASSERT_EQ(entry.parameter("TabelaPrecosPorClasse"), "Sim");
    ASSERT_TRUE(rules.setFilial("01"));
    EXPECT_EQ(header(u"Filial"), "01");
    EXPECT_EQ(entry.parameter("TabelaPrecosPorClasse"), "Não");

    saveAndBrowse();
    // The refusal is silent and comes before any switch to editing, so the stored order is still
    // only browsed afterwards.
    EXPECT_FALSE(rules.setFilial("00"));
    EXPECT_EQ(header(u"Filial"), "01");
    EXPECT_EQ(entry.state(), orders::OrderEntryPresenter::State::Browsing);
    ASSERT_TRUE(entry.setHeaderValue("Obs_New", "x")); // editing a stored order is not inserting one
    EXPECT_FALSE(rules.setFilial("00"));
    EXPECT_EQ(header(u"Filial"), "01");
    EXPECT_TRUE(messages.texts().isEmpty());

    // The next order starts in the session's branch with its parameters.
    entry.naoGravar();
    ASSERT_EQ(entry.novo(), orders::OrderEntryPresenter::Focus::OperationType);
    EXPECT_EQ(header(u"Filial"), "00");
    EXPECT_EQ(entry.parameter("TabelaPrecosPorClasse"), "Sim");
}

// Choosing the entry type of a new order brings the sales operation's terms
// and the user's broker; a stored order only takes the type.
TEST_F(OrderHeaderRulesTest, TheEntryTypeOfANewOrderBringsTheOperationsTerms)
{
    // Before the dictionary brings the user's broker and the parameter: no broker, no consignment.
    ASSERT_TRUE(rules.setTipoLancamento(2));
    EXPECT_EQ(entry.document().header.value(u"ID_TipoLancamento").toInt(), 2);
    EXPECT_TRUE(entry.document().header.value(u"Corretor").isNull());
    EXPECT_EQ(header(u"Consignacao"), "False");
    EXPECT_EQ(header(u"TipoMov"), "010");

    // The updates have no WHERE clause, so every operation row has the same terms whichever one
    // the order uses. The new columns and values take effect with the create() below.
    db->executeScript(uR"(
ALTER TABLE tipooperacao ADD Action VARCHAR(10);
ALTER TABLE tipooperacao ADD portador VARCHAR(3);
UPDATE tipooperacao SET Action = 'Action12', portador = '341', Movimenta_Estoque = 'Sim', Tipo = 'E';
ALTER TABLE parametros ADD CalculaIPI_FreteSeguroDespesa VARCHAR(3);
UPDATE parametros SET CalculaIPI_FreteSeguroDespesa = 'Sim';
)");
    // Broker 23 differs from the 17 that belongs to seller 002, so the value in the header can
    // only be the user's.
    test::seedUserWithBroker(*db, 23);
    entry.create();
    // Emptied so that the "010" found afterwards must have been brought by setTipoLancamento and
    // is not left over.
    entry.setHeaderValue("TipoMov", "");
    ASSERT_TRUE(rules.setTipoLancamento(3));
    EXPECT_EQ(entry.document().header.value(u"ID_TipoLancamento").toInt(), 3);
    EXPECT_EQ(header(u"TipoMov"), "010");
    EXPECT_EQ(entry.document().header.value(u"Corretor").toInt(), 23);
    EXPECT_EQ(header(u"Movimenta_Estoque"), "Sim");
    EXPECT_EQ(header(u"Portador"), "341");
    EXPECT_EQ(header(u"Tipo"), "E");
    EXPECT_EQ(header(u"Consignacao"), "True");
    EXPECT_TRUE(messages.texts().isEmpty()); // this client grants every permission

    saveAndBrowse(); // the customer's terms replace the operation's bearer
    // The operation now differs from what the order was saved with. Copying its terms again would
    // show as 999 or S, but the stored order keeps 001 and E and takes only the new type.
    db->execute(u"UPDATE tipooperacao SET portador = '999', Tipo = 'S'");
    entry.create();
    ASSERT_TRUE(rules.setTipoLancamento(4));
    EXPECT_EQ(entry.state(), orders::OrderEntryPresenter::State::Editing);
    EXPECT_EQ(entry.document().header.value(u"ID_TipoLancamento").toInt(), 4);
    EXPECT_EQ(header(u"Portador"), "001");
    EXPECT_EQ(header(u"Tipo"), "E");

    // The order has unsaved edits, so closing it needs an answer. With nothing open, the rule has
    // no header to write to and returns false.
    messages.answer(true);
    ASSERT_TRUE(entry.queryClose());
    EXPECT_FALSE(rules.setTipoLancamento(1)); // no order open
}

// The entry type a new order starts with is a choice as well: its terms come
// with "Novo", and the customer's bearer replaces the operation's later.
TEST_F(OrderHeaderRulesTest, TheDefaultEntryTypeOfANewOrderBringsTheOperationsTerms)
{
    db->executeScript(uR"(
ALTER TABLE tipooperacao ADD portador VARCHAR(3);
UPDATE tipooperacao SET portador = '341', Movimenta_Estoque = 'True';
ALTER TABLE parametros ADD CalculaIPI_FreteSeguroDespesa VARCHAR(3);
UPDATE parametros SET CalculaIPI_FreteSeguroDespesa = 'Sim';
)");
    test::seedUserWithBroker(*db, 23);
    // The fixture's order was opened before these columns existed. It is dropped so that novo()
    // starts another one under the new terms.
    entry.naoGravar();
    entry.create();
    ASSERT_EQ(entry.novo(), orders::OrderEntryPresenter::Focus::OperationType);
    EXPECT_EQ(entry.document().header.value(u"ID_TipoLancamento").toInt(), 1);
    EXPECT_EQ(header(u"Movimenta_Estoque"), "True");
    EXPECT_EQ(header(u"Portador"), "341");
    EXPECT_EQ(header(u"Consignacao"), "True");
    // The script leaves Tipo alone, so S is the seeded operation's own direction.
    EXPECT_EQ(header(u"TipoMov") + header(u"Tipo"), "010S");
    EXPECT_EQ(entry.document().header.value(u"Corretor").toInt(), 23);

    saveAndBrowse();
    EXPECT_EQ(header(u"Portador"), "001");
    const QString xref = entry.document().xref();
    // Read from the table and not from the header, to show that both values reached the stored row
    // in the same text form.
    EXPECT_EQ(
        db->scalar(u"SELECT Movimenta_Estoque || '/' || Consignacao FROM movim WHERE xref = ?", {xref}).toString(),
        "True/True");
}

TEST_F(OrderHeaderRulesTest, TheDirectionReopensTheSituationLookups)
{
    // One code for entries and two for exits, so the size of the list alone tells which direction
    // the lookup was opened for.
    db->executeScript(uR"(
INSERT INTO codigotributarioipi VALUES ('00', 'E', 'Entrada com crédito', 'Sim'), ('50', 'S', 'Saída tributada', 'Sim'), ('53', 'S', 'Saída não tributada', 'Não');
)");
    lookups::LookupModule lookups(*db, session);
    // The model is asked for again on each call, because a change of direction may have reopened
    // it with other rows.
    const auto ipiCodes = [&] {
        QStringList codes;
        const lookups::LookupModel *model = lookups.model(Tabela::_CSTIPI_ES);
        for (int row = 0; row < model->rowCount(); ++row)
            codes << model->codeAt(row).toString();
        return codes;
    };
    EXPECT_TRUE(rules.setTipo("E")); // no lookups given: only the field
    EXPECT_EQ(header(u"Tipo"), "E");
    EXPECT_FALSE(lookups.isOpen(Tabela::_CSTIPI_ES));

    rules.setLookups(&lookups);
    ASSERT_TRUE(rules.setTipo("S"));
    EXPECT_EQ(header(u"Tipo"), "S");
    EXPECT_EQ(ipiCodes(), (QStringList{"50", "53"}));
    ASSERT_TRUE(rules.setTipo("E"));
    EXPECT_EQ(ipiCodes(), QStringList{"00"});
    EXPECT_FALSE(lookups.isOpen(Tabela::_CSTPIS_ES)); // its table is not here yet: empty, no failure

    // Only a known direction is taken; anything else leaves the previous one in the field.
    EXPECT_FALSE(rules.setTipo("X"));
    EXPECT_EQ(header(u"Tipo"), "E");
}

TEST_F(OrderHeaderRulesTest, SellerSegmentAndTable)
{
    // The operation may forbid changing the seller, but this client's permission lookup lets it through.
    for (const char *altera : {"", "Não"}) {
        SCOPED_TRACE(altera);
        // The first pass runs without the column at all, the second with the column set to forbid
        // the change. Both must let the seller through.
        if (*altera) {
            db->execute(u"ALTER TABLE tipooperacao ADD AlteraVendedorVendas VARCHAR(3)");
            db->execute(u"UPDATE tipooperacao SET AlteraVendedorVendas = ?", {QString::fromUtf8(altera)});
            entry.create();
            ASSERT_EQ(entry.operation("AlteraVendedorVendas"), "Não");
        }
        EXPECT_TRUE(rules.vendedorEditavel());
        // The commission is set to zero on each pass, so the 4 read below comes from this call and
        // not from the pass before.
        entry.setHeaderValue("Comissao", 0.0);
        ASSERT_TRUE(rules.setVendedor("002"));
        EXPECT_EQ(header(u"Vendedor"), "002");
        EXPECT_EQ(entry.document().header.value(u"Comissao").toDouble(), 4);
        EXPECT_EQ(entry.document().header.value(u"Corretor").toInt(), 17);
    }

    entry.setHeaderValue("Comissao", 0.0);
    ASSERT_TRUE(rules.setSegmento(3));
    EXPECT_EQ(entry.document().header.value(u"ID_Segmento").toInt(), 3);
    EXPECT_EQ(entry.document().header.value(u"Comissao").toDouble(), 4); // the seller's terms again

    // Unlike setting the field directly, setTabela both stores the code and passes the discounts
    // on, so the line has its 14.5 at once.
    addLine();
    ASSERT_TRUE(rules.setTabela("T01"));
    EXPECT_EQ(header(u"Tabela"), "T01");
    EXPECT_DOUBLE_EQ(tableDiscounts.value(0, -1), 14.5);

    messages.answer(true);
    ASSERT_TRUE(entry.queryClose());
    EXPECT_FALSE(rules.setVendedor("001"));
    EXPECT_FALSE(rules.setSegmento(2));
    EXPECT_FALSE(rules.setTabela("T01"));
}

TEST_F(OrderHeaderRulesTest, TheTablesOfTheSellerAndSegment)
{
    // The seller's tables of the order's segment (the segment is the table's own).
    entry.setHeaderValue("Vendedor", "002");
    entry.setHeaderValue("ID_Segmento", 2);
    // Seller 002 is linked to all three tables, but T03 belongs to segment 1 and drops out. T02 is
    // linked to seller 001 as well, so leaving out the seller filter would list it twice.
    db->executeScript(uR"(
DELETE FROM tabelaprecos;
INSERT INTO tabelaprecos (Codigo, Descricao, Percentual, ValorMinimo, ID_Segmento) VALUES ('T01', 'Atacado', 5, 100, 2), ('T02', 'Varejo', 3, 0, 2), ('T03', 'Outro', 0, 0, 1);
INSERT INTO tabelaprecosvendedor (Codigo, Vendedor) VALUES ('T01', '002'), ('T02', '002'), ('T03', '002'), ('T02', '001');
)");
    store::RowSet tables = rules.tabelas();
    EXPECT_EQ(tables.columns().names(), (QStringList{"Codigo", "Descricao", "Percentual", "ValorMinimo"}));
    QStringList codes;
    for (int row = 0; row < tables.size(); ++row)
        codes << tables.value(row, u"Codigo").toString();
    // Sorted here because the test does not depend on the order in which the tables are listed.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"T01", "T02"}));

    // A table not downloaded yet lists nothing and fails nothing.
    db->execute(u"DROP TABLE tabelaprecosvendedor");
    EXPECT_EQ(rules.tabelas().size(), 0);
}
