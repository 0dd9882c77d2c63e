/*
 * Runs a typed statement on the local database and either fills the model with its rows or reports
 * the engine's error.
 */
#include "shell/databaseconsolepresenter.h"

#include "common/messageservice.h"
#include "store/database.h"
#include "store/sqlerror.h"

namespace fv::shell {

DatabaseConsolePresenter::DatabaseConsolePresenter(store::Database &db, MessageService &messages, QObject *parent)
    : QObject(parent), m_db(db), m_messages(messages)
{
}

bool DatabaseConsolePresenter::open(const QString &statement)
{
    try {
        // The model changes only after the query succeeds, so a refused statement leaves the
        // previous rows on display.
        m_model.setRows(m_db.query(statement));
        m_lastError.clear();
        return true;
    } catch (const store::SqlError &error) {
        m_lastError = QString::fromUtf8(error.what());
        m_messages.error(m_lastError);
        return false;
    }
}

} // namespace fv::shell
