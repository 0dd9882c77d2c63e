/*
 * Presents the cart as an editable table, reading rows and figures through the presenter at each
 * request and keeping no copy of them. One column table supplies the captions, the alignment, the
 * number format and the values, so `data` needs no case for each column. Edits pass the check in
 * `flags` and then go to the presenter's setter for that column, whose refusal makes `setData`
 * return false.
 */
#include "orders/cartmodel.h"

#include "common/money.h"
#include "orders/cartpresenter.h"

#include <array>

namespace fv::orders {

namespace {

// Keeps an absent figure apart from zero: it becomes a null value, which `data` shows as an empty
// cell instead of "0,00".
QVariant number(const Nullable &value)
{
    return value ? QVariant(*value) : QVariant();
}

// How a column's value is written: as it is, or as a number with the
// decimals of a quantity, of a unit price or of money and rates.
enum class Decimals { None, Quantity, UnitPrice, Two };

// The function receives both the stored row and its computed figures, so either kind of column is
// read in the same way.
struct CartColumn {
    const char *caption; // UTF-8
    Decimals decimals;
    QVariant (*value)(const CartRow &, const CartFigures &);
};

using R = const CartRow &;
using F = const CartFigures &;

// In the order of CartModel::Column.
constexpr CartColumn kColumns[] = {
    {"Codigo", Decimals::None, [](R r, F) -> QVariant { return r.codigo; }},
    {"Descricao", Decimals::None, [](R r, F) -> QVariant { return r.descricao; }},
    {"Peças", Decimals::Quantity, [](R r, F) { return number(r.qtdePecas); }},
    {"Qtde", Decimals::Quantity, [](R r, F) { return number(r.qtde); }},
    {"Desc1%", Decimals::Two, [](R r, F) { return number(r.descCli); }},
    {"Desc2%", Decimals::Two, [](R r, F) { return number(r.descVend); }},
    {"Desc3%", Decimals::Two, [](R r, F) { return number(r.descMater); }},
    {"Unitario", Decimals::UnitPrice, [](R r, F) { return number(r.unitario); }},
    {"Total", Decimals::Two, [](R, F f) -> QVariant { return f.total; }},
    {"Total+Impostos", Decimals::Two, [](R, F f) -> QVariant { return f.totalImp; }},
    {"% ICMS", Decimals::Two, [](R r, F) { return number(r.icms); }},
    {"% IPI", Decimals::Two, [](R r, F) { return number(r.ipi); }},
    {"ValorIPI", Decimals::Two, [](R, F f) -> QVariant { return f.valorIpi; }},
    {"% ICMSST", Decimals::Two, [](R r, F) -> QVariant { return r.icmsst; }},
    {"ValorICMSST", Decimals::Two, [](R, F f) -> QVariant { return f.valorIcmsSt; }},
    {"Status2", Decimals::None, [](R r, F) -> QVariant { return cartRowStateText(r.state); }},
};
// This guards the number of entries, not their order: two swapped entries would still compile and
// show their values under the wrong column index.
static_assert(std::size(kColumns) == CartModel::ColumnCount);

// Takes the captions from the column table at compile time, so each one is written in a single
// place.
constexpr std::array<const char *, CartModel::ColumnCount> captions()
{
    std::array<const char *, CartModel::ColumnCount> result{};
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = kColumns[i].caption;
    return result;
}
constexpr std::array<const char *, CartModel::ColumnCount> kCaptions = captions();

} // namespace

// The presenter is held by reference and must outlive the model.
CartModel::CartModel(CartPresenter &presenter, QObject *parent) : LinesModel(kCaptions, parent), m_presenter(presenter)
{
    follow(presenter);
}

int CartModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : m_presenter.rowCount();
}

Qt::ItemFlags CartModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const int column = index.column();
    // Pieces and quantity can always be edited. Desc1 and Desc3 share one permission and Desc2 has
    // its own; `setData` applies the same answer.
    const bool editable = column == Pecas || column == Qtde ||
                          ((column == Desc1 || column == Desc3) && m_presenter.descCliEditable()) ||
                          (column == Desc2 && m_presenter.descVendEditable());
    return editable ? result | Qt::ItemIsEditable : result;
}

QVariant CartModel::data(const QModelIndex &index, int role) const
{
    // The row is compared with the current count, since an index may refer to a row that has since
    // been removed.
    if (!index.isValid() || index.row() >= m_presenter.rowCount() || index.column() >= ColumnCount)
        return {};
    const CartColumn &column = kColumns[index.column()];
    const CartFigures figures = m_presenter.figures(index.row());
    // Answered for whichever column is asked, so the whole row can be marked. The status is "C"
    // only when the prices go by class and the discount exceeds the maximum.
    if (role == AboveMaximumDiscountRole)
        return figures.statusDescontoMax == u"C";
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (column.decimals == Decimals::None ? Qt::AlignLeft : Qt::AlignRight));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Display and edit get the same text, so an editor opens on the formatted number: 1234.5 with
    // two decimals is "1.234,50".
    const QVariant value = column.value(m_presenter.row(index.row()), figures);
    if (column.decimals == Decimals::None)
        return value;
    // Tested before the conversion, because a null value would turn into 0.
    if (value.isNull())
        return QString();
    const CartContext &context = m_presenter.cart().context();
    switch (column.decimals) {
    case Decimals::Quantity:
        return brazilianNumber(value.toDouble(), context.qtdeDigitosQtde);
    case Decimals::UnitPrice:
        // A configured digit count of 0 or less falls back to two decimals.
        return brazilianNumber(value.toDouble(),
                         context.parameters.qtdeDigitosUnitario > 0 ? context.parameters.qtdeDigitosUnitario : 2);
    default:
        return brazilianNumber(value.toDouble(), 2);
    }
}

bool CartModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    using Edit = CartOutcome (CartPresenter::*)(int, const QVariant &);
    // Pairs each editable column with its setter. A column made editable in `flags` also needs an
    // entry here, or its edits end in the final false.
    static const std::pair<Column, Edit> edits[] = {
        {Pecas, &CartPresenter::setQtdePecas}, {Qtde, &CartPresenter::setQtde},
        {Desc1, &CartPresenter::setDescCli},   {Desc2, &CartPresenter::setDescVend},
        {Desc3, &CartPresenter::setDescMater},
    };
    for (const auto &[column, edit] : edits)
        if (column == index.column())
            return !(m_presenter.*edit)(index.row(), value).has_value();
    // The setter's outcome is empty when the change was taken, hence the negation above; a column
    // without a setter changes nothing.
    return false;
}

QString CartModel::footer(int column) const
{
    // The totals are computed over all rows at each call. The code column shows the number of
    // rows, and columns without a case have an empty footer.
    const CartTotals totals = m_presenter.cart().totals();
    switch (column) {
    case Codigo:
        return QString::number(totals.count);
    case Total:
        return brazilianNumber(totals.total, 2);
    case ValorIpi:
        return brazilianNumber(totals.valorIpi, 2);
    case ValorIcmsSt:
        return brazilianNumber(totals.valorIcmsSt, 2);
    default:
        return {};
    }
}

} // namespace fv::orders
