/*
 * Runs an SQL statement and serves its rows as a table, reading them in portions from a statement
 * that stays open between calls. The state of one result sits in a Query, replaced as a whole by
 * run() and clear(), while captions and value texts live in the model and outlast it. The size of
 * a partly read result comes from a separate count, in one go or in slices on the event loop, and
 * m_result marks slices of an older result as stale. release() gives the open statements up, and
 * resume() takes them back by rereading the rows already held.
 */
#include "presentation/querymodel.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "common/money.h"
#include "store/database.h"
#include "store/shownfailure.h"
#include "store/sqlerror.h"
#include "store/statement.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <utility>

namespace fv::presentation {

namespace {

// run() reads the first portion and fetchMore() the others: 1000 rows arrive as 200, 500 and 300.
constexpr int kFirstRows = 200; // a screenful and some
constexpr int kMoreRows = 500;

// Checks the shape alone and leaves digits and calendar to the parser in displayText(). The size
// is tested first, as at() needs a valid position.
bool looksLikeDate(const QString &text)
{
    return text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-';
}

bool looksLikeDateTime(const QString &text)
{
    return text.size() == 19 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u' ' && text.at(13) == u':';
}

} // namespace

QString displayText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return brazilianNumber(value.toDouble(), 2);
    case QMetaType::QString: {
        const QString text = value.toString();
        if (looksLikeDate(text)) {
            // When the parser finds no valid date, the text falls through and is shown as stored.
            if (const QDate date = fromDatabaseDate(text); date.isValid())
                return toDisplayDate(date);
        } else if (looksLikeDateTime(text)) {
            // Parsed and printed as UTC, so the clock time is not shifted by a local zone:
            // 2024-03-09 14:05:00 is shown as 09/03/2024 14:05:00.
            if (const QDateTime moment = fromDatabaseDateTime(text, Qt::UTC); moment.isValid())
                return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        return text;
    }
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB %1 bytes)").arg(value.toByteArray().size());
    default:
        return value.toString();
    }
}

// One result and how far it has been read. With `statement` set, rows may remain; with `released`
// set, rows remain but the statement is let go; with neither, `rows` holds what there is and
// nothing more is read.
struct QueryModel::Query {
    store::Database *db = nullptr;
    QString sql;
    QVariantList params;
    std::unique_ptr<store::Statement> statement; // while rows remain unread
    bool released = false; // the statement was let go with rows unread; resume() takes it up again
    store::ColumnSetPtr columns = std::make_shared<const store::ColumnSet>();
    QList<QVariantList> rows;
    int counted = -1;                           // the whole result's size, once known while rows remain unread
    std::unique_ptr<store::Statement> counting; // the count read in slices, while it goes on
    int countedSoFar = 0;
    bool countReleased = false; // a count going on was let go; it starts again on resume
    store::PendingReads::Registration registration;

    bool rowsUnread() const { return statement || released; }

    void startCounting()
    {
        // Each row stepped is one counted: a count(*) could not stop half way.
        counting = std::make_unique<store::Statement>(db->handle(), wrapped(QStringLiteral("select 1 from (\n%1\n)")));
        counting->bindAll(params);
        countedSoFar = 0;
    }

    // The result's statement as a subquery, its trailing semicolons dropped.
    QString wrapped(const QString &outer) const
    {
        // A semicolon would end the statement inside the parentheses: "select a from t;;" goes in
        // as "select a from t". The outer texts put "%1" on a line of its own, so a "--" comment
        // at the end of the inner statement cannot swallow the closing bracket.
        QString inner = sql.trimmed();
        while (inner.endsWith(u';'))
            inner.chop(1);
        return outer.arg(inner);
    }

    // Reads up to `limit` further rows; the statement is finished once it has
    // none left, so it holds no read lock on the connection any longer.
    QList<QVariantList> read(int limit)
    {
        QList<QVariantList> more;
        if (!statement)
            return more;
        const int count = columns->size();
        try {
            // Stops at the limit without stepping once more, so a result of exactly 200 rows still
            // counts as unread after run(); the next read returns nothing and finishes the
            // statement.
            while (more.size() < limit) {
                if (!statement->step()) {
                    statement.reset();
                    break;
                }
                QVariantList values;
                values.reserve(count);
                for (int c = 0; c < count; ++c)
                    values.append(statement->column(c));
                more.append(std::move(values));
            }
        } catch (...) {
            // A failed statement is not stepped again: without it rowsUnread() is false and
            // canFetchMore() no longer invites the view to read.
            statement.reset();
            throw;
        }
        return more;
    }
};

QueryModel::QueryModel(QObject *parent) : QAbstractTableModel(parent), m_query(std::make_unique<Query>())
{}

QueryModel::~QueryModel() = default;

