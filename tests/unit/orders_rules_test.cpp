/*
 * Checks the rules that decide whether a material line or a service may be posted, using structs
 * filled by hand and no database. A check returns an empty optional when it passes, otherwise a
 * message, in most checks with the field it concerns. Only the first refusal comes back, so the
 * order of the checks is part of what is tested. Several tests therefore correct one fault at a
 * time on the same line and expect the next refusal in turn; their statements cannot be reordered.
 */
#include "common/permission.h"
#include "common/texthelpers.h"
#include "orders/linechecks.h"
#include "orders/linepricing.h"
#include "orders/orderrules.h"
#include "orders/serviceline.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::orders;

// The first digit of the CFOP must fit the direction and the distance between the order's state
// and the company's. Going out it is 5 inside the state, 6 to another state and 7 abroad; coming
// in, the cases show 1 inside the state and 3 from abroad.
TEST(ValidaCfop, ChecksInOrder)
{
    const QString exteriorOut =
        "CFOP Saída inválido para Operação com o Exterior!\r\no CFOP deve-se iniciar com \"7.???\"";
    const QString stateOut =
        "CFOP Saída inválido para Operação dentro do Estado!\r\no CFOP deve-se iniciar com \"5.???\"";
    const QString stateIn =
        "CFOP Entrada inválido para Operação dentro do Estado!\r\no CFOP deve-se iniciar com \"1.???\"";
    struct Case {
        QString cfop, uf, tipo;
        std::optional<QString> refusal;
    };
    // An empty refusal means the code is accepted. Spaces around the CFOP and the state are
    // ignored, and the last three rows each spoil a single argument: a CFOP of three digits, a
    // state of one letter, a direction other than E or S.
    const Case cases[] = {
        {"5102", "EX", "S", exteriorOut},
        {"7102", "EX", "S", std::nullopt},
        {"3102", "EX", "E", std::nullopt},
        {"6102", "CE", "S", stateOut},
        {"1102", "CE", "E", std::nullopt},
        {"2102", "CE", "E", stateIn},
        {"6102", "PE", "S", std::nullopt},
        {"5102", "PE", "S", "CFOP Saída inválido para Operação Interestadual!\r\no CFOP deve-se iniciar com \"6.???\""},
        {" 6102 ", " PE ", "S", std::nullopt},
        {"510", "CE", "S", "CFOP inválido!"},
        {"5102", "C", "S", "UF inválida!"},
        {"5102", "CE", "X", "Tipo Lançamento (E/S) inválido!"},
    };
    // The company's own state is CE throughout, so a row with CE is an operation inside the state
    // and one with PE crosses a border.
    for (const Case &c : cases)
        EXPECT_EQ(validaCfop(c.cfop, c.uf, c.tipo, "CE"), c.refusal)
            << c.cfop.toStdString() << " " << c.uf.toStdString();
}

TEST(OrderRules, TextHelpersAndPermission)
{
    EXPECT_EQ(preencheZerosEsquerda("123", 8), "00000123");
    // Padding sets a minimum width: a text already longer than eight characters comes back whole,
    // not cut.
    EXPECT_EQ(preencheZerosEsquerda("123456789", 8), "123456789");
    // An empty text passes as digits, so a caller that needs a number has to test for emptiness
    // itself.
    EXPECT_TRUE(soNumeros(""));
    EXPECT_TRUE(soNumeros("0123"));
    EXPECT_FALSE(soNumeros("12a"));
    EXPECT_FALSE(soNumeros("١٢")); // digits of other scripts are not 0-9
    EXPECT_EQ(removeCaractere("11.222..333", u'.'), "11222333");
    EXPECT_EQ(substituiCaractere("a-b-c", u'-', u'/'), "a/b/c");
    // The answer is the text Sim and not a bool, so callers compare it as text.
    EXPECT_EQ(temPermissao("Action37", "FinEstornar"), "Sim");
    EXPECT_EQ(temPermissao("00", "M_CliFor", "Deletar"), "Sim");
}

