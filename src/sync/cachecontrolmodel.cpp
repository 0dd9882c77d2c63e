/*
 * Shows the presenter's rows as a three-column grid and passes each accepted edit back to the
 * presenter. The model holds no rows itself: rowCount() and data() read the presenter's current
 * set, so both follow a reload without copying. setData() emits nothing, because the presenter
 * answers a stored edit with rowChanged, which is turned here into dataChanged for the whole row.
 */
#include "sync/cachecontrolmodel.h"

#include "common/dateformats.h"
#include "sync/cachecontrolpresenter.h"

#include <QLocale>

namespace fv::sync {

CacheControlModel::CacheControlModel(CacheControlPresenter &presenter, QObject *parent)
    : QAbstractTableModel(parent), m_presenter(presenter)
{
    // The rows are already replaced when this signal arrives; the empty reset makes views drop
    // their indexes and read again.
    connect(&presenter, &CacheControlPresenter::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&presenter, &CacheControlPresenter::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1)); });
}

int CacheControlModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_presenter.rows().size();
}

int CacheControlModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CacheControlModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && role == Qt::TextAlignmentRole && index.column() == Id)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int row = index.row();
    switch (index.column()) {
    case Tabela:
        return m_presenter.rows().value(row, u"Tabela");
    case Dh: {
        const QDateTime dh = fromDatabaseDateTime(m_presenter.rows().value(row, u"DH").toString());
        // An editor opened on an empty or unreadable DH starts from the current moment, while the
        // displayed cell stays blank.
        if (role == Qt::EditRole)
            return dh.isValid() ? dh : QDateTime::currentDateTime();
        return dh.isValid() ? QLocale().toString(dh, QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    }
    case Id:
        return m_presenter.rows().value(row, u"ID");
    default:
        return {};
    }
}

bool CacheControlModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (index.column() == Dh)
        return m_presenter.setDh(index.row(), value.toDateTime());
    if (index.column() == Id) {
        bool numeric = false;
        const qint64 id = value.toLongLong(&numeric);
        // Text that is not a whole number, such as "12a", is refused before the presenter sees it.
        return numeric && m_presenter.setId(index.row(), id);
    }
    return false;
}

Qt::ItemFlags CacheControlModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    return index.column() == Tabela ? base : base | Qt::ItemIsEditable;
}

QVariant CacheControlModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *captions[] = {"Tabela", "DH", "ID"};
    // The captions follow the order of Column, so a new column needs its caption at the same
    // position.
    return QString::fromLatin1(captions[section]);
}

} // namespace fv::sync
