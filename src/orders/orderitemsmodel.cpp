/*
 * Presents the order's lines as a grid and turns cell edits into calls on the items presenter. The
 * static column table, indexed by the Column enum, gives captions, the field names that the
 * branch's grid access goes by, and the default editability and visibility. data() formats what
 * the presenter holds for the line, and setData() hands the typed value back, answering false when
 * the presenter refuses it. No line values are kept here, so the presenter stays the one source of
 * what is shown. Adding a column means extending the enum, the column table and data() together,
 * plus setData() if it can be edited.
 */
#include "orders/orderitemsmodel.h"

#include "common/money.h"
#include "orders/orderitemspresenter.h"

#include <array>

namespace fv::orders {

namespace {

QString shown(double value, int decimals)
{
    return brazilianNumber(value, decimals);
}

// An empty value shows as a blank cell, which keeps "not given" apart from a zero, shown as a
// number.
QString shown(const Nullable &value, int decimals)
{
    return value ? shown(*value, decimals) : QString();
}

// What the grid knows of a column before the branch's access rules are applied.
struct ColumnSpec {
    const char *caption; // UTF-8
    const char *field;   // the line field shown, as a branch's grid access names it
    // An upper limit: the branch's access can take editing away in flags(), but cannot grant it to
    // a column left false here.
    bool editable = false;
    bool hidden = false; // until the user shows it
};

using C = OrderItemsModel::Column;
constexpr bool kEditable = true;
constexpr bool kHidden = true;

// Entries must stand in the order of the Column enum, because the position is the column number.
// Swapping two of them still compiles, but puts one column's caption, access rule and editability
// on another's values.
constexpr ColumnSpec kColumns[] = {
    {"+", "CItem"},
    {"Código", "codigo", kEditable},
    {"Descrição", "descricao"},
    {"UN", "unidade"},
    {"Qtde", "Qtde", kEditable},
    {"Peças", "QtdePecas", kEditable},
    {"Unitário", "unitario"},
    {"Desc1 %", "desc_cli", kEditable},
    {"Desc2 %", "desc_vend", kEditable},
    {"Desc3 %", "desconto", kEditable},
    {"Unitario Liquido", "CUnitarioLiquido", false, kHidden},
    {"Total", "CTotal"},
    {"Local", "Local", kEditable},
    {"CFOP", "CFOP_Mater", kEditable},
    {"Origem", "CST", kEditable},
    {"Cód Trib", "codigotributario", kEditable},
    {"Comissão %", "comissao"},
    {"ICMS %", "icms"},
    {"CST ICMS", "CSTICMS"},
    {"IPI %", "ipi"},
    {"CST IPI", "CSTIPI", kEditable},
    {"ICMS-ST %", "icmsst"},
    {"MVA", "mva_icms_st"},
    {"Valor ICMS-ST", "CAdicionalICMSST"},
    {"CST PIS", "CSTPIS", kEditable},
    {"PIS %", "AliqPIS"},
    {"CST COFINS", "CSTCOFINS", kEditable},
    {"COFINS %", "AliqCOFINS"},
    {"Peso Bruto", "PesoB"},
    {"Peso Bruto Total", "CPesoBT"},
    {"Preço Tabela", "PrVendaDefault", false, kHidden},
    {"Total + Impostos", "CTotalImp", false, kHidden},
    {"Descto %", "CDescTotal", false, kHidden},
    {"Red. Base", "basereduzuf", false, kHidden},
    {"Base ICMS", "CBaseICMS", false, kHidden},
    {"Valor ICMS", "CValorICMS", false, kHidden},
    {"Base IPI", "CBaseIPI", false, kHidden},
    {"Valor IPI", "CValorIPI", false, kHidden},
    {"Base ICMS-ST", "CBaseICMSST", false, kHidden},
    {"Valor Total ICMS-ST", "CValorICMSST", false, kHidden},
    {"Base PIS", "CBasePIS", false, kHidden},
    {"Valor PIS", "CValorPIS", false, kHidden},
    {"Base COFINS", "CBaseCOFINS", false, kHidden},
    {"Valor COFINS", "CValorCOFINS", false, kHidden},
    {"Peso Liq", "PesoL", false, kHidden},
    {"Peso Liq Total", "CPesoLT", false, kHidden},
    {"Desconto Item", "DescontoItem", false, kHidden},
    {"Frete Item", "FreteItem", false, kHidden},
    {"Seguro Item", "SeguroItem", false, kHidden},
    {"Despesas Item", "OutrosItem", false, kHidden},
    {"% Total", "CPercentTotal", false, kHidden},
    {"Lucratividade %", "CLucratividade", false, kHidden},
    {"Valor Tributos Item", "CValorTributosItem", false, kHidden},
    {"Descricao Complementar", "DescricaoComplementar", false, kHidden},
};
// Catches an entry missing or in excess; it checks the count, not the order.
static_assert(std::size(kColumns) == OrderItemsModel::ColumnCount);

// The base model takes a span of plain captions, so they are copied out of the column table at
// compile time. As a namespace constant the array outlives every model that refers to it.
constexpr std::array<const char *, std::size(kColumns)> kCaptions = [] {
    std::array<const char *, std::size(kColumns)> captions{};
    for (size_t c = 0; c < captions.size(); ++c)
        captions[c] = kColumns[c].caption;
    return captions;
}();

// Guards the direct indexing of kColumns; an invalid QModelIndex has column -1.
bool validColumn(int column)
{
    return column >= 0 && column < OrderItemsModel::ColumnCount;
}

// The line's share of the order (`CPercentTotal`) and its profitability
// (`CLucratividade`), both in percent.
double percentOfOrder(const MaterialLine &l, double subTotal)
{
    // A line of 250 in an order of 1000 gives 25. An order without a positive subtotal gives 0
    // instead of a division by zero.
    return subTotal > 0 ? l.figures.total * 100 / subTotal : 0;
}

// The line's margin weighted by its share of the order. With quantity 10, total 200, unit cost 15,
// no valorSte and a line discount of 10, the cost per unit is 15 + 10 / 10 = 16 against a price of
// 20, a margin of 20 percent. In an order of 400 the line's share is 50 percent, so the result is
// 10.
double profitability(const MaterialLine &l, double subTotal)
{
    const double qtde = valueOf(l.qtde);
    // Both are divisors below: the quantity directly, the total through the price per unit.
    if (l.figures.total <= 0 || qtde == 0)
        return 0;
    // valorSte and precoCusto count as amounts per unit, while descontoItem belongs to the whole
    // line and is spread over the quantity.
    const double cost = l.valorSte + l.precoCusto + l.descontoItem / qtde;
    return (100 - cost * 100 / (l.figures.total / qtde)) * percentOfOrder(l, subTotal) / 100;
}

// The one mapping from grid column to fiscal code, shared by the choices, the edit value and
// setData(). A new fiscal column needs its case here as well as kEditable in the column table. CST
// ICMS has no case because the grid just displays it.
std::optional<FiscalCode> fiscalCodeOf(int column)
{
    switch (column) {
    case C::Local:
        return FiscalCode::Local;
    case C::Cfop:
        return FiscalCode::Cfop;
    case C::Origem:
        return FiscalCode::Origem;
    case C::CodTrib:
        return FiscalCode::CodigoTributario;
    case C::CstIpi:
        return FiscalCode::CstIpi;
    case C::CstPis:
        return FiscalCode::CstPis;
    case C::CstCofins:
        return FiscalCode::CstCofins;
    default:
        return std::nullopt;
    }
}

} // namespace

// The captions go to the base class, and follow() ties the model to the presenter.
OrderItemsModel::OrderItemsModel(OrderItemsPresenter &presenter, QObject *parent)
    : LinesModel(std::span<const char *const>(kCaptions), parent), m_presenter(presenter)
{
    follow(presenter);
}

int OrderItemsModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent answers 0.
    return parent.isValid() ? 0 : m_presenter.lineCount();
}

