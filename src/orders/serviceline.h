#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace fv::orders {

// The figures of a service line, stored in its columns when it is posted.
struct ServiceFigures {
    double unitarioLiquido = 0;
    double totalBruto = 0;
    double total = 0;
    double baseIss = 0;
    double valorIss = 0;
};

// One service line of an order (`movimmater`, ItemSaida "S"), taxed with ISS only.
struct ServiceLine {
    QString codigo;
    QString descricao;
    QString tipo = QStringLiteral("S");
    QString unidade;
    QString codigoTributario; // CST ISS
    double prVendaDefault = 0;
    double desctoMaxDefault = 0;
    double comissao = 0;
    QString ccusto;
    double qtde = 0;
    double unitario = 0;
    double desconto = 0; // the line's own discount %
    double iss = 0;      // ISS rate %
    double descontoItem = 0; // its share of the order's discount
    ServiceFigures figures;
};

ServiceFigures computeService(const ServiceLine &line);

// The product row of a service code (`produto` with TipoItem "S").
struct ServiceProduct {
    QString descricao;
    QString unidade;
    QString codigoTributario;
    double iss = 0;
    double precoVenda = 0;
    double desconto = 0; // the maximum discount %
    double comissao = 0;
    QString ccustoS;
};

// Fills a service line from its code, or answers the refusal's text.
std::optional<QString> addServicoCodigo(ServiceLine &line, const QString &code, const QStringList &otherServiceCodes,
                                        const QString &customerTipo, const std::optional<ServiceProduct> &product);

// A service discount above the product's maximum: the refusal's text. An
// empty text is a refusal without a message (the service's product is gone):
// the discount goes back to 0. Lines of an incoming order pass.
std::optional<QString> validaDescontoServico(const ServiceLine &line, const std::optional<ServiceProduct> &product);

} // namespace fv::orders
