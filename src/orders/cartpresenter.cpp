/*
 * Links the cart to the order being entered. `load` copies the order's header, customer and lines
 * into a `Cart`; the edit methods turn typed values into numbers and pass them on; `enviaItens`
 * writes the differences back to the order and loads again. A refusal with a message goes through
 * `report`, and signals tell the views about taken changes. Each loaded row's id is its order
 * position negated, and `sendChanges` uses it to find the item again, so the order's lines must
 * keep their places between loading and sending.
 */
#include "orders/cartpresenter.h"

#include "common/messageservice.h"
#include "common/permission.h"
#include "orders/linechecks.h"
#include "orders/localorderdata.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderitemspresenter.h"
#include "store/database.h"

#include <cmath>

namespace fv::orders {

namespace {

using Box = MaterialRefusal::Box;

// These six values are all that is sent for a line. They are matched by position and the last five
// are all numbers, so swapping two of them would still compile.
LineEntry lineEntryOf(const CartRow &row)
{
    return LineEntry{row.codigo,           valueOf(row.qtdePecas), valueOf(row.qtde),
                     valueOf(row.descCli), valueOf(row.descVend),  valueOf(row.descMater)};
}

} // namespace

CartPresenter::CartPresenter(OrderEntryPresenter &entry, OrderItemsPresenter &items, store::Database &db,
                             MessageService &messages, StockDialog &stockDialog, QObject *parent)
    : QObject(parent), m_entry(entry), m_items(items), m_db(db), m_messages(messages), m_stockDialog(stockDialog),
      m_stock(messages)
{}

CartPresenter::~CartPresenter() = default;

void CartPresenter::load()
{
    Q_EMIT aboutToReload();
    // Must come before the lines are read: the ids given below are positions, and dropping a line
    // later would shift them.
    m_items.discardEmptyLines();
    const store::Row &h = m_entry.document().header;
    CartContext context;
    context.cp = h.text(u"CP");
    // A customer that is not found leaves state, type and IPI suspension at the context's
    // defaults.
    if (const std::optional<store::Row> customer =
            m_db.firstRow(u"SELECT uf, tp_cliente, SuspensaoIPI FROM cp WHERE codigo = ?", {context.cp})) {
        context.uf = customer->text(u"uf");
        context.tipoCp = customer->text(u"tp_cliente");
        // Any value other than "Não", an empty one included, counts as suspended.
        context.suspensaoIpi = customer->text(u"SuspensaoIPI") != u"Não";
    }
    context.tipoLanc = h.value(u"ID_TipoLancamento").toInt();
    context.xref = h.text(u"xref");
    context.filial = h.text(u"Filial");
    context.local = h.text(u"Local");
    context.tipo = h.text(u"Tipo");
    context.movimentaEstoque = h.text(u"Movimenta_Estoque");
    context.exibeEstoqueMaterial = m_entry.operation(QStringLiteral("ExibeEstoqueMaterial")) == u"True";
    context.descCli = h.value(u"Margem_Negociacao").toDouble();
    context.descVend = h.value(u"Desconto_Vendedor").toDouble();
    context.tabela = h.text(u"Tabela");
    // A blank table gives 0 without a query, and `Cart::add` then refuses products unless prices
    // go by class.
    context.tablePercentual = context.tabela.trimmed().isEmpty() ? 0 : tablePercentual(m_db, context.tabela);
    context.checaDescontoMaximo = m_items.maximumDiscountChecked();
    context.parameters = m_items.parameters();
    context.qtdeDigitosQtde = m_items.qtdeDigits();

    std::vector<CartRow> rows;
    for (int i = 0; i < m_items.lineCount(); ++i) {
        const MaterialLine &line = m_items.line(i);
        const store::Row &stored = m_items.row(i);
        CartRow row;
        // The first line gets -1, the third -3. Starting at 1 keeps every loaded id below zero,
        // apart from the positive ids of added rows.
        row.id = -(i + 1);
        row.xref = context.xref;
        row.item = stored.value(u"item").toInt();
        // Branch and location come from the line itself, not from the header, so an item that
        // differs from its order keeps its own.
        row.filial = stored.text(u"filial");
        row.local = line.local;
        row.codigo = line.codigo;
        row.classe = m_db.scalar(u"SELECT Classe FROM produto WHERE codigo = ?", {line.codigo}).toString();
        row.descricao = line.descricao;
        row.calculaQtdePorPeso = line.calculaQtdePorPeso;
        row.pesoL = line.pesoL;
        row.desctoMaxDefault = line.desctoMaxDefault;
        row.descCli = line.descCli;
        row.descVend = line.descVend;
        row.descMater = line.desconto;
        row.qtdePecas = line.qtdePecas;
        row.qtde = line.qtde;
        row.unitario = line.unitario;
        row.prVendaDefault = line.prVendaDefault;
        row.codigoTributario = line.codigoTributario;
        row.cstIcms = line.cstIcms;
        row.ipi = line.ipi;
        row.cstIpi = line.cstIpi;
        row.cst = line.cst;
        row.icms = line.icms;
        row.mva = line.mvaIcmsSt;
        row.icmsst = line.icmsst;
        rows.push_back(std::move(row));
    }
    // Built again on each load because the price table option may have changed, and before
    // `context` is moved into the cart. Until the first load it is null, and the methods that need
    // it refuse without a message.
    m_lookups = std::make_unique<LocalMaterialLookups>(m_db, context.parameters.tabelaPrecosPorClasse);
    m_cart.load(std::move(context), std::move(rows));
    Q_EMIT reloaded();
    Q_EMIT totalsChanged();
}

bool CartPresenter::descCliEditable() const
{
    return !m_cart.context().parameters.utilizaTabelaPrecos;
}

// Free without price tables, closed with a table that does not go by class. With one that does,
// the permission decides, and only an explicit "Não" closes the field.
bool CartPresenter::descVendEditable() const
{
    const OrderParameters &parameters = m_cart.context().parameters;
    return !parameters.utilizaTabelaPrecos ||
           (parameters.tabelaPrecosPorClasse &&
            temPermissao(QStringLiteral("Action37"), QStringLiteral("FinEstornar")) != u"Não");
}

// Passes the outcome through unchanged, so callers can return its result directly. A refusal
// without text is handed back with no box and no signal.
CartOutcome CartPresenter::report(CartOutcome outcome)
{
    if (!outcome || outcome->message.isEmpty())
        return outcome;
    if (outcome->box == Box::Error)
        m_messages.error(outcome->message);
    else
        m_messages.information(outcome->message);
    Q_EMIT refused(*outcome);
    return outcome;
}

// May throw when the balance cannot be read; `Cart::quantityChanged` catches that and turns it
// into a refusal.
StockAnswer CartPresenter::askStock(const StockQuery &query)
{
    return consultaSaldoMaterial(m_db, query, m_stock, m_stockDialog);
}

CartOutcome CartPresenter::adicionaAoCarrinho(const QString &code)
{
    if (!m_lookups)
        return CartRefusal{};
    // Read with the cart's table, which may differ from the order's until the items are sent, so
    // that the class discounts match the other rows.
    const std::optional<ProductRow> product = m_lookups->product(code, m_cart.context().tabela);
    if (!product)
        return report(CartRefusal{QStringLiteral("Código \"%1\" não encontrado! Averigue.").arg(code), Box::Error, {}});
    // Taken on a copy, so the grid learns of the new row only when it is there.
    Cart next = m_cart;
    if (CartOutcome refusal = next.add(*product, *m_lookups, [this](const StockQuery &q) { return askStock(q); }))
        return report(refusal);
    // Taken while `m_cart` still has the old rows, so it is the position the new row will have.
    const int index = rowCount();
    Q_EMIT lineAboutToBeInserted(index);
    m_cart = std::move(next);
    Q_EMIT lineInserted(index);
    Q_EMIT totalsChanged();
    return std::nullopt;
}

// Works on `m_cart` directly, without the copy used when adding: the number of rows stays the
// same, and a refused edit leaves the cart as it was.
CartOutcome CartPresenter::editRow(int index, const QVariant &value, CartOutcome (Cart::*edit)(int, double))
{
    if (!validIndex(index))
        return CartRefusal{};
    QString bad;
    const std::optional<double> typed = typedNumber(value, bad);
    if (!typed)
        return report(CartRefusal{bad, Box::Information, {}});
    if (CartOutcome refusal = (m_cart.*edit)(index, *typed))
        return report(refusal);
    Q_EMIT linesChanged(index, index);
    Q_EMIT totalsChanged();
    return std::nullopt;
}

// The counterpart of `editRow` for edits that also ask the stock. Text that is not a number is
// refused before the stock is asked and points back to the quantity column.
CartOutcome CartPresenter::editQuantity(int index, const QVariant &value,
                                        CartOutcome (Cart::*edit)(int, double, const StockCheck &))
{
    if (!validIndex(index))
        return CartRefusal{};
    QString bad;
    const std::optional<double> typed = typedNumber(value, bad);
    if (!typed)
        return report(CartRefusal{bad, Box::Information, QStringLiteral("Qtde")});
    if (CartOutcome refusal = (m_cart.*edit)(index, *typed, [this](const StockQuery &q) { return askStock(q); }))
        return report(refusal);
    Q_EMIT linesChanged(index, index);
    Q_EMIT totalsChanged();
    return std::nullopt;
}

CartOutcome CartPresenter::setQtdePecas(int index, const QVariant &value)
{
    return editQuantity(index, value, &Cart::setQtdePecas);
}

CartOutcome CartPresenter::setQtde(int index, const QVariant &value)
{
    return editQuantity(index, value, &Cart::setQtde);
}

CartOutcome CartPresenter::setDescCli(int index, const QVariant &value)
{
    return editRow(index, value, &Cart::setDescCli);
}

CartOutcome CartPresenter::setDescVend(int index, const QVariant &value)
{
    return editRow(index, value, &Cart::setDescVend);
}

CartOutcome CartPresenter::setDescMater(int index, const QVariant &value)
{
    return editRow(index, value, &Cart::setDescMater);
}

CartOutcome CartPresenter::setTabela(const QString &tabela)
{
    if (!m_lookups)
        return CartRefusal{};
    if (CartOutcome refusal = m_cart.setTabela(tabela, *m_lookups))
        return report(refusal);
    // An empty cart would give the range 0 to -1, so the signal is left out.
    if (rowCount() > 0)
        Q_EMIT linesChanged(0, rowCount() - 1);
    Q_EMIT totalsChanged();
    return std::nullopt;
}

bool CartPresenter::remove(int index)
{
    if (!validIndex(index))
        return false;
    // A reference into the cart, valid only until the removal below; the question uses it before
    // then.
    const CartRow &row = m_cart.row(index);
    if (!m_messages.confirm(QStringLiteral("Remover o Material?\r\n%1-%2").arg(row.codigo, row.descricao)))
        return false;
    Q_EMIT lineAboutToBeRemoved(index);
    m_cart.remove(index);
    Q_EMIT lineRemoved(index);
    Q_EMIT totalsChanged();
    return true;
}

bool CartPresenter::restore()
{
    // An emptied cart still has its starting point to go back to.
    if (rowCount() == 0 && !m_cart.hasChanges())
        return false;
    if (!m_messages.confirm(QStringLiteral("Deseja restaurar o Carrinho ao estado inicial?")))
        return false;
    Q_EMIT aboutToReload();
    // Sits between the two reload signals because the number of rows can change. The price table
    // goes back too.
    m_cart.restore();
    Q_EMIT reloaded();
    Q_EMIT totalsChanged();
    return true;
}

// Sends all the changes or none. On failure the cart is not loaded again, so its rows keep their
// states and the next attempt sends the same set.
bool CartPresenter::enviaItens()
{
    if (m_cart.hasChanges()) {
        // A full copy, because `sendChanges` can fail after some lines have already been written.
        const OrderDocument before = m_entry.document();
        if (!sendChanges()) {
            // A line the order's rules refused (they said why): the order goes
            // back to how it was, so the cart can be mended and sent again.
            m_entry.editableDocument() = before;
            // The lines are read again only once the document is back, otherwise they would still
            // show the partly sent state.
            m_items.reload();
            m_entry.markPendingChanges();
            return false;
        }
    }
    load(); // the cart mirrors the order again, with nothing left to send
    return true;
}

// The two item calls report in opposite ways: a result from `setLine` means a refusal, while
// `deleteLine` gives true on success. Leaving at the first failure is enough, as `enviaItens` puts
// the document back.
bool CartPresenter::sendChanges()
{
    const QString tabela = m_cart.context().tabela;
    // The table goes into the header before any line is set, so the lines are entered under the
    // new table.
    if (m_entry.document().header.text(u"Tabela") != tabela &&
        !m_entry.setHeaderValue(QStringLiteral("Tabela"), tabela))
        return false;
    // A loaded row's ID is minus the position of its order item: first the
    // changed items, then the removed ones (each removal moves the later
    // items up one), then the new ones at the end.
    for (int i = 0; i < rowCount(); ++i) {
        const CartRow &row = m_cart.row(i);
        if (row.state == CartRowState::Modified && m_items.setLine(std::abs(row.id) - 1, lineEntryOf(row)))
            return false;
    }
    // Counts the removals so far, to correct later positions. With ids -2 and -4, the first call
    // removes index 1 and the second 4 - 1 - 1 = 2, where the fourth item now stands. This works
    // only because `deletedRows` is in ascending position.
    int removed = 0;
    for (const CartRow &row : m_cart.deletedRows())
        if (!m_items.deleteLine(std::abs(row.id) - 1 - removed++))
            return false;
    for (int i = 0; i < rowCount(); ++i) {
        const CartRow &row = m_cart.row(i);
        if (row.state != CartRowState::Inserted)
            continue;
        // A new item starts as an empty line and is then filled like an edited one; a negative
        // index means that no line could be added.
        const int line = m_items.addLine();
        if (line < 0 || m_items.setLine(line, lineEntryOf(row)))
            return false;
    }
    return true;
}

bool CartPresenter::mayClose()
{
    // Goes by the changed flag, not by row differences, so a product added and removed again still
    // brings up the question. The second question appears only after a yes to the first.
    if (!m_cart.changed())
        return true;
    return m_messages.confirm(
               QStringLiteral("Existem alterações não enviadas para a tela de Pedidos. Sair mesmo assim?")) &&
           m_messages.confirm(QStringLiteral("Tem certeza?"));
}

} // namespace fv::orders
