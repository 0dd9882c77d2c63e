/*
 * Serves the services grid straight from the presenter and caches nothing: each cell is read anew
 * from the service line, its computed figures or its document row. Edits go the other way, where
 * setData() picks the presenter's setter by column and turns the outcome into a bool, without
 * emitting any change itself. The order of the Column enum ties captions, cells and footer
 * together.
 */
#include "orders/orderservicesmodel.h"

#include "common/money.h"
#include "orders/orderservicespresenter.h"

#include <iterator>

namespace fv::orders {

namespace {

QString shown(double value, int decimals)
{
    return brazilianNumber(value, decimals);
}

const char *const kCaptions[] = {
    "+",
    "Código",
    "Descrição do Serviço",
    "Qtde",
    "Unitário",
    "% Descto",
    "% Desc. Cliente",
    "% Desc. Vendedor",
    "Total",
    "ISS",
    "CST ISS",
    "Base ISS",
    "Valor ISS",
    "Descrição Completar",
    "CCusto",
    "Comissão (%)",
    "UnitarioLiquido",
    "PrVendaDefault",
    "DescontoItem",
};
// Captions match columns by position alone, so this catches a missing or extra caption but not two
// swapped ones.
static_assert(std::size(kCaptions) == OrderServicesModel::ColumnCount);

// Text aligns left, and the rest, the item number included, aligns right. A column added to the
// enum counts as a number until it is listed here.
bool isText(int column)
{
    using C = OrderServicesModel::Column;
    return column == C::Codigo || column == C::Descricao || column == C::CstIss || column == C::DescricaoComplementar ||
           column == C::CCusto;
}

} // namespace

OrderServicesModel::OrderServicesModel(OrderServicesPresenter &presenter, QObject *parent)
    : LinesModel(kCaptions, parent), m_presenter(presenter)
{
    follow(presenter);
}

int OrderServicesModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_presenter.lineCount();
}

Qt::ItemFlags OrderServicesModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    // A column opened for editing here also needs a case in setData(), which otherwise answers
    // false for it.
    switch (index.column()) {
    case Codigo:
    case Qtde:
    case Unitario:
    case Desconto:
    case DescricaoComplementar:
        return result | Qt::ItemIsEditable;
    default:
        return result;
    }
}

QVariant OrderServicesModel::data(const QModelIndex &index, int role) const
{
    // A row past the presenter's count answers empty instead of reaching line(), whose at() would
    // throw.
    if (!index.isValid() || index.row() >= m_presenter.lineCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (isText(index.column()) ? Qt::AlignLeft : Qt::AlignRight));
    // Numbers are edited as shown, like the materials'.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const ServiceLine &s = m_presenter.line(index.row());
    const ServiceFigures &f = s.figures;
    switch (index.column()) {
    case Item:
        return index.row() + 1;
    case Codigo:
        return s.codigo;
    case Descricao:
        return s.descricao;
    case Qtde:
        return shown(s.qtde, 4);
    case Unitario:
        return shown(s.unitario, 2);
    case Desconto:
        return shown(s.desconto, 2);
    case DescCli:
        // Both of these discounts are read from the document row because lineOf() doesn't copy
        // them into the service; a null shows as 0.
        return shown(m_presenter.row(index.row()).value(u"desc_cli").toDouble(), 2);
    case DescVend:
        return shown(m_presenter.row(index.row()).value(u"desc_vend").toDouble(), 2);
    case Total:
        return shown(f.total, 2);
    case Iss:
        return shown(s.iss, 2);
    case CstIss:
        return s.codigoTributario;
    case BaseIss:
        return shown(f.baseIss, 2);
    case ValorIss:
        return shown(f.valorIss, 2);
    case DescricaoComplementar:
        return m_presenter.row(index.row()).text(u"DescricaoComplementar");
    case CCusto:
        return s.ccusto;
    case Comissao:
        return shown(s.comissao, 2);
    case UnitarioLiquido:
        return shown(f.unitarioLiquido, 2);
    case PrVendaDefault:
        return shown(s.prVendaDefault, 2);
    case DescontoItem:
        return shown(s.descontoItem, 2);
    default:
        return {};
    }
}

bool OrderServicesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags() is the single gate for editing, so a call from code on a column such as Total ends
    // here and never reaches the presenter.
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
    case Unitario:
        outcome = m_presenter.setUnitario(row, value);
        break;
    case Desconto:
        outcome = m_presenter.setDesconto(row, value);
        break;
    case DescricaoComplementar:
        outcome = m_presenter.setDescricaoComplementar(row, value.toString());
        break;
    default:
        return false;
    }
    // An outcome holds a value only when the edit was refused, so an edit that changes nothing,
    // such as the same code typed again, still answers true.
    return !outcome.has_value();
}

QString OrderServicesModel::footer(int column) const
{
    // The sums come ready from the order's header; nothing is added up from the rows.
    const OrderHeader &t = m_presenter.totals();
    switch (column) {
    case Total:
        return shown(t.totalServico, 2);
    case BaseIss:
        return shown(t.baseIss, 2);
    case ValorIss:
        return shown(t.valorIss, 2);
    default:
        return {};
    }
}

} // namespace fv::orders