QString OrderItemsModel::fieldName(int column)
{
    return validColumn(column) ? QString::fromLatin1(kColumns[column].field) : QString();
}

bool OrderItemsModel::hiddenByDefault(int column)
{
    return validColumn(column) && kColumns[column].hidden;
}

bool OrderItemsModel::isFiscalCode(int column)
{
    return fiscalCodeOf(column).has_value();
}

// The reverse of the caption table, -1 when nothing matches. The comparison is exact, accents and
// case included, which is why the captions are decoded as UTF-8.
int OrderItemsModel::columnCaptioned(const QString &caption)
{
    for (int c = 0; c < ColumnCount; ++c)
        if (QString::fromUtf8(kColumns[c].caption) == caption)
            return c;
    return -1;
}

// A column outside the grid gets a default rule instead of a lookup with an empty field name.
ColumnRule OrderItemsModel::rule(int column) const
{
    return validColumn(column) ? m_presenter.gridAccess().rule(fieldName(column)) : ColumnRule{};
}

Qt::ItemFlags OrderItemsModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const int c = index.column();
    // Columns the grid does not edit stop here, whatever the branch's access says.
    if (!validColumn(c) || !kColumns[c].editable)
        return result;
    // The discounts are made editable after the branch's access is applied.
    const bool discount = c == Desc1 || c == Desc2 || c == Desc3;
    const ColumnAccess access = rule(c).access;
    // With ReadOnly access, "Qtde" loses its editing but "Desc1 %" keeps it. Hidden counts as
    // read-only too, so a column the user brings back into view still refuses edits.
    if (!discount && (access == ColumnAccess::ReadOnly || access == ColumnAccess::Hidden))
        return result;
    return result | Qt::ItemIsEditable;
}

