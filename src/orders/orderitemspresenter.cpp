/*
 * Keeps the material lines of an order in three matching forms: the document's rows, the typed
 * lines that the order calculates on, and the computed figures last written to each row. reload()
 * builds them from the document and the database. After that an edit works on a copy of one line,
 * checks the copy, puts it into the order, recomputes, and writes the differences back to rows and
 * header. Edits first bring the lines in step with the document, because indexes and row positions
 * are worthless once it has changed underneath. A flag held while the entry is told of a change
 * keeps that news from starting a reload.
 */
#include "orders/orderitemspresenter.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "common/permission.h"
#include "common/sessionsettings.h"
#include "orders/linetaxes.h"
#include "orders/localorderdata.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderrules.h"
#include "orders/orderservicespresenter.h"
#include "store/database.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fv::orders {

namespace {

using Box = MaterialRefusal::Box;
using Then = MaterialRefusal::Then;

// Keeps null apart from zero: a null column gives an empty figure, a stored 0 gives a figure of 0.
Nullable nullableOf(const store::Row &row, QStringView column)
{
    const QVariant &value = row.value(column);
    return value.isNull() ? Nullable{} : Nullable{value.toDouble()};
}

double numberOf(const store::Row &row, QStringView column)
{
    return row.value(column).toDouble();
}

// The way back from nullableOf(): an empty figure becomes a null variant, so the column is written
// as null and not as 0.
QVariant variantOf(const Nullable &figure)
{
    return figure ? QVariant(*figure) : QVariant();
}

// Writes only what differs, so a column keeps the form it was read in.
void put(store::Row &row, QStringView column, const QVariant &value)
{
    // Nullness is compared on its own, so a change between null and a value is written even where
    // the two variants would compare equal.
    const QVariant &old = row.value(column);
    if (old.isNull() != value.isNull() || old != value)
        row.setValue(column, value);
}

// Compares the meaning and not the text: whatever is not `yes` counts as unset. A null column with
// `set` false is therefore left null instead of being filled with `no`.
void putFlag(store::Row &row, QStringView column, bool set, const QString &yes, const QString &no)
{
    if ((row.text(column) == yes) != set)
        row.setValue(column, set ? yes : no);
}

// Ties a column's name to a function that reads its figure from a line, so that reload(),
// addLine() and writeBack() can walk one table. The functions are plain pointers, so the lambdas
// in the table cannot capture anything.
struct ComputedColumn {
    const char16_t *name;
    double (*value)(const MaterialLine &);
};

// The stored counterparts of the computed figures, and the shares the
// distribution gives out; their order is the order of `Stored`.
const ComputedColumn kComputed[] = {
    {u"total", [](const MaterialLine &l) { return l.figures.total; }},
    {u"PesoLT", [](const MaterialLine &l) { return l.figures.pesoLT; }},
    {u"PesoBT", [](const MaterialLine &l) { return l.figures.pesoBT; }},
    {u"UnitarioLiquido", [](const MaterialLine &l) { return l.figures.unitarioLiquido; }},
    {u"baseipi", [](const MaterialLine &l) { return l.figures.baseIpi; }},
    {u"valoripi", [](const MaterialLine &l) { return l.figures.valorIpi; }},
    {u"baseicms", [](const MaterialLine &l) { return l.figures.baseIcms; }},
    {u"valoricms", [](const MaterialLine &l) { return l.figures.valorIcms; }},
    {u"baseicmsst", [](const MaterialLine &l) { return l.figures.baseIcmsSt; }},
    {u"valoricmsst", [](const MaterialLine &l) { return l.figures.valorIcmsSt; }},
    {u"adicionalicmsst", [](const MaterialLine &l) { return l.figures.adicionalIcmsSt; }},
    {u"BasePIS", [](const MaterialLine &l) { return l.figures.basePis; }},
    {u"ValorPIS", [](const MaterialLine &l) { return l.figures.valorPis; }},
    {u"BaseCOFINS", [](const MaterialLine &l) { return l.figures.baseCofins; }},
    {u"ValorCOFINS", [](const MaterialLine &l) { return l.figures.valorCofins; }},
    {u"ValorTributosItem", [](const MaterialLine &l) { return l.figures.valorTributosItem; }},
    {u"DescontoItem", [](const MaterialLine &l) { return l.descontoItem; }},
    {u"FreteItem", [](const MaterialLine &l) { return l.freteItem; }},
    {u"SeguroItem", [](const MaterialLine &l) { return l.seguroItem; }},
    {u"OutrosItem", [](const MaterialLine &l) { return l.outrosItem; }},
    {u"Outros_AcresimosItem", [](const MaterialLine &l) { return l.outrosAcresimosItem; }},
};
// An entry added or dropped stops the build here. The loops index this table and a line's stored
// figures by the same position, so both must change together.
static_assert(std::size(kComputed) == 21);

// Builds the typed line from its row. The computed figures are not read, since the order works
// them out again, but the shares of discount, freight, insurance and other amounts are.
// Description and unit are not filled here; reload() looks them up in the product table.
MaterialLine lineOf(const store::Row &row)
{
    MaterialLine l;
    l.codigo = row.text(u"codigo");
    l.local = row.text(u"local");
    l.tipo = row.text(u"tipo");
    l.unidadeTeste = row.text(u"UnidadeTeste");
    l.qtde = nullableOf(row, u"Qtde");
    l.qtdeSeparada = numberOf(row, u"QtdeSeparada");
    l.qtdePecas = numberOf(row, u"QtdePecas");
    l.qtdeItensPesados = row.value(u"QtdeItensPesados").toInt();
    // Null or any other text reads as false. `ipi_sobre_icms_st` further down works the same way,
    // with "True" as its word.
    l.calculaQtdePorPeso = row.text(u"CalculaQtdePorPeso") == u"Sim";
    l.pesoL = numberOf(row, u"pesol");
    l.pesoB = numberOf(row, u"pesob");
    l.unitario = nullableOf(row, u"unitario");
    l.prVendaDefault = numberOf(row, u"PrVendaDefault");
    l.descCli = nullableOf(row, u"desc_cli");
    l.descVend = nullableOf(row, u"desc_vend");
    l.desconto = nullableOf(row, u"desconto");
    l.desctoMaxDefault = numberOf(row, u"DesctoMaxDefault");
    l.percentualCusto = numberOf(row, u"PercentualCusto");
    l.descontoItem = numberOf(row, u"DescontoItem");
    l.freteItem = numberOf(row, u"FreteItem");
    l.seguroItem = numberOf(row, u"SeguroItem");
    l.outrosItem = numberOf(row, u"OutrosItem");
    l.outrosAcresimosItem = numberOf(row, u"Outros_AcresimosItem");
    l.iiItem = numberOf(row, u"IIItem");
    l.codigoTributario = row.text(u"codigotributario");
    l.cst = row.text(u"CST");
    l.cstIcms = row.text(u"CSTICMS");
    l.csosn = row.text(u"CSOSN");
    l.cstIpi = row.text(u"CSTIPI");
    l.cstPis = row.text(u"CSTPIS");
    l.requerNatureza = row.text(u"RequerNatureza");
    l.cstCofins = row.text(u"CSTCOFINS");
    l.cfopMater = row.text(u"CFOP_Mater");
    l.naturezaReceitaPisCofins = row.text(u"NaturezaReceitaPisCofins");
    l.icms = nullableOf(row, u"icms");
    l.basereduzuf = nullableOf(row, u"basereduzuf");
    l.ipi = nullableOf(row, u"ipi");
    l.aliqPis = nullableOf(row, u"AliqPIS");
    l.aliqCofins = nullableOf(row, u"AliqCOFINS");
    l.comissao = nullableOf(row, u"comissao");
    l.icmsst = numberOf(row, u"icmsst");
    l.mvaIcmsSt = numberOf(row, u"mva_icms_st");
    l.ipiSobreIcmsSt = row.text(u"ipi_sobre_icms_st") == u"True";
    l.obsMateriaPrimaImportada = row.text(u"Obs_MateriaPrimaImportada");
    l.valorSte = numberOf(row, u"Valor_STE");
    l.precoCusto = numberOf(row, u"PrecoCusto");
    return l;
}

// The line's own columns (not its computed ones) into its row.
void writeLine(store::Row &row, const MaterialLine &l)
{
    // The shares that lineOf() reads, such as FreteItem and DescontoItem, are absent here because
    // writeBack() writes them with the computed columns.
    put(row, u"codigo", l.codigo);
    put(row, u"local", l.local);
    put(row, u"tipo", l.tipo);
    put(row, u"UnidadeTeste", l.unidadeTeste);
    put(row, u"Qtde", variantOf(l.qtde));
    put(row, u"QtdeSeparada", l.qtdeSeparada);
    put(row, u"QtdePecas", l.qtdePecas);
    put(row, u"QtdeItensPesados", l.qtdeItensPesados);
    putFlag(row, u"CalculaQtdePorPeso", l.calculaQtdePorPeso, QStringLiteral("Sim"), QStringLiteral("Não"));
    put(row, u"pesol", l.pesoL);
    put(row, u"pesob", l.pesoB);
    put(row, u"unitario", variantOf(l.unitario));
    put(row, u"PrVendaDefault", l.prVendaDefault);
    put(row, u"desc_cli", variantOf(l.descCli));
    put(row, u"desc_vend", variantOf(l.descVend));
    put(row, u"desconto", variantOf(l.desconto));
    put(row, u"DesctoMaxDefault", l.desctoMaxDefault);
    put(row, u"PercentualCusto", l.percentualCusto);
    put(row, u"IIItem", l.iiItem);
    put(row, u"codigotributario", l.codigoTributario);
    put(row, u"CST", l.cst);
    put(row, u"CSTICMS", l.cstIcms);
    put(row, u"CSOSN", l.csosn);
    put(row, u"CSTIPI", l.cstIpi);
    put(row, u"CSTPIS", l.cstPis);
    // An empty text goes in as null here, while the other text columns are written as they are.
    put(row, u"RequerNatureza", l.requerNatureza.isEmpty() ? QVariant() : QVariant(l.requerNatureza));
    put(row, u"CSTCOFINS", l.cstCofins);
    put(row, u"CFOP_Mater", l.cfopMater);
    put(row, u"NaturezaReceitaPisCofins", l.naturezaReceitaPisCofins);
    put(row, u"icms", variantOf(l.icms));
    put(row, u"basereduzuf", variantOf(l.basereduzuf));
    put(row, u"ipi", variantOf(l.ipi));
    put(row, u"AliqPIS", variantOf(l.aliqPis));
    put(row, u"AliqCOFINS", variantOf(l.aliqCofins));
    put(row, u"comissao", variantOf(l.comissao));
    put(row, u"icmsst", l.icmsst);
    put(row, u"mva_icms_st", l.mvaIcmsSt);
    putFlag(row, u"ipi_sobre_icms_st", l.ipiSobreIcmsSt, QStringLiteral("True"), QStringLiteral("False"));
    put(row, u"Obs_MateriaPrimaImportada", l.obsMateriaPrimaImportada);
    put(row, u"Valor_STE", l.valorSte);
    put(row, u"PrecoCusto", l.precoCusto);
}

// NaN for a null column: whatever is computed for it gets written.
double storedNumber(const QVariant &value)
{
    // NaN is unequal to every number, itself included, so the comparison in writeBack() fails even
    // for a computed 0 and the null column gets that 0.
    return value.isNull() ? std::numeric_limits<double>::quiet_NaN() : value.toDouble();
}

// A closed entry's document has no header columns.
QString keyOf(const OrderDocument &document)
{
    return document.header.size() > 0 ? document.xref() : QString();
}

} // namespace

