/*
 * Exercises the item lines of an order from end to end: codes are typed into lines, the lines are
 * priced from database rows, the header adds them up, and the order is saved and read back. The
 * fixtures seed the database and start an order for one customer. The tests then act through the
 * items presenter, its grid model or the header rules, and read the outcome from the shared order
 * document, the scripted messages and dialog, or SQL. An outcome that tests false means the change
 * was taken; otherwise it carries the refusal. The customer must be chosen before the first code,
 * because its state and type decide the taxes.
 */
#include "common/money.h"
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderitemsmodel.h"
#include "orders/orderitemspresenter.h"
#include "orders/orderrules.h"
#include "store/audit.h"
#include "support/orderfixture.h"
#include "support/testhome.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::orders;
using Kind = ScriptedMessageService::Kind;

namespace {

using test::ScriptedStockDialog;

// Starts every test from the same unsaved order: customer 00001 chosen, no lines yet, no messages
// pending. Tests that change parameters or operation rows afterwards have to start another order
// or call items.reload() before they rely on the new values.
class OrderItemsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // These keys select the seeded rows: branch 00 owns the parameters and company 010 lies in
        // MG. With the customer in RJ the sale crosses a state border, which is why the seeded tax
        // definition carries CFOP 6102 and the lines are expected to show it.
        session.filialAtual = "00";
        session.empresaAtual = "010";
        session.usuarioAtual = "BRUNO";
        // Three products taxed with ICMS 12 % and IPI 5 % for a customer in RJ,
        // one inactive; plenty of stock of each.
        db->executeScript(
            u"INSERT INTO parametros (filial, GeraIDNaIclusao, DoAuditoria, OptIPI, OptSupersimples, "
            u"TipoDescontoLancamento, QtdeDigitosUnitario, QtdeDigitosQtde) VALUES ('00', 'Sim', 'Não', 'Sim', 'Não', "
            u"'M', 2, 3);"
            u"INSERT INTO empresas (Codigo, filial, UF) VALUES ('010', '00', 'MG');"
            u"INSERT INTO tipooperacao (Codigo, Descricao, Tipo, Local, Especie, Serie) VALUES "
            u"('010', 'Pedido de Venda', 'S', '01', 'PED', 'VEN');"
            u"INSERT INTO tipolancamento VALUES (1, 'Pedido de Venda', 1, 'Sim');"
            u"INSERT INTO cp (codigo, nome, apelido, uf, tp_cliente, SuspensaoIPI) VALUES "
            u"('00001', 'Mercearia Ana', 'Ana', 'RJ', 'R', 'Não');"
            u"INSERT INTO produto (codigo, descricao, unidade, pesoL, pesoB, ipi, precoVenda, desconto, comissao, "
            u"DefinicaoBC, DefinicaoPisCofins, CSTIPIDefault, UsaMateriaPrimaImportada, CalculaQtdePorPeso, Ativo, "
            u"TipoItem, Nro_FCI) VALUES "
            u"('10001', 'CAFE 500G', 'UN', 0.5, 0.55, 5, 20, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Sim', 'M', "
            u"'F-1'),"
            u"('10002', 'ACUCAR 1KG', 'UN', 1, 1.02, 5, 7.5, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Sim', 'M', "
            u"NULL),"
            u"('10003', 'OLEO 900ML', 'UN', 0.9, 0.95, 5, 12.34, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Sim', "
            u"'M', NULL),"
            u"('10009', 'FARINHA', 'UN', 1, 1, 5, 5, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Não', 'M', NULL);"
            u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES ('10001', 100, 0), ('10002', 100, 0), "
            u"('10003', 100, 0);"
            u"INSERT INTO uf VALUES ('RJ', 'Rio de Janeiro', '33', 20);"
            u"INSERT INTO basereduzitem VALUES (1, 'DEF01', 1, 'R', 'RJ', '00', 100, '6102', 0, 'A1', 12, NULL, 0, 0);"
            u"INSERT INTO basepiscofins_itens VALUES (1, 'PC01', 1, 'R', '01', '01', 1.65, 7.6, 'P1', NULL);"
            u"INSERT INTO codigotributario VALUES ('00', 'Tributada', 'Sim', 'Não', 'Não', '101', '00');"
            u"INSERT INTO codigotributarioipi VALUES ('50', 'S', 'Saída tributada', 'Sim');"
            u"INSERT INTO codigotributariopiscofins VALUES ('01', '01', 'S', 'Tributável', 'Sim', 'Não');");
        // The presenters are members, so they were constructed before any of the rows above
        // existed; the order is begun only once the data is there. A failing ASSERT here is fatal
        // to the set-up, and the test body is then skipped instead of running on a half-prepared
        // order.
        entry.create();
        ASSERT_EQ(entry.novo(), OrderEntryPresenter::Focus::OperationType);
        ASSERT_TRUE(entry.setHeaderValue("CP", "00001"));
        // Tests compare the whole list of messages, so whatever starting the order may have shown
        // is dropped here and the list begins empty.
        messages.clear();
    }

    // A new line with a product typed into it; its index.
    int enter(const QString &code)
    {
        // addLine() gives a negative index when it refuses a line, and setCodigo() gives an
        // outcome that is false when the code was taken. Both are EXPECTs, not ASSERTs, because
        // this helper returns a value and a fatal assertion may only be used in a function
        // returning void.
        const int line = items.addLine();
        EXPECT_GE(line, 0);
        EXPECT_FALSE(items.setCodigo(line, code)) << messages.texts().join(" | ").toStdString();
        return line;
    }

    // The header's total as the order rules add it up.
    double headerTotal() { return entry.document().header.value(u"Total").toDouble(); }

    // The order saved with one installment of its whole total; its key.
    QString saveWithOneInstallment()
    {
        // The installment's Valor is read from the header at this moment, so the lines must have
        // their final quantities, discounts and amounts before the helper is called. A later edit
        // would leave the installment at the old total.
        store::Row installment = emptyRowOf(*db, "movimdupls");
        for (const auto &[column, value] :
             std::initializer_list<std::pair<const char16_t *, QVariant>>{{u"parcela", 1},
                                                                          {u"Valor", headerTotal()},
                                                                          {u"Dias", 30},
                                                                          {u"Vencimento", "2027-01-13"},
                                                                          {u"VencOriginal", "2027-01-13"}})
            installment.setValue(column, value);
        entry.editableDocument().installments = {installment};
        // gravar() reports success by leaving the focus unchanged. The stored flag is checked as
        // well, with the collected messages printed on failure, and the key is read only after the
        // save.
        EXPECT_EQ(entry.gravar(), OrderEntryPresenter::Focus::Unchanged);
        EXPECT_TRUE(entry.document().stored) << messages.texts().join(" | ").toStdString();
        return entry.document().xref();
    }

    // The declaration order of these members matters: each one takes references to members above
    // it, and C++ constructs them from top to bottom and destroys them in reverse. Moving db or
    // messages below entry or items would hand out references to objects not yet constructed.
    test::TestHome home;
    // The list covers the tables the save writes to as well as the look-ups the seeding fills. A
    // test that inserts into or queries another table has to add its name here first.
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables({"movim",
                                                                         "movimmater",
                                                                         "movimdupls",
                                                                         "movimocorrencia",
                                                                         "auxmovim",
                                                                         "parametros",
                                                                         "empresas",
                                                                         "tipooperacao",
                                                                         "tipolancamento",
                                                                         "cp",
                                                                         "produto",
                                                                         "saldos",
                                                                         "uf",
                                                                         "basereduzitem",
                                                                         "basepiscofins_itens",
                                                                         "codigotributario",
                                                                         "codigotributarioipi",
                                                                         "codigotributariopiscofins",
                                                                         "tabelaprecos",
                                                                         "tabelaprecositens",
                                                                         "cfop",
                                                                         "auxgrid2"});
    SessionSettings session;
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    OrderEntryPresenter entry{*db, messages, session, audit, nullptr};
    ScriptedStockDialog stockDialog;
    // Works on the order that entry holds and keeps no separate total: after an edit through
    // items, the tests read the new sums from entry.document().header.
    OrderItemsPresenter items{entry, *db, messages, session, stockDialog};
};

