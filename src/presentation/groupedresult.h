#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QVariant>

#include <memory>

namespace fv::presentation {

class QueryModel;

// A grid's result grouped by one of its columns, as a tree: the top level
// holds the column's distinct values with their number of rows (one GROUP BY
// over the same bound statement), and a value's rows are read only when it is
// expanded, a screen at a time (the same statement narrowed to that value).
// So a result of 100 000 rows costs one pass to group and nothing per group
// not opened. The rows keep the result's columns, captions and formats.
class GroupedResult : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit GroupedResult(QObject *parent = nullptr);
    ~GroupedResult() override;

    // Groups the source's current result by its column; a database failure
    // throws store::SqlError and leaves the tree empty.
    void group(const QueryModel &source, int column);
    void clear();
    int groupColumn() const { return m_column; } // -1 when not grouped

    int groupCount() const { return int(m_groups.size()); }
    QVariant groupValue(int group) const;
    int groupRows(int group) const;
    bool isGroup(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Group;
    void openGroup(int group);
    void forget(); // no source, no groups

    const QueryModel *m_source = nullptr;
    int m_column = -1;
    int m_columns = 0;
    QList<std::shared_ptr<Group>> m_groups;
};

} // namespace fv::presentation
