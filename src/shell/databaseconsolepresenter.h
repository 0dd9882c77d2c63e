#pragma once

#include "presentation/rowsetmodel.h"

#include <QObject>

#include <chrono>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
}

namespace fv::shell {

// How long the console's statement may run and how many of its rows the grid holds.
struct ConsoleLimits {
    std::chrono::milliseconds time{5000};
    int rows = 10000;
};

// Support staff's console: runs the typed statement on the local connection
// and shows what it returns. Only one statement that reads is run, compiled
// under a guard (no pragma, no attach, no write), for a few seconds at most,
// and the grid holds its first rows only.
class DatabaseConsolePresenter : public QObject {
    Q_OBJECT
public:
    DatabaseConsolePresenter(store::Database &db, MessageService &messages, QObject *parent = nullptr,
                             ConsoleLimits limits = {});

    static QString initialStatement() { return QStringLiteral("select * from parametros_email"); }

    // false, with the reason shown, when the statement was refused or failed;
    // the grid then keeps what it showed.
    bool open(const QString &statement);
    const QString &lastError() const { return m_lastError; }
    presentation::RowSetModel &model() { return m_model; }

private:
    struct Outcome {
        store::RowSet rows;
        QString error; // shown when not empty
        bool cut = false;
    };
    Outcome run(const QString &statement);

    store::Database &m_db;
    MessageService &m_messages;
    ConsoleLimits m_limits;
    presentation::RowSetModel m_model;
    QString m_lastError;
};

} // namespace fv::shell
