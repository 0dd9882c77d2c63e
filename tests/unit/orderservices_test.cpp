/*
 * Exercises the service lines of a sales order: pricing, refusals, discounts, removal, saving and
 * the grid that shows them. The entry presenter holds the order's document, the items presenter
 * edits its materials, and the services presenter reached through it edits its services, so both
 * sides write rows and header totals of one document. A typical path adds a line, gives it a code
 * looked up in the seeded database, changes quantity, price or discount, and reads the result back
 * from the line's figures, its stored row and the header. Setters return an empty outcome when
 * they accept and a refusal when they do not. A line needs its code first, and tests that change
 * the branch parameters start a new order afterwards.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "orders/orderdocument.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderitemspresenter.h"
#include "orders/orderservicesmodel.h"
#include "orders/orderservicespresenter.h"
#include "store/audit.h"
#include "support/testhome.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::orders;
using Kind = ScriptedMessageService::Kind;

namespace {

// The items presenter takes a stock dialog by reference, so one has to exist; showing it does
// nothing here and no test waits on a window.
class NoStockDialog : public StockDialog {
public:
    void show(StockMovementPresenter &) override {}
};

// An order for a customer in RJ with one product (20,00, IPI 5 %) and three
// services: S01 (100,00, ISS 5 %, at most 10 % off), S02 (33,33, no ISS, at
// most 9,5 % off) and S03 (50,00).
class OrderServicesTest : public testing::Test {
protected:
    // The session has to name the branch and company inserted below ('00' and '010'). The rows are
    // inserted before newOrder(), which already looks up the operation type and the customer.
    void SetUp() override
    {
        session.filialAtual = "00";
        session.empresaAtual = "010";
        session.usuarioAtual = "BRUNO";
        // The rows refer to each other by code: the product names DEF01 and PC01, and the tax rows
        // under those names carry customer type R, with state RJ in the DEF01 row, as the customer
        // has. Changing one of these values alone breaks the link. TipoItem tells the material
        // ('M') from the services ('S'), which share the one table. Mode 'G' is the starting point
        // for sharing the order's discount.
        db->executeScript(
            u"INSERT INTO parametros (filial, GeraIDNaIclusao, DoAuditoria, OptIPI, OptSupersimples, "
            u"TipoDescontoLancamento, QtdeDigitosUnitario, QtdeDigitosQtde) VALUES ('00', 'Sim', 'Não', 'Sim', 'Não', "
            u"'G', 2, 3);"
            u"INSERT INTO empresas (Codigo, filial, UF) VALUES ('010', '00', 'MG');"
            u"INSERT INTO tipooperacao (Codigo, Descricao, Tipo, Local, Especie, Serie) VALUES "
            u"('010', 'Pedido de Venda', 'S', '01', 'PED', 'VEN');"
            u"INSERT INTO tipolancamento VALUES (1, 'Pedido de Venda', 1, 'Sim');"
            u"INSERT INTO cp (codigo, nome, apelido, uf, tp_cliente, SuspensaoIPI) VALUES "
            u"('00001', 'Mercearia Ana', 'Ana', 'RJ', 'R', 'Não');"
            u"INSERT INTO produto (codigo, descricao, unidade, pesoL, pesoB, ipi, precoVenda, desconto, comissao, "
            u"DefinicaoBC, DefinicaoPisCofins, CSTIPIDefault, UsaMateriaPrimaImportada, CalculaQtdePorPeso, Ativo, "
            u"TipoItem) VALUES "
            u"('10001', 'CAFE 500G', 'UN', 0.5, 0.55, 5, 20, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Sim', 'M');"
            u"INSERT INTO produto (codigo, descricao, unidade, precoVenda, desconto, comissao, iss, CodigoTributario, "
            u"CCusto_S, Ativo, TipoItem) VALUES "
            u"('S01', 'INSTALACAO', 'HR', 100, 10, 2, 5, '01', 'CC01', 'Sim', 'S'),"
            u"('S02', 'MANUTENCAO', 'HR', 33.33, 9.5, 0, 0, '01', 'CC02', 'Sim', 'S'),"
            u"('S03', 'TREINAMENTO', 'HR', 50, 0, 0, 2, '01', 'CC01', 'Sim', 'S');"
            u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES ('10001', 1000, 0);"
            u"INSERT INTO uf VALUES ('RJ', 'Rio de Janeiro', '33', 20);"
            u"INSERT INTO basereduzitem VALUES (1, 'DEF01', 1, 'R', 'RJ', '00', 100, '6102', 0, 'A1', 12, NULL, 0, 0);"
            u"INSERT INTO basepiscofins_itens VALUES (1, 'PC01', 1, 'R', '01', '01', 1.65, 7.6, 'P1', NULL);"
            u"INSERT INTO codigotributario VALUES ('00', 'Tributada', 'Sim', 'Não', 'Não', '101', '00');"
            u"INSERT INTO codigotributarioipi VALUES ('50', 'S', 'Saída tributada', 'Sim');"
            u"INSERT INTO codigotributariopiscofins VALUES ('01', '01', 'S', 'Tributável', 'Sim', 'Não');");
        newOrder();
    }

    // Starts an order for customer 00001 and forgets the messages shown so far, so that a test can
    // assert on its own messages alone. A failed ASSERT here leaves only this helper, not the
    // calling test. Tests call it again after changing parametros, so that the order runs under
    // the new values.
    void newOrder()
    {
        entry.create();
        ASSERT_EQ(entry.novo(), OrderEntryPresenter::Focus::OperationType);
        ASSERT_TRUE(entry.setHeaderValue("CP", "00001"));
        messages.clear();
    }

    // A new service with a code typed into it; its index.
    int enterService(const QString &code)
    {
        // The index returned counts services only; it is not the position in the document's lines,
        // where materials and services are mixed. An accepted code gives an empty outcome, hence
        // EXPECT_FALSE; on a refusal the recorded messages are printed with the failure.
        const int line = services().addLine();
        EXPECT_GE(line, 0);
        EXPECT_FALSE(services().setCodigo(line, code)) << messages.texts().join(" | ").toStdString();
        return line;
    }

    // The material's counterpart of enterService(), with an index that counts materials only. The
    // material comes out priced at one unit: tests that never set its quantity still find 20 plus
    // 1 of IPI in the order's total.
    int enterMaterial(const QString &code)
    {
        const int line = items.addLine();
        EXPECT_GE(line, 0);
        EXPECT_FALSE(items.setCodigo(line, code)) << messages.texts().join(" | ").toStdString();
        return line;
    }

    // Fetched through the items presenter because materials and services share the order's
    // discount, so an edit on one side has to reach the other.
    OrderServicesPresenter &services() { return items.services(); }
    // A column that is null or not a number reads as 0 here, so an expected 0 does not prove that
    // the column was filled.
    double header(const char16_t *column) const
    {
        return entry.document().header.value(QStringView(column)).toDouble();
    }

    // Members are built in the order they are declared and destroyed in reverse. The database
    // comes from the home, the audit refers to the database, session and messages, and the items
    // presenter refers to the entry, so none of these may move above what it uses.
    test::TestHome home;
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
                                                                         "tabelaprecositens"});
    SessionSettings session;
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    OrderEntryPresenter entry{*db, messages, session, audit, nullptr};
    NoStockDialog stockDialog;
    OrderItemsPresenter items{entry, *db, messages, session, stockDialog};
};

} // namespace

// 3 units at 100 with 10 % off and ISS 5: net 90, total 270, ISS 13,5 on 270.
TEST_F(OrderServicesTest, AServiceIsPricedFromItsCodeAndTotalsTheOrder)
{
    // Adding the line puts a row into the order's document at once, before any code is known; the
    // block below checks what that bare row already carries.
    const int line = services().addLine();
    ASSERT_EQ(line, 0);
    ASSERT_EQ(entry.document().lines.size(), 1);
    {
        const store::Row &row = services().row(line);
        // The new row takes its xref from the header, which ties it to the order even before the
        // first save.
        const store::Row &h = entry.document().header;
        EXPECT_EQ(row.text(u"ItemSaida"), "S");
        EXPECT_EQ(row.text(u"Sistema"), "E");
        EXPECT_EQ(row.text(u"Status"), "N");
        EXPECT_EQ(row.text(u"Movimenta_Estoque"), "False");
        EXPECT_EQ(row.text(u"xref"), h.text(u"xref"));
        EXPECT_EQ(row.text(u"Tipo"), "S");
        EXPECT_EQ(row.text(u"Local"), "01");
        EXPECT_EQ(row.text(u"Filial"), "00");
        // The figures start as real zeros. Checking isNull() first matters because a null would
        // also convert to 0 and pass the second check.
        for (const char16_t *zero : {u"Qtde", u"unitario", u"UnitarioLiquido", u"desconto", u"DescontoItem", u"BaseISS",
                                     u"Iss", u"ValorISS"}) {
            EXPECT_FALSE(row.value(QStringView(zero)).isNull()) << QStringView(zero).toString().toStdString();
            EXPECT_EQ(row.value(QStringView(zero)).toDouble(), 0);
        }
    }
    // An empty line does not move a new order out of its inserting state. Editing a stored order
    // does change the state, as the save and reopen test shows.
    EXPECT_EQ(entry.state(), OrderEntryPresenter::State::Inserting);
    // Only one empty service at a time.
    EXPECT_EQ(services().addLine(), line);

    // The blanks around the code are dropped before the lookup, and the trimmed code is what the
    // line and its row keep.
    ASSERT_FALSE(services().setCodigo(line, " S01 "));
    const ServiceLine &s = services().line(line);
    EXPECT_EQ(s.codigo, "S01");
    EXPECT_EQ(s.descricao, "INSTALACAO");
    EXPECT_EQ(s.unidade, "HR");
    // This is a reference to the stored row, not a copy, so the checks further down see what each
    // later edit wrote.
    const store::Row &row = services().row(line);
    // Compared as text, so that 100.0 matches whatever numeric type the row holds. UnidadeTeste is
    // 'UN' although the product's unit is HR: the HR shows up in the line's unidade and not in
    // this column.
    const struct {
        const char16_t *column;
        QVariant value;
    } fromProduct[] = {
        {u"codigo", "S01"},   {u"UnidadeTeste", "UN"},    {u"codigotributario", "01"},
        {u"unitario", 100.0}, {u"PrVendaDefault", 100.0}, {u"DesctoMaxDefault", 10.0},
        {u"comissao", 2.0},   {u"CCusto", "CC01"},        {u"Iss", 5.0},
    };
    for (const auto &f : fromProduct)
        EXPECT_EQ(row.value(QStringView(f.column)).toString(), f.value.toString())
            << QStringView(f.column).toString().toStdString();

    // Quantity is given as a number and discount as text with a decimal comma; the setters take
    // both forms through QVariant.
    ASSERT_FALSE(services().setQtde(line, 3));
    ASSERT_FALSE(services().setDesconto(line, QStringLiteral("10,0")));
    // TotalBruto is the amount before the discount, 3 x 100 = 300, while total and BaseISS are
    // built from the net price, 3 x 90 = 270. ISS is 5 % of the latter.
    const struct {
        const char16_t *column;
        double value;
    } figures[] = {
        {u"UnitarioLiquido", 90}, {u"total", 270}, {u"TotalBruto", 300}, {u"BaseISS", 270},
        {u"ValorISS", 13.5},      {u"Qtde", 3},    {u"desconto", 10},
    };
    for (const auto &f : figures)
        EXPECT_DOUBLE_EQ(row.value(QStringView(f.column)).toDouble(), f.value)
            << QStringView(f.column).toString().toStdString();
    // With a single service the header repeats the line's figures. Total is 270 and not 283,5: ISS
    // is reported beside the order's total and not added to it.
    EXPECT_DOUBLE_EQ(header(u"TotalServico"), 270);
    EXPECT_DOUBLE_EQ(header(u"BaseISS"), 270);
    EXPECT_DOUBLE_EQ(header(u"ValorISS"), 13.5);
    EXPECT_DOUBLE_EQ(header(u"Total"), 270);
    // The items presenter's totals and the document's header hold the same sum in two places and
    // have to agree.
    EXPECT_DOUBLE_EQ(items.totals().totalServico, 270);
    EXPECT_TRUE(messages.texts().isEmpty());

    // A price typed over the product's stays; the list price does not move.
    ASSERT_FALSE(services().setUnitario(line, QStringLiteral("120,50")));
    EXPECT_DOUBLE_EQ(row.value(u"total").toDouble(), 3 * 108.45); // 120,50 less 10 %
    // PrVendaDefault keeps the price found with the code, so the list price can still be told from
    // the one typed in.
    EXPECT_DOUBLE_EQ(row.value(u"PrVendaDefault").toDouble(), 100);

    // The extra description is the row's own text.
    ASSERT_FALSE(services().setDescricaoComplementar(line, "Sala 2"));
    EXPECT_EQ(row.text(u"DescricaoComplementar"), "Sala 2");
}

// A refusal reaches the user and the caller together: the outcome carries message and column, one
// information message is shown and the refused signal fires once. The line, its row and the
// header's total stay as they were.
TEST_F(OrderServicesTest, RefusedCodesLeaveTheServiceAsItWas)
{
    // S01 sits on another line of the order, which is what makes entering it a second time a
    // duplicate.
    enterService("S01");
    const int line = services().addLine();
    QSignalSpy refused(&services(), &OrderServicesPresenter::refused);
    // The material 10001 does exist in produto and is refused with the same message as S99, which
    // does not exist: a lookup for services passes over items of type 'M'.
    const struct {
        QString code;
        QString message;
    } cases[] = {
        {"S01", "Serviço já lançado, averigue!"},
        {"10001", "Código de Serviço não cadastrado!"}, // a material is no service
        {"S99", "Código de Serviço não cadastrado!"},
    };
    // The values of before only select the pass and are not line indexes. The first pass runs the
    // cases on a line without a code, the second on the same line after it has accepted S02.
    for (int before : {-1, 1}) { // an empty service, then one already priced
        SCOPED_TRACE(before < 0 ? "empty service" : "priced service");
        if (before > 0) {
            ASSERT_FALSE(services().setCodigo(line, "S02"));
        }
        // Taken before the cases run, so each case is held against the state of its pass: no code
        // in the first, S02 with its amounts in the second.
        const QString code = services().line(line).codigo;
        const QVariant total = services().row(line).value(u"total");
        const double totalServico = header(u"TotalServico");
        for (const auto &c : cases) {
            // Message service and spy collect across cases, so both are emptied for the counts of
            // exactly one below to mean this case.
            messages.clear();
            refused.clear();
            const ItemOutcome refusal = services().setCodigo(line, c.code);
            ASSERT_TRUE(refusal) << c.code.toStdString();
            EXPECT_EQ(refusal->message, c.message);
            EXPECT_EQ(refusal->column, "Código");
            // A fatal check, because the next lines index the first message and would read past an
            // empty list.
            ASSERT_EQ(messages.shown().size(), 1);
            EXPECT_EQ(messages.shown()[0].kind, Kind::Information);
            EXPECT_EQ(messages.shown()[0].text, c.message);
            EXPECT_EQ(refused.count(), 1);
            EXPECT_EQ(services().line(line).codigo, code);
            EXPECT_EQ(services().row(line).text(u"codigo"), code);
            EXPECT_EQ(services().row(line).value(u"total"), total);
            EXPECT_DOUBLE_EQ(header(u"TotalServico"), totalServico);
        }
    }

    // A customer without a type: no service at all.
    db->execute(u"UPDATE cp SET tp_cliente = NULL");
    // No new order is started after the update, and the refusal still comes: the customer's type
    // is looked up when the code is entered, not remembered from when the customer was chosen.
    messages.clear();
    const ItemOutcome noType = services().setCodigo(line, "S03");
    ASSERT_TRUE(noType);
    EXPECT_EQ(noType->message, "Pedido sem Cliente ou cadastro sem a definição do Tipo de Cliente. Averigue!");
    // S03 is a valid service that the order does not have yet, so the missing customer type alone
    // stops it, and the line keeps S02.
    EXPECT_EQ(services().line(line).codigo, "S02");
}

// With automatic numbering on and five digits set, a typed 77 is filled with zeros on the left to
// 00077 before the lookup. Without the padding no product would match, since the table holds the
// full code.
TEST_F(OrderServicesTest, CodesArePaddedWhereProductsAreNumbered)
{
    db->execute(u"UPDATE parametros SET AutoNumeracaoProdutos = 'Sim', QtdeDigitosMaterial = 5");
    db->execute(
        u"INSERT INTO produto (codigo, descricao, precoVenda, TipoItem) VALUES ('00077', 'FRETE TECNICO', 15, 'S')");
    // The order opened by SetUp() began under the old parameters, so a new one is started after
    // the update.
    newOrder();
    const int line = enterService("77");
    EXPECT_EQ(services().line(line).codigo, "00077");
    EXPECT_DOUBLE_EQ(services().line(line).unitario, 15);
}

// Runs each setter with values it has to refuse and checks the three places a figure lives: the
// line, its stored row and the header's total.
TEST_F(OrderServicesTest, RefusedEditsChangeNothing)
{
    const int empty = services().addLine();
    // Other fields are locked until the line has a code. The arrow reads the refusal directly, so
    // this line relies on there being one.
    EXPECT_EQ(services().setQtde(empty, 2)->message, "Informe primeiramente o Código do Serviço.");
    ASSERT_FALSE(services().setCodigo(empty, "S01"));
    ASSERT_FALSE(services().setQtde(empty, 2));
    // A copy of all the row's columns once the line is priced at 2 x 100, so that a change to a
    // column not named below is noticed too.
    const QVariantList before = services().row(empty).values();
    const double total = header(u"Total");

    using Edit = ItemOutcome (OrderServicesPresenter::*)(int, const QVariant &);
    // Pointers to the setters let one loop drive all three with the same checks. Text that is no
    // number, an empty value, a negative and a number out of range each have their own message;
    // negatives get the "não pode ser nulo" wording, so that text does not mean that zero was
    // entered.
    const struct {
        Edit edit;
        QVariant value;
        QString message;
    } cases[] = {
        {&OrderServicesPresenter::setQtde, QStringLiteral("abc"), "\"abc\" não é um número válido."},
        {&OrderServicesPresenter::setQtde, -1, "O Campo QTDE não pode ser nulo."},
        {&OrderServicesPresenter::setQtde, QVariant(), "Informe um número."},
        {&OrderServicesPresenter::setQtde, 1e12, "O valor informado está fora do limite permitido."},
        {&OrderServicesPresenter::setUnitario, -0.01, "O Campo UNITÁRIO não pode ser nulo."},
        {&OrderServicesPresenter::setDesconto, 101, "O desconto não pode passar de 100 %."},
        {&OrderServicesPresenter::setDesconto, QStringLiteral("-2"), "O Campo DESCONTO não pode ser nulo."},
    };
    for (const auto &c : cases) {
        messages.clear();
        // Each case goes to the same line, so a value that slipped through would also make the
        // cases after it fail.
        const ItemOutcome refusal = (services().*c.edit)(empty, c.value);
        ASSERT_TRUE(refusal) << c.message.toStdString();
        EXPECT_EQ(refusal->message, c.message);
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_DOUBLE_EQ(services().line(empty).qtde, 2);
        EXPECT_DOUBLE_EQ(services().line(empty).unitario, 100);
        EXPECT_DOUBLE_EQ(services().line(empty).desconto, 0);
        EXPECT_TRUE(services().row(empty).values() == before);
        EXPECT_DOUBLE_EQ(header(u"Total"), total);
    }
}

// The product's own maximum limits the discount only while the check is switched on. A refused
// discount leaves the old one in place, and the limit itself is still accepted.
TEST_F(OrderServicesTest, DiscountAboveTheServicesMaximumIsRefusedWhereChecked)
{
    const int line = enterService("S02");
    ASSERT_FALSE(services().setQtde(line, 1));
    // The switch sits on the items presenter but governs the services as well.
    items.setMaximumDiscountChecked(true);

    // 9,6 is just above the 9,5 allowed for S02, so the test fails if the limit is rounded to
    // whole percents or compared loosely.
    const ItemOutcome refusal = services().setDesconto(line, QStringLiteral("9,6"));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, "O Valor do desconto é maior que o permitido para este Serviço.\r\n"
                                "S02-MANUTENCAO - Desconto Máximo = 9,5 %");
    EXPECT_EQ(refusal->column, "% Descto");
    // Still 0, the value before the refused edit, in both the line and its row; the discount is
    // not cut down to the maximum.
    EXPECT_DOUBLE_EQ(services().line(line).desconto, 0);
    EXPECT_DOUBLE_EQ(services().row(line).value(u"desconto").toDouble(), 0);

    ASSERT_FALSE(services().setDesconto(line, 9.5));                        // the maximum itself is allowed
    EXPECT_DOUBLE_EQ(services().line(line).figures.unitarioLiquido, 30.16); // 33,33 less 9,5 % = 30,16365

    // The product gone meanwhile: no maximum to hold the discount against, and no message.
    db->execute(u"DELETE FROM produto WHERE codigo = 'S02'");
    messages.clear();
    // The outcome is empty, yet the discount ends up at 0 and not at 5 or at the earlier 9,5. An
    // empty outcome therefore means that nothing was refused, not that the typed value was kept.
    ASSERT_FALSE(services().setDesconto(line, 5));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_DOUBLE_EQ(services().line(line).desconto, 0);
    EXPECT_DOUBLE_EQ(services().row(line).value(u"desconto").toDouble(), 0);

    // With the permission lookup granting, as this client's does, nothing is checked.
    items.setMaximumDiscountChecked(false);
    // S01 allows at most 10 %, so 50 % passes only because the check is off. S02 cannot serve
    // here, its product having just been deleted.
    const int other = enterService("S01");
    ASSERT_FALSE(services().setDesconto(other, 50));
    EXPECT_DOUBLE_EQ(services().line(other).desconto, 50);
}

// Follows the two index ranges through a removal: services and materials each count from 0 while
// their rows are interleaved in the document, so taking one row out shifts the position of those
// behind it.
TEST_F(OrderServicesTest, RemovingAServiceAsksFirstAndTheTotalsFollow)
{
    // The document now holds S01, 10001, S03 in that order. Service 1 is therefore the third row
    // and material 0 the second, which makes a mix-up of index and position visible.
    enterService("S01");
    enterMaterial("10001");
    enterService("S03");
    ASSERT_FALSE(services().setQtde(0, 3));
    ASSERT_FALSE(services().setQtde(1, 1));
    ASSERT_EQ(entry.document().lines.size(), 3);
    // 3 x 100 + 1 x 50 = 350. ISS is worked out per service at its own rate: 5 % of 300 is 15 and
    // 2 % of 50 is 1.
    EXPECT_DOUBLE_EQ(header(u"TotalServico"), 350);
    EXPECT_DOUBLE_EQ(header(u"ValorISS"), 16); // 15 + 1

    // The reply is set before the call because the scripted service answers the confirmation while
    // removeLine() is running.
    messages.answer(false);
    EXPECT_FALSE(services().removeLine(0));
    EXPECT_EQ(messages.shown().last().kind, Kind::Confirmation);
    EXPECT_EQ(messages.shown().last().text, "Remover serviço?\r\nS01-INSTALACAO");
    // No is the default button, so a user who just presses Enter keeps the service.
    EXPECT_EQ(messages.shown().last().defaultButton, DefaultButton::No);
    EXPECT_EQ(services().lineCount(), 2);

    messages.answer(true);
    // Index 0 is S01, the first row of the document, so both remaining rows move up by one and
    // every stored position has to be brought up to date.
    ASSERT_TRUE(services().removeLine(0));
    ASSERT_EQ(services().lineCount(), 1);
    ASSERT_EQ(entry.document().lines.size(), 2);
    // The rows after the removed one are still each line's own.
    EXPECT_EQ(services().row(0).text(u"codigo"), "S03");
    // If the material still used its old position it would now read the row of S03.
    EXPECT_EQ(items.row(0).text(u"codigo"), "10001");
    EXPECT_DOUBLE_EQ(header(u"TotalServico"), 50);
    EXPECT_DOUBLE_EQ(header(u"BaseISS"), 50);
    EXPECT_DOUBLE_EQ(header(u"ValorISS"), 1);
    EXPECT_DOUBLE_EQ(header(u"Total"), 50 + 20 + 1); // the material's IPI too
    // Editing the material still reaches its own row.
    ASSERT_FALSE(items.setQtde(0, 2));
    EXPECT_DOUBLE_EQ(items.row(0).value(u"total").toDouble(), 40);
    // The service's total is checked after the material's edit because a write to the wrong row
    // would show here.
    EXPECT_DOUBLE_EQ(services().row(0).value(u"total").toDouble(), 50);

    // Deleting the last service zeroes the services' totals.
    messages.answer(true);
    ASSERT_TRUE(services().removeLine(0));
    // With no service left the header has to be written with zeros; otherwise the amounts of S03
    // would stay in it.
    EXPECT_EQ(header(u"TotalServico"), 0);
    EXPECT_EQ(header(u"BaseISS"), 0);
    EXPECT_EQ(header(u"ValorISS"), 0);
    // What remains is the material: 2 x 20 = 40 plus 5 % IPI, which is 2.
    EXPECT_DOUBLE_EQ(header(u"Total"), 42);
}

// Lines without a code are cleaned up for both kinds in one call, and they go without the
// confirmation that removeLine() asks for.
TEST_F(OrderServicesTest, EmptyServicesGoWithTheEmptyLines)
{
    // One priced service, one empty service and one empty material make three rows, of which only
    // the first may survive.
    enterService("S01");
    services().addLine();
    items.addLine();
    ASSERT_EQ(entry.document().lines.size(), 3);
    messages.clear();
    // The count covers both sides: one empty service and one empty material.
    EXPECT_EQ(items.discardEmptyLines(), 2);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(services().lineCount(), 1);
    EXPECT_EQ(items.lineCount(), 0);
    EXPECT_EQ(entry.document().lines.size(), 1);

    // Editing another service leaves the empty one behind too.
    services().addLine();
    ASSERT_FALSE(services().setQtde(0, 2));
    EXPECT_EQ(services().lineCount(), 1);
    EXPECT_EQ(entry.document().lines.size(), 1);
}

// The order's discount between materials and services by the branch's mode;
// in "G" the services take their share of the combined totals (100 of 300).
TEST_F(OrderServicesTest, TheOrderDiscountIsSharedWithTheServicesByMode)
{
    // With 200 of materials and 100 of services, mode G gives the services 30 x 100 / 300 = 10 and
    // the materials the other 20. M puts the whole 30 on the materials and S the whole 30 on the
    // services.
    const struct {
        const char *mode;
        double material, service;
    } cases[] = {{"G", 20, 10}, {"M", 30, 0}, {"S", 0, 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode belongs to the branch's parameters, so it is set before the new order is
        // started.
        db->execute(u"UPDATE parametros SET TipoDescontoLancamento = ?", {QString::fromLatin1(c.mode)});
        newOrder();
        enterMaterial("10001");
        ASSERT_FALSE(items.setQtde(0, 10)); // 200, IPI 10
        enterService("S01");
        ASSERT_FALSE(services().setQtde(0, 1)); // 100, ISS 5
        // The last argument is the order's discount, which is taken off the total below.
        ASSERT_FALSE(items.setAmounts(0, 0, 0, 30));
        EXPECT_DOUBLE_EQ(items.row(0).value(u"DescontoItem").toDouble(), c.material);
        EXPECT_DOUBLE_EQ(services().row(0).value(u"DescontoItem").toDouble(), c.service);
        // The share is kept both in the service line and in its row, and the two must match.
        EXPECT_DOUBLE_EQ(services().line(0).descontoItem, c.service);
        // The same 280 in all three modes: the mode moves the discount between the sides without
        // changing its sum. The 10 is IPI on the undiscounted 200; the service's ISS of 5 is left
        // out.
        EXPECT_DOUBLE_EQ(header(u"Total"), 200 + 100 + 10 - 30);
        entry.naoGravar();
    }
}

// A change on either side moves the other side's shares, and their rows follow.
TEST_F(OrderServicesTest, MaterialsAndServicesMoveEachOthersShares)
{
    // Materials are entered first, but their index stays 0 when services are added, since each
    // side counts its own lines.
    enterMaterial("10001");
    ASSERT_FALSE(items.setQtde(0, 10));       // 200
    for (const QString code : {"S01", "S03"}) // 100 and 50
        ASSERT_FALSE(services().setQtde(enterService(code), 1));
    // The first amount, 5, is added to the order's total and the last, 35, is taken off it; the
    // final check of this test shows both.
    ASSERT_FALSE(items.setAmounts(5, 0, 0, 35));
    // Services: 150 of 350 = 15, by 66,67 % and the rest; materials: 20.
    EXPECT_DOUBLE_EQ(services().row(0).value(u"DescontoItem").toDouble(), 10);
    EXPECT_DOUBLE_EQ(services().row(1).value(u"DescontoItem").toDouble(), 5);
    EXPECT_DOUBLE_EQ(items.row(0).value(u"DescontoItem").toDouble(), 20);

    // Model and spy are set up only now, so the repaint counted below comes from the material's
    // edit and not from entering the services.
    OrderServicesModel model(services());
    QSignalSpy repainted(&model, &QAbstractItemModel::dataChanged);
    // More materials: the services' part shrinks to 150 of 550.
    ASSERT_FALSE(items.setQtde(0, 20));
    EXPECT_DOUBLE_EQ(services().row(0).value(u"DescontoItem").toDouble(), 6.37); // 66,67 % of 9,55
    // The last service takes what is left, 9,55 - 6,37 = 3,18, instead of a rounded percentage of
    // its own, so the shares add up to the services' part to the cent.
    EXPECT_DOUBLE_EQ(services().row(1).value(u"DescontoItem").toDouble(), 3.18);
    // Worked out as the remainder too: 35 - 9,55 = 25,45.
    EXPECT_DOUBLE_EQ(items.row(0).value(u"DescontoItem").toDouble(), 25.45);
    // One signal covers both services, from row 0 to row 1. An edit to a material has to announce
    // this, or the grid would go on showing the old shares.
    ASSERT_EQ(repainted.count(), 1);
    EXPECT_EQ(repainted[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(repainted[0][1].toModelIndex().row(), 1);

    // A service priced higher: the materials' part shrinks, and so do their taxes' bases.
    const double icmsBase = items.line(0).figures.baseIcms;
    // The services are now 100 + 250 = 350 against 400 of materials, so their part of the discount
    // is 35 x 350 / 750 = 16,33.
    ASSERT_FALSE(services().setUnitario(1, 250));                                // services 350 of 750
    EXPECT_DOUBLE_EQ(items.row(0).value(u"DescontoItem").toDouble(), 18.67);     // 35 - 16,33
    EXPECT_DOUBLE_EQ(services().row(0).value(u"DescontoItem").toDouble(), 4.67); // 28,57 % of 16,33
    // Again the remainder for the last service: 16,33 - 4,67 = 11,66.
    EXPECT_DOUBLE_EQ(services().row(1).value(u"DescontoItem").toDouble(), 11.66);
    // The material's discount fell from 25,45 to 18,67, which leaves more of its value to be taxed
    // although the material itself was not edited.
    EXPECT_GT(items.line(0).figures.baseIcms, icmsBase);
    EXPECT_DOUBLE_EQ(items.row(0).value(u"baseicms").toDouble(), items.line(0).figures.baseIcms);
    const OrderHeader &t = items.totals();
    // Amount by amount: the added 5, the services, the materials' IPI and ICMS ST, the materials
    // and the discount taken off. ISS is not among them.
    EXPECT_DOUBLE_EQ(header(u"Total"), 5 + 350 + t.valorIpi + t.valorIcmsSt + 400 - 35);
}

// The order's total is the plain sum of its parts: a service total with more
// than two decimals stays in it as it is.
TEST_F(OrderServicesTest, TheOrderTotalKeepsTheServicesDecimals)
{
    // 1,5 x 33,33 = 49,995 has three decimals, which makes rounding anywhere on the way to the
    // order's total visible. A discounted unit price, by contrast, is rounded to cents, as the
    // discount test shows with 30,16.
    const int line = enterService("S02");
    ASSERT_FALSE(services().setQtde(line, QStringLiteral("1,5")));
    EXPECT_DOUBLE_EQ(services().row(line).value(u"total").toDouble(), 49.995);
    EXPECT_DOUBLE_EQ(header(u"TotalServico"), 49.995);
    EXPECT_DOUBLE_EQ(header(u"Total"), 49.995);
    enterMaterial("10001"); // 20 + IPI 1
    EXPECT_DOUBLE_EQ(header(u"Total"), 49.995 + 21);
}

// Saves an order with both kinds of line, checks the stored rows directly and then loads it into a
// second set of presenters. The first set stays alive, so its lines serve as the expected values.
TEST_F(OrderServicesTest, ServicesSurviveASaveAndReopen)
{
    enterMaterial("10001");
    const int first = enterService("S01");
    ASSERT_FALSE(services().setQtde(first, 3));
    ASSERT_FALSE(services().setDesconto(first, 10));
    ASSERT_FALSE(services().setDescricaoComplementar(first, "Sala 2"));
    enterService("S03");
    // Index 1 is S03, the second service; the material entered first does not count. The services
    // come to 270 + 100 = 370.
    ASSERT_FALSE(services().setQtde(1, 2));
    ASSERT_FALSE(items.setAmounts(0, 0, 0, 12));
    services().addLine(); // left empty: dropped before the save
    // Read while the empty service is still there; its figures are zeros, so dropping it later
    // leaves this total valid.
    const double total = header(u"Total");

    // A single instalment carries the order's whole total, so the instalments and the order agree
    // when it is saved.
    store::Row installment = emptyRowOf(*db, "movimdupls");
    for (const auto &[column, value] :
         std::initializer_list<std::pair<const char16_t *, QVariant>>{{u"parcela", 1},
                                                                      {u"Valor", total},
                                                                      {u"Dias", 30},
                                                                      {u"Vencimento", "2027-01-13"},
                                                                      {u"VencOriginal", "2027-01-13"}})
        installment.setValue(column, value);
    entry.editableDocument().installments = {installment};
    items.discardEmptyLines();
    // A successful save is recognised by the unchanged focus together with the absence of
    // messages; the rows are then checked in the database.
    ASSERT_EQ(entry.gravar(), OrderEntryPresenter::Focus::Unchanged);
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
    const QString xref = entry.document().xref();
    // Results are read by position below: 0 is the code, 2 the total, 3 the ISS, 5 the extra
    // description and 6 the date. The filter on ItemSaida leaves the material out, and the sort on
    // item makes S01 the first row.
    const store::RowSet stored = db->query(
        u"SELECT codigo, ItemSaida, total, ValorISS, DescontoItem, DescricaoComplementar, data FROM movimmater "
        u"WHERE xref = ? AND ItemSaida = 'S' ORDER BY item",
        {xref});
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.value(0, 0).toString(), "S01");
    EXPECT_DOUBLE_EQ(stored.value(0, 2).toDouble(), 270);
    EXPECT_DOUBLE_EQ(stored.value(0, 3).toDouble(), 13.5);
    EXPECT_EQ(stored.value(0, 5).toString(), "Sala 2");
    // The test never sets a date on the service, so a filled column shows that it was supplied on
    // the way to the table.
    EXPECT_FALSE(stored.value(1, 6).toString().isEmpty());
    EXPECT_DOUBLE_EQ(db->scalar(u"SELECT TotalServico FROM movim WHERE xref = ?", {xref}).toDouble(), 370);

    OrderEntryPresenter reopened{*db, messages, session, audit, nullptr};
    reopened.create();
    NoStockDialog otherDialog;
    // The second items presenter is attached before the order is opened, and its lines are there
    // once abreLancamento() has loaded the document.
    OrderItemsPresenter again{reopened, *db, messages, session, otherDialog};
    ASSERT_TRUE(reopened.abreLancamento(xref));
    ASSERT_EQ(again.services().lineCount(), 2);
    ASSERT_EQ(again.lineCount(), 1);
    for (int i = 0; i < 2; ++i) {
        const ServiceLine &line = again.services().line(i);
        // The description is compared as well, although it is not among the columns queried above,
        // so it has to be available again after loading.
        EXPECT_EQ(line.codigo, services().line(i).codigo);
        EXPECT_EQ(line.descricao, services().line(i).descricao);
        EXPECT_DOUBLE_EQ(line.figures.total, services().line(i).figures.total);
        EXPECT_DOUBLE_EQ(line.descontoItem, services().line(i).descontoItem);
    }
    EXPECT_DOUBLE_EQ(again.totals().totalServico, 370);
    // 13,5 for S01 and 2 % of 100 for S03.
    EXPECT_DOUBLE_EQ(again.totals().valorIss, 13.5 + 2);
    EXPECT_DOUBLE_EQ(again.totals().total, total);

    // Editing a stored order's service puts the order into edit state.
    ASSERT_FALSE(again.services().setQtde(1, 1));
    EXPECT_EQ(reopened.state(), OrderEntryPresenter::State::Editing);
    // One unit of S03 instead of two: 270 + 50 = 320. The new total is in the reopened document;
    // the test does not save it.
    EXPECT_DOUBLE_EQ(reopened.document().header.value(u"TotalServico").toDouble(), 320);
}

// Edits made through the grid model go on to the services presenter, and the presenter's changes
// come back as model signals. The test checks both directions, and that numbers are shown and read
// with a point for thousands and a comma for decimals.
TEST_F(OrderServicesTest, TheGridShowsBrazilianNumbersAndEditsThroughThePresenter)
{
    OrderServicesModel model(services());
    const std::pair<OrderServicesModel::Column, const char *> captions[] = {
        {OrderServicesModel::Item, "+"},
        {OrderServicesModel::Codigo, "Código"},
        {OrderServicesModel::Descricao, "Descrição do Serviço"},
        {OrderServicesModel::Desconto, "% Descto"},
        {OrderServicesModel::DescCli, "% Desc. Cliente"},
        {OrderServicesModel::CstIss, "CST ISS"},
        {OrderServicesModel::DescricaoComplementar, "Descrição Completar"},
        {OrderServicesModel::Comissao, "Comissão (%)"},
    };
    for (const auto &[column, caption] : captions)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), QString::fromUtf8(caption));

    // Connected before the line is added, since the model has to announce a row that is added
    // through the presenter and not through the grid.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    services().addLine();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_TRUE(model.setData(model.index(0, OrderServicesModel::Codigo), "S01"));
    // setData() turns the presenter's refusal into false, and the cell goes on showing the
    // accepted code.
    EXPECT_FALSE(model.setData(model.index(0, OrderServicesModel::Codigo), "S99"));
    EXPECT_EQ(model.data(model.index(0, OrderServicesModel::Codigo)).toString(), "S01");

    // These spies start after the code was entered, so they count the quantity and discount edits
    // only.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(model.setData(model.index(0, OrderServicesModel::Qtde), "1.234,5"));
    ASSERT_TRUE(model.setData(model.index(0, OrderServicesModel::Desconto), "10"));
    // Edits must arrive as changed cells. A model reset would invalidate the indexes a view holds
    // and make it lose its selection.
    EXPECT_EQ(reset.count(), 0);
    ASSERT_GE(changed.count(), 2);
    EXPECT_EQ(changed.last()[0].toModelIndex().row(), 0);
    // 1.234,5 x 90 = 111.105, and 5 % of it is 5.555,25. Quantities show four decimals and amounts
    // two; the item number counts from 1 while the row index is 0.
    const struct {
        OrderServicesModel::Column column;
        const char *shown;
    } cells[] = {
        {OrderServicesModel::Item, "1"},
        {OrderServicesModel::Descricao, "INSTALACAO"},
        {OrderServicesModel::Qtde, "1.234,5000"},
        {OrderServicesModel::Unitario, "100,00"},
        {OrderServicesModel::Desconto, "10,00"},
        {OrderServicesModel::UnitarioLiquido, "90,00"},
        {OrderServicesModel::Total, "111.105,00"},
        {OrderServicesModel::Iss, "5,00"},
        {OrderServicesModel::BaseIss, "111.105,00"},
        {OrderServicesModel::ValorIss, "5.555,25"},
        {OrderServicesModel::CstIss, "01"},
        {OrderServicesModel::CCusto, "CC01"},
        {OrderServicesModel::PrVendaDefault, "100,00"},
    };
    for (const auto &c : cells)
        EXPECT_EQ(model.data(model.index(0, c.column)).toString(), QString::fromUtf8(c.shown)) << c.column;
    // Numbers are edited as shown.
    EXPECT_EQ(model.data(model.index(0, OrderServicesModel::Qtde), Qt::EditRole).toString(), "1.234,5000");
    EXPECT_EQ(model.footer(OrderServicesModel::Total), "111.105,00");
    EXPECT_EQ(model.footer(OrderServicesModel::ValorIss), "5.555,25");

    // Text that is no number is refused by the presenter, whereas the next line is turned down
    // because the column is calculated.
    EXPECT_FALSE(model.setData(model.index(0, OrderServicesModel::Qtde), "muito"));
    EXPECT_FALSE(model.setData(model.index(0, OrderServicesModel::Total), 1)); // not editable
    for (const int readOnly :
         {OrderServicesModel::Total, OrderServicesModel::UnitarioLiquido, OrderServicesModel::PrVendaDefault,
          OrderServicesModel::DescontoItem, OrderServicesModel::BaseIss, OrderServicesModel::ValorIss})
        EXPECT_FALSE(model.flags(model.index(0, readOnly)) & Qt::ItemIsEditable) << readOnly;
    ASSERT_TRUE(model.setData(model.index(0, OrderServicesModel::DescricaoComplementar), "Sala 2"));
    EXPECT_EQ(model.data(model.index(0, OrderServicesModel::DescricaoComplementar)).toString(), "Sala 2");

    // The discount's share shows as soon as the order has one.
    ASSERT_FALSE(items.setAmounts(0, 0, 0, 100.5));
    // The service is the order's only line, so it takes the whole discount in mode G.
    EXPECT_EQ(model.data(model.index(0, OrderServicesModel::DescontoItem)).toString(), "100,50");

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    messages.answer(true);
    ASSERT_TRUE(services().removeLine(0));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    // The footer shows a formatted zero, not an empty text, when no service is left.
    EXPECT_EQ(model.footer(OrderServicesModel::Total), "0,00");
}