// The local lookups, remembering what they last answered: a product taken
// into a line also leaves its FCI data and the definitions' notes in the row,
// which the line's own structure does not carry.
class OrderItemsPresenter::RecordingLookups : public MaterialLookups {
public:
    RecordingLookups(store::Database &db, bool porClasse) : m_local(db, porClasse) {}

    std::optional<IcmsSituation> icmsSituation(const QString &codigoTributario) const override
    {
        // Passed on without being recorded, as writeProductExtras() takes nothing from a
        // situation.
        return m_local.icmsSituation(codigoTributario);
    }
    std::optional<PisCofinsSituation> pisCofinsSituation(const QString &cstPis) const override
    {
        return m_local.pisCofinsSituation(cstPis);
    }
    std::optional<ProductRow> product(const QString &code, const QString &tabela) const override
    {
        // The assignment stores the answer and returns it in one step. A product that is not found
        // is stored too, as an empty optional, so it wipes the previous answer.
        return lastProduct = m_local.product(code, tabela);
    }
    std::optional<IcmsDefinition> icmsDefinition(const QString &base, int tipoLanc, const QString &tipoCp,
                                                 const QString &uf) const override
    {
        return lastIcms = m_local.icmsDefinition(base, tipoLanc, tipoCp, uf);
    }
    std::optional<PisCofinsDefinition> pisCofinsDefinition(const QString &base, int tipoLanc,
                                                           const QString &tipoCp) const override
    {
        return lastPisCofins = m_local.pisCofinsDefinition(base, tipoLanc, tipoCp);
    }

    // Mutable because the interface declares its look-ups const. The fields keep their values
    // until the next look-up or reset, so callers clear them before pricing a product.
    mutable std::optional<ProductRow> lastProduct;
    mutable std::optional<IcmsDefinition> lastIcms;
    mutable std::optional<PisCofinsDefinition> lastPisCofins;

private:
    LocalMaterialLookups m_local;
};

