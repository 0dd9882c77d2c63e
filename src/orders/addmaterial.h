#pragma once

#include "orders/linepricing.h"
#include "orders/materialline.h"
#include "orders/orderparameters.h"

#include <QStringList>

#include <optional>

namespace fv::orders {

// The product query's row for a code (with the class discounts of the order's
// price table when prices go by class; null when the join found nothing).
struct ProductRow {
    QString codigo;
    QString descricao;
    QString unidade;
    QString classe;
    double pesoL = 0;
    double pesoB = 0;
    double comissao = 0;
    QString definicaoBC;
    double ipi = 0;
    double precoVenda = 0;
    double desconto = 0;
    QString cstIpiDefault;
    bool usaMateriaPrimaImportada = false; // "Sim"
    bool ipiSobreIcmsSt = false;           // "True"
    QString definicaoPisCofins;
    QString nroFci;
    double percentFci = 0;
    double custoFci = 0;
    bool calculaQtdePorPeso = false;
    bool inativo = false; // Ativo "Não"
    Nullable classDesc1;
    Nullable classDesc2;
    Nullable classDesc3;
};

// The ICMS definition of a product's base for the customer's state and type.
struct IcmsDefinition {
    QString codTrib;
    double baseReduzida = 0;
    QString cfopDefault;
    double mvaUf = 0;
    QString obsDefault;
    double aliqIcms = 0;
    Nullable aliqIcmsImportacao;
    double aliqIcmsStUf = 0;
    double aliqIcmsStCargaLiquida = 0;
};

struct PisCofinsDefinition {
    QString cstPis;
    QString cstCofins;
    double pis = 0;
    double cofins = 0;
    QString obsPisDefault;
    QString naturezaReceita;
};

// What an ICMS tax code stands for (`CodigoTributario`).
struct IcmsSituation {
    QString csosn;
    QString cstIcms; // Cod_Situacao_Tributaria
};

// What a PIS/COFINS situation code stands for (`CodigoTributarioPISCOFINS`).
struct PisCofinsSituation {
    QString requerNatReceita; // "Sim" when a line under it must name its revenue nature
};

// The local tables a product line is priced from.
class MaterialLookups {
public:
    virtual ~MaterialLookups() = default;
    virtual std::optional<IcmsSituation> icmsSituation(const QString &codigoTributario) const = 0;
    virtual std::optional<PisCofinsSituation> pisCofinsSituation(const QString &cstPis) const = 0;
    virtual std::optional<ProductRow> product(const QString &code, const QString &tabela) const = 0;
    virtual std::optional<IcmsDefinition> icmsDefinition(const QString &base, int tipoLanc, const QString &tipoCp,
                                                         const QString &uf) const = 0;
    virtual std::optional<PisCofinsDefinition> pisCofinsDefinition(const QString &base, int tipoLanc,
                                                                   const QString &tipoCp) const = 0;
};

// The order's side of adding a product.
struct AddMaterialContext {
    QStringList otherLineCodes; // the codes of the order's other lines
    QString customerTipo;       // tp_cliente
    QString customerUf;
    bool suspensaoIpi = false;  // the customer's SuspensaoIPI is not "Não"
    QString tabela;             // the order's price table
    double tablePercentual = 0; // that table's Percentual
    double margemNegociacao = 0;
    double descontoVendedor = 0;
    int idTipoLancamento = 1;
    QString tipoLancamentoText; // the entry type as the screen shows it
};

// How the screen shows a refusal and where it goes afterwards.
struct MaterialRefusal {
    enum class Box { Information, Error };
    enum class Then { MaterialsGrid, FirstTab, PriceTableCombo, Abort };
    QString message;
    Box box = Box::Information;
    Then then = Then::MaterialsGrid;

    bool operator==(const MaterialRefusal &) const = default;
};

// A price table that does not go by class gives every product its
// percentage: without one (no table, or a table at 0 %) nothing can be priced.
bool tableWithoutPercentual(const OrderParameters &parameters, double tablePercentual);
inline const QString kTableWithoutPercentual = QStringLiteral("Tabela de Preços sem o Percentual!\r\nAverigue.");

// Prices a line from a product code, applying the checks in their order; the
// line is changed only when the product is accepted.
std::optional<MaterialRefusal> addMaterialCodigo(MaterialLine &line, const QString &code, const AddMaterialContext &order,
                                                 const MaterialLookups &lookups, const OrderParameters &parameters);

// The rates a product takes for the order's customer: IPI (none under IPI
// suspension), the origin digit by imported content and the ICMS rate with it,
// and the ICMS-ST rate. The line's CFOP must be set (one of an import keeps
// its ICMS rate). The catalogue's cart prices its rows by the same rule.
void applyProductRates(MaterialLine &line, const ProductRow &product, const IcmsDefinition &icms,
                       const AddMaterialContext &order, const OrderParameters &parameters);

// The line's tax code changed: its situation codes follow.
void applyCodigoTributario(MaterialLine &line, const QString &codigoTributario, const MaterialLookups &lookups);

// The line's CST PIS changed: whether it requires a revenue nature follows.
void applyCstPis(MaterialLine &line, const QString &cstPis, const MaterialLookups &lookups);

// A code as typed: padded with zeros when products are numbered automatically.
QString materialCodeAsTyped(const QString &typed, const OrderParameters &parameters);

} // namespace fv::orders
