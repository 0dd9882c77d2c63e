#pragma once

#include "store/pendingreads.h"
#include "store/row.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QVariantList>

#include <chrono>
#include <memory>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
class Statement;
} // namespace fv::store

namespace fv::presentation {

// Read-only grid model over a live query: the first screen of rows is read
// when it runs, the rest as the view scrolls (canFetchMore/fetchMore), so a
// search of 100 000 customers shows at once. Columns are the statement's;
// captions may be set by column name. Work that needs the connection without
// readers (the database's maintenance) has the model let go of its statement
// and take it up again after (store::PendingReads).
class QueryModel : public QAbstractTableModel, private store::PendingRead {
    Q_OBJECT
public:
    explicit QueryModel(QObject *parent = nullptr);
    ~QueryModel() override;

    // Runs the statement (values bound) and reads its first rows; a database
    // failure throws store::SqlError and leaves the model empty.
    void run(store::Database &db, const QString &sql, const QVariantList &params = {});
    void rerun(); // the last statement again ("Refresh"); nothing when none ran
    void clear();
    bool isOpen() const; // a statement has run since the last clear
    bool isEmpty() const { return rowCount() == 0; }

    // The number of rows of the whole result (footers, counts). While rows
    // remain unread the database counts them, without reading them into the model.
    int totalRows();
    // The same count read between events, at most `slice` of work at a time,
    // so that counting a broad result never holds the window; `counted` once
    // it is known (at once when it already is). A new result drops a count
    // still going.
    void countInSlices(std::chrono::nanoseconds slice = std::chrono::milliseconds(8));
    // A row by its index, reading up to it when needed; std::out_of_range past the end.
    store::Row row(int index);
    QVariant value(int index, QStringView column);
    int columnIndex(QStringView column) const; // case-insensitive, -1 when absent
    QString columnName(int column) const;

    // The statement that ran last, as it was bound: other reads of the same
    // result (grouping) build on it. No database until one ran.
    store::Database *database() const;
    const QVariantList &statementParams() const;
    // That statement as the subquery of `outer`, where "%1" stands for it.
    QString statementWithin(const QString &outer) const;

    void setCaption(const QString &column, const QString &caption);
    // What the grid shows for a column's stored codes ("F" as "Física").
    void setValueTexts(const QString &column, QHash<QString, QString> texts);
    // A value as the grid shows it: the column's text for a code, "Sim" and
    // "Não" for the stored flags "True" and "False", else displayText.
    QString shownValue(int column, const QVariant &value) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    void resultChanged(); // after run, rerun and clear
    void counted(int rows);

private:
    struct Query;
    void countSlice(quint64 result, std::chrono::nanoseconds slice);
    void release() override;
    void resume() override;

    std::unique_ptr<Query> m_query;
    quint64 m_result = 0;               // which result a slice of counting belongs to
    QHash<QString, QString> m_captions; // lower-case column name -> caption
    QHash<QString, QHash<QString, QString>> m_valueTexts; // lower-case column name -> code -> text
};

// How the grids show a value: Brazilian numbers and dates, a blob by its size.
QString displayText(const QVariant &value);

// A screen's search run into its model, or its last one again: false when the
// database refused it, the error shown and the model left empty.
bool runShown(QueryModel &model, store::Database &db, const QString &sql, const QVariantList &params,
              MessageService &messages);
bool rerunShown(QueryModel &model, MessageService &messages);

} // namespace fv::presentation