// The header rules working on the lines through the hooks this presenter gives them.
class OrderItemsHeaderHooksTest : public OrderItemsTest {
protected:
    void SetUp() override
    {
        // GoogleTest does not chain an overridden SetUp, so the base one is called by hand, and
        // first: it creates the order whose lines the rules will handle and the definition DEF01
        // that gets a second row for SP here. Of the products only 10001 and 10002 receive a
        // class, and table T01 has a row for class A alone, so class B stands for the case of no
        // discount found.
        OrderItemsTest::SetUp();
        // A second customer in SP, where the products' ICMS definition asks 7 %,
        // and a third one in RJ like the first.
        db->executeScript(
            u"INSERT INTO cp (codigo, nome, apelido, uf, tp_cliente, SuspensaoIPI) VALUES "
            u"('00002', 'Padaria Sol', 'Sol', 'SP', 'R', 'Não'), ('00003', 'Mercado Rio', 'Rio', 'RJ', 'R', 'Não');"
            u"INSERT INTO uf VALUES ('SP', 'São Paulo', '35', 18);"
            u"INSERT INTO basereduzitem VALUES (2, 'DEF01', 1, 'R', 'SP', '00', 100, '6102', 0, 'A2', 7, NULL, 0, 0);"
            u"UPDATE produto SET Classe = 'A' WHERE codigo = '10001';"
            u"UPDATE produto SET Classe = 'B' WHERE codigo = '10002';"
            u"INSERT INTO tabelaprecos (Codigo, Descricao) VALUES ('T01', 'Atacado'), ('T02', 'Varejo');"
            u"INSERT INTO tabelaprecositens (ID, Codigo, Classe, Desc1, Desc2, Desc3) VALUES (1, 'T01', 'A', 10, 5, 0);");
        // Connects the two sides: rules changes the header of entry, and through these hooks it
        // reaches the lines held by items. A test that changes the customer or the discount table
        // through rules expects the lines to follow because of this call.
        rules.setLineHooks(items.headerHooks());
    }

    orders::OrderHeaderRules rules{*db, messages, entry};
};

} // namespace

TEST_F(OrderItemsTest, ThreeCodesMakeThreePricedLinesAndTheTotalFollows)
{
    // Each code brings a quantity of 1, so the line total equals the seeded sale price. IPI is 5 %
    // of it rounded to cents per line: 7.5 gives 0.375, stored as 0.38, and 12.34 gives 0.617,
    // stored as 0.62.
    enter("10001");
    enter("10002");
    enter("10003");
    ASSERT_EQ(items.lineCount(), 3);
    EXPECT_EQ(stockDialog.shown, 3); // a code typed in "Código" shows the stock dialog for its line

    const struct {
        QString codigo, descricao;
        double total, valorIpi;
    } expected[] = {
        {"10001", "CAFE 500G", 20, 1.00}, {"10002", "ACUCAR 1KG", 7.5, 0.38}, {"10003", "OLEO 900ML", 12.34, 0.62}};
    for (int i = 0; i < 3; ++i) {
        const MaterialLine &line = items.line(i);
        EXPECT_EQ(line.codigo, expected[i].codigo);
        EXPECT_EQ(line.descricao, expected[i].descricao);
        EXPECT_DOUBLE_EQ(valueOf(line.qtde), 1);
        EXPECT_DOUBLE_EQ(line.figures.total, expected[i].total);
        EXPECT_DOUBLE_EQ(line.figures.valorIpi, expected[i].valorIpi);
        // The row holds what a post stores, and the product's columns the line struct does not carry.
        const store::Row &row = items.row(i);
        EXPECT_DOUBLE_EQ(row.value(u"total").toDouble(), expected[i].total);
        EXPECT_DOUBLE_EQ(row.value(u"valoripi").toDouble(), expected[i].valorIpi);
        EXPECT_EQ(row.text(u"CFOP_Mater"), "6102");
        EXPECT_EQ(row.text(u"local"), "01");
        EXPECT_EQ(row.text(u"ItemSaida"), "M");
        EXPECT_EQ(row.text(u"Obs_ICM"), "A1");
        EXPECT_EQ(row.text(u"Obs_PIS"), "P1");
        EXPECT_FALSE(row.text(u"data").isEmpty());
    }
    EXPECT_EQ(items.row(0).text(u"Nro_FCI_mm"), "F-1");
    const store::Row &h = entry.document().header;
    // The header adds up the rounded line values: 20 + 7.5 + 12.34 = 39.84, and 1.00 + 0.38 + 0.62
    // = 2.00 of IPI. Taking 5 % of the subtotal instead would give 1.992, or 1.99, and the order
    // would differ by a cent from its own lines.
    EXPECT_DOUBLE_EQ(h.value(u"SubTotal").toDouble(), 39.84);
    EXPECT_DOUBLE_EQ(h.value(u"ValorIPI").toDouble(), 2.00);
    EXPECT_DOUBLE_EQ(headerTotal(), 41.84);
    EXPECT_DOUBLE_EQ(h.value(u"QtdeTotal").toDouble(), 3);

    // The same product on a second line is refused, and the line stays empty.
    const int again = items.addLine();
    // The duplicate check looks at the lines of this order, so a test that wants the same product
    // again has to start a new order, as the loops further down do.
    EXPECT_EQ(items.setCodigo(again, "10002")->message, "Material já lançado, averigue!");
    EXPECT_TRUE(items.line(again).codigo.isEmpty());
    // Only one empty line at a time: adding again gives the same one.
    EXPECT_EQ(items.addLine(), again);
}

TEST_F(OrderItemsTest, RefusedCodesLeaveTheLineEmpty)
{
    const struct {
        QString code;
        QString message;
        Kind kind;
        MaterialRefusal::Then then;
    } cases[] = {
        {"99999", "Código \"99999\" não encontrado! Averigue.", Kind::Error, MaterialRefusal::Then::MaterialsGrid},
        {"10009", "Este código de Produto não pode ser utilizado. Está INATIVO!", Kind::Information,
         MaterialRefusal::Then::Abort},
    };
    // One line serves both cases, which works only because a refused code leaves it empty again.
    // The messages are cleared on each pass so that exactly one box per refusal can be asserted.
    const int line = items.addLine();
    for (const auto &c : cases) {
        messages.clear();
        const ItemOutcome refusal = items.setCodigo(line, c.code);
        ASSERT_TRUE(refusal) << c.code.toStdString();
        EXPECT_EQ(refusal->message, c.message);
        EXPECT_EQ(refusal->then, c.then);
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.shown()[0].kind, c.kind);
        EXPECT_EQ(messages.shown()[0].text, c.message);
        EXPECT_TRUE(items.line(line).codigo.isEmpty());
        EXPECT_TRUE(items.row(line).text(u"codigo").isEmpty());
        EXPECT_DOUBLE_EQ(items.row(line).value(u"unitario").toDouble(), 0);
    }
    // Both codes were turned down before the stock dialog came up; a dialog for a product that
    // cannot be used would ask the user for a quantity in vain.
    EXPECT_EQ(stockDialog.shown, 0);

    // A customer without a type sends the user to the first tab.
    db->execute(u"UPDATE cp SET tp_cliente = NULL");
    // The customer was chosen in the set-up, before its type was removed from the table. The
    // refusal therefore shows that setCodigo() reads the customer's row when a code is typed and
    // does not rely on what was known when the customer was entered. It applies although 10001
    // itself is a valid, active product.
    const ItemOutcome noType = items.setCodigo(line, "10001");
    ASSERT_TRUE(noType);
    EXPECT_EQ(noType->message, "Selecione corretamente o Destinatário. Averigue!");
    EXPECT_EQ(noType->then, MaterialRefusal::Then::FirstTab);
}