// The order starts with default parameters only to have something to hold; the reload() at the end
// of the body replaces it before the constructor returns.
OrderItemsPresenter::OrderItemsPresenter(OrderEntryPresenter &entry, store::Database &db, MessageService &messages,
                                         const SessionSettings &session, StockDialog &stockDialog, QObject *parent)
    : QObject(parent), m_entry(entry), m_db(db), m_messages(messages), m_session(session), m_stockDialog(stockDialog),
      m_stock(messages), m_order(OrderParameters{}), m_services(new OrderServicesPresenter(*this))
{
    // Another order (new, open, save, refresh), or a header field the lines
    // are computed from, makes us read the document again; other header
    // fields leave the lines as they are.
    connect(&m_entry, &OrderEntryPresenter::documentReplaced, this, [this] {
        // The flag is set while markChanged() runs. Without this test the entry's answer to our
        // own edit could rebuild the lines in the middle of that edit.
        if (!m_writing)
            reload();
    });
    connect(&m_entry, &OrderEntryPresenter::headerValueChanged, this, [this](const QString &column) {
        // Filial selects the parameters, CP gives the customer's state for the taxes, and the
        // other four are amounts shared out over the lines. reload() reads each of them from the
        // header, so a column it starts to read belongs in this list too.
        static const QStringList linesRead = {QStringLiteral("Filial"),   QStringLiteral("CP"),
                                              QStringLiteral("Frete"),    QStringLiteral("Seguro"),
                                              QStringLiteral("Despesas"), QStringLiteral("Desconto")};
        if (!m_writing && linesRead.contains(column, Qt::CaseInsensitive))
            reload();
    });
    // The entry may already hold a document, so it is read once without waiting for a signal.
    reload();
}

// Defined here, where RecordingLookups is a complete type, as the owning pointer to it needs for
// its delete.
OrderItemsPresenter::~OrderItemsPresenter() = default;

const store::Row &OrderItemsPresenter::row(int index) const
{
    return m_entry.document().lines.at(m_rows.at(size_t(index)));
}

// The writable counterpart of row(). The reference points into the document's list, so don't keep
// it across an insertion or removal of lines.
store::Row &OrderItemsPresenter::rowOf(int index)
{
    return m_entry.editableDocument().lines[m_rows.at(size_t(index))];
}

// Rebuilds the whole state from document and database and writes nothing into the rows. The
// parameters come first because the look-ups and the order are made from them; the header amounts
// and the customer's state must be in place before anything is computed. The signals at both ends
// bracket the time in which the lines are incomplete.
void OrderItemsPresenter::reload()
{
    Q_EMIT aboutToReload();
    const OrderDocument &document = m_entry.document();
    const store::Row &h = document.header;
    const bool open = h.size() > 0;
    // An open order is calculated with the parameters of its own branch; a closed entry has no
    // header and takes the session's branch.
    const QString filial = open ? h.text(u"Filial") : m_session.filialAtual;

    const store::RowSet parametros = m_db.query(u"select * from parametros where filial = ?", {filial});
    const QString companyUf =
        m_db.scalar(u"select UF from empresas where codigo = ? and filial = ?", {m_session.empresaAtual, filial})
            .toString();
    OrderParameters parameters =
        parametros.isEmpty() ? OrderParameters{} : OrderParameters::fromRow(parametros.row(0), companyUf);
    // Set again for the branch without a parameter row, whose default parameters did not come
    // through fromRow().
    parameters.companyUf = companyUf;
    // No row, or a table without this column, gives an empty text. toInt() reads that as 0 and the
    // next step raises it to 1, while a stored 3 stays 3.
    const QString qtdeDigits = parametros.isEmpty() || !parametros.columns().contains(u"QtdeDigitosQtde")
                                   ? QString()
                                   : parametros.value(0, u"QtdeDigitosQtde").toString();
    // A parameter of 0 still shows one decimal, as the display format does.
    m_qtdeDigits = std::max(1, qtdeDigits.toInt());
    // A new object for each reload, so nothing recorded for the previous order survives and the
    // way of pricing follows the parameters just read.
    m_lookups = std::make_unique<RecordingLookups>(m_db, parameters.tabelaPrecosPorClasse);
    // The session's branch decides what the grid allows, even when the order belongs to another
    // branch.
    m_gridAccess = ItemsGridAccess::read(m_db, m_session.filialAtual);
    // The tax codes and the empty row are cached from one reload to the next, so changes to them
    // in the database show after a reload.
    m_taxCodes.clear();
    m_template = store::Row();

    m_order = Order(parameters);
    // m_rows, m_stored and the order's lines share one index, so they are emptied and refilled
    // together. m_serviceRows goes with the order's services in the same way.
    m_rows.clear();
    m_serviceRows.clear();
    m_stored.clear();
    if (open) {
        m_order.header.customerUf = m_db.scalar(u"SELECT uf FROM cp WHERE codigo = ?", {h.text(u"CP")}).toString();
        m_order.header.frete = numberOf(h, u"Frete");
        m_order.header.seguro = numberOf(h, u"Seguro");
        m_order.header.despesas = numberOf(h, u"Despesas");
        m_order.header.desconto = numberOf(h, u"Desconto");
        for (int i = 0; i < document.lines.size(); ++i) {
            const store::Row &row = document.lines.at(i);
            // Services are kept apart with their own positions. A material, a service and a
            // material give m_rows {0, 2} and m_serviceRows {1}.
            if (document.isService(i)) {
                m_order.services.push_back(OrderServicesPresenter::lineOf(row, m_db));
                m_serviceRows.push_back(i);
                continue;
            }
            MaterialLine line = lineOf(row);
            // The row carries only the code. For a code that the product table doesn't have,
            // description and unit stay empty and the line is still kept.
            const store::RowSet product =
                m_db.query(u"SELECT descricao, unidade FROM produto WHERE codigo = ?", {line.codigo});
            if (!product.isEmpty()) {
                line.descricao = product.value(0, 0).toString();
                line.unidade = product.value(0, 1).toString();
            }
            m_order.lines.push_back(std::move(line));
            m_rows.push_back(i);
            Stored stored;
            // The baseline is what the row holds now, not what is computed further down. Where the
            // two differ, the next writeBack() writes the new figure, even if the user edited
            // another line.
            for (int c = 0; c < kComputedColumns; ++c)
                stored[size_t(c)] = storedNumber(row.value(kComputed[c].name));
            m_stored.push_back(stored);
        }
        // The figures as the grid shows them; rows change only when edited.
        // The first pass gives the lines their figures and the order its
        // subtotal, which the second shares the order's amounts by.
        if (!m_order.services.empty())
            m_order.postService(m_order.services.size() - 1);
        else
            m_order.rateiaTotais();
        m_order.rateiaTotais();
    }
    // Count and key describe the document these lines were read from; inStep() compares them with
    // the present one.
    m_documentLines = int(document.lines.size());
    m_xref = keyOf(document);
    Q_EMIT reloaded();
    Q_EMIT totalsChanged();
}

// A cheap test of line count and key. It does not look into the rows, so a value changed inside
// one goes unnoticed here.
bool OrderItemsPresenter::inStep() const
{
    const OrderDocument &document = m_entry.document();
    return int(document.lines.size()) == m_documentLines && keyOf(document) == m_xref;
}

