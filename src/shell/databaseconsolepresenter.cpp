/*
 * Runs a typed SQL statement in two stages. run() checks its shape under a statement guard, steps
 * it and collects the rows into an Outcome; open() then turns that Outcome into message boxes or
 * new rows for the grid's model. A non-empty error in the Outcome means failure, and then the rows
 * are dropped.
 */
#include "shell/databaseconsolepresenter.h"

#include "common/logcategories.h"
#include "common/messageservice.h"
#include "store/database.h"
#include "store/sqlerror.h"
#include "store/statement.h"
#include "store/statementshape.h"

#include <QDebug>

namespace fv::shell {

DatabaseConsolePresenter::DatabaseConsolePresenter(store::Database &db, MessageService &messages, QObject *parent,
                                                   ConsoleLimits limits)
    : QObject(parent), m_db(db), m_messages(messages), m_limits(limits)
{}

DatabaseConsolePresenter::Outcome DatabaseConsolePresenter::run(const QString &statement)
{
    Outcome outcome;
    // The guard has to exist before the inspection, which takes it as an argument, and it lives
    // until the return so that the catch block can still ask whether the time ran out.
    store::StatementGuard guard(m_db, store::StatementAccess::reading(), m_limits.time);
    const store::StatementShape shape = store::inspectStatement(guard, statement);
    if (shape.verdict == store::StatementShape::Verdict::Invalid) {
        outcome.error = shape.error.isEmpty() ? QStringLiteral("Instrução vazia.") : shape.error;
        return outcome;
    }
    if (!shape.accepted()) {
        qCWarning(lcShell).noquote() << "database console: statement refused:" << shape.error;
        outcome.error = QStringLiteral("Só é aceita uma única instrução de leitura (SELECT).");
        return outcome;
    }
    try {
        store::Statement query(m_db.handle(), statement);
        outcome.rows = store::RowSet(query.columns());
        while (query.step()) {
            // Tested after step() has found another row, so a result of exactly 10000 rows under a
            // limit of 10000 is not marked as cut, while the 10001st row sets the mark and is left
            // out.
            if (outcome.rows.size() == m_limits.rows) {
                outcome.cut = true;
                break;
            }
            outcome.rows.append(query.values());
        }
    } catch (const store::SqlError &error) {
        // Dividing as double keeps fractions of a second: 5000 ms reads as 5 and 1500 ms as 1.5.
        outcome.error = guard.timedOut() ? QStringLiteral("A instrução passou do tempo limite de %1 s e foi "
                                                          "interrompida.")
                                               .arg(double(m_limits.time.count()) / 1000)
                                         : QString::fromUtf8(error.what());
    }
    return outcome;
}

bool DatabaseConsolePresenter::open(const QString &statement)
{
    // The boxes come after the guard is gone: their event loop may let the
    // connection's other readers step.
    Outcome outcome = run(statement);
    // Stored on success too, which clears the error of an earlier statement.
    m_lastError = outcome.error;
    if (!outcome.error.isEmpty()) {
        m_messages.error(outcome.error);
        return false;
    }
    m_model.setRows(std::move(outcome.rows));
    if (outcome.cut)
        m_messages.information(
            QStringLiteral("A instrução traz mais linhas do que as %1 mostradas.").arg(m_limits.rows));
    return true;
}

} // namespace fv::shell