TEST_F(OrderItemsTest, EditsRecomputeTheLineAndTheOrder)
{
    enter("10001");
    enter("10002");
    enter("10003");

    // The quantity changes the line's total and its IPI, and both reach the header: 3 × 20 = 60
    // with 3.00 of IPI, while the other two lines keep 7.5 + 0.38 and 12.34 + 0.62. The order
    // comes to 83.84.
    ASSERT_FALSE(items.setQtde(0, 3));
    EXPECT_DOUBLE_EQ(items.line(0).figures.total, 60);
    EXPECT_DOUBLE_EQ(items.row(0).value(u"Qtde").toDouble(), 3);
    EXPECT_DOUBLE_EQ(headerTotal(), 60 + 7.5 + 12.34 + 3 + 0.38 + 0.62);

    ASSERT_FALSE(items.setQtde(1, QStringLiteral("2,5"))); // typed the Brazilian way
    EXPECT_DOUBLE_EQ(items.line(1).figures.total, 18.75);

    // Desc1 10 and Desc2 5 leave 85.5 % of the price.
    ASSERT_FALSE(items.setDescCli(2, 10));
    // The two discounts are applied one after the other, not added: 0.90 × 0.95 = 0.855. A plain
    // sum of 15 % would give 12.34 × 0.85 = 10.49, so the figure expected here tells the two ways
    // apart.
    ASSERT_FALSE(items.setDescVend(2, 5));
    EXPECT_DOUBLE_EQ(items.line(2).figures.unitarioLiquido, 10.55); // 12.34 x 0.855 = 10.5507
    EXPECT_DOUBLE_EQ(items.row(2).value(u"UnitarioLiquido").toDouble(), 10.55);
    EXPECT_DOUBLE_EQ(items.row(2).value(u"desc_vend").toDouble(), 5);

    // The new price works on the quantity of 3 set earlier, giving 75. The subtotal below then
    // uses net line values, with the third line counted at 10.55 after its discounts and not at
    // its list price of 12.34.
    ASSERT_FALSE(items.setUnitario(0, 25));
    EXPECT_DOUBLE_EQ(items.line(0).figures.total, 75);
    EXPECT_DOUBLE_EQ(entry.document().header.value(u"SubTotal").toDouble(), 75 + 18.75 + 10.55);

    // Bad input is refused with a message and changes nothing.
    const struct {
        QVariant value;
        QString message;
    } bad[] = {
        {QStringLiteral("abc"), "\"abc\" não é um número válido."},
        {-1, "O Campo QTDE não pode ser nulo."},
        {1e12, "O valor informado está fora do limite permitido."},
        {QVariant(), "Informe um número."},
    };
    // The four inputs fail for different reasons: text that is no number, a negative number, a
    // number beyond the limit, and no value at all. In each case the refusal is returned and also
    // shown once with the same text, and both the line and its row keep the 3 from before, so the
    // two copies cannot drift apart.
    for (const auto &b : bad) {
        messages.clear();
        const ItemOutcome refusal = items.setQtde(0, b.value);
        ASSERT_TRUE(refusal) << b.message.toStdString();
        EXPECT_EQ(refusal->message, b.message);
        EXPECT_EQ(messages.texts(), QStringList{b.message});
        EXPECT_DOUBLE_EQ(valueOf(items.line(0).qtde), 3);
        EXPECT_DOUBLE_EQ(items.row(0).value(u"Qtde").toDouble(), 3);
    }
    EXPECT_EQ(items.setDesconto(0, 101)->message, "O desconto não pode passar de 100 %.");
    EXPECT_EQ(items.setDesconto(0, -2)->message, "O Campo DESCONTO não pode ser nulo.");
}

TEST_F(OrderItemsTest, DiscountAboveTheMaximumIsRefusedWhereChecked)
{
    enter("10001");
    // The limit compared against is the product's own desconto column, 10 for this product. The
    // check is a switch on the presenter: the same 15 % is refused while it is on and taken once
    // it is off, which leaves 20 × 0.85 = 17.
    items.setMaximumDiscountChecked(true);
    const ItemOutcome refusal = items.setDesconto(0, 15);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, "O Valor do desconto é maior que o permitido para este item.\r\n"
                                "10001-CAFE 500G - Desconto Máximo = 10 %");
    // A refused discount is not cut down to the maximum. The line stays at 0 % and at its full
    // price of 20 until a permitted value is given.
    EXPECT_DOUBLE_EQ(valueOf(items.line(0).desconto), 0);
    EXPECT_DOUBLE_EQ(items.line(0).figures.total, 20);

    ASSERT_FALSE(items.setDesconto(0, 10)); // the maximum itself is allowed
    EXPECT_DOUBLE_EQ(items.line(0).figures.total, 18);

    // With the permission lookup granting, as this client's does, nothing is checked.
    items.setMaximumDiscountChecked(false);
    ASSERT_FALSE(items.setDesconto(0, 15));
    EXPECT_DOUBLE_EQ(items.line(0).figures.total, 17);
}

// The maximum in the refusal reads as the user writes numbers.
TEST_F(OrderItemsTest, TheMaximumInTheDiscountRefusalIsWrittenTheBrazilianWay)
{
    const struct {
        double maximum;
        const char *shown;
    } cases[] = {{9.5, "9,5"}, {12.25, "12,25"}, {7, "7"}};
    items.setMaximumDiscountChecked(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        // The maximum is changed before the order is started and the product typed, so the new
        // line sees it. The order has to be a new one in each pass because 10001 would be refused
        // as a duplicate on the old. The 15 % tried below exceeds all three maxima: 9.5, 12.25 and
        // 7.
        db->execute(u"UPDATE produto SET desconto = ? WHERE codigo = '10001'", {c.maximum});
        entry.create();
        ASSERT_EQ(entry.novo(), OrderEntryPresenter::Focus::OperationType);
        ASSERT_TRUE(entry.setHeaderValue("CP", "00001"));
        enter("10001");
        const ItemOutcome refusal = items.setDesconto(0, 15);
        ASSERT_TRUE(refusal);
        // QString::arg() replaces only %1; the percent sign at the end is not followed by a digit
        // and stays as text. The number carries no padding zeros, so 7 is written as "7" and not
        // as "7,00".
        EXPECT_EQ(refusal->message, QStringLiteral("O Valor do desconto é maior que o permitido para este item.\r\n"
                                                   "10001-CAFE 500G - Desconto Máximo = %1 %")
                                        .arg(QString::fromUtf8(c.shown)));
        entry.naoGravar();
    }
}

