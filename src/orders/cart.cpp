/*
 * Keeps an editable copy of an order's items in memory and decides which edits to take. An edit
 * changes a copy of the row, which for a quantity first goes to the stock check, then through
 * `checkBeforePost`; `post` stores it only after that. Prices and rates come from the order's own
 * functions: `materialLineOf` turns a row into an order line, and `cartParameters` adjusts the
 * rules to the cart. Figures are worked out on each call and not stored in the rows. `load` sets
 * the context and the point that `restore` returns to, and the row states record what has to be
 * sent back.
 */
#include "orders/cart.h"

#include "common/money.h"
#include "orders/linechecks.h"
#include "orders/linepricing.h"
#include "orders/linetaxes.h"

#include <algorithm>
#include <cmath>

namespace fv::orders {

namespace {

using Box = MaterialRefusal::Box;

// An empty column means that the refusal points at no cell of the grid.
CartRefusal information(const QString &message, const QString &column = {})
{
    return CartRefusal{message, Box::Information, column};
}

// Zero passes, so a quantity, rate or discount of 0 is accepted; a figure that was never filled is
// refused just like a negative one.
bool absentOrNegative(const Nullable &figure)
{
    return !figure || *figure < 0;
}

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The order's rules as the cart applies them: the cart has no pieces-only
// sale, so its total is always quantity × net price; and it shows IPI and
// ICMS whatever the branch's IPI and Simples options say.
OrderParameters cartParameters(const CartContext &context)
{
    OrderParameters parameters = context.parameters;
    parameters.qtdePorPesoDesligado = false;
    parameters.optIpi = true;
    parameters.optSupersimples = false;
    return parameters;
}

// Prices without taxes, which is enough for the net price and maximum discount tests in
// `checkBeforePost`.
LineFigures priceFigures(const CartRow &row, const CartContext &context)
{
    LineFigures figures;
    computePriceFigures(materialLineOf(row), cartParameters(context), figures);
    return figures;
}

// The cart's ICMS-ST is a display figure of its own, not the posted line's:
// the IPI always joins the operation, there is no base reduction, and the
// whole product is rounded once. Where the row's own ICMS covers the ST
// nothing is added, as on a posted line (the difference is not turned round).
double cartIcmsSt(const CartRow &row, const CartFigures &f, const CartContext &context)
{
    if (!withIcmsSt(row.cstIcms) || row.icmsst <= 0)
        return 0;
    const double operation = f.total + f.valorIpi;
    // Here the rate applies straight to the operation: neither the MVA nor the row's own ICMS
    // enters. An operation of 1050 at 5 % gives 52.50.
    if (context.uf == u"CE" && context.parameters.calculoIcmsStCargaLiquida)
        return rnd2(operation * row.icmsst / 100);
    // The MVA is used as a percentage of the operation. With total 1000, IPI 50, MVA 140, ST rate
    // 18 and own ICMS 120: 1050 × 1.40 × 0.18 = 264.60, less 120 leaves 144.60. An own ICMS of 300
    // would give 0, not -35.40.
    const double st = rnd2(operation * valueOf(row.mva) / 100 * row.icmsst / 100);
    return std::max(0.0, st - f.valorIcms);
}

// The class discounts of the cart's table, as a product row read with that
// table carries them.
CartOutcome tableDiscountRefusal(const std::optional<ProductRow> &product)
{
    // A missing product and a null first discount get the same message. Discounts that are there
    // but add up to 0 get the other one, so 0, 0 and 5 is accepted.
    if (!product || !product->classDesc1)
        return information(QStringLiteral(
            "Produto sem Classe ou Tabela incompatível.\r\nO desconto não pode ser determinado!\r\nAverigue."));
    if (nearlyEqual(valueOf(product->classDesc1) + valueOf(product->classDesc2) + valueOf(product->classDesc3), 0))
        return information(kTableWithoutPercentual);
    return std::nullopt;
}

// The pieces rule of the order's lines sets the quantity.
void applyCartPieces(CartRow &row, double qtdePecas, const CartContext &context)
{
    // The pieces go into the row before the conversion, because `applyPieces` works on the line
    // made from it. Only the quantity is copied back; anything else changed on the line is
    // dropped.
    row.qtdePecas = qtdePecas;
    MaterialLine line = materialLineOf(row);
    applyPieces(line, cartParameters(context));
    row.qtde = line.qtde;
}

} // namespace

QString cartRowStateText(CartRowState state)
{
    switch (state) {
    case CartRowState::Unmodified:
        return QStringLiteral("Unmodified");
    case CartRowState::Modified:
        return QStringLiteral("Modified");
    case CartRowState::Inserted:
        return QStringLiteral("Inserted");
    case CartRowState::Deleted:
        break;
    }
    return QStringLiteral("Deleted");
}

// The line is a temporary with no link to the row, so callers copy back the results they need. A
// new row field that pricing or taxes depend on has to be added here as well.
MaterialLine materialLineOf(const CartRow &row)
{
    MaterialLine line;
    line.codigo = row.codigo;
    line.descricao = row.descricao;
    line.local = row.local;
    line.qtde = row.qtde;
    line.qtdePecas = valueOf(row.qtdePecas);
    line.calculaQtdePorPeso = row.calculaQtdePorPeso;
    line.pesoL = row.pesoL;
    // The cart knows no sale unit: a product sold by weight always goes by weight.
    line.unidade.clear();
    line.unitario = row.unitario;
    line.prVendaDefault = row.prVendaDefault;
    line.descCli = row.descCli;
    line.descVend = row.descVend;
    // The cart's third discount is the line's own `desconto`; `CartPresenter::load` fills the row
    // from that same field.
    line.desconto = row.descMater;
    line.desctoMaxDefault = row.desctoMaxDefault;
    // The row's maximum is the one its discounts are checked against.
    line.percentualCusto = row.desctoMaxDefault;
    line.codigoTributario = row.codigoTributario;
    line.cst = row.cst;
    line.cstIcms = row.cstIcms;
    line.cstIpi = row.cstIpi;
    line.icms = row.icms;
    line.ipi = row.ipi;
    line.icmsst = row.icmsst;
    line.mvaIcmsSt = valueOf(row.mva);
    line.basereduzuf = 100; // no base reduction in the cart
    return line;
}

CartFigures cartFigures(const CartRow &row, int position, const CartContext &context)
{
    const MaterialLine line = materialLineOf(row);
    LineFigures f;
    // Prices come first: both functions write to `f`, and the tax step receives the prices already
    // in it.
    computePriceFigures(line, cartParameters(context), f);
    computeTaxFigures(line, cartParameters(context), context.uf, f);
    CartFigures c;
    c.item = std::max(1, position);
    c.descTotal = f.descTotal;
    c.unitarioLiquido = f.unitarioLiquido;
    // The maximum discount status is set only when prices go by class; otherwise it keeps its
    // initial value.
    if (context.tabelaPorClasse())
        c.statusDescontoMax = f.acimaDoDescontoMaximo ? QStringLiteral("C") : QStringLiteral("N");
    c.total = f.total;
    c.valorIpi = f.valorIpi;
    c.valorIcms = f.valorIcms;
    // This reads the total, IPI and ICMS from `c`, so those three must be filled before the call.
    c.valorIcmsSt = cartIcmsSt(row, c, context);
    // The ICMS itself is not added, only the ST and IPI: 1000 + 144.60 + 50 = 1194.60.
    c.totalImp = c.total + c.valorIcmsSt + c.valorIpi;
    return c;
}

QString cartCaption(const CartTotals &totals)
{
    return QStringLiteral("[F6] - Carrinho de Compras - (%1)  -  R$ %2")
        .arg(totals.count)
        .arg(brazilianNumber(totals.withTaxes(), 2));
}

Cart::Cart(CartContext context) : m_context(std::move(context))
{}

void Cart::load(CartContext context, std::vector<CartRow> rows)
{
    m_context = std::move(context);
    m_context.carrinhoAlterado = false;
    for (CartRow &row : rows)
        row.state = CartRowState::Unmodified;
    m_rows = std::move(rows);
    m_deleted.clear();
    // Copied after the states are reset, so `restore` brings back rows that count as unmodified.
    // The copy is taken from `m_rows` because `rows` has already been moved from.
    m_savePoint = m_rows;
    m_savedTabela = m_context.tabela;
    // New rows count up from 1, while `CartPresenter::load` gives loaded rows negative ids, so the
    // two ranges do not meet.
    m_nextId = 1;
}

CartFigures Cart::figures(int index) const
{
    // `index` counts from 0, but the item position shown counts from 1.
    return cartFigures(row(index), index + 1, m_context);
}

// Summed again from the rows on each call, so no edit has to keep a running total in step.
CartTotals Cart::totals() const
{
    CartTotals totals;
    totals.count = rowCount();
    for (int i = 0; i < rowCount(); ++i) {
        const CartFigures f = figures(i);
        totals.total += f.total;
        totals.valorIpi += f.valorIpi;
        totals.valorIcms += f.valorIcms;
        totals.valorIcmsSt += f.valorIcmsSt;
    }
    return totals;
}

bool Cart::hasChanges() const
{
    // Goes by row states, unlike `changed()`, which is a flag. Adding a row and removing it again
    // leaves this false while `changed()` stays true.
    return !m_deleted.empty() || std::any_of(m_rows.begin(), m_rows.end(),
                                             [](const CartRow &row) { return row.state != CartRowState::Unmodified; });
}

// The product is tested before a row is built, and the first failed test gives the message:
// inactive, no ICMS base, no usable discount, no ICMS definition, already in the cart. The new row
// then takes the same path as an edited quantity, so stock and required fields can still refuse
// it.
CartOutcome Cart::add(const ProductRow &product, const MaterialLookups &lookups, const StockCheck &stock)
{
    if (product.inativo)
        return information(QStringLiteral("Este código de Produto não pode ser utilizado. Está INATIVO!"));
    if (blank(product.definicaoBC))
        return information(QStringLiteral("Este Produto está sem a Definição do ICMS! Averigue!"));
    if (m_context.tabelaPorClasse())
        if (CartOutcome refusal = tableDiscountRefusal(product))
            return refusal;
    // As the order would refuse the line it is sent as: better told now than at "Enviar itens".
    if (tableWithoutPercentual(m_context.parameters, m_context.tablePercentual))
        return information(kTableWithoutPercentual);
    const std::optional<IcmsDefinition> icms =
        lookups.icmsDefinition(product.definicaoBC, m_context.tipoLanc, m_context.tipoCp, m_context.uf);
    if (!icms)
        return information(
            QStringLiteral("Não existe Definição do ICMS para a Natureza de Operação!\n\r"
                           "Material   : %1-%2\r\nDefinição  : %3\r\nUF         : %4\r\n"
                           "Tipo       : %5\r\nAverigue!")
                .arg(product.codigo, product.descricao, product.definicaoBC, m_context.uf, m_context.tipoCp));
    // Loaded rows count too, and only the code is compared: the same product in another stock
    // location is also refused.
    for (const CartRow &row : m_rows)
        if (row.codigo == product.codigo)
            return information(QStringLiteral("Material já lançado, averigue!"));

    // Discounts, IPI, origin and rates as an order line takes them.
    MaterialLine line;
    // `line` only carries results: the order's functions fill in its discounts and rates, and the
    // row copies them further down.
    applyDiscountSources(line,
                         {product.desconto, m_context.tablePercentual, valueOf(product.classDesc1),
                          valueOf(product.classDesc2), valueOf(product.classDesc3), m_context.descCli,
                          m_context.descVend},
                         m_context.parameters);
    AddMaterialContext customer;
    customer.customerTipo = m_context.tipoCp;
    customer.customerUf = m_context.uf;
    customer.suspensaoIpi = m_context.suspensaoIpi;
    applyProductRates(line, product, *icms, customer, m_context.parameters);

    CartRow row;
    row.xref = m_context.xref;
    row.filial = m_context.filial;
    row.local = m_context.local;
    row.classe = product.classe;
    row.codigo = product.codigo;
    row.descricao = product.descricao;
    row.pesoL = product.pesoL;
    row.calculaQtdePorPeso = product.calculaQtdePorPeso;
    row.unitario = product.precoVenda;
    row.prVendaDefault = product.precoVenda;
    row.desctoMaxDefault = line.desctoMaxDefault;
    row.descCli = valueOf(line.descCli);
    row.descVend = valueOf(line.descVend);
    row.descMater = 0.0;
    row.codigoTributario = icms->codTrib;
    const std::optional<IcmsSituation> situation = lookups.icmsSituation(icms->codTrib);
    // An unknown tax code leaves this blank, and `checkBeforePost` then refuses the row for its
    // CSTICMS.
    row.cstIcms = situation ? situation->cstIcms : QString();
    row.ipi = line.ipi;
    row.cstIpi = line.cstIpi;
    row.cst = line.cst;
    row.icms = line.icms;
    row.icmsst = line.icmsst;
    row.mva = icms->mvaUf;
    // Needs the weight and the by-weight flag set above, since one piece of a product sold by
    // weight may not be a quantity of 1.
    applyCartPieces(row, 1, m_context);
    // -1 stands for a row not yet in the cart: the stock query then leaves out no row, and `post`
    // appends.
    return quantityChanged(-1, std::move(row), stock);
}

CartOutcome Cart::setQtdePecas(int index, double qtdePecas, const StockCheck &stock)
{
    CartRow candidate = row(index);
    applyCartPieces(candidate, qtdePecas, m_context);
    return quantityChanged(index, std::move(candidate), stock);
}

CartOutcome Cart::setQtde(int index, double qtde, const StockCheck &stock)
{
    // The pieces stay as they were at this point, but the stock answer can still replace both
    // figures.
    CartRow candidate = row(index);
    candidate.qtde = qtde;
    return quantityChanged(index, std::move(candidate), stock);
}

// Common end of `add`, `setQtdePecas` and `setQtde`. The stock is asked before the other checks
// because its answer may change the quantity they test. The candidate is a copy, so returning
// early leaves the cart untouched.
CartOutcome Cart::quantityChanged(int index, CartRow candidate, const StockCheck &stock)
{
    // Zero and negative quantities skip the stock question; `checkBeforePost` then accepts the
    // zero and refuses the negative.
    if (valueOf(candidate.qtde) > 0) {
        StockAnswer answer;
        try {
            answer = stock(stockQuery(index, candidate));
        } catch (const std::exception &) {
            return CartRefusal{QStringLiteral("Problemas tentando consultar o saldo. Averigue"), Box::Error, {}};
        }
        MaterialLine line = materialLineOf(candidate);
        applyStockAnswer(line, answer.qtde, answer.qtdePecas);
        candidate.qtde = line.qtde;
        candidate.qtdePecas = line.qtdePecas;
    }
    if (CartOutcome refusal = checkBeforePost(candidate))
        return refusal;
    post(index, std::move(candidate));
    return std::nullopt;
}

StockQuery Cart::stockQuery(int index, const CartRow &candidate) const
{
    StockQuery query;
    query.filial = candidate.filial;
    query.local = candidate.local;
    query.codigo = candidate.codigo;
    query.descricao = candidate.descricao;
    query.context = {m_context.tipo, m_context.permiteEstoqueNegativo, m_context.movimentaEstoque};
    // Adds up what other rows already ask of the same product and location, leaving out the row
    // being edited so that its old quantity is not counted. With two such rows of 5 and 3,
    // changing the 3 to 4 sends a sum of 5 and a quantity of 4.
    for (int i = 0; i < rowCount(); ++i)
        if (i != index && m_rows[size_t(i)].codigo == candidate.codigo && m_rows[size_t(i)].local == candidate.local)
            query.sumQtde += valueOf(m_rows[size_t(i)].qtde);
    query.qtdePecas = valueOf(candidate.qtdePecas);
    query.qtde = valueOf(candidate.qtde);
    return query;
}

CartOutcome Cart::setDescCli(int index, double percent)
{
    return setDiscount(index, percent, &CartRow::descCli);
}

CartOutcome Cart::setDescVend(int index, double percent)
{
    return setDiscount(index, percent, &CartRow::descVend);
}

CartOutcome Cart::setDescMater(int index, double percent)
{
    return setDiscount(index, percent, &CartRow::descMater);
}

// The member pointer says which of the three discounts changes, so they share one path. Exactly
// 100 gets past the first test; a negative percentage does too, but `checkBeforePost` turns it
// down.
CartOutcome Cart::setDiscount(int index, double percent, Nullable CartRow::*field)
{
    // As in the order's grid: past 100 % the net price turns negative.
    if (percent > 100)
        return information(QStringLiteral("O desconto não pode passar de 100 %."));
    CartRow candidate = row(index);
    candidate.*field = percent;
    if (CartOutcome refusal = checkBeforePost(candidate))
        return refusal;
    post(index, std::move(candidate));
    return std::nullopt;
}

// Choosing the current table again, or any table when prices do not go by class, counts as taken
// and changes nothing.
CartOutcome Cart::setTabela(const QString &tabela, const MaterialLookups &lookups)
{
    if (!m_context.tabelaPorClasse() || tabela == m_context.tabela)
        return std::nullopt;
    // Every row is priced by the new table before any is changed.
    std::vector<CartRow> candidates = m_rows;
    for (CartRow &candidate : candidates) {
        const std::optional<ProductRow> product = lookups.product(candidate.codigo, tabela);
        if (CartOutcome refusal = tableDiscountRefusal(product))
            return refusal;
        candidate.descMater = 0.0;
        candidate.descVend = 0.0;
        candidate.descCli =
            compoundDiscount(valueOf(product->classDesc1), valueOf(product->classDesc2), valueOf(product->classDesc3));
        // The new maximum equals the new first discount. It must be set before the check below,
        // which would otherwise compare the new discount with the old table's maximum.
        candidate.desctoMaxDefault = valueOf(candidate.descCli);
        if (CartOutcome refusal = checkBeforePost(candidate))
            return refusal;
    }
    m_context.tabela = tabela;
    // Reached only when no row was refused. Each loaded row becomes Modified, even if its
    // discounts came out the same.
    for (int i = 0; i < int(candidates.size()); ++i)
        post(i, std::move(candidates[size_t(i)]));
    return std::nullopt;
}

// Tests a candidate before `post`, so a refusal has nothing to undo. The maximum discount comes
// first, then the required fields in the order of the table; only the first failure is reported.
CartOutcome Cart::checkBeforePost(const CartRow &row) const
{
    const MaterialLine line = materialLineOf(row);
    const LineFigures figures = priceFigures(row, m_context);
    if (m_context.checaDescontoMaximo)
        if (const std::optional<QString> above = validaDescontoMaximo(line, figures, cartParameters(m_context), false))
            return information(*above, QStringLiteral("Desc3%"));
    const struct {
        bool missing;
        const char *message;
        const char *column;
    } checks[] = {
        {absentOrNegative(row.qtde) || absentOrNegative(row.qtdePecas), "O Campo QTDE não pode ser nulo.", "Qtde"},
        // The stored net price is never filled in the cart; the computed one stands for it.
        {absentOrNegative(row.unitario) || figures.unitarioLiquido < 0, "O Campo UNITÁRIO não pode ser nulo.",
         "Unitario"},
        {absentOrNegative(row.descCli) || absentOrNegative(row.descVend) || absentOrNegative(row.descMater),
         "O Campo DESCONTO não pode ser nulo.", "Desc1%"},
        {blank(row.codigoTributario) || blank(row.cstIcms), "O Campo CSTICMS não pode ser nulo.", ""},
        {absentOrNegative(row.icms), "O Campo ICMS não pode ser nulo.", "% ICMS"},
        {absentOrNegative(row.mva), "O Campo MVA não pode ser nulo.", ""},
        {absentOrNegative(row.ipi), "O Campo IPI não pode ser nulo.", "% IPI"},
        {blank(row.cstIpi), "O Campo CSTIPI não pode ser nulo.", ""},
        {blank(row.local), "O Campo Local de Estoque não pode ser nulo.", ""},
        {blank(row.cst), "O Campo Origem não pode ser nulo.", ""},
    };
    for (const auto &check : checks)
        if (check.missing)
            return information(QString::fromUtf8(check.message), QString::fromUtf8(check.column));
    return std::nullopt;
}

// Stores a row that has already been checked; it does no tests of its own. A negative index
// appends, any other replaces the row there.
void Cart::post(int index, CartRow row)
{
    if (index < 0) {
        row.state = CartRowState::Inserted;
        row.id = m_nextId++;
        m_rows.push_back(std::move(row));
    } else {
        // An added row stays Inserted however often it is edited, so it is sent as a new line and
        // not as a change to an existing one.
        if (row.state == CartRowState::Unmodified)
            row.state = CartRowState::Modified;
        m_rows[size_t(index)] = std::move(row);
    }
    m_context.carrinhoAlterado = true;
}

void Cart::remove(int index)
{
    // The copy is needed after the erase. `row` checks the bounds, so a bad index throws before
    // anything is changed.
    CartRow removed = row(index);
    m_rows.erase(m_rows.begin() + index);
    m_context.carrinhoAlterado = true;
    // A row added here never reached the order: it just goes.
    if (removed.state == CartRowState::Inserted)
        return;
    removed.state = CartRowState::Deleted;
    // Keeps the removed rows in order of their original position, whatever the order of removal:
    // taking out -3 and then -1 leaves -1, -3. `CartPresenter::sendChanges` depends on this to
    // work out how far later items have moved.
    const auto at =
        std::lower_bound(m_deleted.begin(), m_deleted.end(), removed,
                         [](const CartRow &a, const CartRow &b) { return std::abs(a.id) < std::abs(b.id); });
    m_deleted.insert(at, std::move(removed));
}

// The save point is copied, not moved, so the cart can be restored more than once. Removed rows
// come back with it, which is why the deleted list is emptied.
void Cart::restore()
{
    m_rows = m_savePoint;
    m_deleted.clear();
    m_context.tabela = m_savedTabela;
    m_context.carrinhoAlterado = false;
}

} // namespace fv::orders
