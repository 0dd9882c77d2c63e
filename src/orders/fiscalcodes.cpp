/*
 * Ties the correctable fiscal codes of a material line to their look-up tables and to the fields
 * that hold them. A FiscalCode picks a Lookup, which names the table and its query, and through
 * fiscalField the member of the line to read or write. Both offeredByLookup and lookupChoices get
 * their rows from lookupRows, which queries the database again on each call. The setter stores
 * what it is given, without asking the look-up.
 */
#include "orders/fiscalcodes.h"

#include "store/database.h"

#include <optional>

namespace fv::orders {

namespace {

struct Lookup {
    const char16_t *table;
    const char16_t *list; // its codes and descriptions
    // Must agree with the query: lookupRows binds the direction to its single placeholder only
    // when this is set.
    bool byDirection;     // bound to the order's direction
};

const Lookup &lookupOf(FiscalCode code)
{
    static const Lookup pisCofins = {u"codigotributariopiscofins",
                                     u"select Codigo, Descricao from codigotributariopiscofins "
                                     u"where Tipo_E_S = ? or CSTPIS = '99' order by Codigo",
                                     true};
    // Indexed by the enum's value, so the entries keep the order of FiscalCode; CstPis (5) and
    // CstCofins (6) share one look-up. A new code needs its entry at the same position here and in
    // the captions of fiscalCodeCaption.
    static const Lookup lookups[] = {
        {u"locais", u"select codigo, Descricao from locais order by codigo", false},
        {u"cfop", u"select Codigo, Descricao from cfop order by Codigo", false},
        {u"codigotributarioorigem", u"select Codigo, Descricao from codigotributarioorigem order by Codigo", false},
        {u"codigotributario", u"select codigo, descricao from codigotributario order by codigo", false},
        {u"codigotributarioipi",
         u"select CSTIPI, Descricao from codigotributarioipi where Tipo_E_S = ? order by CSTIPI", true},
        pisCofins,
        pisCofins,
    };
    return lookups[int(code)];
}

// The look-up's rows for the direction; nothing when its table has not come yet.
std::optional<store::RowSet> lookupRows(store::Database &db, FiscalCode code, const QString &tipo)
{
    const Lookup &lookup = lookupOf(code);
    if (!db.tableExists(lookup.table))
        return std::nullopt;
    return db.query(lookup.list, lookup.byDirection ? QVariantList{tipo} : QVariantList{});
}

} // namespace

namespace {

// The line's field that holds the code, for reading and for writing alike.
template <typename Line>
auto &fiscalField(Line &line, FiscalCode code)
{
    // Line is deduced const or not, so the same switch yields a read-only or a writable reference.
    // CstCofins leaves through the return below, which gives every path a value.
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
        break;
    }
    return line.cstCofins;
}

} // namespace

QString fiscalCodeValue(const MaterialLine &line, FiscalCode code)
{
    return fiscalField(line, code);
}

void setFiscalCodeValue(MaterialLine &line, FiscalCode code, const QString &value)
{
    fiscalField(line, code) = value;
}

QString fiscalCodeCaption(FiscalCode code)
{
    static const char *const captions[] = {"Local", "CFOP", "Origem", "Cód Trib", "CST IPI", "CST PIS", "CST COFINS"};
    return QString::fromUtf8(captions[int(code)]);
}

bool offeredByLookup(store::Database &db, FiscalCode code, const QString &value, const QString &tipo)
{
    const Lookup &lookup = lookupOf(code);
    // The count ignores the direction: a table with rows but none for this direction passes on to
    // the loop, which then refuses every value. Past this test the table exists, so the optional
    // below holds rows.
    if (!db.tableExists(lookup.table) ||
        db.scalar(QStringLiteral("select count(*) from %1").arg(lookup.table)).toInt() == 0)
        return true;
    const std::optional<store::RowSet> rows = lookupRows(db, code, tipo);
    for (int i = 0; i < rows->size(); ++i)
        if (rows->value(i, 0).toString() == value)
            return true;
    return false;
}

QStringList lookupChoices(store::Database &db, FiscalCode code, const QString &tipo)
{
    QStringList choices;
    if (const std::optional<store::RowSet> rows = lookupRows(db, code, tipo))
        for (int i = 0; i < rows->size(); ++i)
            choices << QStringLiteral("%1 - %2").arg(rows->value(i, 0).toString(), rows->value(i, 1).toString());
    return choices;
}

QString codeOfChoice(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype separator = trimmed.indexOf(QLatin1String(" - "));
    // The first separator decides, so "5102 - Venda - SP" gives "5102". Without one the index is
    // -1 and the whole trimmed text is taken as the code.
    return separator > 0 ? trimmed.left(separator).trimmed() : trimmed;
}

} // namespace fv::orders
