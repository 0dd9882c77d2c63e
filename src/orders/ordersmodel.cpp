/*
 * Presents order rows as a Qt table, for the orders list and the transmission dialog alike. The
 * model keeps no copy of the rows: it asks OrderRows for a value each time a view requests a cell,
 * and the column's kind decides how that value is shown. Ticks go back to OrderRows through
 * setData. Because the rows live elsewhere, their owner's changes reach the views through reset or
 * rowChanged.
 */
#include "orders/ordersmodel.h"

#include "common/dateformats.h"
#include "common/money.h"
#include "lookups/lookupmodule.h"
#include "orders/orderslistpresenter.h"

namespace fv::orders {

namespace {

using Kind = OrderColumn::Kind;

} // namespace

// The order here is the order of the model's sections. Entries without a kind are plain text. The
// trailing entries spell out Kind::Text and _QGERAL just to reach the hidden flag, the fifth
// member; the model still counts hidden columns and serves their data, so hiding them is left to
// the view.
QList<OrderColumn> ordersListColumns()
{
    return {
        {QString(), QStringLiteral("Marcacao"), Kind::Tick},
        {QString(), QStringLiteral("Printed"), Kind::Printed},
        {QString(), QStringLiteral("Emailed"), Kind::Emailed},
        {QStringLiteral("Situação"), QStringLiteral("ID_Situacao"), Kind::Situacao},
        {QStringLiteral("Número"), QStringLiteral("NFiscal")},
        {QStringLiteral("Segmento"), QStringLiteral("ID_Segmento"), Kind::Lookup, Tabela::_SEGMENTO},
        {QStringLiteral("Natureza da Operação"), QStringLiteral("ID_TipoLancamento"), Kind::Lookup, Tabela::_TIPOLCTO},
        {QStringLiteral("Emissão"), QStringLiteral("CEmissao"), Kind::Date},
        {QStringLiteral("Previsão de Entrega"), QStringLiteral("CEntradaSaida"), Kind::Date},
        {QStringLiteral("Total"), QStringLiteral("Total"), Kind::Money},
        {QStringLiteral("Nome"), QStringLiteral("Nome")},
        {QStringLiteral("Apelido"), QStringLiteral("Apelido")},
        {QStringLiteral("Cidade"), QStringLiteral("Cidade")},
        {QStringLiteral("UF"), QStringLiteral("UF")},
        {QStringLiteral("Vendedor"), QStringLiteral("Vendedor"), Kind::Lookup, Tabela::_VENDEDOR},
        {QStringLiteral("Corretor"), QStringLiteral("corretor"), Kind::Lookup, Tabela::_CORRETOR},
        {QStringLiteral("Tabela"), QStringLiteral("Tabela"), Kind::Lookup, Tabela::_TABELA},
        {QStringLiteral("Materiais"), QStringLiteral("SubTotal"), Kind::Money},
        {QStringLiteral("Serviço"), QStringLiteral("TotalServico"), Kind::Money},
        {QStringLiteral("Desconto"), QStringLiteral("Desconto"), Kind::Money},
        {QStringLiteral("ICMS"), QStringLiteral("ValorICMS"), Kind::Money},
        {QStringLiteral("IPI"), QStringLiteral("ValorIPI"), Kind::Money},
        {QStringLiteral("ICMS-ST"), QStringLiteral("ValorICMSST"), Kind::Money},
        {QStringLiteral("Romaneio"), QStringLiteral("CargaNumero")},
        {QStringLiteral("Peso Bruto"), QStringLiteral("PesobT"), Kind::Weight},
        {QStringLiteral("Usuário"), QStringLiteral("User")},
        {QStringLiteral("Lançamento"), QStringLiteral("CDataLancamento"), Kind::Date},
        {QStringLiteral("Última Alteração"), QStringLiteral("CDataAlteracao"), Kind::Date},
        {QStringLiteral("Transmissão"), QStringLiteral("CDHTransmissao"), Kind::DateTime},
        {QStringLiteral("Movimento"), QStringLiteral("xref"), Kind::Text, Tabela::_QGERAL, true},
        {QStringLiteral("Status"), QStringLiteral("Status"), Kind::Text, Tabela::_QGERAL, true},
        {QStringLiteral("FL"), QStringLiteral("Filial"), Kind::Text, Tabela::_QGERAL, true},
        {QStringLiteral("LC"), QStringLiteral("Local"), Kind::Text, Tabela::_QGERAL, true},
        {QStringLiteral("Especie"), QStringLiteral("Especie"), Kind::Text, Tabela::_QGERAL, true},
        {QStringLiteral("Serie"), QStringLiteral("Serie"), Kind::Text, Tabela::_QGERAL, true},
        {QStringLiteral("CP"), QStringLiteral("CP"), Kind::Text, Tabela::_QGERAL, true},
    };
}

// With no Tick column, setData refuses every cell of this table, and with no Lookup column it
// needs no lookup module.
QList<OrderColumn> transmissionColumns()
{
    return {
        {QStringLiteral("Situação"), QStringLiteral("ID_Situacao"), Kind::Situacao},
        {QStringLiteral("Número"), QStringLiteral("NFiscal")},
        {QStringLiteral("Nome"), QStringLiteral("Nome")},
        {QStringLiteral("Apelido"), QStringLiteral("Apelido")},
    };
}

// The rows are held by reference and must outlive the model. The lookup module may be null.
OrdersModel::OrdersModel(OrderRows &rows, QList<OrderColumn> columns, lookups::LookupModule *lookups,
                         QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(std::move(columns)),
      m_lookups(lookups)
{
}

// Case is ignored, so Corretor finds the field written corretor. The result is -1 when no column
// has the field, which callers must check before using it as a section.
int OrdersModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int OrdersModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent, which is a cell, has none.
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int OrdersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant OrdersModel::display(int row, const OrderColumn &column) const
{
    const QVariant value = m_rows.value(row, column.field);
    switch (column.kind) {
    case Kind::Situacao:
        // A pending transmission takes precedence over the stored situation, here and in
        // SituacaoRole, so the text and the role agree.
        return m_rows.transmissionPending(row) ? pendingTransmissionCaption() : situacaoCaption(m_rows.situacao(row));
    case Kind::Money:
        return value.isNull() ? QString() : brazilianNumber(value.toDouble(), 2);
    case Kind::Weight:
        return value.isNull() ? QString() : brazilianNumber(value.toDouble(), 3);
    case Kind::Date:
        return value.isNull() ? QString() : toDisplayDate(fromDateNumber(value.toDouble()).date());
    case Kind::DateTime:
        // Same kind of date number as above, but the time is kept: 5 March 2024 at 14:07 reads
        // 05/03/2024 14:07.
        return value.isNull() ? QString() : fromDateNumber(value.toDouble()).toString(u"dd/MM/yyyy HH:mm");
    case Kind::Lookup:
        // Without a module, a model for the table or a description for the code, the cell falls
        // back to the raw code rather than going blank.
        if (m_lookups)
            if (lookups::LookupModel *model = m_lookups->model(column.lookup))
                if (const QString description = model->descriptionOf(value); !description.isEmpty())
                    return description;
        return value;
    case Kind::Tick:
    case Kind::Printed:
    case Kind::Emailed:
        // These cells have no text; views get their state from CheckStateRole or FlagRole.
        return {};
    case Kind::Text:
        break;
    }
    return value;
}

QVariant OrdersModel::data(const QModelIndex &index, int role) const
{
    // The row is compared with the current count because an index may date from before the rows
    // shrank.
    if (!index.isValid() || index.row() >= m_rows.rowCount())
        return {};
    const OrderColumn &column = m_columns.at(index.column());
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return display(row, column);
    case Qt::CheckStateRole:
        if (column.kind == Kind::Tick)
            return m_rows.ticked(row) ? Qt::Checked : Qt::Unchecked;
        // An invalid value here keeps views from drawing a check box in the other columns.
        return {};
    case SituacaoRole:
        return m_rows.transmissionPending(row) ? kPending : m_rows.situacao(row);
    case FlagRole: {
        const QString flag = m_rows.value(row, column.field).toString();
        // The comparison is exact and case-sensitive; null or any other text counts as false.
        return flag == u"True" || flag == u"Sim";
    }
    case Qt::TextAlignmentRole:
        if (column.kind == Kind::Money || column.kind == Kind::Weight)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool OrdersModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || m_columns.at(index.column()).kind != Kind::Tick)
        return false;
    // Qt::Checked alone ticks the row; any other state, the partial one included, clears it.
    m_rows.setTicked(index.row(), value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags OrdersModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && m_columns.at(index.column()).kind == Kind::Tick)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant OrdersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Everything else goes to the base class, which numbers the rows from 1 in the vertical
    // header.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void OrdersModel::reset()
{
    // Nothing happens between the two calls because the rows have already changed in their owner.
    // Call this after such a change; views then drop their old indexes and read again.
    beginResetModel();
    endResetModel();
}

void OrdersModel::rowChanged(int row)
{
    // A row outside the current range is ignored. The signal names no roles, which tells views
    // that all of them may have changed across the row.
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

} // namespace fv::orders
