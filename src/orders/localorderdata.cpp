/*
 * Answers the order screens' lookups from the local database: products, services, payment
 * conditions, discount tables and the fiscal rows behind a line's codes. Each row lookup follows
 * one path: run a statement with bound values, return an empty optional if no row came back,
 * otherwise copy columns of the first row into a plain struct. LocalMaterialLookups serves these
 * through the MaterialLookups interface, while the free functions take the database directly;
 * taxCodes produces the input of the tax-code checks made before a post. Nothing is cached, so
 * each call reads the tables again.
 */
#include "orders/localorderdata.h"

#include <QStringList>

namespace fv::orders {

namespace {

// Keeps NULL distinct from 0, for columns where "not set" and "zero" mean different things to the
// caller. numberOf merges the two.
Nullable nullable(const QVariant &value)
{
    return value.isNull() ? Nullable() : Nullable(value.toDouble());
}

// Reads row 0 only, so callers test size() first. A NULL column becomes an empty string.
QString textOf(const store::RowSet &rows, QStringView column)
{
    return rows.value(0, column).toString();
}

// NULL, or text that is not a number, becomes 0.
double numberOf(const store::RowSet &rows, QStringView column)
{
    return rows.value(0, column).toDouble();
}

} // namespace

// The struct is filled by position: CSOSN first, then the tax situation. Both are text, so a swap
// would compile unnoticed.
std::optional<IcmsSituation> LocalMaterialLookups::icmsSituation(const QString &codigoTributario) const
{
    const store::RowSet rows = m_db.query(u"Select * from CodigoTributario where Codigo = ?", {codigoTributario});
    if (rows.size() == 0)
        return std::nullopt;
    return IcmsSituation{textOf(rows, u"CSOSN"), textOf(rows, u"Cod_Situacao_Tributaria")};
}

std::optional<PisCofinsSituation> LocalMaterialLookups::pisCofinsSituation(const QString &cstPis) const
{
    const store::RowSet rows = m_db.query(u"Select * from CodigoTributarioPISCOFINS where Codigo = ?", {cstPis});
    if (rows.size() == 0)
        return std::nullopt;
    // The raw text is passed on, not a bool, because the column has a third state besides "Sim"
    // and "Não"; taxCodes splits the same column into two flags.
    return PisCofinsSituation{textOf(rows, u"RequerNatReceita")};
}

// Assembles the statement in pieces, since the class discounts and their join are present only
// when prices go by class. Only items of type 'M' match, so a service's code finds nothing. An
// inactive product is still returned, with `inativo` set, and the caller decides what to do with
// it.
std::optional<ProductRow> LocalMaterialLookups::product(const QString &code, const QString &tabela) const
{
    // The statement's lines, as the order screen builds them.
    QStringList lines{
        QStringLiteral("SELECT p.Codigo, p.descricao as Descricao, p.Referencia, p.Unidade,                   "),
        QStringLiteral("p.pesoL, p.pesoB, p.ID_Grupo, p.Comissao, p.DefinicaoBC, p.ISS,   "),
        QStringLiteral("p.Classe, p.IPI, p.PrecoVenda, p.Desconto, p.CSTIPIDefault,  "),
        QStringLiteral("p.UsaMateriaPrimaImportada, p.ipi_sobre_icms_st, p.DefinicaoPisCofins,                "),
        QStringLiteral("p.Nro_FCI, p.Percent_FCI, p.Custo_FCI,                              "),
        QStringLiteral("p.CalculaQtdePorPeso, p.Ativo                                         "),
    };
    // Values are matched to placeholders by position, so they must be appended in the order the
    // placeholders appear in the text: {tabela, code} with the class join, {code} without it.
    QVariantList values;
    // The leading comma continues the select list, so this piece has to come after the last fixed
    // column and before FROM.
    if (m_tabelaPrecosPorClasse)
        lines << QStringLiteral(", tpi.Desc1, tpi.Desc2, tpi.Desc3 ");
    lines << QStringLiteral("FROM produto AS p                                                                     ");
    if (m_tabelaPrecosPorClasse) {
        // The table code is tested in the join, not in WHERE, so a product whose class has no item
        // in this table is still found, with NULL discounts. Moved to WHERE, the condition would
        // drop that product.
        lines << QStringLiteral("left join tabelaprecositens tpi on p.Classe = tpi.Classe and tpi.Codigo = :Tabela ");
        values << tabela;
    }
    lines << QStringLiteral("WHERE p.Codigo = :Codigo_KTR                                                          ")
          << QStringLiteral("AND p.TipoItem = 'M'                                                           ");
    values << code;
    const store::RowSet rows = m_db.query(lines.join(u'\n'), values);
    if (rows.size() == 0)
        return std::nullopt;
    ProductRow p;
    p.codigo = textOf(rows, u"Codigo");
    p.descricao = textOf(rows, u"Descricao");
    p.unidade = textOf(rows, u"Unidade");
    p.classe = textOf(rows, u"Classe");
    p.pesoL = numberOf(rows, u"pesoL");
    p.pesoB = numberOf(rows, u"pesoB");
    p.comissao = numberOf(rows, u"Comissao");
    p.definicaoBC = textOf(rows, u"DefinicaoBC");
    p.ipi = numberOf(rows, u"IPI");
    p.precoVenda = numberOf(rows, u"PrecoVenda");
    p.desconto = numberOf(rows, u"Desconto");
    p.cstIpiDefault = textOf(rows, u"CSTIPIDefault");
    // The flag columns don't share one spelling: this one holds "Sim", ipi_sobre_icms_st holds
    // "True". Any other text, or NULL, reads as false.
    p.usaMateriaPrimaImportada = textOf(rows, u"UsaMateriaPrimaImportada") == u"Sim";
    p.ipiSobreIcmsSt = textOf(rows, u"ipi_sobre_icms_st") == u"True";
    p.definicaoPisCofins = textOf(rows, u"DefinicaoPisCofins");
    p.nroFci = textOf(rows, u"Nro_FCI");
    p.percentFci = numberOf(rows, u"Percent_FCI");
    p.custoFci = numberOf(rows, u"Custo_FCI");
    p.calculaQtdePorPeso = textOf(rows, u"CalculaQtdePorPeso") == u"Sim";
    // Only an explicit "Não" makes the product inactive; NULL or empty leaves it active.
    p.inativo = textOf(rows, u"Ativo") == u"Não";
    // These columns exist in the result only when the join was added, so the condition must match
    // the one used to build the statement. They stay nullable to tell a missing class item from a
    // 0 % discount.
    if (m_tabelaPrecosPorClasse) {
        p.classDesc1 = nullable(rows.value(0, u"Desc1"));
        p.classDesc2 = nullable(rows.value(0, u"Desc2"));
        p.classDesc3 = nullable(rows.value(0, u"Desc3"));
    }
    return p;
}

// Finds the ICMS rule for one combination of base, movement type, customer type and state. The
// left join keeps the rule even when the state has no row in `uf`; figures that come from that
// table then read as 0.
std::optional<IcmsDefinition> LocalMaterialLookups::icmsDefinition(const QString &base, int tipoLanc, const QString &tipoCp,
                                                                   const QString &uf) const
{
    // The four values follow the order of the placeholders in the text. tipoCp and uf are both
    // strings, so exchanging them would raise no error and simply match the wrong rows or none.
    const store::RowSet rows = m_db.query(QStringList{"SELECT * ", "FROM basereduzitem bii", "LEFT JOIN uf ON bii.uf = uf.UF ",
                                                      "WHERE", "bii.Base = :Base ", "AND bii.TipoLanc = :TipoLanc     ",
                                                      "AND bii.TipoCP = :TipoCP  ", "AND bii.uf = :UF  ;  "}
                                              .join(u'\n'),
                                          {base, tipoLanc, tipoCp, uf});
    if (rows.size() == 0)
        return std::nullopt;
    // Filled by position, so the order here must follow the struct's fields. The import rate alone
    // stays nullable, which lets the caller see that none was set; the other figures turn NULL
    // into 0.
    return IcmsDefinition{textOf(rows, u"CodTrib"),        numberOf(rows, u"BaseReduzida"),
                          textOf(rows, u"CFOP_Default"),   numberOf(rows, u"mva_uf"),
                          textOf(rows, u"Obs_Default"),    numberOf(rows, u"Aliq_ICMS"),
                          nullable(rows.value(0, u"Aliq_ICMS_Importacao")), numberOf(rows, u"aliq_icm_st_uf"),
                          numberOf(rows, u"Aliq_ICMS_ST_CargaLiquida")};
}

// Works like icmsDefinition but without the state: PIS and COFINS rules are found by base,
// movement type and person type alone.
std::optional<PisCofinsDefinition> LocalMaterialLookups::pisCofinsDefinition(const QString &base, int tipoLanc,
                                                                             const QString &tipoCp) const
{
    const store::RowSet rows = m_db.query(QStringList{"Select *", "from basePisCofins_itens bpci ", "where bpci.ID_Pai = :Base ",
                                                      "and bpci.TipoLanc = :TipoLanc   ", "and bpci.TipoPessoa = :TipoCP ; "}
                                              .join(u'\n'),
                                          {base, tipoLanc, tipoCp});
    if (rows.size() == 0)
        return std::nullopt;
    return PisCofinsDefinition{textOf(rows, u"CSTPis"),          textOf(rows, u"CSTCofins"),
                               numberOf(rows, u"PIS"),           numberOf(rows, u"COFINS"),
                               textOf(rows, u"Obs_Pis_Default"), textOf(rows, u"NaturezaReceita")};
}

// The counterpart of LocalMaterialLookups::product for type 'S'. A material's code gives an empty
// result here, even though both kinds live in `produto`.
std::optional<ServiceProduct> serviceProduct(store::Database &db, const QString &code)
{
    const store::RowSet rows =
        db.query(u"SELECT p.descricao, p.Unidade, p.CodigoTributario, p.ISS, p.PrecoVenda, p.Desconto, p.Comissao, "
                 u"p.CCusto_S FROM produto AS p WHERE p.Codigo = ? AND p.TipoItem = 'S'",
                 {code});
    if (rows.size() == 0)
        return std::nullopt;
    return ServiceProduct{textOf(rows, u"descricao"),  textOf(rows, u"Unidade"),   textOf(rows, u"CodigoTributario"),
                          numberOf(rows, u"ISS"),      numberOf(rows, u"PrecoVenda"), numberOf(rows, u"Desconto"),
                          numberOf(rows, u"Comissao"), textOf(rows, u"CCusto_S")};
}

std::optional<PaymentCondition> paymentCondition(store::Database &db, const QString &code)
{
    const store::RowSet rows = db.query(u"Select * from CondicaoPagto where codigo = ?", {code});
    if (rows.size() == 0)
        return std::nullopt;
    // Percentages are read as doubles, days and instalment counts as integers. NULL becomes 0 in
    // both, so an unfilled condition yields 0 instalments, not an empty result.
    return PaymentCondition{numberOf(rows, u"percentual_entrada"), rows.value(0, u"entrada_dias").toInt(),
                            rows.value(0, u"numero_parcelas").toInt(), numberOf(rows, u"percentual_Parcelas"),
                            rows.value(0, u"parcelas_dias").toInt()};
}

// Runs three independent queries. A code without a row leaves its part empty, and taxCodeConflict
// then skips the checks of that part; it is not reported as an error.
TaxCodes taxCodes(store::Database &db, const QString &codigoTributario, const QString &cstIpi, const QString &cstPis)
{
    TaxCodes codes;
    const store::RowSet icms = db.query(u"Select * from CodigoTributario where Codigo = ?", {codigoTributario});
    // The defaults differ by flag: ICMS counts as taxed unless the column says "Não", while ST and
    // reduction need an explicit "Sim". A row with all three NULL is therefore taxed, without ST
    // and without reduction.
    if (icms.size() > 0)
        codes.icms = TaxCodes::Icms{textOf(icms, u"TemICM") != u"Não", textOf(icms, u"TemICMST") == u"Sim",
                                    textOf(icms, u"TemICMReduzido") == u"Sim"};
    const store::RowSet ipi = db.query(u"Select * from CodigoTributarioIPI where CSTIPI = ?", {cstIpi});
    if (ipi.size() > 0)
        codes.ipi = TaxCodes::Ipi{textOf(ipi, u"TemIPI") != u"Não"};
    const store::RowSet pis = db.query(u"Select * from CodigoTributarioPISCOFINS where Codigo = ?", {cstPis});
    // RequerNatReceita becomes two flags: "Sim" gives true and false, "Não" gives false and true,
    // and anything else gives false twice, which leaves the revenue nature unchecked.
    if (pis.size() > 0)
        codes.pisCofins = TaxCodes::PisCofins{textOf(pis, u"TemPIS") != u"Não", textOf(pis, u"RequerNatReceita") == u"Sim",
                                              textOf(pis, u"RequerNatReceita") == u"Não"};
    return codes;
}

double tablePercentual(store::Database &db, const QString &tabela)
{
    // An unknown table and a NULL percentage both end as 0, so the caller can't tell them from a
    // table that grants 0 %.
    return db.scalar(u"Select Percentual from tabelaprecos where Codigo = ?", {tabela}).toDouble();
}

} // namespace fv::orders