// A reload may renumber the lines, so callers check their index after this call and not before it.
void OrderItemsPresenter::ensureInStep()
{
    // The entry's save drops lines without a code; a failed save leaves the
    // document shorter without telling anyone.
    if (!inStep())
        reload();
}

// The lines are brought in step first, as callers go on to use them. A closed entry is refused
// without a message.
bool OrderItemsPresenter::mayEdit()
{
    ensureInStep();
    if (m_entry.state() == OrderEntryPresenter::State::Closed)
        return false;
    return m_entry.edit(); // the entry shows its own refusal
}

// Returns the line's index after the other empty lines are gone, or -1 when it can't be edited.
// With lines A, empty, B, lineToEdit(2) drops the empty one and returns 1, so callers must go on
// with the returned index. The line itself may be empty, as it is while its first code is typed.
int OrderItemsPresenter::lineToEdit(int index)
{
    if (!mayEdit() || index < 0 || index >= lineCount())
        return -1;
    return discardEmptyLinesBut(index);
}

// Shows the message, announces the refusal and hands it back, so that a caller can end with
// `return refuse(...)`. An outcome that holds a refusal means nothing was taken; an empty one
// means the edit went through.
ItemOutcome OrderItemsPresenter::refuse(ItemRefusal refusal)
{
    if (refusal.box == Box::Error)
        m_messages.error(refusal.message);
    else
        m_messages.information(refusal.message);
    Q_EMIT refused(refusal);
    return refusal;
}

// An empty result means the value was not accepted. typedNumber() is handed only the message, so
// the refusal's box and column keep their defaults.
std::optional<double> OrderItemsPresenter::number(const QVariant &value, ItemRefusal &refusal) const
{
    return typedNumber(value, refusal.message);
}

// Tests a candidate line before it enters the order and changes neither of them. A refusal has
// already been shown when this returns, so callers just pass it on or skip the line.
ItemOutcome OrderItemsPresenter::checkBeforePost(const MaterialLine &line)
{
    // Lines with the same three codes share one database look-up until the next reload. The
    // separator keeps apart codes that would join to the same text, such as "1" with "23" and "12"
    // with "3".
    const QString key = line.codigoTributario + u'|' + line.cstIpi + u'|' + line.cstPis;
    auto codes = m_taxCodes.find(key);
    if (codes == m_taxCodes.end())
        codes = m_taxCodes.insert(key, taxCodes(m_db, line.codigoTributario, line.cstIpi, line.cstPis));
    // Computed afresh because the candidate still carries the figures from before the edit.
    const LineFigures figures = computeLine(line, m_order.parameters(), m_order.header.customerUf);
    PostContext context;
    context.customerUf = m_order.header.customerUf;
    context.orderTipo = m_entry.document().header.text(u"Tipo");
    context.companyUf = m_order.parameters().companyUf;
    context.skipMaximumDiscount = !m_checkMaximumDiscount;
    if (const std::optional<Refusal> refusal = lineRefusal(line, figures, *codes, m_order.parameters(), context))
        return refuse({refusal->message, Box::Information, Then::MaterialsGrid, refusal->field});
    return std::nullopt;
}

// An empty outcome means carry on, with a line whose quantities may have changed: the answer is
// written into it. A quantity of zero or less asks nothing.
ItemOutcome OrderItemsPresenter::askStock(MaterialLine &line, int index, bool alwaysShow)
{
    if (valueOf(line.qtde) <= 0)
        return std::nullopt;
    StockQuery query;
    query.filial = m_entry.document().header.text(u"Filial");
    query.local = line.local;
    query.codigo = line.codigo;
    query.descricao = line.descricao;
    // The stock movement flag is read from the row, since the typed line doesn't carry it.
    query.context = {line.tipo, QStringLiteral("Sim"), rowOf(index).text(u"movimenta_estoque")};
    // The other lines asking for the same product at the same place.
    for (size_t i = 0; i < m_order.lines.size(); ++i)
        if (int(i) != index && m_order.lines[i].codigo == line.codigo && m_order.lines[i].local == line.local)
            query.sumQtde += valueOf(m_order.lines[i].qtde);
    query.qtdePecas = line.qtdePecas;
    query.qtde = valueOf(line.qtde);
    query.sempreExibe = alwaysShow;
    try {
        const StockAnswer answer = consultaSaldoMaterial(m_db, query, m_stock, m_stockDialog);
        // The line takes the quantities of the answer and not those typed, so the checks that
        // follow see what will be stored.
        applyStockAnswer(line, answer.qtde, answer.qtdePecas);
    } catch (const std::exception &) {
        return refuse({.message = QStringLiteral("Problemas tentando consultar o saldo. Averigue"),
                       .box = Box::Error,
                       .column = {}});
    }
    return std::nullopt;
}

// Returns the index of the line to type in, or -1 after a refusal. The line joins the order
// without being posted, so the totals stay as they are until a product is set on it.
int OrderItemsPresenter::addLine()
{
    if (!mayEdit())
        return -1;
    if (m_order.parameters().tabelaPrecosPorClasse && m_entry.document().header.text(u"Tabela").trimmed().isEmpty()) {
        refuse({QStringLiteral("Selecione primeiramente a Tabela de Preços!"), Box::Information, Then::PriceTableCombo,
                QString()});
        return -1;
    }
    // An untouched new line is the one to type in; a grid never holds two.
    for (int i = 0; i < lineCount(); ++i)
        if (m_order.lines[size_t(i)].codigo.trimmed().isEmpty())
            return i;
    OrderDocument &document = m_entry.editableDocument();
    const store::Row &h = document.header;
    store::Row row = newLine();
    // Copied as variants, so a null in the header stays null in the line.
    for (const char16_t *column : {u"Filial", u"Tipo", u"Local", u"Status", u"Movimenta_Estoque"})
        row.setValue(QStringView(column), h.value(QStringView(column)));
    row.setValue(u"Sistema", QStringLiteral("E"));
    row.setValue(u"UnidadeTeste", QStringLiteral("UN"));
    row.setValue(u"ItemSaida", QStringLiteral("M"));
    row.setValue(u"TotalizaItem", QStringLiteral("1"));
    for (const char16_t *zero : {u"QtdePecas",  u"Qtde",        u"DescontoItem",    u"desconto",
                                 u"Desc_Cli",   u"Desc_Vend",   u"SeguroItem",      u"FreteItem",
                                 u"OutrosItem", u"unitario",    u"UnitarioLiquido", u"total",
                                 u"baseicmsst", u"baseicms",    u"baseipi",         u"valoricms",
                                 u"valoripi",   u"valoricmsst", u"pesolt",          u"pesobt",
                                 u"ALIQPIS",    u"BasePIS",     u"ValorPIS",        u"ALIQCOFINS",
                                 u"BaseCOFINS", u"ValorCOFINS", u"IIItem",          u"Outros_AcresimosItem",
                                 u"Valor_STE"})
        row.setValue(QStringView(zero), 0.0);

    const int index = lineCount();
    // The two signals enclose every change to the lists, because a grid model must be told before
    // its row count grows and again once it has grown.
    Q_EMIT lineAboutToBeInserted(index);
    m_order.lines.push_back(lineOf(row));
    Stored stored;
    for (int c = 0; c < kComputedColumns; ++c)
        stored[size_t(c)] = storedNumber(row.value(kComputed[c].name));
    m_stored.push_back(stored);
    // The row is moved away only after lineOf() and the stored figures have read it; earlier, they
    // would read an emptied row.
    document.lines.append(std::move(row));
    // The new row is the document's last, so m_rows stays in ascending order, which
    // materialIndexOf() needs for its search.
    m_rows.push_back(int(document.lines.size()) - 1);
    // Without this the next edit would find the document longer than remembered, reload, and reset
    // the grid.
    m_documentLines = int(document.lines.size());
    Q_EMIT lineInserted(index);
    markChanged();
    return index;
}