TEST_F(OrderItemsTest, StockCheckTakesTheDialogsQuantity)
{
    enter("10001");
    enter("10002");
    // Typing the two codes already opened the dialog twice. The count is reset so that the checks
    // below see only what the quantity changes cause.
    stockDialog.shown = 0;

    // Enough stock: the grid's quantity column has the focus, so no dialog.
    ASSERT_FALSE(items.setQtde(1, 40));
    EXPECT_EQ(stockDialog.shown, 0);

    // Short of stock: the dialog opens and its quantity is the line's.
    stockDialog.quantities = {80};
    ASSERT_FALSE(items.setQtde(1, 150));
    EXPECT_EQ(stockDialog.shown, 1);
    EXPECT_DOUBLE_EQ(valueOf(items.line(1).qtde), 80);
    EXPECT_DOUBLE_EQ(items.row(1).value(u"QtdeSeparada").toDouble(), 80);
    EXPECT_DOUBLE_EQ(items.line(1).figures.total, 600);

    // The other lines of the same product count against the balance.
    db->execute(u"UPDATE saldos SET Saldo_atual = 10 WHERE Codigo = '10001'");
    // The balance was lowered to 10 after the product had been entered, and asking for 11 still
    // opens the dialog. The balance is thus read at each quantity change; one remembered from the
    // time of entry would be 100 and would let 11 through.
    stockDialog.quantities = {0}; // the user gives up: quantity and pieces cleared
    ASSERT_FALSE(items.setQtde(0, 11));
    EXPECT_EQ(stockDialog.shown, 2);
    EXPECT_DOUBLE_EQ(valueOf(items.line(0).qtde), 0);
    EXPECT_DOUBLE_EQ(items.line(0).qtdePecas, 0);

    // A balance that cannot be read refuses the change.
    db->execute(u"DROP TABLE saldos");
    messages.clear();
    // Even lowering the quantity from 80 to 5 is refused when the balance is unreadable. The
    // failed query becomes an error refusal with its own message, and the line keeps its 80.
    const ItemOutcome failed = items.setQtde(1, 5);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->box, MaterialRefusal::Box::Error);
    EXPECT_EQ(messages.texts(), QStringList{"Problemas tentando consultar o saldo. Averigue"});
    EXPECT_DOUBLE_EQ(valueOf(items.line(1).qtde), 80);
}

TEST_F(OrderItemsTest, RemovingLinesAndTheOrdersAmounts)
{
    enter("10001");
    enter("10002");
    enter("10003");
    // The last line takes the remainder, 10 − 5.02 − 1.88 = 3.10, so the rounded shares add up to
    // exactly the freight in the header whatever the rounding of the other lines does.
    ASSERT_FALSE(items.setAmounts(10, 0, 0, 0));
    // Freight by the lines' shares: 20/39.84 = 50.2 %, 7.5/39.84 = 18.83 %, the rest.
    EXPECT_DOUBLE_EQ(items.row(0).value(u"FreteItem").toDouble(), 5.02);
    EXPECT_DOUBLE_EQ(items.row(1).value(u"FreteItem").toDouble(), 1.88);
    EXPECT_DOUBLE_EQ(items.row(2).value(u"FreteItem").toDouble(), 3.10);
    EXPECT_DOUBLE_EQ(entry.document().header.value(u"Frete").toDouble(), 10);

    // The answer is queued before the call because removeLine() asks its question while it runs.
    // "No" gives false and leaves the lines alone; the question names the code and the
    // description, so the user can tell which line is meant.
    messages.answer(false);
    EXPECT_FALSE(items.removeLine(1));
    EXPECT_EQ(messages.texts().last(), "Remover material?\r\n10002-ACUCAR 1KG");
    EXPECT_EQ(items.lineCount(), 3);

    messages.answer(true);
    ASSERT_TRUE(items.removeLine(1));
    ASSERT_EQ(items.lineCount(), 2);
    // The presenter's lines and the document's rows are parallel lists, and a removal has to take
    // the same position out of both. Afterwards index 1 means 10003, so an index obtained before a
    // removal must not be used again.
    EXPECT_EQ(entry.document().lines.size(), 2);
    EXPECT_EQ(items.line(1).codigo, "10003");
    // 39.84 without the 7.5 of the removed line.
    EXPECT_DOUBLE_EQ(entry.document().header.value(u"SubTotal").toDouble(), 32.34);
    // The freight is shared again over what is left.
    EXPECT_DOUBLE_EQ(items.row(0).value(u"FreteItem").toDouble() + items.row(1).value(u"FreteItem").toDouble(), 10);
    EXPECT_DOUBLE_EQ(items.row(1).value(u"FreteItem").toDouble(), 3.82); // 10 - 6.18 (61.84 % of 10)

    // An empty line goes when the tab is left, and its removal costs no question.
    items.addLine();
    ASSERT_EQ(items.lineCount(), 3);
    messages.clear();
    EXPECT_EQ(items.discardEmptyLines(), 1);
    EXPECT_EQ(items.lineCount(), 2);
    EXPECT_TRUE(messages.texts().isEmpty());
    // Editing another line leaves the new empty one behind too.
    items.addLine();
    // The empty line stands after the edited one, so index 0 still names the same product once it
    // is gone. Both the count of lines and the rows in the document drop back to two.
    ASSERT_FALSE(items.setQtde(0, 2));
    EXPECT_EQ(items.lineCount(), 2);
    EXPECT_EQ(entry.document().lines.size(), 2);
}

TEST_F(OrderItemsTest, LinesSurviveASaveAndReopen)
{
    enter("10001");
    enter("10002");
    enter("10003");
    ASSERT_FALSE(items.setQtde(0, 3));
    ASSERT_FALSE(items.setDescCli(1, 10));
    // Given after the quantity and discount edits and before the total is read, so the total used
    // for the installment and for the comparison with the file already contains these amounts.
    ASSERT_FALSE(items.setAmounts(5, 0, 0, 1));
    items.addLine(); // left empty: dropped by the save
    const double total = headerTotal();
    // The figures are copied by value before the save, because gravar() makes the presenter read
    // its lines again. References into items would then show the reloaded values and the
    // comparison would test them against themselves.
    std::vector<LineFigures> figures;
    for (int i = 0; i < 3; ++i)
        figures.push_back(items.line(i).figures);

    store::Row installment = emptyRowOf(*db, "movimdupls");
    for (const auto &[column, value] :
         std::initializer_list<std::pair<const char16_t *, QVariant>>{{u"parcela", 1},
                                                                      {u"Valor", total},
                                                                      {u"Dias", 30},
                                                                      {u"Vencimento", "2027-01-13"},
                                                                      {u"VencOriginal", "2027-01-13"}})
        installment.setValue(column, value);
    entry.editableDocument().installments = {installment};
    // Drops the line left without a code before gravar() runs. The three rows counted in
    // movimmater below match the three products entered.
    items.discardEmptyLines();
    ASSERT_EQ(entry.gravar(), OrderEntryPresenter::Focus::Unchanged);
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
    const QString xref = entry.document().xref();
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM movimmater WHERE xref = ?", {xref}).toInt(), 3);
    EXPECT_DOUBLE_EQ(db->scalar(u"SELECT Total FROM movim WHERE xref = ?", {xref}).toDouble(), total);
    EXPECT_EQ(items.lineCount(), 3); // the saved order read again

    // A second pair of presenters on the same database stands for the order being opened afresh:
    // it shares no lines or document with the first pair, so what it shows must have come from the
    // stored rows.
    OrderEntryPresenter reopened{*db, messages, session, audit, nullptr};
    reopened.create();
    ScriptedStockDialog otherDialog;
    OrderItemsPresenter again{reopened, *db, messages, session, otherDialog};
    // The items presenter is already attached to reopened when the order is opened, and its lines
    // fill without any call on again itself.
    ASSERT_TRUE(reopened.abreLancamento(xref));
    ASSERT_EQ(again.lineCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const MaterialLine &line = again.line(i);
        EXPECT_EQ(line.codigo, items.line(i).codigo);
        EXPECT_EQ(line.descricao, items.line(i).descricao);
        // Figures such as the ICMS, the taxes of the item and the shares of discount and freight
        // must come out the same after loading as before the save. A difference of a cent here
        // would change an order merely by opening it.
        EXPECT_DOUBLE_EQ(line.figures.total, figures[size_t(i)].total);
        EXPECT_DOUBLE_EQ(line.figures.valorIcms, figures[size_t(i)].valorIcms);
        EXPECT_DOUBLE_EQ(line.figures.valorTributosItem, figures[size_t(i)].valorTributosItem);
        EXPECT_DOUBLE_EQ(line.descontoItem, items.line(i).descontoItem);
        EXPECT_DOUBLE_EQ(line.freteItem, items.line(i).freteItem);
    }
    EXPECT_DOUBLE_EQ(again.totals().total, total);

    // Editing the stored order puts it into edit state and marks it changed.
    ASSERT_FALSE(again.setQtde(2, 2));
    EXPECT_EQ(reopened.state(), OrderEntryPresenter::State::Editing);
    EXPECT_DOUBLE_EQ(again.line(2).figures.total, 24.68);
}

