#include "sync/batchwriter.h"

#include "store/database.h"
#include "store/statement.h"

#include <optional>

namespace fv::sync {

QString sqlIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

BatchWriter::BatchWriter(store::Database &db, const QString &table, WriteMode mode)
    : m_db(db), m_table(table), m_mode(mode)
{
}

void BatchWriter::write(const store::RowSet &rows, const Progress &progress)
{
    const int columnCount = rows.columns().size();
    if (rows.isEmpty() || columnCount == 0)
        return;
    QStringList names;
    for (int c = 0; c < columnCount; ++c)
        names.append(sqlIdentifier(rows.columns().at(c).name));
    const QString head = (m_mode == WriteMode::Insert ? QStringLiteral("INSERT INTO ") : QStringLiteral("INSERT OR REPLACE INTO "))
                         + sqlIdentifier(m_table) + QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES ");
    const QString oneRow = u'(' + QStringList(columnCount, QStringLiteral("?")).join(u',') + u')';
    auto statementFor = [&](int rowCount) -> QString {
        return head + QStringList(rowCount, oneRow).join(u',');
    };

    // The full batch is prepared once; the last, shorter one gets its own.
    std::optional<store::Statement> full;
    int written = 0;
    while (written < rows.size()) {
        const int count = std::min(kBatchRows, rows.size() - written);
        std::optional<store::Statement> tail;
        store::Statement *statement = nullptr;
        if (count == kBatchRows) {
            if (!full)
                full.emplace(m_db.handle(), statementFor(kBatchRows));
            statement = &*full;
        } else {
            tail.emplace(m_db.handle(), statementFor(count));
            statement = &*tail;
        }
        int position = 1;
        for (int r = written; r < written + count; ++r)
            for (int c = 0; c < columnCount; ++c)
                statement->bind(position++, rows.value(r, c));
        while (statement->step()) {
        }
        statement->reset();
        written += count;
        m_executions.append(count);
        if (progress)
            progress(written);
    }
}

} // namespace fv::sync
