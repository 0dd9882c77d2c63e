/*
 * Computes the amounts of a service line, fills a line from its product and checks its discount
 * against the product's maximum. The functions keep no state, and addServicoCodigo does not
 * compute the figures itself.
 */
#include "orders/serviceline.h"

#include "common/money.h"
#include "orders/linechecks.h"

namespace fv::orders {

ServiceFigures computeService(const ServiceLine &line)
{
    ServiceFigures f;
    // rnd2 is applied to the net unit price before the quantity comes in; total and valorIss do
    // not pass through it. Three units at 50 with 10 % discount and 5 % ISS give 45 net, 150
    // gross, 135 total and 6.75 ISS.
    f.unitarioLiquido = rnd2((100 - line.desconto) * line.unitario / 100);
    f.totalBruto = line.qtde * line.unitario;
    f.total = line.qtde * f.unitarioLiquido;
    if (line.iss != 0) {
        f.baseIss = f.total;
        f.valorIss = line.iss * f.baseIss / 100;
    }
    return f;
}

std::optional<QString> addServicoCodigo(ServiceLine &line, const QString &code, const QStringList &otherServiceCodes,
                                        const QString &customerTipo, const std::optional<ServiceProduct> &product)
{
    // All refusals come before the first assignment, so a refused code leaves the line as it was.
    if (otherServiceCodes.contains(code))
        return QStringLiteral("Serviço já lançado, averigue!");
    if (customerTipo.trimmed().isEmpty())
        return QStringLiteral("Pedido sem Cliente ou cadastro sem a definição do Tipo de Cliente. Averigue!");
    if (!product)
        return QStringLiteral("Código de Serviço não cadastrado!");
    line.codigo = code;
    line.unidade = product->unidade;
    line.codigoTributario = product->codigoTributario;
    line.descricao = product->descricao;
    line.iss = product->iss;
    line.unitario = product->precoVenda;
    line.prVendaDefault = product->precoVenda;
    line.desctoMaxDefault = product->desconto;
    line.comissao = product->comissao;
    line.ccusto = product->ccustoS;
    return std::nullopt;
}

std::optional<QString> validaDescontoServico(const ServiceLine &line, const std::optional<ServiceProduct> &product)
{
    if (line.tipo != u"S")
        return std::nullopt;
    // This is a set optional holding an empty text: callers must test whether there is a value,
    // not whether the text is empty.
    if (!product)
        return QString();
    if (!greaterThan(line.desconto, product->desconto))
        return std::nullopt;
    return descontoMaximoText(QStringLiteral("Serviço"), line.codigo, product->descricao, product->desconto);
}

} // namespace fv::orders