void QueryModel::run(store::Database &db, const QString &sql, const QVariantList &params)
{
    beginResetModel();
    // Built aside and installed only when the first rows are in. On failure the empty Query set
    // below stays, with no database, so isOpen() is false.
    auto query = std::make_unique<Query>();
    query->db = &db;
    query->sql = sql;
    query->params = params;
    query->registration = db.pendingReads().add(*this);
    m_query = std::make_unique<Query>(); // the old statement is finished before the new one starts
    // Slices still scheduled for the old result carry the former number and stop at it.
    ++m_result;
    try {
        query->statement = std::make_unique<store::Statement>(db.handle(), sql);
        query->statement->bindAll(params);
        query->columns = query->statement->columns();
        query->rows = query->read(kFirstRows);
    } catch (...) {
        endResetModel();
        // Listeners hear of a failure too: ResultGrouping then finds no such column and goes back
        // to the flat grid.
        Q_EMIT resultChanged();
        throw;
    }
    m_query = std::move(query);
    endResetModel();
    Q_EMIT resultChanged();
}

void QueryModel::rerun()
{
    if (!m_query->db)
        return;
    store::Database &db = *m_query->db;
    // Copies, because run() destroys the Query these come from while it still uses its arguments.
    const QString sql = m_query->sql;
    const QVariantList params = m_query->params;
    run(db, sql, params);
}

// Leaves no database behind, so rerun() does nothing afterwards; captions and value texts stay for
// the next run.
void QueryModel::clear()
{
    beginResetModel();
    m_query = std::make_unique<Query>();
    ++m_result;
    endResetModel();
    Q_EMIT resultChanged();
}

bool QueryModel::isOpen() const
{
    return m_query->db != nullptr;
}

int QueryModel::totalRows()
{
    if (!m_query->rowsUnread())
        return int(m_query->rows.size());
    // Counting in the database spares building every row's values; the rows
    // themselves are still read as the view asks for them.
    if (m_query->counted < 0) {
        // A sliced count still going gives way to this one; its scheduled slice finds no statement
        // and returns.
        m_query->counting.reset();
        m_query->counted =
            m_query->db->scalar(m_query->wrapped(QStringLiteral("select count(*) from (\n%1\n)")), m_query->params)
                .toInt();
    }
    // The data can change between the count and later reads, so the answer is kept from falling
    // below the rows held: 640 counted with 700 loaded gives 700.
    return std::max(m_query->counted, int(m_query->rows.size()));
}

void QueryModel::countInSlices(std::chrono::nanoseconds slice)
{
    if (!m_query->rowsUnread() || m_query->counted >= 0) {
        // A size already known is reported at once, without a timer; a model where nothing has run
        // stays silent.
        if (isOpen())
            Q_EMIT counted(totalRows());
        return;
    }
    if (!m_query->counting)
        m_query->startCounting();
    // A zero timer fires from the event loop, so even the first slice does not hold the caller.
    // With `this` as context, the call is dropped if the model is destroyed first.
    QTimer::singleShot(0, this, [this, result = m_result, slice] { countSlice(result, slice); });
}

void QueryModel::countSlice(quint64 result, std::chrono::nanoseconds slice)
{
    if (result != m_result || !m_query->counting)
        return; // a later result, or counted meanwhile
    QElapsedTimer clock;
    clock.start();
    Query &query = *m_query;
    try {
        while (query.counting->step()) {
            // The mask 63 is zero on every 64th row, so the clock is read at 64, 128, 192 and so
            // on, and a slice may overrun by the time those rows take. The open statement and
            // countedSoFar keep the place for the next slice.
            if ((++query.countedSoFar & 63) == 0 && clock.nsecsElapsed() >= slice.count()) {
                QTimer::singleShot(0, this, [this, result, slice] { countSlice(result, slice); });
                return;
            }
        }
    } catch (...) {
        query.counting.reset();
        throw;
    }
    query.counting.reset();
    // Set before the signal, so that totalRows() uses it instead of counting again.
    query.counted = query.countedSoFar;
    Q_EMIT counted(totalRows());
}

// Rows already read stay in the grid. canFetchMore() remains true through `released`, while
// fetchMore() does nothing until resume() has put a statement back.
void QueryModel::release()
{
    Query &query = *m_query;
    if (query.statement) {
        query.statement.reset();
        query.released = true;
    }
    if (query.counting) {
        query.counting.reset();
        query.countReleased = true;
    }
}

void QueryModel::resume()
{
    Query &query = *m_query;
    if (std::exchange(query.released, false)) {
        // Read again up to where the grid was: the same rows go on from there.
        // If the work between changed them, the grid starts over with what is
        // there now, as after a new search.
        query.statement = std::make_unique<store::Statement>(query.db->handle(), query.sql);
        query.statement->bindAll(query.params);
        // With 700 rows held, 700 are read again; if they are equal, the new statement stands
        // before row 701, where fetchMore() continues.
        QList<QVariantList> again = query.read(int(query.rows.size()));
        if (again != query.rows) {
            beginResetModel();
            query.rows = std::move(again);
            // The old size and a count under way belong to the former rows, so both are forgotten,
            // and the new m_result stops slices still scheduled.
            query.counted = -1;
            query.countReleased = false;
            ++m_result;
            endResetModel();
            Q_EMIT resultChanged();
            return;
        }
    }
    if (!std::exchange(query.countReleased, false))
        return;
    if (query.rowsUnread())
        query.startCounting(); // its slices are still scheduled: they go on with it
    else
        Q_EMIT counted(totalRows()); // every row is read by now
}