QVariant OrderItemsModel::data(const QModelIndex &index, int role) const
{
    // A view may still hold an index to a row that has gone; the test keeps it from reaching the
    // presenter's line access.
    if (!index.isValid() || index.row() >= m_presenter.lineCount())
        return {};
    const MaterialLine &l = m_presenter.line(index.row());
    const LineFigures &f = l.figures;
    if (role == AboveMaximumDiscountRole)
        return f.acimaDoDescontoMaximo;
    // The highlight comes from the branch's rule for the column, so it is the same on every row.
    if (role == HighlightedColumnRole)
        return rule(index.column()).highlighted;
    if (role == ChoicesRole) {
        // Fiscal code columns offer a list of values; an empty answer tells the caller that the
        // column has none.
        const std::optional<FiscalCode> code = fiscalCodeOf(index.column());
        return code ? QVariant(m_presenter.fiscalCodeChoices(*code)) : QVariant();
    }
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        // Texts and codes go to the left; a column not named here counts as a number and goes to
        // the right.
        const bool text = c == Codigo || c == Descricao || c == Unidade || c == Local || c == Cfop || c == Origem ||
                          c == CodTrib || c == CstIcms || c == CstIpi || c == CstPis || c == CstCofins ||
                          c == DescricaoComplementar;
        return QVariant::fromValue(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
    }
    // Numbers are edited as shown ("1.234,567"): a spin box would cut them to its own decimals.
    if (role == Qt::EditRole && index.column() == Codigo)
        return l.codigo;
    // The editor starts from fiscalCodeValue, whereas the display cases below read the line's
    // fields directly.
    if (const std::optional<FiscalCode> code = fiscalCodeOf(index.column()); code && role == Qt::EditRole)
        return fiscalCodeValue(l, *code);
    // Past this point the display and edit roles share the same text; other roles get no answer.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Unit prices keep at least one decimal, even when the parameter is 0.
    const int unitDigits = std::max(1, m_presenter.parameters().qtdeDigitosUnitario);
    const int qtdeDigits = m_presenter.qtdeDigits();
    switch (index.column()) {
    case Item:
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
        // Weights are shown with three decimals, amounts and percentages with two.
        return shown(l.pesoB, 3);
    case PesoBrutoTotal:
        return shown(f.pesoBT, 3);
    case PrecoTabela:
        return shown(l.prVendaDefault, unitDigits);
    case TotalImpostos:
        return shown(f.totalImp, 2);
    case DescTotal:
        return shown(f.descTotal, 2);
    case RedBase:
        return shown(l.basereduzuf, 2);
    case BaseIcms:
        return shown(f.baseIcms, 2);
    case ValorIcms:
        return shown(f.valorIcms, 2);
    case BaseIpi:
        return shown(f.baseIpi, 2);
    case ValorIpi:
        return shown(f.valorIpi, 2);
    case BaseIcmsSt:
        return shown(f.baseIcmsSt, 2);
    case ValorIcmsStTotal:
        return shown(f.valorIcmsSt, 2);
    case BasePis:
        return shown(f.basePis, 2);
    case ValorPis:
        return shown(f.valorPis, 2);
    case BaseCofins:
        return shown(f.baseCofins, 2);
    case ValorCofins:
        return shown(f.valorCofins, 2);
    case PesoLiq:
        return shown(l.pesoL, 3);
    case PesoLiqTotal:
        return shown(f.pesoLT, 3);
    case DescontoItem:
        return shown(l.descontoItem, 2);
    case FreteItem:
        return shown(l.freteItem, 2);
    case SeguroItem:
        return shown(l.seguroItem, 2);
    case OutrosItem:
        return shown(l.outrosItem, 2);
    case PercentTotal:
        // Measured against the whole order's subtotal, so this column and the profitability can
        // change on a row that was not itself edited.
        return shown(percentOfOrder(l, m_presenter.totals().subTotal), 2);
    case Lucratividade:
        return shown(profitability(l, m_presenter.totals().subTotal), 2);
    case ValorTributosItem:
        return shown(f.valorTributosItem, 2);
    case DescricaoComplementar:
        // Read from the presenter's stored row by column name, unlike the other texts, which come
        // from the MaterialLine.
        return m_presenter.row(index.row()).text(u"DescricaoComplementar");
    default:
        return {};
    }
}

bool OrderItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Editability is tested again because setData() can be called without an editor, and a column
    // closed by the branch's access must refuse that too.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    ItemOutcome outcome;
    switch (index.column()) {
    case Codigo:
        outcome = m_presenter.setCodigo(row, value.toString());
        break;
    case Qtde:
        // Quantities and discounts are passed on as typed, without conversion here; the cell
        // offered them as formatted text such as "1.234,567".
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
        // Fiscal codes share one setter, told apart by the code. An editable column with neither a
        // case above nor a fiscal code would have its edits refused here.
        if (const std::optional<FiscalCode> code = fiscalCodeOf(index.column()))
            outcome = m_presenter.setFiscalCode(row, *code, value.toString());
        else
            return false;
    }
    // An outcome with a value is a refusal, so an empty one means the edit was taken.
    return !outcome.has_value();
}

QString OrderItemsModel::footer(int column) const
{
    // The presenter's order totals are shown as they are, not added up from the rows here. Columns
    // without a total get an empty text.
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
