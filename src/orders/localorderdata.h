#pragma once

#include "orders/addmaterial.h"
#include "orders/installments.h"
#include "orders/linechecks.h"
#include "orders/serviceline.h"
#include "store/database.h"

namespace fv::orders {

// The product and fiscal lookups of an order line over the local tables, with
// the order screens' statements; every value is bound.
class LocalMaterialLookups : public MaterialLookups {
public:
    LocalMaterialLookups(store::Database &db, bool tabelaPrecosPorClasse)
        : m_db(db), m_tabelaPrecosPorClasse(tabelaPrecosPorClasse)
    {
    }

    std::optional<IcmsSituation> icmsSituation(const QString &codigoTributario) const override;
    std::optional<PisCofinsSituation> pisCofinsSituation(const QString &cstPis) const override;
    std::optional<ProductRow> product(const QString &code, const QString &tabela) const override;
    std::optional<IcmsDefinition> icmsDefinition(const QString &base, int tipoLanc, const QString &tipoCp,
                                                 const QString &uf) const override;
    std::optional<PisCofinsDefinition> pisCofinsDefinition(const QString &base, int tipoLanc,
                                                           const QString &tipoCp) const override;

private:
    store::Database &m_db;
    bool m_tabelaPrecosPorClasse;
};

// The service of a code (a product with TipoItem "S").
std::optional<ServiceProduct> serviceProduct(store::Database &db, const QString &code);

// The terms of a payment condition.
std::optional<PaymentCondition> paymentCondition(store::Database &db, const QString &code);

// The rows the line's tax codes point at, as the checks before a post read them.
TaxCodes taxCodes(store::Database &db, const QString &codigoTributario, const QString &cstIpi, const QString &cstPis);

// The order's discount table's percentage (0 without one).
double tablePercentual(store::Database &db, const QString &tabela);

} // namespace fv::orders
