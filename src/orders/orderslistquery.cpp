/*
 * Builds the SQL text and bound values for the searches of the orders list, and holds the period
 * and panel rules behind them. A panel should pass checkPanel first, because ordersStatement does
 * not itself test for empty lists or invalid dates. ordersStatement starts from a common select
 * and where clause, to which the kind of search adds its conditions. Placeholders are positional,
 * so values must be appended in the order of their question marks.
 */
#include "orders/orderslistquery.h"

#include "common/dateformats.h"
#include "store/likepattern.h"

namespace fv::orders {

namespace {

// OrdersModel reads values by column name, so a field named in ordersListColumns must stay in this
// select. TransmissaoPendente uses exists rather than a join, so an order with several rows in
// transmissaopedido still comes back once.
const QString kColumns = QStringLiteral(
    "select m.Movimenta_Estoque as Marcacao, m.xref, m.Filial, m.Local, m.Especie, m.Serie, m.NFiscal, m.CEmissao, "
    "m.CEntradaSaida, m.TotalServico, m.SubTotal, m.Desconto, m.Total, m.ValorICMS, m.ValorIPI, m.ValorICMSST, m.PIS, "
    "m.COFINS, m.ValorISS, M.`Status`, m.ID_Segmento, m.ID_Situacao, m.Printed, m.ID_TipoLancamento, m.Vendedor, "
    "m.CargaNumero, m.Tabela, m.PesobT, m.corretor, m.CP, cp.Nome, cp.Apelido, cp.Cidade, cp.UF, m.CDataLancamento, "
    "m.CDataAlteracao, m.Hora, m.User, m.Emailed, m.CDHTransmissao, "
    "exists (select 1 from transmissaopedido t where t.Xref = m.xref) as TransmissaoPendente");

// A check-combo's codes as "in (?, ?)" with each code bound.
QString inList(const QStringList &codes, QVariantList &params)
{
    // Codes are appended in list order as the marks are built, which keeps the two in step: codes
    // 1 and 4 give (?, ?) and two values. An empty list would give (), which is not valid SQL.
    for (const QString &code : codes)
        params.append(code);
    return u'(' + QStringList(codes.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
}

} // namespace

QStringList periodTexts()
{
    // The position of a text is the value of its OrdersPeriod, so the two lists must change
    // together.
    return {QStringLiteral("Pedidos de Hoje"),         QStringLiteral("Pedidos do Mês"),
            QStringLiteral("Pedidos dos últimos 30 dias"), QStringLiteral("Pedidos do Trimestre"),
            QStringLiteral("Pedidos do Semestre"),     QStringLiteral("Pedidos do Ano"),
            QStringLiteral("Pedidos dos últimos 12 meses"), QStringLiteral("... Todos")};
}

std::optional<QDate> periodStart(OrdersPeriod period, const QDate &today)
{
    const QDate month(today.year(), today.month(), 1);
    switch (period) {
    case OrdersPeriod::Hoje:
        return today;
    case OrdersPeriod::Mes:
        return month;
    case OrdersPeriod::Ultimos30Dias:
        return month.addMonths(-1);
    case OrdersPeriod::Trimestre:
        return month.addMonths(-3);
    case OrdersPeriod::Semestre:
        return month.addMonths(-6);
    case OrdersPeriod::Ano:
        return QDate(today.year(), 1, 1);
    case OrdersPeriod::Ultimos12Meses:
        return month.addMonths(-12);
    case OrdersPeriod::Todos:
        break;
    }
    return std::nullopt;
}

std::optional<PanelRefusal> checkPanel(const OrdersSearchPanel &panel)
{
    const auto wrong = [](const QString &what, PanelField field) {
        return PanelRefusal{QStringLiteral("Selecione %1 corretamente ou desmarque o Filtro.").arg(what), field};
    };
    if (panel.situacaoOn && panel.situacoes.isEmpty())
        return wrong(QStringLiteral("a Situação"), PanelField::Situacao);
    if (panel.vendedorOn && panel.vendedores.isEmpty())
        return wrong(QStringLiteral("o Vendedor"), PanelField::Vendedor);
    if (panel.tipoOn && panel.tipos.isEmpty())
        return wrong(QStringLiteral("a Natureza da Operação"), PanelField::Tipo);
    if (panel.segmentoOn && panel.segmentos.isEmpty())
        return wrong(QStringLiteral("o Segmento"), PanelField::Segmento);
    if (panel.dataIniOn && !panel.dataIni.isValid())
        return wrong(QStringLiteral("a Data Inicial"), PanelField::DataIni);
    if (panel.dataFimOn && !panel.dataFim.isValid())
        return wrong(QStringLiteral("a Data Final"), PanelField::DataFim);
    return std::nullopt;
}

OrdersStatement ordersStatement(OrdersSearch kind, const OrdersSearchArgs &args)
{
    OrdersStatement statement;
    QVariantList &params = statement.params;
    // The where clause is in place before the switch, so the cases can simply add their "and"
    // conditions. The left join keeps orders whose customer has no row in cp.
    QStringList lines{kColumns, QStringLiteral("from movim m"), QStringLiteral("left join cp on m.cp = Cp.Codigo"),
                      QStringLiteral("where m.tipomov = '010'")};
    const OrdersSearchPanel &panel = args.panel;
    // A placeholder can stand for a value but not for a column name, so the column comes from a
    // fixed literal and the key is bound.
    const auto openOf = [&](const char *column) {
        lines << QStringLiteral(" and m.%1 = ? and m.ID_Situacao < 6 ").arg(QLatin1String(column))
              << QStringLiteral(" Order by m.xref Desc ");
        params << args.key;
    };
    const auto invoicedOf = [&](const char *column) {
        lines << QStringLiteral(" and m.%1 = ? and m.ID_Situacao = 6 ").arg(QLatin1String(column))
              << QStringLiteral(" Order by m.xref Desc limit 30 ");
        params << args.key;
    };
    switch (kind) {
    case OrdersSearch::Painel:
        if (panel.clienteOn) {
            lines << QStringLiteral("and m.cp = ?    ");
            // The code is whatever follows the first bar of the label: nome|45 binds 45.
            params << panel.clienteCodigo();
        }
        if (panel.situacaoOn)
            lines << QStringLiteral(" and m.ID_Situacao in ") + inList(panel.situacoes, params);
        if (panel.vendedorOn)
            lines << QStringLiteral(" and m.Vendedor in ") + inList(panel.vendedores, params);
        if (panel.tipoOn)
            lines << QStringLiteral(" and m.ID_TipoLancamento in ") + inList(panel.tipos, params);
        if (panel.segmentoOn)
            lines << QStringLiteral(" and m.ID_Segmento in ") + inList(panel.segmentos, params);
        // between includes both end dates; with one date ticked, the range stays open on the other
        // side.
        if (panel.dataIniOn && panel.dataFimOn) {
            lines << QStringLiteral("and m.emissao between ? and ?    ");
            params << toDatabaseDate(panel.dataIni) << toDatabaseDate(panel.dataFim);
        } else if (panel.dataIniOn) {
            lines << QStringLiteral("and m.emissao >= ?    ");
            params << toDatabaseDate(panel.dataIni);
        } else if (panel.dataFimOn) {
            lines << QStringLiteral("and m.emissao <= ?    ");
            params << toDatabaseDate(panel.dataFim);
        }
        break;
    case OrdersSearch::Texto:
        // concat_ws skips nulls, so an order without a customer can still match by xref or
        // nfiscal. The bar keeps a text without bars from matching across two columns.
        lines << QStringLiteral(" and concat_ws('|', m.xref, m.nfiscal, cp.Nome, cp.Apelido, cp.Cidade) like ? escape '\\' ");
        params << store::likeContaining(args.texto);
        break;
    case OrdersSearch::ClienteEmAberto:
        openOf("CP");
        break;
    case OrdersSearch::ClienteFaturados:
        invoicedOf("CP");
        break;
    case OrdersSearch::VendedorEmAberto:
        openOf("Vendedor");
        break;
    case OrdersSearch::VendedorFaturados:
        invoicedOf("Vendedor");
        break;
    case OrdersSearch::CorretorEmAberto:
        openOf("Corretor");
        break;
    case OrdersSearch::Periodo:
        if (const std::optional<QDate> start = periodStart(args.period, args.today)) {
            lines << QStringLiteral(" and m.Emissao >= ? ");
            params << toDatabaseDate(*start);
        }
        lines << QStringLiteral(" Order by m.xref Desc ");
        break;
    }
    statement.sql = lines.join(u'\n');
    return statement;
}

} // namespace fv::orders