TEST(OrderRules, StockBalanceDecidesTheDialog)
{
    StockBalance balance{10, 2, 1, 3, 8}; // 10 + 2 - 3 - 8 - 1 = 0
    EXPECT_DOUBLE_EQ(balance.saldo(), 12);
    EXPECT_DOUBLE_EQ(balance.saldoFinal(), 0);
    // A final balance of exactly 0 does not open the dialog on its own; passing true opens it
    // whatever the balance. With qtde at 8.5 it opens without being asked.
    EXPECT_FALSE(balance.showDialog(false));
    EXPECT_TRUE(balance.showDialog(true));
    balance.qtde = 8.5;
    EXPECT_TRUE(balance.showDialog(false));
}

TEST(LineChecks, RequiredFieldsInOrder)
{
    // A new line has its fields unset, which differs from zero. The test fills them step by step,
    // and the first one still missing is the one named.
    MaterialLine line;
    EXPECT_EQ(missingLineField(line), (Refusal{"O Campo QTDE não pode ser nulo.", "Qtde"}));
    line.qtde = 1;
    line.unitario = 10;
    // Zero is a given value and passes, whereas -1 is refused with the same words as a missing
    // discount.
    line.descCli = 0;
    line.descVend = -1;
    EXPECT_EQ(missingLineField(line), (Refusal{"O Campo DESCONTO não pode ser nulo.", "Desc2 %"}));
    line.descVend = line.desconto = 0;
    line.codigoTributario = "00";
    // Zero rates count as filled in. After this block cst is the one field left open, so the next
    // refusal has to be the origin.
    line.icms = line.comissao = line.basereduzuf = line.ipi = line.aliqPis = line.aliqCofins = 0;
    line.cstIpi = line.cstPis = line.cstCofins = "01";
    line.cfopMater = "5102";
    line.local = "01";
    EXPECT_EQ(missingLineField(line), (Refusal{"O Campo Origem não pode ser nulo.", "Origem"}));
    // The origin is a text, so the code 0 is a real value and not an empty field.
    line.cst = "0";
    EXPECT_FALSE(missingLineField(line));
}

TEST(LineChecks, RatesAgainstTaxCodes)
{
    // The rates stay on the line while the tax codes change, and each correction uncovers the next
    // conflict: first ICMS, then IPI, then PIS/COFINS.
    MaterialLine line;
    line.icms = 0;
    line.ipi = 0;
    line.aliqPis = 1.65;
    line.aliqCofins = 7.6;
    line.basereduzuf = 100;
    LineFigures figures;
    figures.total = 100;
    // A tax whose code is not set is not checked. That is why the PIS rate of 1.65 raises nothing
    // until pisCofins is given further down.
    TaxCodes codes;
    codes.icms = TaxCodes::Icms{};
    EXPECT_EQ(taxCodeConflict(line, figures, codes)->message,
              "Quando o CST ICMS for Tributado a Alíquota ICMS deve ser maior que Zero.");
    line.icms = 18;
    // The code now calls for ICMS-ST, but the line has no rate or margin for it, so the ICMS rate
    // of 18 alone no longer satisfies the check.
    codes.icms->temIcmSt = true;
    EXPECT_EQ(taxCodeConflict(line, figures, codes)->message,
              "Código Tributário incompatível com a Alíquota/MVA ICMS-ST");
    codes.icms = TaxCodes::Icms{false};
    // QStringLiteral: Qt 6.4 compares this text wrongly against a UTF-8 char literal.
    EXPECT_EQ(taxCodeConflict(line, figures, codes)->message,
              QStringLiteral("Quando o CST ICMS for NÃO Tributado a Alíquota ICMS deve ser Zero."));
    line.icms = 0;
    codes.ipi = TaxCodes::Ipi{};
    EXPECT_EQ(taxCodeConflict(line, figures, codes)->message,
              "Qdo CST IPI for tributado a Alíquota IPI deve ser maior que ZERO.");
    codes.ipi = TaxCodes::Ipi{false};
    codes.pisCofins = TaxCodes::PisCofins{false};
    EXPECT_EQ(taxCodeConflict(line, figures, codes)->message,
              "Quando a Alíquota do PIS for > 0 o CST PIS deve ser Tributado.");
    // The first flag makes the code taxed, which settles the PIS rate; the second asks for the
    // nature of the revenue, which the line does not have yet.
    codes.pisCofins = TaxCodes::PisCofins{true, true};
    EXPECT_EQ(taxCodeConflict(line, figures, codes)->message,
              "O Campo Natureza da Receita PIS/COFINS Deve ser informado!");
    line.naturezaReceitaPisCofins = "101";
    EXPECT_FALSE(taxCodeConflict(line, figures, codes));

    figures.total = 0; // lines without a total are not checked
    // The same pair that was refused at the start, a taxed code with an ICMS of 0, now passes
    // because the total is 0.
    codes.icms = TaxCodes::Icms{};
    EXPECT_FALSE(taxCodeConflict(line, figures, codes));
}

