#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace fv::store {

struct Column {
    QString name;
    QString declaredType; // as the table declares it; empty for expressions
};

// Ordered columns with case-insensitive lookup by name: the same table is
// spelled "NomeTabela" and "Nometabela" by different statements.
class ColumnSet {
public:
    ColumnSet() = default;
    explicit ColumnSet(QList<Column> columns);

    int size() const { return int(m_columns.size()); }
    const Column &at(int index) const { return m_columns.at(index); }
    int indexOf(QStringView name) const; // -1 when absent
    bool contains(QStringView name) const { return indexOf(name) >= 0; }
    QStringList names() const;

private:
    QList<Column> m_columns;
    QHash<QString, int> m_byFoldedName;
};

using ColumnSetPtr = std::shared_ptr<const ColumnSet>;

// One row with every column it was read with, so writing it back loses nothing.
class Row {
public:
    Row();
    Row(ColumnSetPtr columns, QVariantList values);

    const ColumnSet &columns() const { return *m_columns; }
    int size() const { return int(m_values.size()); }
    const QVariantList &values() const { return m_values; }

    const QVariant &value(int index) const { return m_values.at(index); }
    // Throws std::out_of_range for a column the row does not have.
    const QVariant &value(QStringView column) const;
    QString text(QStringView column) const { return value(column).toString(); }
    void setValue(QStringView column, const QVariant &value);

private:
    int requireIndex(QStringView column) const;

    ColumnSetPtr m_columns;
    QVariantList m_values;
};

class RowSet {
public:
    RowSet();
    explicit RowSet(ColumnSetPtr columns);

    const ColumnSet &columns() const { return *m_columns; }
    ColumnSetPtr columnSet() const { return m_columns; }
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    Row row(int index) const { return Row(m_columns, m_rows.at(index)); }
    QList<Row> toRows() const; // every row on its own, sharing the columns
    const QVariant &value(int row, int column) const { return m_rows.at(row).at(column); }
    const QVariant &value(int row, QStringView column) const;
    void append(QVariantList values);
    void clear() { m_rows.clear(); } // drops the rows, keeps the columns
    void reserve(int rows) { m_rows.reserve(rows); }

private:
    ColumnSetPtr m_columns;
    QList<QVariantList> m_rows;
};

} // namespace fv::store
