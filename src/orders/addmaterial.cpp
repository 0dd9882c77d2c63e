/*
 * Turns a product code into a filled order line, or into a refusal with the message to show and
 * what should follow it. addMaterialCodigo checks the order, the product and the tax definitions,
 * then fills a copy of the line with the help of the smaller functions and writes it back only
 * when everything was found. The product decides which ICMS and PIS/COFINS definitions are looked
 * up, and the CFOP from the ICMS definition in turn steers the origin digit and the rate. Data
 * comes in through MaterialLookups, so nothing here queries by itself.
 */
#include "orders/addmaterial.h"

#include "common/money.h"
#include "common/texthelpers.h"

#include <cmath>

namespace fv::orders {

namespace {

using Box = MaterialRefusal::Box;
using Then = MaterialRefusal::Then;

// "As a whole number": the rates the definitions hold are read without their fraction.
double wholeNumber(double value)
{
    // Truncates towards zero: 17.9 becomes 17, and 0.5 becomes 0.
    return std::trunc(value);
}

// The first match wins: a CFOP beginning with 3 gives "1" whatever the product says, then a
// product without imported raw material gives "0". For the others percentFci decides: 30 gives
// "5", 55 gives "3" and 80 gives "8".
QString originOf(const ProductRow &product, const QString &cfop)
{
    if (cfop.startsWith(u'3'))
        return QStringLiteral("1");
    if (!product.usaMateriaPrimaImportada)
        return QStringLiteral("0");
    if (!greaterThan(product.percentFci, 40))
        return QStringLiteral("5");
    return greaterThan(product.percentFci, 70) ? QStringLiteral("8") : QStringLiteral("3");
}

} // namespace

// An unknown code empties both derived fields, so values belonging to the previous code cannot
// remain beside the new one.
void applyCodigoTributario(MaterialLine &line, const QString &codigoTributario, const MaterialLookups &lookups)
{
    line.codigoTributario = codigoTributario;
    const std::optional<IcmsSituation> situation = lookups.icmsSituation(codigoTributario);
    line.csosn = situation ? situation->csosn : QString();
    line.cstIcms = situation ? situation->cstIcms : QString();
}

// As with the tax code, an unknown CST clears requerNatureza instead of keeping the earlier
// answer.
void applyCstPis(MaterialLine &line, const QString &cstPis, const MaterialLookups &lookups)
{
    line.cstPis = cstPis;
    const std::optional<PisCofinsSituation> situation = lookups.pisCofinsSituation(cstPis);
    line.requerNatureza = situation ? situation->requerNatReceita : QString();
}

QString materialCodeAsTyped(const QString &typed, const OrderParameters &parameters)
{
    return parameters.autoNumeracaoProdutos ? preencheZerosEsquerda(typed, parameters.qtdeDigitosMaterial) : typed;
}

// Needs line.cfopMater to be set already, because the origin and the ICMS rate both depend on its
// first digit.
void applyProductRates(MaterialLine &line, const ProductRow &product, const IcmsDefinition &icms,
                       const AddMaterialContext &order, const OrderParameters &parameters)
{
    if (order.suspensaoIpi) {
        line.ipi = 0;
        line.cstIpi = QStringLiteral("55");
    } else {
        // Rounded to the nearest whole number, unlike the ICMS rates, which are truncated: 9.75
        // becomes 10 here.
        line.ipi = std::round(product.ipi);
        line.cstIpi = product.cstIpiDefault;
    }

    line.cst = originOf(product, line.cfopMater);
    // For a CFOP beginning with 3 the line keeps the ICMS rate it came with. Otherwise the
    // definition's rate applies as it is, fraction included, unless the product uses imported raw
    // material. Such a product with percentFci 30 has origin "5", so a customer in another state
    // gets 17 for type "C" and 12 for other types; the rest take the truncated import rate.
    if (!line.cfopMater.startsWith(u'3')) {
        if (!product.usaMateriaPrimaImportada)
            line.icms = icms.aliqIcms;
        else if (line.cst == u"5" && order.customerUf != parameters.companyUf)
            line.icms = order.customerTipo == u"C" ? 17 : 12;
        else
            line.icms = wholeNumber(valueOf(icms.aliqIcmsImportacao));
    }
    // Only the net-burden rate used for CE keeps its fraction; the ordinary one is truncated.
    line.icmsst = order.customerUf == u"CE" && parameters.calculoIcmsStCargaLiquida ? icms.aliqIcmsStCargaLiquida
                                                                                    : wholeNumber(icms.aliqIcmsStUf);
}

// Applies only when one percentage serves the whole table. With prices by class the discounts come
// from the product's class, so a percentage of 0 is no obstacle there.
bool tableWithoutPercentual(const OrderParameters &parameters, double tablePercentual)
{
    return parameters.utilizaTabelaPrecos && !parameters.tabelaPrecosPorClasse && tablePercentual <= 0;
}

// The checks run from the order to the product to its definitions, and the first failure is the
// one reported. The code is used exactly as passed, so any padding by materialCodeAsTyped has to
// come before.
std::optional<MaterialRefusal> addMaterialCodigo(MaterialLine &target, const QString &code,
                                                 const AddMaterialContext &order, const MaterialLookups &lookups,
                                                 const OrderParameters &parameters)
{
    if (order.otherLineCodes.contains(code))
        return MaterialRefusal{QStringLiteral("Material já lançado, averigue!")};
    if (order.customerTipo.trimmed().isEmpty())
        return MaterialRefusal{QStringLiteral("Selecione corretamente o Destinatário. Averigue!"), Box::Information,
                               Then::FirstTab};
    if (parameters.tabelaPrecosPorClasse && order.tabela.trimmed().isEmpty())
        return MaterialRefusal{QStringLiteral("Selecione primeiramente a Tabela de Preços!"), Box::Information,
                               Then::PriceTableCombo};

    const std::optional<ProductRow> found = lookups.product(code, order.tabela);
    if (!found)
        return MaterialRefusal{QStringLiteral("Código \"%1\" não encontrado! Averigue.").arg(code), Box::Error};
    const ProductRow &product = *found;
    if (product.inativo)
        return MaterialRefusal{QStringLiteral("Este código de Produto não pode ser utilizado. Está INATIVO!"),
                               Box::Information, Then::Abort};
    if (product.definicaoBC.trimmed().isEmpty())
        return MaterialRefusal{QStringLiteral("Este Produto está sem a Definição do ICMS! Averigue!")};
    if (tableWithoutPercentual(parameters, order.tablePercentual))
        return MaterialRefusal{kTableWithoutPercentual};
    if (parameters.utilizaTabelaPrecos && parameters.tabelaPrecosPorClasse && !product.classDesc1)
        return MaterialRefusal{QStringLiteral(
            "Produto sem Classe ou Tabela incompatível.\r\nO desconto não pode ser determinado!\r\nAverigue.")};

    // The definition depends on the kind of entry and on the customer's type and state as well as
    // the product, so the same product can be accepted in one order and refused in another.
    const std::optional<IcmsDefinition> icms =
        lookups.icmsDefinition(product.definicaoBC, order.idTipoLancamento, order.customerTipo, order.customerUf);
    if (!icms)
        return MaterialRefusal{QStringLiteral("Não existe Definição do ICMS para a Natureza de Operação: %1 !\n\r"
                                              "Material   : %2-%3\r\nDefinição  : %4\r\nUF         : %5\r\n"
                                              "Tipo       : %6\r\nAverigue!")
                                   .arg(order.tipoLancamentoText, product.codigo, product.descricao,
                                        product.definicaoBC, order.customerUf, order.customerTipo)};
    // Tests the truncated rate, since that is what applyProductRates will use: 0.5 counts as
    // undefined because it would become 0.
    if (product.usaMateriaPrimaImportada && !(icms->aliqIcmsImportacao && wholeNumber(*icms->aliqIcmsImportacao) > 0))
        return MaterialRefusal{QStringLiteral("Alíquota de ICMS Importação não definida. Averigue!")};

    // Works on a copy because the PIS/COFINS lookup further down can still refuse; the caller's
    // line then stays as it was. Fields not assigned here keep their values from the target.
    MaterialLine line = target;
    // The discount sources are matched by position, so their order must follow the struct's
    // fields.
    applyDiscountSources(line,
                         {product.desconto, order.tablePercentual, valueOf(product.classDesc1),
                          valueOf(product.classDesc2), valueOf(product.classDesc3), order.margemNegociacao,
                          order.descontoVendedor},
                         parameters);
    line.codigo = code;
    line.comissao = product.comissao;
    line.calculaQtdePorPeso = product.calculaQtdePorPeso;
    line.descricao = product.descricao;
    line.ipiSobreIcmsSt = product.ipiSobreIcmsSt;
    line.pesoL = product.pesoL;
    line.pesoB = product.pesoB;
    line.prVendaDefault = product.precoVenda;
    line.unidade = product.unidade;
    line.unidadeTeste = QStringLiteral("UN");
    line.unitario = product.precoVenda;
    applyCodigoTributario(line, icms->codTrib, lookups);
    line.basereduzuf = icms->baseReduzida;
    // Has to precede applyProductRates, which would otherwise judge by the CFOP of the line's
    // previous product.
    line.cfopMater = icms->cfopDefault;
    line.mvaIcmsSt = icms->mvaUf;

    if (parameters.icmsMateriaPrimaImportada && product.usaMateriaPrimaImportada)
        line.obsMateriaPrimaImportada =
            QStringLiteral("Resolucao do Senado Federal No. 13/12, Nro. FCI: ") + product.nroFci;

    applyProductRates(line, product, *icms, order, parameters);

    const std::optional<PisCofinsDefinition> pisCofins =
        lookups.pisCofinsDefinition(product.definicaoPisCofins, order.idTipoLancamento, order.customerTipo);
    if (!pisCofins)
        return MaterialRefusal{
            QStringLiteral("Não existe Definição do PIS/COFINS para a Natureza de Operação: %1 !\n\r"
                           "Material   : %2-%3\r\nDefinição  : %4\r\nAverigue!")
                .arg(order.tipoLancamentoText, product.codigo, product.descricao, product.definicaoPisCofins)};
    applyCstPis(line, pisCofins->cstPis, lookups);
    line.cstCofins = pisCofins->cstCofins;
    line.aliqPis = pisCofins->pis;
    line.aliqCofins = pisCofins->cofins;
    line.naturezaReceitaPisCofins = pisCofins->naturezaReceita;

    // Entering the product sets one piece, and the pieces rule the quantity.
    line.qtdePecas = 1;
    applyPieces(line, parameters);
    // Reached only after the last possible refusal, so the target changes completely or not at
    // all.
    target = std::move(line);
    return std::nullopt;
}

} // namespace fv::orders
