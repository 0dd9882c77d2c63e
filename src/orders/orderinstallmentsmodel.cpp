/*
 * Shows the order's installments as an editable Qt table. It keeps no rows of its own: data asks
 * the presenter for the installment on each call, and setData passes the typed value to the
 * presenter's setter for that column. The presenter then signals what changed, and the model turns
 * those signals into Qt's reset, insert, remove and dataChanged notices. This way a change made
 * outside the grid is shown as well.
 */
#include "orders/orderinstallmentsmodel.h"

#include "common/dateformats.h"
#include "common/money.h"
#include "lookups/lookupmodel.h"
#include "orders/orderinstallmentspresenter.h"

namespace fv::orders {

namespace {

QString money(double value)
{
    return brazilianNumber(rnd2(value), 2); // a last installment may carry fractions of a cent
}

// The captions follow the order of the Column enum. The assert catches a missing caption but not
// two that are swapped.
const char *const kCaptions[] = {"Parcela", "Valor", "Dias", "Vencimento", "Forma de Pagto.", "Portador"};
static_assert(std::size(kCaptions) == OrderInstallmentsModel::ColumnCount);

} // namespace

OrderInstallmentsModel::OrderInstallmentsModel(OrderInstallmentsPresenter &presenter, lookups::LookupModel *formas,
                                               lookups::LookupModel *portadores, QObject *parent)
    : QAbstractTableModel(parent), m_presenter(presenter), m_formas(formas), m_portadores(portadores)
{
    // Qt requires the row count to change between a begin call and its end call. The presenter
    // therefore has to update its count between the two signals of a pair.
    connect(&presenter, &OrderInstallmentsPresenter::aboutToReload, this, [this] { beginResetModel(); });
    connect(&presenter, &OrderInstallmentsPresenter::reloaded, this, [this] { endResetModel(); });
    connect(&presenter, &OrderInstallmentsPresenter::installmentAboutToBeInserted, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(&presenter, &OrderInstallmentsPresenter::installmentInserted, this, [this] { endInsertRows(); });
    connect(&presenter, &OrderInstallmentsPresenter::installmentAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(&presenter, &OrderInstallmentsPresenter::installmentRemoved, this, [this] { endRemoveRows(); });
    connect(&presenter, &OrderInstallmentsPresenter::installmentChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1)); });
    connect(&presenter, &OrderInstallmentsPresenter::totalChanged, this, &OrderInstallmentsModel::totalChanged);
    // Descriptions come with the lookups' rows, which may arrive after the grid.
    for (lookups::LookupModel *lookup : {m_formas, m_portadores})
        if (lookup)
            connect(lookup, &QAbstractItemModel::modelReset, this, [this] {
                // An empty grid has no last row to name, as rowCount() - 1 would be -1. FormaPagto
                // and Portador are neighbours in the enum, so the range covers just the two
                // columns with descriptions.
                if (rowCount() > 0)
                    Q_EMIT dataChanged(index(0, FormaPagto), index(rowCount() - 1, Portador));
            });
}

int OrderInstallmentsModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent answers zero.
    return parent.isValid() ? 0 : m_presenter.count();
}

int OrderInstallmentsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OrderInstallmentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf8(kCaptions[section]);
}

Qt::ItemFlags OrderInstallmentsModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags result = QAbstractTableModel::flags(index);
    // The installment's number is read-only. setData tests this same flag, so the rule holds for
    // callers other than the grid.
    return index.isValid() && index.column() != Parcela ? result | Qt::ItemIsEditable : result;
}

QString OrderInstallmentsModel::codeShown(const QString &code, const lookups::LookupModel *lookup) const
{
    // The bare code is shown when there is no lookup or it has no description for the code. Code
    // "01" described as "Dinheiro" reads "01 - Dinheiro".
    if (code.isEmpty() || !lookup)
        return code;
    const QString description = lookup->descriptionOf(code);
    return description.isEmpty() ? code : code + QStringLiteral(" - ") + description;
}

QVariant OrderInstallmentsModel::data(const QModelIndex &index, int role) const
{
    // The presenter's row is tested besides the count, because the document may already hold fewer
    // rows than were last announced.
    if (!index.isValid() || index.row() >= rowCount() || !m_presenter.row(index.row()))
        return {};
    const Installment row = m_presenter.installment(index.row());
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        const bool number = column == Parcela || column == Valor || column == Dias;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    // Editors get the bare code and a real date, without the description, since the setters check
    // the code alone.
    if (role == Qt::EditRole) {
        switch (column) {
        case Parcela:
            return row.parcela;
        case Valor:
            return money(row.valor); // typed over as text, the Brazilian way
        case Dias:
            return QString::number(row.dias);
        case Vencimento:
            return row.vencimento.date();
        case FormaPagto:
            return row.fpg;
        case Portador:
            return row.portador;
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Parcela:
        return row.parcela;
    case Valor:
        return money(row.valor);
    case Dias:
        return row.dias;
    case Vencimento:
        return row.vencimento.isValid() ? toDisplayDate(row.vencimento.date()) : QString();
    case FormaPagto:
        return codeShown(row.fpg, m_formas);
    case Portador:
        return codeShown(row.portador, m_portadores);
    default:
        return {};
    }
}

bool OrderInstallmentsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    InstallmentOutcome outcome;
    switch (index.column()) {
    case Valor:
        outcome = m_presenter.setValor(row, value);
        break;
    case Dias:
        outcome = m_presenter.setDias(row, value);
        break;
    case Vencimento: {
        QDate date = value.toDate();
        // Text is parsed again in the day-first form, as QVariant's own conversion expects ISO
        // dates. Text that does not fit gives an invalid date, which setVencimento refuses with
        // its message.
        if (value.typeId() == QMetaType::QString)
            date = QDate::fromString(value.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
        outcome = m_presenter.setVencimento(row, date);
        break;
    }
    case FormaPagto:
        outcome = m_presenter.setFormaPagto(row, value.toString());
        break;
    case Portador:
        outcome = m_presenter.setPortador(row, value.toString());
        break;
    default:
        return false;
    }
    // An empty outcome means the value was taken. No dataChanged is emitted here, because the
    // presenter's installmentChanged already brings it.
    return !outcome.has_value();
}

QString OrderInstallmentsModel::footer(int column) const
{
    return column == Valor ? money(m_presenter.totalValor()) : QString();
}

} // namespace fv::orders
