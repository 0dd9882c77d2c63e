#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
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
        ASSERT_EQ(entry.novo(), orders::OrderEntryPresenter::Focus::OperationType);
        rules.setLineHooks({[this] { ++repriced; },
                            [this](double desc1, int line) { tableDiscounts[line] = desc1; },
                            [](int line) { return line == 0 ? QStringLiteral("A") : QStringLiteral("B"); }});
    }
    void addLine()
    {
        store::Row line = orders::emptyRowOf(*db, "movimmater");
        line.setValue(u"codigo", "10001");
        entry.editableDocument().lines.append(line);
    }
    QString header(const char16_t *column) { return entry.document().header.text(QStringView(column)); }

    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(test::orderEntryTables(
        {"vendedor", "vendedorcodigos", "transportadora", "observacoes", "tabelaprecos", "tabelaprecositens"}));
    SessionSettings session = test::orderSession();
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    orders::OrderEntryPresenter entry{*db, messages, session, audit, nullptr};
    orders::OrderHeaderRules rules{*db, messages, entry};
    int repriced = 0;
    QHash<int, double> tableDiscounts;
};

} // namespace

TEST_F(OrderHeaderRulesTest, ACustomerBringsSellerTermsAndCommission)
{
    ASSERT_TRUE(rules.trocaCliente("00002", "MG", "Não", "R"));
    EXPECT_EQ(header(u"CP"), "00002");
    EXPECT_EQ(header(u"Vendedor"), "002");
    EXPECT_EQ(entry.document().header.value(u"Desconto_Vendedor").toDouble(), 5); // the seller's own discount
    EXPECT_EQ(entry.document().header.value(u"Margem_Negociacao").toDouble(), 7.5);
    EXPECT_EQ(entry.document().header.value(u"Comissao").toDouble(), 4);
    EXPECT_EQ(entry.document().header.value(u"Corretor").toInt(), 17);
    EXPECT_EQ(header(u"CondicaoPagto") + header(u"FormaPagto") + header(u"Portador"), "060DIN002");
    EXPECT_TRUE(messages.texts().isEmpty());
}

// With lines present, a customer of another state asks twice; a "No" keeps everything.
TEST_F(OrderHeaderRulesTest, AnotherStateAsksBeforeRepricingTheLines)
{
    rules.trocaCliente("00001", "MG", "Não", "R");
    addLine();
    ASSERT_TRUE(rules.trocaCliente("00002", "MG", "Não", "R")); // same state and type: no question
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(repriced, 0);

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
    messages.answer(true);
    messages.answer(true);
    ASSERT_TRUE(rules.trocaCliente("00003", "RJ", "Não", "R"));
    EXPECT_EQ(header(u"CP"), "00003");
    EXPECT_EQ(repriced, 1);
}

TEST_F(OrderHeaderRulesTest, TheDiscountTableFoldsItsThreeDiscountsPerClass)
{
    EXPECT_DOUBLE_EQ(orders::OrderHeaderRules::combinedDiscount(10, 5, 0), 14.5);
    addLine();
    addLine();
    entry.setHeaderValue("Tabela", "T01");
    rules.tabelaMudou();
    EXPECT_DOUBLE_EQ(tableDiscounts.value(0), 14.5);
    EXPECT_DOUBLE_EQ(tableDiscounts.value(1, -1), 0); // a class the table lacks: no discount

    entry.setHeaderValue("SubTotal", 50.0);
    EXPECT_TRUE(rules.abaixoDoValorMinimo());
    entry.setHeaderValue("SubTotal", 100.0);
    EXPECT_FALSE(rules.abaixoDoValorMinimo());
}

TEST_F(OrderHeaderRulesTest, CarrierNoteAndPlate)
{
    EXPECT_TRUE(rules.setTransportadora("7"));
    EXPECT_EQ(header(u"Transportadora"), "007");
    EXPECT_EQ(header(u"TrNome"), "Rápido Sete");
    EXPECT_EQ(header(u"TrCidade") + "/" + header(u"TrUF"), "Betim/MG");
    EXPECT_FALSE(rules.setTransportadora("8"));
    EXPECT_EQ(messages.texts().last(), "Código da Transportadora não encontrado! Averigue.");
    EXPECT_EQ(header(u"Transportadora"), "");

    entry.setHeaderValue("Obs_New", "Já escrita");
    EXPECT_FALSE(rules.setObservacao("9"));
    EXPECT_EQ(messages.texts().last(), "O código da Observação não existe.");
    EXPECT_EQ(header(u"Obs"), "");
    EXPECT_EQ(header(u"Obs_New"), "Já escrita");
    EXPECT_TRUE(rules.setObservacao("1"));
    EXPECT_EQ(header(u"Obs"), "001");
    EXPECT_EQ(header(u"Obs_New"), "Entregar pela manhã");

    EXPECT_TRUE(rules.placaValida("ABC-1234"));
    EXPECT_FALSE(rules.placaValida("AB1-1234"));
    EXPECT_EQ(messages.texts().last(), "O Valor digitado : AB1-1234 Não corresponde a um Placa Válida! Averigue.");
}

TEST_F(OrderHeaderRulesTest, AnExistingNoteIsKeptWhenTheUserSaysSo)
{
    db->execute(u"ALTER TABLE parametros ADD UtilizaObsCFOP VARCHAR(3)");
    db->execute(u"UPDATE parametros SET UtilizaObsCFOP = 'Não'");
    entry.create();
    entry.setHeaderValue("Obs_New", "Já escrita");
    messages.answer(false);
    EXPECT_TRUE(rules.setObservacao("001"));
    EXPECT_EQ(messages.texts(), QStringList{"Sobrescrever a observação existente?"});
    EXPECT_EQ(header(u"Obs_New"), "Já escrita");
}