// The empty row is read from the table once per reload and copied for each new line. A template
// without columns means it has not been read yet.
store::Row OrderItemsPresenter::newLine()
{
    if (m_template.size() == 0)
        m_template = emptyRowOf(m_db, QStringLiteral("movimmater"));
    store::Row row = m_template;
    const store::Row &h = m_entry.document().header;
    row.setValue(u"xref", h.value(u"xref"));
    // The table wants a date on every line: the order's issue date.
    row.setValue(u"CData", h.value(u"CEmissao"));
    // `CData` takes the header's date number as it is, while `data` takes the same day in the
    // database's form. An order without an issue date leaves `data` as the template has it.
    const QVariant date = issueDate();
    if (!date.isNull())
        row.setValue(u"data", date);
    return row;
}

// Null when the order has no issue date; callers then leave the column alone. The time of day is
// dropped.
QVariant OrderItemsPresenter::issueDate() const
{
    const QVariant emissao = m_entry.document().header.value(u"CEmissao");
    return emissao.isNull() ? QVariant() : QVariant(toDatabaseDate(fromDateNumber(emissao.toDouble()).date()));
}

// Adds the codes of the other lines to the order's context. The line at `index` is left out so
// that it doesn't count as another line with its own product.
AddMaterialContext OrderItemsPresenter::addContext(int index) const
{
    AddMaterialContext context = orderContext();
    for (size_t i = 0; i < m_order.lines.size(); ++i)
        if (int(i) != index && !m_order.lines[i].codigo.isEmpty())
            context.otherLineCodes.append(m_order.lines[i].codigo);
    return context;
}

// Gathers what is the same for every line of the order, so that repriceAll() can read it once
// instead of once per line.
AddMaterialContext OrderItemsPresenter::orderContext() const
{
    const store::Row &h = m_entry.document().header;
    AddMaterialContext context;
    const store::RowSet customer =
        m_db.query(u"SELECT uf, tp_cliente, SuspensaoIPI FROM cp WHERE codigo = ?", {h.text(u"CP")});
    if (!customer.isEmpty()) {
        context.customerUf = customer.value(0, 0).toString();
        context.customerTipo = customer.value(0, 1).toString();
        // Only the text "Não" turns this off; a null or any other text turns it on. For a customer
        // that isn't found the context keeps its default.
        context.suspensaoIpi = customer.value(0, 2).toString() != u"Não";
    }
    context.tabela = h.text(u"Tabela");
    // Without a price table the percentage is 0 and nothing is looked up.
    context.tablePercentual = context.tabela.trimmed().isEmpty() ? 0 : tablePercentual(m_db, context.tabela);
    context.margemNegociacao = numberOf(h, u"Margem_Negociacao");
    context.descontoVendedor = numberOf(h, u"Desconto_Vendedor");
    context.idTipoLancamento = h.value(u"ID_TipoLancamento").toInt();
    context.tipoLancamentoText =
        m_db.scalar(u"SELECT Descricao FROM tipolancamento WHERE ID_TipoLancamento = ?", {context.idTipoLancamento})
            .toString();
    return context;
}

// Writes what the last pricing left in the look-ups, so it must run before another product is
// priced. A look-up that gave no answer leaves its columns as they were.
void OrderItemsPresenter::writeProductExtras(store::Row &row)
{
    if (const auto &product = m_lookups->lastProduct) {
        put(row, u"Custo_FCI_mm", product->custoFci);
        put(row, u"Percent_FCI_mm", product->percentFci);
        put(row, u"Nro_FCI_mm", product->nroFci);
        putFlag(row, u"Usa_Materia_Prima_Importada", product->usaMateriaPrimaImportada, QStringLiteral("Sim"),
                QStringLiteral("Não"));
    }
    if (const auto &icms = m_lookups->lastIcms)
        put(row, u"Obs_ICM", icms->obsDefault);
    if (const auto &pisCofins = m_lookups->lastPisCofins)
        put(row, u"Obs_PIS", pisCofins->obsPisDefault);
}

// Pricing, the stock question and the checks all work on a copy, so a refusal at any of these
// steps leaves the order and the row as they were.
ItemOutcome OrderItemsPresenter::setCodigo(int index, const QString &typed)
{
    index = lineToEdit(index);
    // A refusal without text tells the caller that nothing was taken; no message is shown for it
    // here.
    if (index < 0)
        return ItemRefusal{};
    // The typed text is first turned into a product code, so another way of typing the code
    // already on the line counts as no change and keeps its price.
    const QString code = materialCodeAsTyped(typed.trimmed(), m_order.parameters());
    if (code.isEmpty() || code == m_order.lines.at(size_t(index)).codigo)
        return std::nullopt; // nothing to price

    MaterialLine candidate = m_order.lines.at(size_t(index));
    if (ItemOutcome refusal = priceProduct(candidate, index, code))
        return refusal;
    // The grid's "Código" has the focus, so the stock dialog shows for the new line.
    if (ItemOutcome stock = askStock(candidate, index, true))
        return stock;
    if (ItemOutcome refusal = checkBeforePost(candidate))
        return refusal;
    m_order.lines[size_t(index)] = std::move(candidate);
    // Written before commit(), whose signals tell the grid that the line has changed.
    writeProductExtras(rowOf(index));
    commit(index, true);
    return std::nullopt;
}

// Fills the candidate with the product's price, taxes and texts, and shows the refusal if there is
// one. The caller still has to check the line and put it into the order.
ItemOutcome OrderItemsPresenter::priceProduct(MaterialLine &candidate, int index, const QString &code)
{
    // Read again just before pricing, so the taxes follow the customer that the header names now.
    m_order.header.customerUf =
        m_db.scalar(u"SELECT uf FROM cp WHERE codigo = ?", {m_entry.document().header.text(u"CP")}).toString();
    // Pricing need not call every look-up. Without the reset, one that it skips would leave the
    // previous product's data for writeProductExtras().
    m_lookups->lastProduct.reset();
    m_lookups->lastIcms.reset();
    m_lookups->lastPisCofins.reset();
    if (const std::optional<MaterialRefusal> refusal =
            addMaterialCodigo(candidate, code, addContext(index), *m_lookups, m_order.parameters()))
        return refuse({refusal->message, refusal->box, refusal->then, QStringLiteral("Código")});
    // A product that brings no place of its own takes the order's.
    if (candidate.local.trimmed().isEmpty())
        candidate.local = m_entry.document().header.text(u"Local");
    return std::nullopt;
}