store::Row QueryModel::row(int index)
{
    // Each round adds rows or finishes the statement, so the loop ends: row 650 needs one fetch
    // after the first 200, which takes the model up to 700. A negative index reads nothing and
    // goes straight to the range check.
    while (index >= m_query->rows.size() && m_query->statement)
        fetchMore({});
    if (index < 0 || index >= m_query->rows.size())
        throw std::out_of_range("QueryModel::row: no such row");
    return store::Row(m_query->columns, m_query->rows.at(index));
}

QVariant QueryModel::value(int index, QStringView column)
{
    // An absent column gives a null value before row() is asked, so nothing is read and no
    // out_of_range is thrown for it.
    const int at = columnIndex(column);
    if (at < 0)
        return {};
    return row(index).value(at);
}

int QueryModel::columnIndex(QStringView column) const
{
    return m_query->columns->indexOf(column);
}

QString QueryModel::columnName(int column) const
{
    return column >= 0 && column < m_query->columns->size() ? m_query->columns->at(column).name : QString();
}

store::Database *QueryModel::database() const
{
    return m_query->db;
}

const QVariantList &QueryModel::statementParams() const
{
    return m_query->params;
}

QString QueryModel::statementWithin(const QString &outer) const
{
    return m_query->wrapped(outer);
}

void QueryModel::setValueTexts(const QString &column, QHash<QString, QString> texts)
{
    // Kept by lower-case name, as shownValue() looks it up, so texts may be set before a statement
    // runs and hold for later results too.
    m_valueTexts.insert(column.toLower(), std::move(texts));
    const int at = columnIndex(column);
    if (at >= 0 && rowCount() > 0)
        Q_EMIT dataChanged(index(0, at), index(rowCount() - 1, at), {Qt::DisplayRole});
}

QString QueryModel::shownValue(int column, const QVariant &value) const
{
    // The column's own texts come first, so one given for "True" wins over "Sim". Values that are
    // not text skip this block: a code stored as a number is not looked up.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (column >= 0 && column < m_query->columns->size() && !m_valueTexts.isEmpty()) {
            const auto texts = m_valueTexts.constFind(m_query->columns->at(column).name.toLower());
            if (texts != m_valueTexts.cend())
                if (const auto shown = texts->constFind(text); shown != texts->cend())
                    return *shown;
        }
        // The program's tables keep yes/no as the words of another language.
        if (text == u"True")
            return QStringLiteral("Sim");
        if (text == u"False")
            return QStringLiteral("Não");
    }
    return displayText(value);
}

void QueryModel::setCaption(const QString &column, const QString &caption)
{
    m_captions.insert(column.toLower(), caption);
    const int at = columnIndex(column);
    if (at >= 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, at, at);
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_query->rows.size());
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_query->columns->size();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_query->rows.size() || index.column() >= m_query->columns->size())
        return {};
    const QVariant &value = m_query->rows.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return value.isNull() ? QVariant() : QVariant(shownValue(index.column(), value));
    case Qt::EditRole:
    case Qt::UserRole:
        return value;
    case Qt::TextAlignmentRole:
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_query->columns->size())
        return {};
    const QString &name = m_query->columns->at(section).name;
    // Without a caption the header is the column's name as the result spells it, not the
    // lower-case key.
    return m_captions.value(name.toLower(), name);
}

bool QueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_query->rowsUnread();
}

void QueryModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_query->statement)
        return;
    // Read before any row is announced: beginInsertRows() needs the exact number, and a read that
    // throws leaves the rows held as they were.
    QList<QVariantList> more;
    std::exception_ptr failure;
    try {
        more = m_query->read(kMoreRows);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!more.isEmpty()) {
        const int first = int(m_query->rows.size());
        beginInsertRows({}, first, first + int(more.size()) - 1);
        m_query->rows.append(std::move(more));
        endInsertRows();
    }
    if (failure)
        std::rethrow_exception(failure);
}

namespace {

// Only store::SqlError becomes a message and false; other exceptions go on to the caller.
bool shown(QueryModel &model, MessageService &messages, const std::function<void()> &run)
{
    try {
        run();
        return true;
    } catch (const store::SqlError &error) {
        model.clear();
        messages.error(store::failedQuery(error));
        return false;
    }
}

} // namespace

bool runShown(QueryModel &model, store::Database &db, const QString &sql, const QVariantList &params,
              MessageService &messages)
{
    return shown(model, messages, [&] { model.run(db, sql, params); });
}

bool rerunShown(QueryModel &model, MessageService &messages)
{
    // Also true when no statement has run, since rerun() then returns without doing anything.
    return shown(model, messages, [&] { model.rerun(); });
}

} // namespace fv::presentation
