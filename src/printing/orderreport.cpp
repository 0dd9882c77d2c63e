/*
 * Reads from the local database what an order's printout shows: the header, the product lines, the
 * installments and the issuing company. The header comes first, because without it the rest is not
 * read and because its branch selects the company. Amounts that are not stored, such as the global
 * discount and the unit price with taxes, are worked out in the SQL, so the printout finds them by
 * name like stored columns.
 */
#include "printing/orderreport.h"

#include "store/database.h"

namespace fv::printing {

namespace {

// The header joined with its customer and the descriptions the printout shows.
// An order whose gross subtotal was never recorded (0) has no line discounts
// to add to the global one, rather than minus its whole subtotal.
const QString kMaster = QStringLiteral(
    "select m.xref, m.filial, m.tipomov, m.tipo, m.local, m.cp, m.especie, m.Obs_New, m.serie, m.nfiscal, m.emissao, "
    "m.entradasaida, m.SubTotal, m.SubTotalBruto, m.total, m.frete, m.seguro, m.despesas, m.desconto, "
    "m.descontoperc, m.baseicms, m.baseipi, m.valoricms, m.valoripi, m.baseicmsst, m.valoricmsst, m.PIS, m.COFINS, "
    "m.pesolT, m.pesobT, m.QtdeTotal, m.QtdePecasTotal, m.CondicaoPagto, m.FormaPagto, m.Corretor, "
    "m.Corretor_Comissao, m.Corretor_Valor, m.vendedor, m.comissao, m.tabela, m.transportadora, m.trnome, m.trcnpj, "
    "m.trcgf, m.trendereco, m.trCidade, m.truf, m.trplaca, m.trufv, m.tipofrete, m.especiecarga, m.trVolumes, "
    "m.trnumero, m.marca, m.carganumero, m.obs, m.Requerente, m.datalancamento, m.dataalteracao, m.user, m.hora, "
    "m.QtdeParcelas, m.Sistema, m.printed, m.ID_Situacao, m.desconto_vendedor, m.margem_negociacao, m.portador, "
    "m.TotalServico, m.BaseISS, m.ValorISS, "
    "cp.codigo, cp.nome, cp.apelido, cp.TipoPessoa, cp.tipologr, cp.logradouro, cp.logrnumero, cp.logrcomplemento, "
    "cp.endereco, cp.bairro, cp.municipio, cp.cidade, cp.cep, cp.uf, cp.fone1, cp.fone2, cp.fax, cp.cel, cp.cnpj, "
    "cp.cgf, cp.im, cp.contato, cp.email, cp.desconto as cpdesconto, cp.tp_cliente, cp.Categoria, cp.SuspensaoIPI, "
    "cp.IsencaoPisCofins, cp.ReterISS, "
    "(coalesce(nullif(m.subtotalbruto, 0), m.subtotal) - m.subtotal + m.desconto) as descontoGlobal, "
    "sl.Situacao as SituacaoLancamento, "
    "tl.Descricao as NaturezaOperacao, vendedor.Nome as vendedornome, null as vendedorCEL, "
    "con.Descricao as condicaopagtonome, con.Descricao as condicaopagtodesc, fp.Descricao as FormaPagtoDesc, "
    "fp.Descricao as formapagtonome, portador.Descricao as PortadorNome, top.Descricao as tipomovdesc, "
    "c.Nome as CorretorNome "
    "from movim m "
    "left join tipooperacao top on m.tipomov = top.codigo "
    "left join cp on m.cp = cp.codigo "
    "left join vendedor on m.vendedor = vendedor.codigo "
    "left join condicaopagto con on m.condicaopagto = con.codigo "
    "left join formapagto fp on m.formapagto = fp.codigo "
    "left join portador on m.portador = portador.codigo "
    "left join corretores c on m.corretor = c.Corretor "
    "left join TipoLancamento tl on m.ID_TipoLancamento = tl.ID_TipoLancamento "
    "left join SituacaoLancamento sl on m.ID_Situacao = sl.ID_Situacao "
    "where m.xref = ?");

// The product lines with their gross total, total with taxes, net unit price
// with taxes and combined discount. A line of no quantity has no unit share
// of its taxes (rather than a division by zero).
const QString kLines = QStringLiteral(
    "select mm.*, p.unidade, p.descricao, p.UsaMateriaPrimaImportada, "
    "((mm.qtde * mm.unitario) * (mm.desconto / 100)) as totalcheio, "
    "(mm.qtde * mm.unitario) as totalMater1, "
    "(mm.qtde * mm.unitarioliquido) + ifnull(mm.valoripi, 0) + ifnull(mm.adicionalicmsst, 0) as totalLiqImp, "
    "mm.unitarioliquido + ifnull((ifnull(mm.valoripi, 0) + ifnull(mm.adicionalicmsst, 0)) / nullif(mm.qtde, 0), 0) "
    "as UnitarioLiqImp, "
    "100 - (((100 - mm.desconto) / 100) * ((100 - mm.desc_cli) / 100) * ((100 - mm.desc_vend) / 100) * 100) "
    "as SomaDesc "
    "from movimmater mm "
    "left join produto p on p.codigo = mm.codigo "
    "where mm.xref = ? and mm.itemsaida = 'M' ");

// Returns fixed text chosen by the enum, so no outside text enters the statement. It is appended
// to kLines, whose trailing space keeps the two apart.
QString orderBy(MaterialOrdering ordering)
{
    switch (ordering) {
    case MaterialOrdering::Codigo:
        return QStringLiteral("order by mm.codigo");
    case MaterialOrdering::Descricao:
        return QStringLiteral("order by p.descricao");
    case MaterialOrdering::Lancamento:
        break;
    }
    return QStringLiteral("order by mm.item"); // as entered
}

} // namespace

// A column name that is not in the row gives a null QVariant, which reads as empty text or 0,
// instead of an index of -1 reaching value().
QVariant OrderReport::field(const store::Row &row, QStringView column)
{
    const int index = row.columns().indexOf(column);
    return index < 0 ? QVariant() : row.value(index);
}

OrderReport loadOrderReport(store::Database &db, const QString &xref, const QString &companyCode,
                            MaterialOrdering ordering)
{
    OrderReport report;
    // The global discount is worked out here: a gross subtotal of 1000, a subtotal of 900 and a
    // discount of 50 give 1000 - 900 + 50 = 150. With a gross subtotal of 0 the subtotal stands in
    // for it and 50 remains.
    report.master = db.firstRow(kMaster, {xref});
    if (!report.master)
        return report;
    // For 4 units at a net 10.00 with 6.00 of IPI and 2.00 of ICMS-ST, the total with taxes is 48
    // and the unit price 10 + 8 / 4 = 12. Discounts of 10, 5 and 0 percent combine by
    // multiplication, 100 - 0.90 * 0.95 * 100 = 14.5, not 15. Rows with another itemsaida than 'M'
    // are left out.
    report.lines = db.query(QString(kLines + orderBy(ordering)), {xref});
    // The renderer places installments by their index, so this order decides how they read across
    // the page.
    report.installments =
        db.query(u"select parcela, valor, vencimento from movimdupls where xref = ? order by parcela", {xref});
    // The branch is the order's own, not the session's. When no company matches, the report is
    // still returned and the page header shows blanks in its place.
    report.company = db.firstRow(u"select * from empresas where codigo = ? and filial = ?",
                                 {companyCode, report.master->text(u"filial")});
    return report;
}

} // namespace fv::printing