// Takes a line's product, quantities and discounts in one step, with one check and one
// recalculation at the end. Pricing comes first because it may fill the same fields, which the
// entry's figures must then overwrite.
ItemOutcome OrderItemsPresenter::setLine(int index, const LineEntry &entry)
{
    index = lineToEdit(index);
    if (index < 0)
        return ItemRefusal{};
    const QString code = materialCodeAsTyped(entry.codigo.trimmed(), m_order.parameters());
    MaterialLine candidate = m_order.lines.at(size_t(index));
    // With the same code the line keeps its price and taxes, and only the figures of the entry are
    // replaced.
    const bool newProduct = code != candidate.codigo;
    if (newProduct)
        if (ItemOutcome refusal = priceProduct(candidate, index, code))
            return refusal;
    // Taken as given: the sender ran the pieces and stock rules on these figures.
    candidate.qtdePecas = entry.qtdePecas;
    candidate.qtde = entry.qtde;
    candidate.qtdeSeparada = entry.qtde;
    candidate.descCli = entry.descCli;
    candidate.descVend = entry.descVend;
    candidate.desconto = entry.desconto;
    if (ItemOutcome refusal = checkBeforePost(candidate))
        return refusal;
    m_order.lines[size_t(index)] = std::move(candidate);
    // With the product unchanged no look-up was made for this line, and the recorded answers may
    // belong to another one.
    if (newProduct)
        writeProductExtras(rowOf(index));
    commit(index, true);
    return std::nullopt;
}

// The common path of the numeric cells: read the number, apply it to a copy, ask for stock if
// wanted, check, commit. `apply` is a plain function pointer, so the lambdas can't capture and get
// the order's parameters as an argument instead.
ItemOutcome OrderItemsPresenter::editNumber(int index, const QVariant &value,
                                            void (*apply)(MaterialLine &, double, const OrderParameters &),
                                            bool percent, bool stockCheck)
{
    index = lineToEdit(index);
    if (index < 0)
        return ItemRefusal{};
    ItemRefusal bad;
    const std::optional<double> typed = number(value, bad);
    if (!typed)
        return refuse(bad);
    // 100 itself passes, 100.5 is refused.
    if (percent && *typed > 100)
        return refuse(
            {QStringLiteral("O desconto não pode passar de 100 %."), Box::Information, Then::MaterialsGrid, QString()});
    MaterialLine candidate = m_order.lines.at(size_t(index));
    if (candidate.codigo.trimmed().isEmpty())
        return refuse({QStringLiteral("Informe primeiramente o Código do Material."), Box::Information,
                       Then::MaterialsGrid, QStringLiteral("Código")});
    apply(candidate, *typed, m_order.parameters());
    // The grid's own column has the focus: the dialog shows only for a shortage.
    if (stockCheck)
        if (ItemOutcome stock = askStock(candidate, index, false))
            return stock;
    if (ItemOutcome refusal = checkBeforePost(candidate))
        return refusal;
    m_order.lines[size_t(index)] = std::move(candidate);
    commit(index, true);
    return std::nullopt;
}

// A quantity of 0 gets no stock question, since askStock() returns at once for it.
ItemOutcome OrderItemsPresenter::setQtde(int index, const QVariant &value)
{
    return editNumber(
        index, value, [](MaterialLine &l, double v, const OrderParameters &) { l.qtde = v; }, false, true);
}

ItemOutcome OrderItemsPresenter::setQtdePecas(int index, const QVariant &value)
{
    return editNumber(
        index, value,
        [](MaterialLine &l, double v, const OrderParameters &p) {
            l.qtdePecas = v;
            // The pieces may change the quantity, and this runs before the stock question, so the
            // question is about the resulting quantity.
            applyPieces(l, p);
        },
        false, true);
}

ItemOutcome OrderItemsPresenter::setUnitario(int index, const QVariant &value)
{
    return editNumber(
        index, value, [](MaterialLine &l, double v, const OrderParameters &) { l.unitario = v; }, false, false);
}

// The limit of 100 holds for this discount by itself, as it does in setDescVend() and
// setDesconto(); the line as a whole is judged in checkBeforePost().
ItemOutcome OrderItemsPresenter::setDescCli(int index, const QVariant &value)
{
    return editNumber(
        index, value, [](MaterialLine &l, double v, const OrderParameters &) { l.descCli = v; }, true, false);
}

ItemOutcome OrderItemsPresenter::setDescVend(int index, const QVariant &value)
{
    return editNumber(
        index, value, [](MaterialLine &l, double v, const OrderParameters &) { l.descVend = v; }, true, false);
}

ItemOutcome OrderItemsPresenter::setDesconto(int index, const QVariant &value)
{
    return editNumber(
        index, value, [](MaterialLine &l, double v, const OrderParameters &) { l.desconto = v; }, true, false);
}

// Reduces the choice to its code, tests it against the look-up, applies it to a copy and commits.
// A code equal to the present one ends early without a message, and an empty one skips the
// look-up, so a code can be cleared.
ItemOutcome OrderItemsPresenter::setFiscalCode(int index, FiscalCode code, const QString &typed)
{
    index = lineToEdit(index);
    if (index < 0)
        return ItemRefusal{};
    const QString value = codeOfChoice(typed);
    const QString column = fiscalCodeCaption(code);
    MaterialLine candidate = m_order.lines.at(size_t(index));
    if (value == fiscalCodeValue(candidate, code))
        return std::nullopt;
    if (candidate.codigo.trimmed().isEmpty())
        return refuse({QStringLiteral("Informe primeiramente o Código do Material."), Box::Information,
                       Then::MaterialsGrid, QStringLiteral("Código")});
    const QString orderTipo = m_entry.document().header.text(u"Tipo");
    // Wording of our own: a look-up offers only its own codes.
    if (!value.isEmpty() && !offeredByLookup(m_db, code, value, orderTipo))
        return refuse({QStringLiteral("%1 \"%2\" não cadastrado! Averigue.").arg(column, value), Box::Information,
                       Then::MaterialsGrid, column});
    switch (code) {
    case FiscalCode::Cfop:
        // The check against the two states and the order's type runs only for users with this
        // permission; for others the look-up and the line's checks decide.
        if (!value.isEmpty() && temPermissao(QStringLiteral("Action37"), QStringLiteral("FinExcluir")) == u"Sim")
            if (const auto wrong =
                    validaCfop(value, m_order.header.customerUf, orderTipo, m_order.parameters().companyUf))
                return refuse({*wrong, Box::Information, Then::MaterialsGrid, column});
        setFiscalCodeValue(candidate, code, value);
        break;
    case FiscalCode::CodigoTributario:
        // This code and the CST of PIS get the look-ups passed in, so that values depending on the
        // code can follow it. The default case sets the one field.
        applyCodigoTributario(candidate, value, *m_lookups);
        break;
    case FiscalCode::CstPis:
        applyCstPis(candidate, value, *m_lookups);
        break;
    default:
        setFiscalCodeValue(candidate, code, value);
        break;
    }
    if (ItemOutcome refusal = checkBeforePost(candidate))
        return refusal;
    m_order.lines[size_t(index)] = std::move(candidate);
    commit(index, true);
    return std::nullopt;
}

