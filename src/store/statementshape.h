#pragma once

#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <utility>

namespace fv::store {

class Database;

// What a statement from outside the program (typed by a user, sent by the
// server) may do on the keyed connection.
struct StatementAccess {
    enum class Kind {
        Read,        // one SELECT, WITH or VALUES that reads
        CreateTable, // one CREATE TABLE or CREATE [UNIQUE] INDEX, of `table` alone
    };
    Kind kind = Kind::Read;
    QString table;

    static StatementAccess reading() { return {}; }
    static StatementAccess creating(const QString &table) { return {Kind::CreateTable, table}; }
};

// While it lives, every statement compiled on the connection is compiled under
// an authorizer that lets through only what `access` allows: no pragma (the
// cipher's act while a statement is compiled), no ATTACH, nothing written
// beyond the one table being created. With a time limit, a statement still
// stepping when it runs out is interrupted. Statements compiled under the
// guard must be finished before it ends, as SQLite may compile them again
// while they step.
class StatementGuard {
public:
    StatementGuard(Database &db, StatementAccess access, std::chrono::milliseconds timeLimit = {});
    ~StatementGuard();
    StatementGuard(const StatementGuard &) = delete;
    StatementGuard &operator=(const StatementGuard &) = delete;

    Database &db() const { return m_db; }
    const StatementAccess &access() const { return m_access; }
    bool timedOut() const { return m_timedOut; }

    // What the authorizer refused since the last call, in words; empty when nothing.
    QString takeRefusal() { return std::exchange(m_refusal, QString()); }

private:
    static int authorize(void *guard, int action, const char *a, const char *b, const char *schema, const char *);
    static int progress(void *guard);
    bool allows(int action, const QString &a, const QString &b, const QString &schema) const;

    Database &m_db;
    StatementAccess m_access;
    QDeadlineTimer m_deadline;
    bool m_timedOut = false;
    QString m_refusal;
    int m_previousLengthLimit = 0;
};

// What the guard's judgement of a statement text is, before it runs.
struct StatementShape {
    enum class Verdict { Accepted, Refused, Invalid };
    Verdict verdict = Verdict::Invalid;
    QString error; // Invalid: SQLite's message; Refused: what was refused, for the log

    bool accepted() const { return verdict == Verdict::Accepted; }
};

// Judges a statement text for the guard's access: its leading words first,
// from the text alone, then SQLite compiles it (and anything after it) under
// the guard. Accepted means one statement of the allowed kind that compiled
// without a refusal.
StatementShape inspectStatement(StatementGuard &guard, const QString &sql);

// A name from outside (a server's table or column) as an SQL identifier, so it
// can only ever name something.
QString sqlIdentifier(const QString &name);

} // namespace fv::store
