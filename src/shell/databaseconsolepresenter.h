#pragma once

#include "presentation/rowsetmodel.h"

#include <QObject>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
}

namespace fv::shell {

// Support staff's console: runs the typed statement on the local connection
// and shows what it returns.
class DatabaseConsolePresenter : public QObject {
    Q_OBJECT
public:
    DatabaseConsolePresenter(store::Database &db, MessageService &messages, QObject *parent = nullptr);

    static QString initialStatement() { return QStringLiteral("select * from parametros_email"); }

    // false, with the engine's reason shown, when the statement was refused.
    bool open(const QString &statement);
    const QString &lastError() const { return m_lastError; }
    presentation::RowSetModel &model() { return m_model; }

private:
    store::Database &m_db;
    MessageService &m_messages;
    presentation::RowSetModel m_model;
    QString m_lastError;
};

} // namespace fv::shell