// Passes the same order type as the test in setFiscalCode(), so that list and test agree.
QStringList OrderItemsPresenter::fiscalCodeChoices(FiscalCode code) const
{
    return lookupChoices(m_db, code, m_entry.document().header.text(u"Tipo"));
}

// The order is recomputed first, because both writers copy from it. Without `wholeLine` only the
// computed columns are written and the line's own columns stay as they are in the row.
void OrderItemsPresenter::commit(int index, bool wholeLine)
{
    m_order.postLine(size_t(index));
    if (wholeLine)
        writeWholeLine(index);
    writeBack(index);
    publish();
}

// The flag covers just this call, so later signals from the entry lead to a reload again.
void OrderItemsPresenter::markChanged()
{
    m_writing = true;
    m_entry.markPendingChanges();
    m_writing = false;
}

// The header is written before anyone is told, so listeners find the new totals. `pending` is
// false for mere tidying, which does not mark the order as changed.
void OrderItemsPresenter::publish(bool pending)
{
    writeHeader();
    if (pending)
        markChanged();
    Q_EMIT totalsChanged();
}

void OrderItemsPresenter::writeWholeLine(int index)
{
    store::Row &row = rowOf(index);
    writeLine(row, m_order.lines[size_t(index)]);
    // A posted line carries the order's issue date.
    if (const QVariant date = issueDate(); !date.isNull())
        put(row, u"data", date);
}

void OrderItemsPresenter::writeBack(int edited, int editedLast, int editedService)
{
    // An `editedLast` below `edited` becomes a range of one line: 3 and -1 give 3 to 3. With -1
    // for both, no index falls into the range.
    editedLast = std::max(edited, editedLast);
    OrderDocument &document = m_entry.editableDocument();
    int first = -1;
    // Ends the open range, if there is one. With no range open it does nothing, so it can be
    // called for each unchanged line.
    auto flush = [&](int last) {
        if (first >= 0)
            Q_EMIT linesChanged(first, last);
        first = -1;
    };
    for (int i = 0; i < lineCount(); ++i) {
        const MaterialLine &line = m_order.lines[size_t(i)];
        Stored &stored = m_stored[size_t(i)];
        bool changed = i >= edited && i <= editedLast;
        store::Row *row = nullptr;
        for (int c = 0; c < kComputedColumns; ++c) {
            const double value = kComputed[c].value(line);
            // Compared exactly, without a tolerance: a figure that differs in its last digit is
            // written, one that came out the same leaves the row untouched.
            if (stored[size_t(c)] == value)
                continue;
            if (!row)
                row = &document.lines[m_rows[size_t(i)]];
            row->setValue(kComputed[c].name, value);
            stored[size_t(c)] = value;
            changed = true;
        }
        if (changed && first < 0)
            first = i;
        else if (!changed)
            flush(i - 1);
    }
    // A range that reaches the last line has no unchanged line after it to end it.
    flush(lineCount() - 1);
    m_services->writeBack(editedService);
}

// Copies the order's sums into the header, and with them the four amounts given to setAmounts().
// Columns that already hold the value keep the form they were read in.
void OrderItemsPresenter::writeHeader()
{
    store::Row &h = m_entry.editableDocument().header;
    const OrderHeader &t = m_order.header;
    const std::pair<const char16_t *, double> figures[] = {
        {u"SubTotal", t.subTotal},
        {u"SubTotalBruto", t.subTotalBruto},
        {u"Baseicms", t.baseIcms},
        {u"ValorICMS", t.valorIcms},
        {u"BaseIPI", t.baseIpi},
        {u"ValorIPI", t.valorIpi},
        {u"BaseICMSST", t.baseIcmsSt},
        {u"ValorICMSST", t.valorIcmsSt},
        {u"PIS", t.pis},
        {u"COFINS", t.cofins},
        {u"ValorTributos", t.valorTributos},
        {u"PesoLT", t.pesoLT},
        {u"PesoBT", t.pesoBT},
        {u"QtdeTotal", t.qtdeTotal},
        {u"QtdePecasTotal", t.qtdePecasTotal},
        {u"TotalServico", t.totalServico},
        {u"BaseISS", t.baseIss},
        {u"ValorISS", t.valorIss},
        {u"Frete", t.frete},
        {u"Seguro", t.seguro},
        {u"Despesas", t.despesas},
        {u"Desconto", t.desconto},
        {u"Total", t.total},
    };
    for (const auto &[column, value] : figures)
        put(h, QStringView(column), value);
}

// Takes one line out of all the lists between the two signals. It leaves the other lines' changed
// figures unwritten, so callers follow with writeBack(-1) and publish(). The index must be valid.
void OrderItemsPresenter::removeAt(int index)
{
    Q_EMIT lineAboutToBeRemoved(index);
    // Read before the erase, after which this index names the next line.
    const int documentIndex = m_rows[size_t(index)];
    m_rows.erase(m_rows.begin() + index);
    m_stored.erase(m_stored.begin() + index);
    removeDocumentLine(documentIndex);
    m_order.deleteLine(size_t(index));
    Q_EMIT lineRemoved(index);
}

// Moves the positions behind the removed row down by one, for materials and services alike. The
// removed line's own entry must be gone already: with {0, 3} left after taking out 2, the result
// is {0, 2}.
void OrderItemsPresenter::removeDocumentLine(int documentIndex)
{
    m_entry.editableDocument().lines.removeAt(documentIndex);
    for (std::vector<int> *rows : {&m_rows, &m_serviceRows})
        for (int &r : *rows)
            if (r > documentIndex)
                --r;
    // Keeps inStep() true after a removal of our own.
    m_documentLines = int(m_entry.document().lines.size());
}

// The lines are brought in step before the question, so that it names the right product.
// deleteLine() repeats the tests, as the order could change while the question is open.
bool OrderItemsPresenter::removeLine(int index)
{
    ensureInStep();
    if (index < 0 || index >= lineCount())
        return false;
    const MaterialLine &line = m_order.lines[size_t(index)];
    if (!m_messages.confirm(QStringLiteral("Remover material?\r\n%1-%2").arg(line.codigo, line.descricao)))
        return false;
    return deleteLine(index);
}

// Removes without asking. No line counts as edited, but the remaining ones are written back
// because their shares of the order's amounts can change.
bool OrderItemsPresenter::deleteLine(int index)
{
    if (!mayEdit() || index < 0 || index >= lineCount())
        return false;
    removeAt(index);
    writeBack(-1);
    publish();
    return true;
}