TEST(LineChecks, BeforePostOrderStopsAtTheFirstRefusal)
{
    // The line starts with three faults: a discount above the maximum, a CFOP for the wrong
    // destination and a discount field left unset. They must be reported in that order.
    MaterialLine line;
    line.codigo = "000123";
    line.descricao = "PARAFUSO";
    line.qtde = 1;
    line.unitario = line.prVendaDefault = 100;
    line.descCli = 20;
    line.percentualCusto = 10;
    line.cfopMater = "5102";
    OrderParameters parameters;
    LineFigures figures;
    // lineRefusal receives the figures as an argument, so they are computed after the price and
    // discount are set. The CFOP changed later is not part of them.
    computePriceFigures(line, parameters, figures);
    // The customer's state, the direction and the company's own state, in the order validaCfop
    // takes its last three arguments.
    PostContext context{"PE", "S", "CE"};
    EXPECT_EQ(lineRefusal(line, figures, {}, parameters, context)->field, "Desc3 %");
    context.skipMaximumDiscount = true;
    EXPECT_EQ(lineRefusal(line, figures, {}, parameters, context)->field, "CFOP"); // interstate needs 6
    line.cfopMater = "6102";
    EXPECT_EQ(lineRefusal(line, figures, {}, parameters, context)->field, "Desc2 %");
}

TEST(LinePricing, StockAnswerAndOtherLines)
{
    std::vector<MaterialLine> lines(3);
    for (MaterialLine &line : lines) {
        line.codigo = "000123";
        line.local = "01";
        line.qtde = 2;
    }
    lines[2].local = "02";
    EXPECT_DOUBLE_EQ(quantityOnOtherLines(lines, 0), 2);
    applyStockAnswer(lines[0], 5, 3);
    EXPECT_DOUBLE_EQ(valueOf(lines[0].qtde), 5);
    EXPECT_DOUBLE_EQ(lines[0].qtdeSeparada, 5);
    EXPECT_DOUBLE_EQ(lines[0].qtdePecas, 3);
    // An answer of zero clears the pieces too, although 3 was passed; otherwise the line would
    // keep pieces of a quantity it no longer has.
    applyStockAnswer(lines[0], 0, 3);
    EXPECT_DOUBLE_EQ(valueOf(lines[0].qtde), 0);
    EXPECT_DOUBLE_EQ(lines[0].qtdePecas, 0);
}

TEST(Services, FiguresChecksAndDiscountLimit)
{
    ServiceLine service;
    const ServiceProduct product{"INSTALACAO", "HR", "01", 5, 100, 10, 2, "CC01"};
    // The product is valid here, so the refusal comes from the list of codes already on the order.
    // The next two calls fail on the missing customer type and the unknown product.
    EXPECT_EQ(addServicoCodigo(service, "S01", {"S01"}, "R", product), "Serviço já lançado, averigue!");
    EXPECT_EQ(addServicoCodigo(service, "S01", {}, "", product),
              "Pedido sem Cliente ou cadastro sem a definição do Tipo de Cliente. Averigue!");
    EXPECT_EQ(addServicoCodigo(service, "S01", {}, "R", std::nullopt), "Código de Serviço não cadastrado!");
    ASSERT_FALSE(addServicoCodigo(service, "S01", {}, "R", product));
    EXPECT_DOUBLE_EQ(service.unitario, 100);
    EXPECT_DOUBLE_EQ(service.iss, 5);

    service.qtde = 3;
    service.desconto = 10;
    // 100 less 10 % is 90 a unit, times 3 is 270, and the 5 % ISS on that base is 13.50.
    const ServiceFigures f = computeService(service);
    EXPECT_DOUBLE_EQ(f.unitarioLiquido, 90);
    EXPECT_DOUBLE_EQ(f.total, 270);
    EXPECT_DOUBLE_EQ(f.baseIss, 270);
    EXPECT_DOUBLE_EQ(f.valorIss, 13.5);
    // The maximum itself is allowed: 10 passes against a limit of 10, and 10.5 is refused.
    EXPECT_FALSE(validaDescontoServico(service, product));
    service.desconto = 10.5;
    EXPECT_EQ(
        validaDescontoServico(service, product),
        "O Valor do desconto é maior que o permitido para este Serviço.\r\nS01-INSTALACAO - Desconto Máximo = 10 %");
}

