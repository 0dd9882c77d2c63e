#include "orders/fiscalcodes.h"

#include "store/database.h"

namespace fv::orders {

namespace {

struct Lookup {
    const char16_t *table;
    const char16_t *count; // how many codes it offers
    const char16_t *find;  // the code among them
    bool byDirection;      // bound to the order's direction too
};

const Lookup &lookupOf(FiscalCode code)
{
    static const Lookup pisCofins = {u"codigotributariopiscofins", u"select count(*) from codigotributariopiscofins",
                                     u"select count(*) from codigotributariopiscofins "
                                     u"where Codigo = ? and (Tipo_E_S = ? or CSTPIS = '99')",
                                     true};
    static const Lookup lookups[] = {
        {u"locais", u"select count(*) from locais", u"select count(*) from locais where codigo = ?", false},
        {u"cfop", u"select count(*) from cfop", u"select count(*) from cfop where Codigo = ?", false},
        {u"codigotributarioorigem", u"select count(*) from codigotributarioorigem",
         u"select count(*) from codigotributarioorigem where Codigo = ?", false},
        {u"codigotributario", u"select count(*) from codigotributario",
         u"select count(*) from codigotributario where codigo = ?", false},
        {u"codigotributarioipi", u"select count(*) from codigotributarioipi",
         u"select count(*) from codigotributarioipi where CSTIPI = ? and tipo_e_s = ?", true},
        pisCofins,
        pisCofins,
    };
    return lookups[int(code)];
}

} // namespace

QString fiscalCodeValue(const MaterialLine &line, FiscalCode code)
{
    switch (code) {
    case FiscalCode::Local:
        return line.local;
    case FiscalCode::Cfop:
        return line.cfopMater;
    case FiscalCode::Origem:
        return line.cst;
    case FiscalCode::CodigoTributario:
        return line.codigoTributario;
    case FiscalCode::CstIpi:
        return line.cstIpi;
    case FiscalCode::CstPis:
        return line.cstPis;
    case FiscalCode::CstCofins:
        return line.cstCofins;
    }
    return {};
}

void setFiscalCodeValue(MaterialLine &line, FiscalCode code, const QString &value)
{
    QString *fields[] = {&line.local,  &line.cfopMater, &line.cst,      &line.codigoTributario,
                         &line.cstIpi, &line.cstPis,    &line.cstCofins};
    *fields[int(code)] = value;
}

QString fiscalCodeCaption(FiscalCode code)
{
    static const char *const captions[] = {"Local", "CFOP", "Origem", "Cód Trib", "CST IPI", "CST PIS", "CST COFINS"};
    return QString::fromUtf8(captions[int(code)]);
}

bool offeredByLookup(store::Database &db, FiscalCode code, const QString &value, const QString &tipo)
{
    const Lookup &lookup = lookupOf(code);
    if (!db.tableExists(lookup.table) || db.scalar(lookup.count).toInt() == 0)
        return true;
    const QVariantList params = lookup.byDirection ? QVariantList{value, tipo} : QVariantList{value};
    return db.scalar(lookup.find, params).toInt() > 0;
}

} // namespace fv::orders