// The CST PIS a product's definition gives a line brings what its situation
// asks of the revenue nature, and the line is stored with it.
TEST_F(OrderItemsTest, ALineRecordsWhetherItsPisSituationAsksForARevenueNature)
{
    const struct {
        const char *requer;
        QVariant natureza; // of the product's PIS/COFINS definition
    } cases[] = {{"Não", QVariant()}, {"Sim", "101"}};
    // The two definitions are changed before the code is typed, since the line copies the flag at
    // that moment. The "Sim" case also gets a revenue nature, because a PIS situation that asks
    // for one does not go with a line that has none, as the fiscal code cases further down show.
    for (const auto &c : cases) {
        db->execute(u"UPDATE codigotributariopiscofins SET RequerNatReceita = ?", {QString::fromUtf8(c.requer)});
        db->execute(u"UPDATE basepiscofins_itens SET NaturezaReceita = ?", {c.natureza});
        const int line = enter("10001");
        EXPECT_EQ(items.row(line).text(u"RequerNatureza"), QString::fromUtf8(c.requer)) << c.requer;
        const QString xref = saveWithOneInstallment();
        // Reads the stored row and not the presenter, which shows that the flag is part of what is
        // written and not only kept on the screen.
        EXPECT_EQ(db->scalar(u"SELECT RequerNatureza FROM movimmater WHERE xref = ?", {xref}).toString(),
                  QString::fromUtf8(c.requer))
            << c.requer;
        // The next pass starts from a new order and must choose the customer again. The saved
        // order needs no naoGravar(), and 10001 can be typed again because the duplicate check
        // sees only the new order's lines.
        ASSERT_EQ(entry.novo(), OrderEntryPresenter::Focus::OperationType);
        ASSERT_TRUE(entry.setHeaderValue("CP", "00001"));
    }
}

// A new order takes the sales operation's stock flag without the entry type
// being chosen again, and so do its lines, in the file as on screen.
TEST_F(OrderItemsTest, ANewOrderAndItsLinesMoveStockAsTheOperationSays)
{
    db->execute(u"UPDATE tipooperacao SET Movimenta_Estoque = 'True'");
    // The order begun in the set-up was started before the operation had its flag. It is dropped
    // and a new one begun, so that novo() takes the header from the changed row.
    entry.naoGravar();
    entry.create();
    ASSERT_EQ(entry.novo(), OrderEntryPresenter::Focus::OperationType);
    ASSERT_TRUE(entry.setHeaderValue("CP", "00001"));
    const int line = enter("10001");
    EXPECT_EQ(items.row(line).text(u"Movimenta_Estoque"), "True");
    const QString xref = saveWithOneInstallment();
    EXPECT_EQ(db->scalar(u"SELECT Movimenta_Estoque FROM movim WHERE xref = ?", {xref}).toString(), "True");
    // group_concat joins the flags of all stored lines with commas, so "True" alone proves both
    // the value and that there is exactly one line; two lines would give "True,True".
    EXPECT_EQ(db->scalar(u"SELECT group_concat(Movimenta_Estoque) FROM movimmater WHERE xref = ?", {xref}).toString(),
              "True");
}

TEST_F(OrderItemsTest, TheGridShowsBrazilianNumbersAndRepaintsOnlyWhatMoved)
{
    OrderItemsModel model(items);
    EXPECT_EQ(model.headerData(OrderItemsModel::Desc1, Qt::Horizontal).toString(), "Desc1 %");
    EXPECT_EQ(model.headerData(OrderItemsModel::Codigo, Qt::Horizontal).toString(), "Código");
    items.addLine();
    ASSERT_EQ(model.rowCount(), 1);
    ASSERT_TRUE(model.setData(model.index(0, OrderItemsModel::Codigo), "10001"));
    items.addLine();
    ASSERT_TRUE(model.setData(model.index(1, OrderItemsModel::Codigo), "10002"));

    // The spies are created after both lines are in place, so the signals sent for adding lines
    // and typing codes are not counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The text is read with a dot for thousands and a comma for decimals, giving 1234.5. Shown
    // again it has three decimals, as the branch's QtdeDigitosQtde of 3 asks. The total is 1234.5
    // × 20 = 24690, and the footer adds the 7.50 of the other line. The quantity is above the
    // stock of 100, but no dialog answer is scripted and the typed figure stays.
    ASSERT_TRUE(model.setData(model.index(0, OrderItemsModel::Qtde), "1.234,5"));
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1); // only the edited line: no amounts to share
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 0);
    EXPECT_EQ(model.data(model.index(0, OrderItemsModel::Qtde)).toString(), "1.234,500");
    EXPECT_EQ(model.data(model.index(0, OrderItemsModel::Total)).toString(), "24.690,00");
    EXPECT_EQ(model.footer(OrderItemsModel::Total), "24.697,50");

    // setData() gives false for a value the presenter refuses as well as for a column the grid
    // does not let the user edit. The price can be changed through items.setUnitario(), but not
    // from a cell.
    EXPECT_FALSE(model.setData(model.index(0, OrderItemsModel::Qtde), "muito"));
    EXPECT_FALSE(model.setData(model.index(0, OrderItemsModel::Unitario), 1)); // not editable in the grid
    EXPECT_FALSE(model.flags(model.index(0, OrderItemsModel::Total)) & Qt::ItemIsEditable);

    // Freight moves every line's shares: both lines repaint, still no reset.
    changed.clear();
    // The change is made on the presenter, not through the model, and the view still learns of it.
    // One signal spans rows 0 to 1 instead of one signal per line.
    ASSERT_FALSE(items.setAmounts(1000, 0, 0, 0));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(reset.count(), 0);
}

// Each line takes its class's three discounts folded into Desc1 and its
// maximum; the seller's discount goes, and by class the line's own discount too.
// Lines are priced under the new order's branch and entry type: once one is
// posted, neither changes.
TEST_F(OrderItemsHeaderHooksTest, APostedLineFixesTheBranchAndEntryTypeOfANewOrder)
{
    // Entry type 10 is made to exist, so that the refusal below comes from the lock and not from
    // an unknown type.
    db->execute(u"INSERT INTO tipolancamento VALUES (10, 'Cotação', 2, 'Sim')");
    EXPECT_FALSE(entry.branchAndTypeLocked());
    const int line = items.addLine();
    EXPECT_FALSE(entry.branchAndTypeLocked()); // a line without a code is not posted
    ASSERT_FALSE(items.setCodigo(line, "10001"));
    // The lock follows the code and not the line: adding the empty line left it open, and taking
    // the code closed it. From here on the rules give false and the header keeps branch 00 and
    // type 1.
    EXPECT_TRUE(entry.branchAndTypeLocked());
    EXPECT_FALSE(rules.setFilial("01"));
    EXPECT_FALSE(rules.setTipoLancamento(10));
    EXPECT_EQ(entry.document().header.text(u"Filial"), "00");
    EXPECT_EQ(entry.document().header.value(u"ID_TipoLancamento").toInt(), 1);
}