// Numbers in messages are written as the user reads them: decimal comma and
// only the decimals the value has.
TEST(LineChecks, NumbersInMessagesAreWrittenTheBrazilianWay)
{
    // In doubles 0.1 + 0.2 is slightly more than 0.3, so the text must be rounded rather than show
    // every digit. Thousands get no separator, as 1234,5 shows.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {10, "10"}, {9.5, "9,5"}, {9.99, "9,99"}, {0, "0"}, {1234.5, "1234,5"}, {0.1 + 0.2, "0,3"}, {12.345, "12,345"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberInMessage(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(LineChecks, MaximumDiscountRefusalWritesTheMaximumTheBrazilianWay)
{
    MaterialLine line;
    line.codigo = "000123";
    line.descricao = "PARAFUSO";
    line.qtde = 1;
    line.unitario = line.prVendaDefault = 100;
    line.descCli = 20;
    // The limit has decimals so that the message reveals which decimal sign was used; a whole
    // number would read the same either way.
    line.percentualCusto = 9.99;
    OrderParameters parameters;
    LineFigures figures;
    computePriceFigures(line, parameters, figures);
    const std::optional<Refusal> refusal = lineRefusal(line, figures, {}, parameters, PostContext{"PE", "S", "CE"});
    ASSERT_TRUE(refusal);
    EXPECT_EQ(
        refusal->message,
        "O Valor do desconto é maior que o permitido para este item.\r\n000123-PARAFUSO - Desconto Máximo = 9,99 %");
    EXPECT_EQ(refusal->field, "Desc3 %");
}

// A refusal may hold an empty text, as it does for a missing product. Callers must therefore ask
// whether there is a refusal and not whether its message is empty.
TEST(Services, DiscountLimitByOrderDirectionAndProduct)
{
    ServiceLine service;
    service.codigo = "S02";
    service.desconto = 9.6;
    const ServiceProduct product{"MANUTENCAO", "HR", "01", 0, 33.33, 9.5, 0, {}};
    EXPECT_EQ(
        validaDescontoServico(service, product),
        "O Valor do desconto é maior que o permitido para este Serviço.\r\nS02-MANUTENCAO - Desconto Máximo = 9,5 %");
    // A service whose product is gone is refused without a message.
    EXPECT_EQ(validaDescontoServico(service, std::nullopt), QString());
    // An incoming order's services pass, whatever the product says.
    service.tipo = "E";
    EXPECT_FALSE(validaDescontoServico(service, product));
    EXPECT_FALSE(validaDescontoServico(service, std::nullopt));
}

TEST(Services, NegativeFiguresAreRefusedBeforeAPost)
{
    // Each row has one negative figure and the message and field it must lead to. The wording is
    // the one for missing values.
    const struct {
        double qtde, unitario, desconto;
        const char *message, *field;
    } cases[] = {
        {-1, 10, 0, "O Campo QTDE não pode ser nulo.", "Qtde"},
        {1, -10, 0, "O Campo UNITÁRIO não pode ser nulo.", "Unitário"},
        {1, 10, -5, "O Campo DESCONTO não pode ser nulo.", "% Descto"},
    };
    for (const auto &c : cases) {
        ServiceLine service;
        service.qtde = c.qtde;
        service.unitario = c.unitario;
        service.desconto = c.desconto;
        const std::optional<Refusal> refusal = serviceRefusal(service);
        ASSERT_TRUE(refusal) << c.message;
        EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
        EXPECT_EQ(refusal->field, QString::fromUtf8(c.field));
    }
    // Unlike a material line, whose quantity starts unset and is refused, a service starts at
    // zero, and zero passes.
    ServiceLine zero; // a new service, all zeros, may be posted
    EXPECT_FALSE(serviceRefusal(zero));
}