// Drops the lines without a code except `keep` and returns where that line ends up. -1 keeps none
// and comes back as -1.
int OrderItemsPresenter::discardEmptyLinesBut(int keep)
{
    bool removed = false;
    // Runs backwards, so that a removal doesn't shift the lines still to be visited.
    for (int i = lineCount() - 1; i >= 0; --i) {
        if (i != keep && m_order.lines[size_t(i)].codigo.trimmed().isEmpty()) {
            removeAt(i);
            removed = true;
            // With `keep` at 3 and empty lines at 1 and 4, dropping 4 leaves it at 3 and dropping
            // 1 makes it 2.
            if (i < keep)
                --keep;
        }
    }
    if (removed) {
        writeBack(-1);
        publish(false);
    }
    return keep;
}

// Returns how many lines went, materials and services together. The count starts after the reload
// that may come first, so lines lost by that are not included.
int OrderItemsPresenter::discardEmptyLines()
{
    ensureInStep();
    const int before = lineCount();
    discardEmptyLinesBut(-1);
    return before - lineCount() + m_services->discardEmptyLines();
}

// The four amounts are tested before any is taken, so a refusal leaves all of them as they were.
ItemOutcome OrderItemsPresenter::setAmounts(double frete, double seguro, double despesas, double desconto)
{
    if (!mayEdit())
        return ItemRefusal{};
    // NaN needs the finite test, since both comparisons are false for it and would let it pass.
    for (const double amount : {frete, seguro, despesas, desconto})
        if (!std::isfinite(amount) || amount < 0 || amount > kLargestValue)
            return refuse(
                {.message = QStringLiteral("O valor informado está fora do limite permitido."), .column = {}});
    // Done before the amounts are shared out, so that no share goes to a line without a product.
    discardEmptyLinesBut(-1);
    m_order.setAmounts(frete, seguro, despesas, desconto);
    writeBack(-1);
    publish();
    return std::nullopt;
}

// The functions hold this object's pointer and must not be called after it is gone. They stand in
// the order of the fields in LineHooks.
OrderHeaderRules::LineHooks OrderItemsPresenter::headerHooks()
{
    return {[this] { repriceAll(); }, [this](double desc1, int line) { applyTableDiscount(desc1, line); },
            [this](int line) { return classOf(line); }, [this] { discardEmptyLines(); }};
}

int OrderItemsPresenter::materialIndexOf(int documentLine) const
{
    // The material lines keep the document's order.
    const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), documentLine);
    return found != m_rows.end() && *found == documentLine ? int(found - m_rows.begin()) : -1;
}

// Prices every line again for the present customer and header, keeping the typed quantities. A
// line that is refused shows its message and keeps its old values while the others go on.
void OrderItemsPresenter::repriceAll()
{
    if (!mayEdit())
        return;
    // After this every line has a code, so the loop below needs no test for empty ones.
    discardEmptyLinesBut(-1);
    if (m_order.lines.empty())
        return;
    const store::Row &h = m_entry.document().header;
    m_order.header.customerUf = m_db.scalar(u"SELECT uf FROM cp WHERE codigo = ?", {h.text(u"CP")}).toString();
    const AddMaterialContext order = orderContext();
    bool taken = false;
    for (int i = 0; i < lineCount(); ++i) {
        const MaterialLine &previous = m_order.lines[size_t(i)];
        const QString code = previous.codigo;
        const double qtdePecas = previous.qtdePecas;
        const Nullable qtde = previous.qtde;
        AddMaterialContext context = order;
        for (int other = 0; other < lineCount(); ++other)
            if (other != i)
                context.otherLineCodes.append(m_order.lines[size_t(other)].codigo);

        MaterialLine candidate = previous;
        m_lookups->lastProduct.reset();
        m_lookups->lastIcms.reset();
        m_lookups->lastPisCofins.reset();
        if (const std::optional<MaterialRefusal> refusal =
                addMaterialCodigo(candidate, code, context, *m_lookups, m_order.parameters())) {
            refuse({refusal->message, refusal->box, refusal->then, QStringLiteral("Código")});
            continue;
        }
        if (candidate.local.trimmed().isEmpty())
            candidate.local = h.text(u"Local");
        // The quantities typed stay; the stock was already answered for them.
        candidate.qtdePecas = qtdePecas;
        applyPieces(candidate, m_order.parameters());
        // Put back after applyPieces(), which may have set a quantity of its own from the pieces.
        candidate.qtde = qtde;
        // The refusal has been shown; the candidate is dropped and the line stays as it was.
        if (checkBeforePost(candidate))
            continue;
        m_order.lines[size_t(i)] = std::move(candidate);
        writeProductExtras(rowOf(i));
        // Only the line's own columns go in here; the computed ones wait for the recalculation
        // after the loop.
        writeWholeLine(i);
        taken = true;
    }
    if (!taken)
        return;
    // Once for every line's figures and the subtotal, once more to share the
    // order's amounts by that subtotal: one pass over the lines, not one per line.
    m_order.rateiaTotais();
    m_order.rateiaTotais();
    // Naming the whole range as edited repaints the lines with one signal, including those where
    // only the line's own columns changed.
    writeBack(0, lineCount() - 1);
    publish();
}

// Takes a position in the document, not a material index. It calls mayEdit() and not lineToEdit(),
// so empty lines stay where they are and a caller going through the document can keep its
// positions.
void OrderItemsPresenter::applyTableDiscount(double desc1, int documentLine)
{
    if (!mayEdit())
        return;
    // Looked up after mayEdit(), which may have reloaded the lines. Services and lines without a
    // product are passed over without a message.
    const int index = materialIndexOf(documentLine);
    if (index < 0 || m_order.lines[size_t(index)].codigo.trimmed().isEmpty())
        return;
    MaterialLine candidate = m_order.lines[size_t(index)];
    // The third discount is cleared only where prices go by class; otherwise it stays as typed.
    if (parameters().tabelaPrecosPorClasse)
        candidate.desconto = 0;
    candidate.descVend = 0;
    candidate.descCli = desc1;
    // The table's discount also becomes the line's default maximum, and is set before the check so
    // that the check sees the new value.
    candidate.desctoMaxDefault = desc1;
    if (checkBeforePost(candidate))
        return;
    m_order.lines[size_t(index)] = std::move(candidate);
    commit(index, true);
}

// Reads the document itself, so it takes a document position and doesn't depend on m_rows. A
// position out of range, a line without a code and an unknown product all give an empty text.
QString OrderItemsPresenter::classOf(int documentLine) const
{
    const QList<store::Row> &lines = m_entry.document().lines;
    if (documentLine < 0 || documentLine >= lines.size())
        return {};
    const QString code = lines.at(documentLine).text(u"codigo");
    if (code.trimmed().isEmpty())
        return {};
    return m_db.scalar(u"SELECT Classe FROM produto WHERE codigo = ?", {code}).toString();
}

} // namespace fv::orders