TEST_F(OrderItemsHeaderHooksTest, TheDiscountTableGivesEachLineItsClassDiscount)
{
    const struct {
        bool porClasse;
        double desconto; // Desc3 left on the line with the table's discount
        double unitarioLiquido;
    } cases[] = {
        {false, 2, 16.76}, // 20 x 0.98 x 0.855
        {true, 0, 17.10},  // 20 x 0.855
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.porClasse ? "prices by class" : "prices by product");
        // The parameter changes before create() and novo(), and the ASSERT on items.parameters()
        // further down confirms that the presenter has picked it up. Without that check a stale
        // setting would run the same case twice unnoticed.
        db->execute(u"UPDATE parametros SET TabelaPrecosPorClasse = ?", {c.porClasse ? "Sim" : "Não"});
        entry.create();
        ASSERT_EQ(entry.novo(), OrderEntryPresenter::Focus::OperationType);
        ASSERT_TRUE(entry.setHeaderValue("CP", "00001"));
        ASSERT_EQ(items.parameters().tabelaPrecosPorClasse, c.porClasse);
        // By class a table must be chosen first; one without the class gives no discount.
        ASSERT_TRUE(entry.setHeaderValue("Tabela", "T02"));
        for (const QString code : {"10001", "10002"}) {
            const int line = enter(code);
            // Both lines get a seller's discount and a discount of their own, so that clearing
            // them later can be seen; with zeros from the start the test could not tell "cleared"
            // from "never set".
            ASSERT_FALSE(items.setDescVend(line, 3));
            ASSERT_FALSE(items.setDesconto(line, 2));
        }
        items.addLine(); // waiting for its code when the table changes
        messages.clear();

        // Table T01 gives class A 10, 5 and 0 %, which fold into one discount: 1 − 0.90 × 0.95 ×
        // 1.00 = 0.145, or 14.5 %. That figure is both the line's Desc1 and its new maximum. A
        // plain sum would give 15.
        ASSERT_TRUE(rules.setTabela("T01"));
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
        ASSERT_EQ(items.lineCount(), 2); // the empty line went first
        EXPECT_EQ(entry.document().lines.size(), 2);

        const MaterialLine &classA = items.line(0);
        EXPECT_DOUBLE_EQ(valueOf(classA.descCli), 14.5);
        EXPECT_DOUBLE_EQ(classA.desctoMaxDefault, 14.5);
        EXPECT_DOUBLE_EQ(valueOf(classA.descVend), 0);
        EXPECT_DOUBLE_EQ(valueOf(classA.desconto), c.desconto);
        EXPECT_DOUBLE_EQ(classA.figures.unitarioLiquido, c.unitarioLiquido);
        const store::Row &row = items.row(0);
        EXPECT_DOUBLE_EQ(row.value(u"desc_cli").toDouble(), 14.5);
        EXPECT_DOUBLE_EQ(row.value(u"DesctoMaxDefault").toDouble(), 14.5);
        EXPECT_DOUBLE_EQ(row.value(u"desc_vend").toDouble(), 0);
        EXPECT_DOUBLE_EQ(row.value(u"desconto").toDouble(), c.desconto);
        EXPECT_DOUBLE_EQ(row.value(u"UnitarioLiquido").toDouble(), c.unitarioLiquido);

        // A missing class row is no error: the discount and the maximum become 0 without a
        // message, and the seller's 3 % is cleared all the same.
        const MaterialLine &classB = items.line(1); // no row for class B in the table
        EXPECT_DOUBLE_EQ(valueOf(classB.descCli), 0);
        EXPECT_DOUBLE_EQ(classB.desctoMaxDefault, 0);
        EXPECT_DOUBLE_EQ(valueOf(classB.descVend), 0);
        EXPECT_DOUBLE_EQ(items.row(1).value(u"desc_cli").toDouble(), 0);
        EXPECT_DOUBLE_EQ(entry.document().header.value(u"SubTotal").toDouble(),
                         c.unitarioLiquido + items.line(1).figures.total);
        entry.naoGravar();
    }
}

// A customer of another state prices the lines again, as if their codes were
// typed anew for that customer, but keeps what was asked of each.
TEST_F(OrderItemsHeaderHooksTest, AnotherStatePricesTheLinesAgainAndKeepsTheQuantities)
{
    // The set-up wrote the customer straight into the header. This call passes the same customer
    // through the rules, together with its state, IPI suspension and type, before there are lines
    // to price again.
    ASSERT_TRUE(rules.trocaCliente("00001", "RJ", "Não", "R"));
    enter("10001");
    enter("10002");
    enter("10003");
    ASSERT_FALSE(items.setQtde(0, 3));
    ASSERT_FALSE(items.setQtdePecas(1, 4));
    // Gathers the ICMS rate of every line in order, so that one comparison shows which lines were
    // priced again and which were not.
    const auto icmsOf = [this] {
        QList<double> rates;
        for (int i = 0; i < items.lineCount(); ++i)
            rates << valueOf(items.line(i).icms);
        return rates;
    };
    ASSERT_EQ(icmsOf(), (QList<double>{12, 12, 12}));
    const double icmsBefore = entry.document().header.value(u"ValorICMS").toDouble();

    // The definitions change meanwhile: only a repricing would see it.
    db->execute(u"UPDATE basereduzitem SET Aliq_ICMS = 17 WHERE uf = 'RJ'");
    db->execute(u"UPDATE produto SET precoVenda = 22 WHERE codigo = '10001'");
    messages.clear();
    ASSERT_TRUE(rules.trocaCliente("00003", "RJ", "Não", "R")); // same state and type
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(icmsOf(), (QList<double>{12, 12, 12}));
    EXPECT_DOUBLE_EQ(valueOf(items.line(0).unitario), 20);

    // Either "No" keeps the customer and the lines.
    for (const QList<bool> &answers : {QList<bool>{false}, QList<bool>{true, false}}) {
        messages.clear();
        for (const bool answer : answers)
            messages.answer(answer);
        EXPECT_FALSE(rules.trocaCliente("00002", "SP", "Não", "R"));
        EXPECT_EQ(messages.texts().size(), answers.size());
        EXPECT_EQ(entry.document().header.text(u"CP"), "00003");
        EXPECT_EQ(icmsOf(), (QList<double>{12, 12, 12}));
        EXPECT_DOUBLE_EQ(entry.document().header.value(u"ValorICMS").toDouble(), icmsBefore);
    }

    // Yes twice: every line priced again, but one whose product was deactivated
    // meanwhile is refused, keeps its content, and the others still go on.
    db->execute(u"UPDATE produto SET Ativo = 'Não' WHERE codigo = '10002'");
    // Created just before the switch that is accepted, so the single repaint asserted at the end
    // belongs to that switch alone.
    QSignalSpy repainted(&items, &OrderItemsPresenter::linesChanged);
    messages.clear();
    messages.answer(true);
    messages.answer(true);
    ASSERT_TRUE(rules.trocaCliente("00002", "SP", "Não", "R"));
    EXPECT_EQ(entry.document().header.text(u"CP"), "00002");
    // The first two messages are the questions; mid(2) skips them and leaves what was reported
    // while the lines were priced. Only the deactivated product adds one, which shows that the
    // loop over the lines goes on after a refusal.
    EXPECT_EQ(messages.texts().mid(2), QStringList{"Este código de Produto não pode ser utilizado. Está INATIVO!"});
    EXPECT_EQ(icmsOf(), (QList<double>{7, 12, 7}));
    EXPECT_EQ(stockDialog.shown, 3); // only the codes typed showed it

    const MaterialLine &repriced = items.line(0);
    // The price is taken anew from the product, 22 instead of 20, while the quantity of 3 is kept,
    // giving 66. The observation code changes from A1 to A2 because the line now uses the
    // definition's row for SP.
    EXPECT_DOUBLE_EQ(valueOf(repriced.unitario), 22);
    EXPECT_DOUBLE_EQ(valueOf(repriced.qtde), 3);
    EXPECT_DOUBLE_EQ(repriced.qtdePecas, 1);
    EXPECT_DOUBLE_EQ(repriced.figures.total, 66);
    EXPECT_DOUBLE_EQ(repriced.figures.valorIcms, 4.62); // 7 % of 66
    EXPECT_EQ(items.row(0).text(u"Obs_ICM"), "A2");
    EXPECT_DOUBLE_EQ(items.row(0).value(u"icms").toDouble(), 7);
    EXPECT_DOUBLE_EQ(items.row(0).value(u"valoricms").toDouble(), 4.62);
    EXPECT_DOUBLE_EQ(items.row(0).value(u"Qtde").toDouble(), 3);

    const MaterialLine &refused = items.line(1);
    EXPECT_DOUBLE_EQ(refused.qtdePecas, 4);
    // Setting four pieces earlier also made the quantity 4. The refused line keeps this and its 12
    // %, although the order now belongs to a customer for whom the others pay 7 %.
    EXPECT_DOUBLE_EQ(valueOf(refused.qtde), 4);
    EXPECT_DOUBLE_EQ(items.row(1).value(u"icms").toDouble(), 12);

    double icmsSum = 0;
    for (int i = 0; i < items.lineCount(); ++i)
        icmsSum += items.line(i).figures.valorIcms;
    // The header's ICMS is the sum over all lines, the refused one included with its old rate. It
    // must differ from the earlier value, or the header would have missed the repricing.
    EXPECT_DOUBLE_EQ(entry.document().header.value(u"ValorICMS").toDouble(), icmsSum);
    EXPECT_NE(icmsSum, icmsBefore);
    // Every line repaints once, however many were priced.
    ASSERT_EQ(repainted.count(), 1);
    EXPECT_EQ(repainted[0][0].toInt(), 0);
    EXPECT_EQ(repainted[0][1].toInt(), 2);
}

