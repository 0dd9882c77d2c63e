/*
 * Turns the presenter's material lines into cells for a Qt view, and typed cells into presenter
 * edits. No line data is kept here: data() reads the line and its computed figures again on each
 * call, and setData() hands the typed value to the presenter's setter for that column and reports
 * just whether it was taken. Amounts and quantities leave as formatted text for display and
 * editing alike, so what comes back to the presenter is text in that same form. The footer takes
 * the order's header sums instead of adding up cells.
 */
#include "orders/orderitemsmodel.h"

#include "common/money.h"
#include "orders/orderitemspresenter.h"

namespace fv::orders {

namespace {

QString shown(double value, int decimals)
{
    return brazilianNumber(value, decimals);
}

// A null figure gives an empty cell, so a discount that was not set looks different from one of 0.
QString shown(const Nullable &value, int decimals)
{
    return value ? shown(*value, decimals) : QString();
}

// Matched to OrderItemsModel::Column by position: entry 0, "+", heads Item and entry 1 heads
// Codigo. A new column needs its caption at the same place in this list.
const char *const kCaptions[] = {
    "+",
    "Código",
    "Descrição",
    "UN",
    "Qtde",
    "Peças",
    "Unitário",
    "Desc1 %",
    "Desc2 %",
    "Desc3 %",
    "Unitario Liquido",
    "Total",
    "Local",
    "CFOP",
    "Origem",
    "Cód Trib",
    "Comissão %",
    "ICMS %",
    "CST ICMS",
    "IPI %",
    "CST IPI",
    "ICMS-ST %",
    "MVA",
    "Valor ICMS-ST",
    "CST PIS",
    "PIS %",
    "CST COFINS",
    "COFINS %",
    "Peso Bruto",
    "Peso Bruto Total",
    "Preço Tabela",
    "Total + Impostos",
};
// Stops the build on a missing or extra caption. Two captions in the wrong order still compile.
static_assert(std::size(kCaptions) == OrderItemsModel::ColumnCount);

} // namespace

OrderItemsModel::OrderItemsModel(OrderItemsPresenter &presenter, QObject *parent)
    : LinesModel(kCaptions, parent), m_presenter(presenter)
{
    follow(presenter);
}

int OrderItemsModel::rowCount(const QModelIndex &parent) const
{
    // Qt also asks for the children of a cell; a table has none, hence 0 for a valid parent.
    return parent.isValid() ? 0 : m_presenter.lineCount();
}

Qt::ItemFlags OrderItemsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    // Keep these cases equal to those of setData(), which tests this flag first and then picks the
    // setter by column.
    switch (index.column()) {
    case Codigo:
    case Qtde:
    case Pecas:
    case Desc1:
    case Desc2:
    case Desc3:
        return result | Qt::ItemIsEditable;
    default:
        return result;
    }
}

QVariant OrderItemsModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the current line count because an index can outlive the line it
    // was made for.
    if (!index.isValid() || index.row() >= m_presenter.lineCount())
        return {};
    const MaterialLine &l = m_presenter.line(index.row());
    const LineFigures &f = l.figures;
    if (role == AboveMaximumDiscountRole)
        return f.acimaDoDescontoMaximo;
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        // Codes and texts align left, the rest right, so figures line up under each other.
        const bool text = c == Codigo || c == Descricao || c == Unidade || c == Local || c == Cfop || c == Origem ||
                          c == CodTrib || c == CstIcms || c == CstIpi || c == CstPis || c == CstCofins;
        return QVariant::fromValue(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
    }
    // Numbers are edited as shown ("1.234,567"): a spin box would cut them to its own decimals.
    if (role == Qt::EditRole && index.column() == Codigo)
        return l.codigo;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // A parameter of 0 still shows one decimal; 4 shows four. It also rules the net price and the
    // table price.
    const int unitDigits = std::max(1, m_presenter.parameters().qtdeDigitosUnitario);
    const int qtdeDigits = m_presenter.qtdeDigits();
    switch (index.column()) {
    case Item:
        // The position in the grid counted from 1, not a stored number, so lines renumber after a
        // removal.
        return index.row() + 1;
    case Codigo:
        return l.codigo;
    case Descricao:
        return l.descricao;
    case Unidade:
        return l.unidade;
    case Qtde:
        return shown(l.qtde, qtdeDigits);
    case Pecas:
        return shown(l.qtdePecas, qtdeDigits);
    case Unitario:
        return shown(l.unitario, unitDigits);
    case Desc1:
        return shown(l.descCli, 2);
    case Desc2:
        return shown(l.descVend, 2);
    case Desc3:
        return shown(l.desconto, 2);
    case UnitarioLiquido:
        return shown(f.unitarioLiquido, unitDigits);
    case Total:
        return shown(f.total, 2);
    case Local:
        return l.local;
    case Cfop:
        return l.cfopMater;
    case Origem:
        return l.cst;
    case CodTrib:
        return l.codigoTributario;
    case Comissao:
        return shown(l.comissao, 2);
    case Icms:
        return shown(l.icms, 2);
    case CstIcms:
        return l.cstIcms;
    case Ipi:
        return shown(l.ipi, 2);
    case CstIpi:
        return l.cstIpi;
    case IcmsSt:
        return shown(l.icmsst, 2);
    case Mva:
        return shown(l.mvaIcmsSt, 2);
    case ValorIcmsSt:
        return shown(f.adicionalIcmsSt, 2);
    case CstPis:
        return l.cstPis;
    case Pis:
        return shown(l.aliqPis, 2);
    case CstCofins:
        return l.cstCofins;
    case Cofins:
        return shown(l.aliqCofins, 2);
    case PesoBruto:
        return shown(l.pesoB, 3);
    case PesoBrutoTotal:
        return shown(f.pesoBT, 3);
    case PrecoTabela:
        return shown(l.prVendaDefault, unitDigits);
    case TotalImpostos:
        return shown(f.totalImp, 2);
    default:
        return {};
    }
}

bool OrderItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    ItemOutcome outcome;
    switch (index.column()) {
    case Codigo:
        outcome = m_presenter.setCodigo(row, value.toString());
        break;
    case Qtde:
        outcome = m_presenter.setQtde(row, value);
        break;
    case Pecas:
        outcome = m_presenter.setQtdePecas(row, value);
        break;
    case Desc1:
        outcome = m_presenter.setDescCli(row, value);
        break;
    case Desc2:
        outcome = m_presenter.setDescVend(row, value);
        break;
    case Desc3:
        outcome = m_presenter.setDesconto(row, value);
        break;
    default:
        return false;
    }
    // An empty outcome means the edit was taken.
    return !outcome.has_value();
}

QString OrderItemsModel::footer(int column) const
{
    // Each sum uses the decimals of its column's cells.
    const OrderHeader &t = m_presenter.totals();
    switch (column) {
    case Qtde:
        return shown(t.qtdeTotal, m_presenter.qtdeDigits());
    case Pecas:
        return shown(t.qtdePecasTotal, m_presenter.qtdeDigits());
    case Total:
        return shown(t.subTotal, 2);
    case ValorIcmsSt:
        return shown(t.valorIcmsSt, 2);
    case PesoBrutoTotal:
        return shown(t.pesoBT, 3);
    default:
        return {};
    }
}

} // namespace fv::orders
