/*
 * Keeps each service in step in two places, the Order's services and the document's lines, with
 * m_serviceRows mapping one to the other. Edits of codes and numbers share a path: drop the other
 * empty services, change a copy, check it, then move it into the list and let commit() recalculate
 * and write the rows. Totals and the order's discount belong to the items presenter, so changes of
 * figures end with its writeBack() and publish(), in that order.
 */
#include "orders/orderservicespresenter.h"

#include "common/messageservice.h"
#include "orders/addmaterial.h"
#include "orders/localorderdata.h"
#include "orders/orderentrypresenter.h"
#include "store/database.h"

namespace fv::orders {

namespace {

using Box = MaterialRefusal::Box;
using Then = MaterialRefusal::Then;

// A null or a text that isn't a number counts as 0.
double numberOf(const store::Row &row, QStringView column)
{
    return row.value(column).toDouble();
}

// Writes only what differs, so a column keeps the form it was read in.
void put(store::Row &row, QStringView column, const QVariant &value)
{
    // Null is told apart from 0, so a column stored as null gets an explicit 0 when the service
    // holds 0.
    const QVariant &old = row.value(column);
    if (old.isNull() != value.isNull() || old != value)
        row.setValue(column, value);
}

// The service's own columns and the figures a post stores.
void writeLine(store::Row &row, const ServiceLine &s)
{
    // DescontoItem is left out on purpose of this list: writeBack() writes it and needs the old
    // value still in the row to see which services moved. Description and unit are left out too,
    // as they come from the product table.
    put(row, u"codigo", s.codigo);
    put(row, u"UnidadeTeste", QStringLiteral("UN"));
    put(row, u"codigotributario", s.codigoTributario);
    put(row, u"PrVendaDefault", s.prVendaDefault);
    put(row, u"DesctoMaxDefault", s.desctoMaxDefault);
    put(row, u"comissao", s.comissao);
    put(row, u"CCusto", s.ccusto);
    put(row, u"Qtde", s.qtde);
    put(row, u"unitario", s.unitario);
    put(row, u"desconto", s.desconto);
    put(row, u"Iss", s.iss);
    put(row, u"UnitarioLiquido", s.figures.unitarioLiquido);
    put(row, u"total", s.figures.total);
    put(row, u"TotalBruto", s.figures.totalBruto);
    put(row, u"BaseISS", s.figures.baseIss);
    put(row, u"ValorISS", s.figures.valorIss);
}

} // namespace

OrderServicesPresenter::OrderServicesPresenter(OrderItemsPresenter &items) : m_items(items)
{
    // The services are read with the materials, and share their totals.
    connect(&items, &OrderItemsPresenter::aboutToReload, this, &OrderServicesPresenter::aboutToReload);
    connect(&items, &OrderItemsPresenter::reloaded, this, &OrderServicesPresenter::reloaded);
    connect(&items, &OrderItemsPresenter::totalsChanged, this, &OrderServicesPresenter::totalsChanged);
}

OrderServicesPresenter::~OrderServicesPresenter() = default;

ServiceLine OrderServicesPresenter::lineOf(const store::Row &row, store::Database &db)
{
    ServiceLine s;
    s.codigo = row.text(u"codigo");
    s.tipo = row.text(u"tipo");
    s.codigoTributario = row.text(u"codigotributario");
    s.prVendaDefault = numberOf(row, u"PrVendaDefault");
    s.desctoMaxDefault = numberOf(row, u"DesctoMaxDefault");
    s.comissao = numberOf(row, u"comissao");
    s.ccusto = row.text(u"CCusto");
    s.qtde = numberOf(row, u"Qtde");
    s.unitario = numberOf(row, u"unitario");
    s.desconto = numberOf(row, u"desconto");
    s.iss = numberOf(row, u"Iss");
    s.descontoItem = numberOf(row, u"DescontoItem");
    // Needs the fields above filled first. The totals and ISS figures stored in the row aren't
    // read back but computed again.
    s.figures = computeService(s);
    if (!s.codigo.trimmed().isEmpty()) {
        // A blank code costs no query. A code without a product leaves the description empty, and
        // editNumber() then skips the check of the maximum discount.
        const store::RowSet product = db.query(u"SELECT descricao, unidade FROM produto WHERE codigo = ?", {s.codigo});
        if (!product.isEmpty()) {
            s.descricao = product.value(0, 0).toString();
            s.unidade = product.value(0, 1).toString();
        }
    }
    return s;
}

int OrderServicesPresenter::lineCount() const
{
    return int(m_items.m_order.services.size());
}

const ServiceLine &OrderServicesPresenter::line(int index) const
{
    return m_items.m_order.services.at(size_t(index));
}

const store::Row &OrderServicesPresenter::row(int index) const
{
    return m_items.m_entry.document().lines.at(m_items.m_serviceRows.at(size_t(index)));
}

const OrderHeader &OrderServicesPresenter::totals() const
{
    return m_items.totals();
}

std::vector<ServiceLine> &OrderServicesPresenter::services()
{
    return m_items.m_order.services;
}

store::Row &OrderServicesPresenter::rowOf(int index)
{
    return m_items.m_entry.editableDocument().lines[m_items.m_serviceRows.at(size_t(index))];
}

ItemOutcome OrderServicesPresenter::refuse(ItemRefusal refusal)
{
    // The user gets a message, listeners get the signal with the place to go to, and the caller
    // gets the refusal back. A setter that returns an empty ItemRefusal directly bypasses this, so
    // neither message nor signal comes from here.
    if (refusal.box == Box::Error)
        m_items.m_messages.error(refusal.message);
    else
        m_items.m_messages.information(refusal.message);
    Q_EMIT refused(refusal);
    return refusal;
}

ItemOutcome OrderServicesPresenter::refuse(const Refusal &refusal)
{
    // A rule's refusal carries only a message and a field; the box and the place to return to are
    // the same for all of them.
    return refuse({refusal.message, Box::Information, Then::MaterialsGrid, refusal.field});
}

int OrderServicesPresenter::addLine()
{
    if (!m_items.mayEdit())
        return -1;
    // A service whose code is blank or only spaces is handed back instead of adding another, so
    // repeated calls don't pile up empty lines.
    for (int i = 0; i < lineCount(); ++i)
        if (line(i).codigo.trimmed().isEmpty())
            return i;
    OrderDocument &document = m_items.m_entry.editableDocument();
    const store::Row &h = document.header;
    store::Row row = m_items.newLine();
    for (const char16_t *column : {u"Tipo", u"Filial", u"Local"})
        row.setValue(QStringView(column), h.value(QStringView(column)));
    row.setValue(u"Sistema", QStringLiteral("E"));
    row.setValue(u"Status", QStringLiteral("N"));
    row.setValue(u"Movimenta_Estoque", QStringLiteral("False"));
    row.setValue(u"ItemSaida", QStringLiteral("S"));
    row.setValue(u"UnidadeTeste", QStringLiteral("UN"));
    // Set before lineOf() reads the row below, so the new service and its row start from the same
    // numbers.
    for (const char16_t *zero :
         {u"Qtde", u"unitario", u"UnitarioLiquido", u"desconto", u"DescontoItem", u"BaseISS", u"Iss", u"ValorISS"})
        row.setValue(QStringView(zero), 0.0);

    const int index = lineCount();
    // The two signals must bracket the insertion, so that a model can begin and end its own insert
    // around it. The index is the old count, which is where the new service lands.
    Q_EMIT lineAboutToBeInserted(index);
    services().push_back(lineOf(row, m_items.m_db));
    document.lines.append(std::move(row));
    m_items.m_serviceRows.push_back(int(document.lines.size()) - 1);
    m_items.m_documentLines = int(document.lines.size());
    Q_EMIT lineInserted(index);
    m_items.markChanged();
    return index;
}

ItemOutcome OrderServicesPresenter::setCodigo(int index, const QString &typed)
{
    if (!m_items.mayEdit() || !inRange(index))
        return ItemRefusal{};
    // Dropping empty services above moves this one up, so the old index must not be used any more:
    // with 0 and 1 empty, index 2 comes back as 0. The edited line stays even when it is empty
    // itself.
    index = discardEmptyLinesBut(index);
    const QString code = materialCodeAsTyped(typed.trimmed(), m_items.parameters());
    // A blank entry is accepted without effect: the line keeps the code it had.
    if (code.isEmpty() || code == line(index).codigo)
        return std::nullopt; // nothing to price

    QStringList others; // the other services as they were before this edit
    for (int i = 0; i < lineCount(); ++i)
        if (i != index && !line(i).codigo.isEmpty())
            others.append(line(i).codigo);
    const QString customerTipo =
        m_items.m_db
            .scalar(u"SELECT tp_cliente FROM cp WHERE codigo = ?", {m_items.m_entry.document().header.text(u"CP")})
            .toString();
    ServiceLine candidate = line(index);
    // Both checks work on the copy: the first fills it from the product or says why the code can't
    // be added, the second looks at the resulting line as a whole. Returning from either leaves
    // the service and its row untouched.
    if (const std::optional<QString> refusal =
            addServicoCodigo(candidate, code, others, customerTipo, serviceProduct(m_items.m_db, code)))
        return refuse({*refusal, Box::Information, Then::MaterialsGrid, QStringLiteral("Código")});
    if (const std::optional<Refusal> refusal = serviceRefusal(candidate))
        return refuse(*refusal);
    // The move comes before commit(), which posts whatever the list holds at this index.
    services()[size_t(index)] = std::move(candidate);
    commit(index);
    return std::nullopt;
}

// The path shared by quantity, price and discount. The function given as apply puts the number
// into its field, and percent turns on the two checks that concern discounts only. As apply is a
// plain function pointer, the lambdas passed to it can't capture anything.
ItemOutcome OrderServicesPresenter::editNumber(int index, const QVariant &value, void (*apply)(ServiceLine &, double),
                                               bool percent)
{
    if (!m_items.mayEdit() || !inRange(index))
        return ItemRefusal{};
    index = discardEmptyLinesBut(index);
    ItemRefusal bad;
    const std::optional<double> typed = m_items.number(value, bad);
    if (!typed)
        return refuse(bad);
    // Exactly 100 passes, 100.01 doesn't.
    if (percent && *typed > 100)
        return refuse(
            {QStringLiteral("O desconto não pode passar de 100 %."), Box::Information, Then::MaterialsGrid, QString()});
    ServiceLine candidate = line(index);
    // Without a code there is no service to give a number to, so the refusal points to the code's
    // column.
    if (candidate.codigo.trimmed().isEmpty())
        return refuse({QStringLiteral("Informe primeiramente o Código do Serviço."), Box::Information,
                       Then::MaterialsGrid, QStringLiteral("Código")});
    apply(candidate, *typed);
    if (percent && m_items.m_checkMaximumDiscount && !candidate.descricao.isEmpty() && candidate.desconto > 0) {
        // Three answers are possible: nothing when the discount is acceptable, a message when it
        // is refused, and an empty text that lets the edit through with the discount set to 0. In
        // the last case a typed 5 is accepted but stored as 0.
        if (const std::optional<QString> excess =
                validaDescontoServico(candidate, serviceProduct(m_items.m_db, candidate.codigo))) {
            if (!excess->isEmpty())
                return refuse({*excess, Box::Information, Then::MaterialsGrid, QStringLiteral("% Descto")});
            candidate.desconto = 0; // no maximum to hold it against
        }
    }
    if (const std::optional<Refusal> refusal = serviceRefusal(candidate))
        return refuse(*refusal);
    services()[size_t(index)] = std::move(candidate);
    commit(index);
    return std::nullopt;
}

ItemOutcome OrderServicesPresenter::setQtde(int index, const QVariant &value)
{
    return editNumber(
        index, value, [](ServiceLine &s, double v) { s.qtde = v; }, false);
}

ItemOutcome OrderServicesPresenter::setUnitario(int index, const QVariant &value)
{
    return editNumber(
        index, value, [](ServiceLine &s, double v) { s.unitario = v; }, false);
}

ItemOutcome OrderServicesPresenter::setDesconto(int index, const QVariant &value)
{
    return editNumber(
        index, value, [](ServiceLine &s, double v) { s.desconto = v; }, true);
}

ItemOutcome OrderServicesPresenter::setDescricaoComplementar(int index, const QString &text)
{
    if (!m_items.mayEdit() || !inRange(index))
        return ItemRefusal{};
    // This text isn't part of ServiceLine and moves no figure, so it goes straight into the row
    // with no commit(). The same text again returns before the order is marked as changed.
    if (rowOf(index).text(u"DescricaoComplementar") == text)
        return std::nullopt;
    rowOf(index).setValue(u"DescricaoComplementar", text);
    Q_EMIT linesChanged(index, index);
    m_items.markChanged();
    return std::nullopt;
}

void OrderServicesPresenter::commit(int index)
{
    Order &order = m_items.m_order;
    // Posting comes first because writeLine() copies the figures it leaves in the service. The
    // shares are written back next, and publish() comes last, once the rows are up to date.
    order.postService(size_t(index));
    writeLine(rowOf(index), order.services[size_t(index)]);
    // The materials' shares move with the services' total in the "G" mode.
    m_items.writeBack(-1, -1, index);
    m_items.publish();
}

void OrderServicesPresenter::writeBack(int edited)
{
    OrderDocument &document = m_items.m_entry.editableDocument();
    // The edited service opens the range even if its share stayed the same, since its other
    // figures changed. With 2 edited and shares moved in 0 and 4, the signal covers 0 to 4, the
    // unmoved ones between included; with -1 the range starts at the first share that moved.
    int first = edited;
    int last = edited;
    for (int i = 0; i < lineCount(); ++i) {
        store::Row &row = document.lines[m_items.m_serviceRows[size_t(i)]];
        const double share = line(i).descontoItem;
        const QVariant &stored = row.value(u"DescontoItem");
        // A null share is written even when the new one is 0, and then counts as moved.
        if (!stored.isNull() && stored.toDouble() == share)
            continue;
        row.setValue(u"DescontoItem", share);
        first = first < 0 ? i : std::min(first, i);
        last = std::max(last, i);
    }
    if (first >= 0)
        Q_EMIT linesChanged(first, last);
}

void OrderServicesPresenter::removeAt(int index)
{
    Q_EMIT lineAboutToBeRemoved(index);
    // Read before the entry is erased, as the document line can't be found from the service index
    // afterwards. Shares and totals aren't refreshed here: callers follow with writeBack() and
    // publish(), once for however many services they removed.
    const int documentIndex = m_items.m_serviceRows[size_t(index)];
    m_items.m_serviceRows.erase(m_items.m_serviceRows.begin() + index);
    m_items.removeDocumentLine(documentIndex);
    m_items.m_order.deleteService(size_t(index));
    Q_EMIT lineRemoved(index);
}

bool OrderServicesPresenter::removeLine(int index)
{
    m_items.ensureInStep();
    if (!inRange(index))
        return false;
    // This refers into the services' list and dies with removeAt(), so it serves only for the
    // question.
    const ServiceLine &service = line(index);
    if (!m_items.m_messages.confirm(QStringLiteral("Remover serviço?\r\n%1-%2").arg(service.codigo, service.descricao)))
        return false;
    // Asked after the user's yes, so answering no ends the matter without this check.
    if (!m_items.mayEdit())
        return false;
    removeAt(index);
    m_items.writeBack(-1);
    m_items.publish();
    return true;
}

int OrderServicesPresenter::discardEmptyLinesBut(int keep)
{
    bool removed = false;
    // Going backwards, a removal shifts only services already visited, so none is skipped.
    for (int i = lineCount() - 1; i >= 0; --i) {
        if (i != keep && line(i).codigo.trimmed().isEmpty()) {
            removeAt(i);
            removed = true;
            if (i < keep)
                --keep;
        }
    }
    // One write-back serves all the removals, and nothing is published when no line went.
    if (removed) {
        m_items.writeBack(-1);
        m_items.publish(false);
    }
    return keep;
}

int OrderServicesPresenter::discardEmptyLines()
{
    m_items.ensureInStep();
    const int before = lineCount();
    // No index equals -1, so no empty service is spared; the difference in count tells how many
    // went.
    discardEmptyLinesBut(-1);
    return before - lineCount();
}

} // namespace fv::orders