// A line's fiscal codes corrected one after another, each through the rules
// of its column; a refusal leaves the line as it was.
TEST_F(OrderItemsTest, FiscalCodesAreCorrectedThroughTheirRules)
{
    db->executeScript(
        u"INSERT INTO cfop VALUES ('6102', 'Venda', 'S'), ('6403', 'Venda com ST', 'S'), ('5102', 'Venda', 'S');"
        u"INSERT INTO codigotributario VALUES ('40', 'Isenta', 'Não', 'Não', 'Não', '300', '40'), "
        u"('20', 'Com redução', 'Sim', 'Não', 'Não', '102', '20');"
        u"INSERT INTO codigotributarioipi VALUES ('53', 'S', 'Saída não tributada', 'Não'), "
        u"('99', 'E', 'Outras entradas', 'Sim');"
        u"INSERT INTO codigotributariopiscofins VALUES ('02', '02', 'S', 'Diferenciada', 'Sim', 'Sim'), "
        u"('03', '03', 'S', 'Por unidade', 'Sim', NULL);");
    // The codes above were inserted after the presenter had been set up, so it is told to read its
    // tables again before a line uses them.
    items.reload();
    const int line = enter("10001");
    ASSERT_FALSE(items.setQtde(line, 2));
    messages.clear();
    QSignalSpy refusals(&items, &OrderItemsPresenter::refused);

    // The expected text is taken from the rule itself, called with the customer's state RJ,
    // direction S and the company's state MG. Code 5102 is registered in cfop, so its refusal can
    // come only from this rule and not from the check for unknown codes.
    const QString interstate = *validaCfop("5102", "RJ", "S", "MG");
    const struct {
        FiscalCode code;
        const char *typed;
        QString refusal;        // empty: taken
        const char *column;     // the column the refusal names
        const char16_t *stored; // the row's column afterwards
        const char *storedValue;
    } cases[] = {
        {FiscalCode::Cfop, "5102", interstate, "CFOP", u"CFOP_Mater", "6102"},
        {FiscalCode::Cfop, "6999", "CFOP \"6999\" não cadastrado! Averigue.", "CFOP", u"CFOP_Mater", "6102"},
        {FiscalCode::Cfop, " 6403 ", {}, "", u"CFOP_Mater", "6403"},
        {FiscalCode::CodigoTributario, "40", "Quando o CST ICMS for NÃO Tributado a Alíquota ICMS deve ser Zero.",
         "Cód Trib", u"codigotributario", "00"},
        {FiscalCode::CodigoTributario, "20", {}, "", u"CSOSN", "102"},
        {FiscalCode::CstIpi, "99", "CST IPI \"99\" não cadastrado! Averigue.", "CST IPI", u"CSTIPI", "50"},
        {FiscalCode::CstIpi, "53", "Quando a Alíquota do IPI for > 0 o CST IPI deve ser Tributado.", "Cód Trib",
         u"CSTIPI", "50"},
        {FiscalCode::CstPis, "02", "O Campo Natureza da Receita PIS/COFINS Deve ser informado!", "CST PIS", u"CSTPIS",
         "01"},
        {FiscalCode::CstPis, "03", {}, "", u"CSTPIS", "03"},
        {FiscalCode::CstCofins, "03", {}, "", u"CSTCOFINS", "03"},
        {FiscalCode::Origem, "2", {}, "", u"CST", "2"}, // no origins downloaded: nothing to choose from
        {FiscalCode::Local, "", "O Campo Local de Estoque não pode ser nulo.", "Local", u"local", "01"},
    };
    // The cases run on one line and build on each other, so their order matters: after 6403 is
    // taken it stays. Code 40 fails because the line's ICMS rate is 12, and 53 because its IPI
    // rate is 5. Code 99 exists but is for entries, so a sale treats it as not registered. The
    // blanks around 6403 are trimmed before it is stored.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        const ItemOutcome outcome = items.setFiscalCode(line, c.code, QString::fromUtf8(c.typed));
        EXPECT_EQ(outcome.has_value(), !c.refusal.isEmpty());
        if (outcome) {
            EXPECT_EQ(outcome->message, c.refusal);
            EXPECT_EQ(outcome->column, QString::fromUtf8(c.column));
            EXPECT_EQ(outcome->then, MaterialRefusal::Then::MaterialsGrid);
            EXPECT_EQ(messages.texts(), QStringList{c.refusal});
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
        }
        // Checked after refusals and acceptances alike: the row holds either the old code or the
        // new one in full. Tax code 20 is checked through CSOSN, which shows that it brings its
        // dependent codes along.
        EXPECT_EQ(items.row(line).text(QStringView(c.stored)), QString::fromUtf8(c.storedValue));
    }
    // The tax code brought its situation codes; the PIS code its revenue-nature flag.
    EXPECT_EQ(items.line(line).cstIcms, "20");
    EXPECT_EQ(items.row(line).text(u"CSTICMS"), "20");
    EXPECT_TRUE(items.row(line).value(u"RequerNatureza").isNull());
    // Seven of the twelve cases are refused, and each sends the signal once: two for CFOP, two for
    // CST IPI, and one each for the tax code, CST PIS and the stock location.
    EXPECT_EQ(refusals.count(), 7);

    // The grid's cells take the same path.
    OrderItemsModel model(items);
    const QModelIndex cfop = model.index(line, OrderItemsModel::Cfop);
    EXPECT_TRUE(model.flags(cfop) & Qt::ItemIsEditable);
    EXPECT_EQ(model.data(cfop, Qt::EditRole).toString(), "6403");
    // The line holds 6403 at this point. 5102 is refused for the same border reason as before, and
    // the cell then accepts 6102, so a refusal does not block the next edit.
    EXPECT_FALSE(model.setData(cfop, "5102"));
    EXPECT_TRUE(model.setData(cfop, "6102"));
    EXPECT_EQ(items.row(line).text(u"CFOP_Mater"), "6102");
    EXPECT_FALSE(model.flags(model.index(line, OrderItemsModel::CstIcms)) & Qt::ItemIsEditable);

    // The look-ups offer their codes with descriptions, those of the order's direction only;
    // a choice is taken as its code.
    EXPECT_EQ(model.data(cfop, LinesModel::ChoicesRole).toStringList(),
              (QStringList{"5102 - Venda", "6102 - Venda", "6403 - Venda com ST"}));
    EXPECT_EQ(model.data(model.index(line, OrderItemsModel::CstIpi), LinesModel::ChoicesRole).toStringList(),
              (QStringList{"50 - Saída tributada", "53 - Saída não tributada"}));
    EXPECT_TRUE(model.data(model.index(line, OrderItemsModel::Qtde), LinesModel::ChoicesRole).isNull());
    EXPECT_TRUE(model.setData(cfop, "6403 - Venda com ST"));
    EXPECT_EQ(items.row(line).text(u"CFOP_Mater"), "6403");
}

