/*
 * Turns one column of a QueryModel's result into a two-level tree: group() wraps the source's
 * statement in a GROUP BY to fill m_groups, and fetchMore() opens a group through a QueryModel of
 * its own. An index's internal id tells the levels apart: 0 for a group, the group's row plus 1
 * for a member. Statement, parameters, captions and value texts are read from the source again
 * when they are needed, so the source must outlive the grouping, and a new result there calls for
 * group() or clear() again.
 */
#include "presentation/groupedresult.h"

#include "common/money.h"
#include "presentation/querymodel.h"
#include "store/database.h"

namespace fv::presentation {

namespace {

constexpr quintptr kTopLevel = 0;

// Doubles inner quotes and wraps the name, so a column name with spaces or quotes stays one SQL
// identifier: a"b becomes "a""b".
QString quotedName(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

struct GroupedResult::Group {
    QVariant value;
    int rows = 0;
    std::unique_ptr<QueryModel> members; // once expanded
    int shown = 0;                       // members' rows the tree has announced
};

GroupedResult::GroupedResult(QObject *parent) : QAbstractItemModel(parent)
{}

GroupedResult::~GroupedResult() = default;

void GroupedResult::group(const QueryModel &source, int column)
{
    // The tree is emptied inside the reset and m_columns stays 0 until the query has succeeded, so
    // a missing database or a column out of range ends in an empty model.
    beginResetModel();
    forget();
    store::Database *db = source.database();
    if (db && column >= 0 && column < source.columnCount()) {
        try {
            const QString name = quotedName(source.columnName(column));
            // The values in the database's own order: nulls first, numbers, then texts.
            const store::RowSet groups =
                db->query(source.statementWithin(QStringLiteral("select ") + name +
                                                 QStringLiteral(", count(*) from (\n%1\n) group by 1 order by 1")),
                          source.statementParams());
            for (int row = 0; row < groups.size(); ++row) {
                auto group = std::make_shared<Group>();
                group->value = groups.value(row, 0);
                group->rows = groups.value(row, 1).toInt();
                m_groups.append(std::move(group));
            }
            m_source = &source;
            m_column = column;
            m_columns = source.columnCount();
        } catch (...) {
            // Groups already built are dropped and the reset is closed before the error goes on,
            // since beginResetModel() needs its endResetModel() on this path too.
            m_groups.clear();
            endResetModel();
            throw;
        }
    }
    endResetModel();
}

void GroupedResult::clear()
{
    beginResetModel();
    forget();
    endResetModel();
}

void GroupedResult::forget()
{
    m_groups.clear();
    m_source = nullptr;
    m_column = -1;
    m_columns = 0;
}

QVariant GroupedResult::groupValue(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group)->value : QVariant();
}

int GroupedResult::groupRows(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group)->rows : 0;
}

bool GroupedResult::isGroup(const QModelIndex &index) const
{
    return index.isValid() && index.internalId() == kTopLevel;
}

QModelIndex GroupedResult::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= m_columns || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, column, kTopLevel) : QModelIndex();
    // Members are reachable only once announced: a group of 450 rows with 200 shown has indexes
    // for rows 0 to 199.
    if (!isGroup(parent) || row >= m_groups.at(parent.row())->shown)
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex GroupedResult::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    // Undoes the plus 1 of index(): id 3 belongs to the group in row 2. Column 0 is the one
    // rowCount() gives children to.
    return createIndex(int(child.internalId() - 1), 0, kTopLevel);
}

int GroupedResult::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    return isGroup(parent) && parent.column() == 0 ? m_groups.at(parent.row())->shown : 0;
}

int GroupedResult::columnCount(const QModelIndex &) const
{
    return m_columns;
}

bool GroupedResult::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_groups.isEmpty();
    // Asks for the rows the GROUP BY found, not those read, so an unopened group can still be
    // expanded.
    return isGroup(parent) && parent.column() == 0 && m_groups.at(parent.row())->rows > 0;
}

QVariant GroupedResult::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (isGroup(index)) {
        const Group &group = *m_groups.at(index.row());
        if (role == Qt::UserRole || role == Qt::EditRole)
            return index.column() == 0 ? group.value : QVariant();
        if (role != Qt::DisplayRole || index.column() != 0)
            return {};
        const QString value = group.value.isNull() ? QString() : m_source->shownValue(m_column, group.value);
        // The arg() with several arguments fills the markers in one pass, so a "%1" inside a value
        // is left alone. Caption "UF", value "SP" and 12 rows give "UF: SP (12)".
        return QStringLiteral("%1: %2 (%3)")
            .arg(m_source->headerData(m_column, Qt::Horizontal).toString(),
                 value.isEmpty() ? QStringLiteral("(vazio)") : value, brazilianNumber(group.rows, 0));
    }
    // The members exist here: index() makes member indexes only below `shown`, which stays 0 until
    // fetchMore() has opened the group.
    const Group &group = *m_groups.at(int(index.internalId() - 1));
    const QModelIndex member = group.members->index(index.row(), index.column());
    if (role == Qt::DisplayRole) { // shown as the flat grid shows it
        // The raw value is formatted by the source, because the value texts were set there; the
        // members' model has none.
        const QVariant value = group.members->data(member, Qt::EditRole);
        return value.isNull() ? QVariant() : QVariant(m_source->shownValue(index.column(), value));
    }
    return group.members->data(member, role);
}

QVariant GroupedResult::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source || orientation != Qt::Horizontal)
        return {};
    return m_source->headerData(section, orientation, role);
}

bool GroupedResult::canFetchMore(const QModelIndex &parent) const
{
    if (!isGroup(parent) || parent.column() != 0)
        return false;
    const Group &group = *m_groups.at(parent.row());
    return group.rows > 0 && (!group.members || group.members->canFetchMore({}));
}

void GroupedResult::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    Group &group = *m_groups.at(parent.row());
    if (!group.members)
        openGroup(parent.row());
    else
        group.members->fetchMore({});
    const int read = group.members->rowCount();
    // A further read may bring nothing, as when the group has exactly as many rows as the first
    // portion; an empty range must not be announced.
    if (read > group.shown) {
        beginInsertRows(parent, group.shown, read - 1);
        // Changed between begin and end, because rowCount() answers from it.
        group.shown = read;
        endInsertRows();
    }
}

void GroupedResult::openGroup(int at)
{
    Group &group = *m_groups.at(at);
    // The group's value goes last, as its placeholder follows the source's statement in the text.
    QVariantList params = m_source->statementParams();
    params.append(group.value);
    auto members = std::make_unique<QueryModel>();
    // IS matches the empty group's null as well; the rows keep the result's order.
    const QString name = quotedName(m_source->columnName(m_column));
    members->run(
        *m_source->database(),
        m_source->statementWithin(QStringLiteral("select * from (\n%1\n) where ") + name + QStringLiteral(" is ?")),
        params);
    // Kept only after run() has succeeded: if it throws, `members` stays null and the group can be
    // expanded again.
    group.members = std::move(members);
}

} // namespace fv::presentation