TEST_F(OrderItemsTest, TheBranchDecidesWhichColumnsAreEditableShownAndHighlighted)
{
    // A column may be named bare or with the grid's prefix, and DESC_CLI shows that case does not
    // matter. The assertions below give the meaning of the numbers: 2 is read-only, 3 is hidden, 1
    // leaves the column editable. The last field asks for the highlight.
    db->executeScript(u"INSERT INTO auxgrid2 (filial, NomeColuna, acesso, Desconto) VALUES "
                      u"('00', 'cxGrid1DBBandedTableView1CFOP_Mater', 2, 'Não'), ('00', 'DESC_CLI', 2, 'Sim'), "
                      u"('00', 'cxGrid1DBBandedTableView1CSTPIS', 3, 'Não'), ('00', 'Local', 1, 'Sim'), "
                      u"('00', 'Qtde', 4, 'Sim'), ('01', 'codigo', 3, 'Não');");
    // The rules are read by the presenter, so it reloads before the model is built and asked for
    // them.
    items.reload();
    const int line = enter("10001");
    OrderItemsModel model(items);
    auto editable = [&](int column) { return bool(model.flags(model.index(line, column)) & Qt::ItemIsEditable); };
    auto highlighted = [&](int column) {
        return model.data(model.index(line, column), LinesModel::HighlightedColumnRole).toBool();
    };

    EXPECT_FALSE(editable(OrderItemsModel::Cfop));
    EXPECT_FALSE(editable(OrderItemsModel::CstPis));
    EXPECT_EQ(model.rule(OrderItemsModel::CstPis).access, ColumnAccess::Hidden);
    EXPECT_EQ(model.rule(OrderItemsModel::Cfop).access, ColumnAccess::ReadOnly);
    // The discounts stay editable whatever the branch says; the highlight is its own.
    EXPECT_TRUE(editable(OrderItemsModel::Desc1));
    EXPECT_TRUE(highlighted(OrderItemsModel::Desc1));
    EXPECT_TRUE(editable(OrderItemsModel::Local));
    EXPECT_TRUE(highlighted(OrderItemsModel::Local));
    // Another branch's rows and unknown access values change nothing.
    EXPECT_TRUE(editable(OrderItemsModel::Codigo));
    EXPECT_TRUE(editable(OrderItemsModel::Qtde));
    // Qtde asks for the highlight, but its access value 4 is not a known one, so the whole row is
    // passed over and not just its access part.
    EXPECT_FALSE(highlighted(OrderItemsModel::Qtde));
    EXPECT_EQ(model.rule(OrderItemsModel::Qtde).access, ColumnAccess::Default);
    // The price has no row in the table at all and is still not editable: the branch's rules come
    // on top of what the grid itself allows.
    EXPECT_FALSE(editable(OrderItemsModel::Unitario));
}

TEST_F(OrderItemsTest, TheGridHasTheHiddenColumnsOfTheTaxesWeightsAndShares)
{
    const int first = enter("10001");
    ASSERT_FALSE(items.setQtde(first, 2));
    const int second = enter("10002");
    ASSERT_FALSE(items.setQtde(second, 4));
    OrderItemsModel model(items);
    QStringList hidden;
    // Walks the columns in the order of the enumeration, so the expected list fixes both the
    // headings and their sequence. A hidden column added or moved has to be entered at the same
    // place in the list.
    for (int c = 0; c < OrderItemsModel::ColumnCount; ++c)
        if (OrderItemsModel::hiddenByDefault(c))
            hidden << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(hidden, (QStringList{"Unitario Liquido",
                                   "Preço Tabela",
                                   "Total + Impostos",
                                   "Descto %",
                                   "Red. Base",
                                   "Base ICMS",
                                   "Valor ICMS",
                                   "Base IPI",
                                   "Valor IPI",
                                   "Base ICMS-ST",
                                   "Valor Total ICMS-ST",
                                   "Base PIS",
                                   "Valor PIS",
                                   "Base COFINS",
                                   "Valor COFINS",
                                   "Peso Liq",
                                   "Peso Liq Total",
                                   "Desconto Item",
                                   "Frete Item",
                                   "Seguro Item",
                                   "Despesas Item",
                                   "% Total",
                                   "Lucratividade %",
                                   "Valor Tributos Item",
                                   "Descricao Complementar"}));
    EXPECT_FALSE(OrderItemsModel::hiddenByDefault(OrderItemsModel::Cfop));

    auto shown = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
    // A reference into the presenter's lines, valid here because nothing changes the lines after
    // it is taken. The cells are compared with these figures formatted to two decimals, which
    // checks that each column shows its own figure; the cells with literal values check the
    // amounts themselves.
    const LineFigures &f = items.line(first).figures;
    EXPECT_DOUBLE_EQ(f.total, 40); // 2 × 20
    EXPECT_EQ(shown(first, OrderItemsModel::BaseIcms), brazilianNumber(f.baseIcms, 2));
    EXPECT_EQ(shown(first, OrderItemsModel::ValorIcms), "4,80"); // 12 % of 40
    EXPECT_EQ(shown(first, OrderItemsModel::ValorIpi), brazilianNumber(f.valorIpi, 2));
    EXPECT_EQ(shown(first, OrderItemsModel::ValorPis), brazilianNumber(f.valorPis, 2));
    EXPECT_EQ(shown(first, OrderItemsModel::ValorTributosItem), brazilianNumber(f.valorTributosItem, 2));
    // Weights are shown with three decimals: 0.5 for one unit, and 1 for the two units on the
    // line.
    EXPECT_EQ(shown(first, OrderItemsModel::PesoLiq), "0,500");
    EXPECT_EQ(shown(first, OrderItemsModel::PesoLiqTotal), "1,000");
    EXPECT_EQ(shown(first, OrderItemsModel::RedBase), "100,00");
    // Shares of the order: 40 of 40 + 30 (4 × 7,50).
    EXPECT_EQ(shown(first, OrderItemsModel::PercentTotal), "57,14");
    EXPECT_EQ(shown(second, OrderItemsModel::PercentTotal), "42,86");
    // Without cost or ST the whole share is profit.
    EXPECT_EQ(shown(first, OrderItemsModel::Lucratividade), "57,14");
}

TEST_F(OrderItemsTest, ALineNeedsTheDiscountTableFirstWhenPricesGoByClass)
{
    // Both settings are switched on while the order has no table chosen, and reload() makes the
    // presenter see them. The refusal comes from addLine() itself, before any code can be typed.
    db->execute(u"UPDATE parametros SET UtilizaTabelaPrecos = 'Sim', TabelaPrecosPorClasse = 'Sim'");
    items.reload();
    QSignalSpy refusals(&items, &OrderItemsPresenter::refused);
    // −1 is the sign that no line was added, so callers must test the index before using it. The
    // message and the signal go out together, and the signal's follow-up tells the screen to send
    // the user to the price table.
    EXPECT_EQ(items.addLine(), -1);
    EXPECT_EQ(items.lineCount(), 0);
    EXPECT_EQ(messages.texts(), QStringList{"Selecione primeiramente a Tabela de Preços!"});
    ASSERT_EQ(refusals.count(), 1);
    EXPECT_EQ(refusals[0][0].value<ItemRefusal>().then, MaterialRefusal::Then::PriceTableCombo);
}
