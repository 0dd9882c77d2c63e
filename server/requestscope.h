#pragma once

#include <QtGlobal>

#include <atomic>

namespace fv::appserver {

// What the thread serving a request may spend on the database: it stops when
// the request's client has gone (or the server is stopping) and when a use of
// the database runs past its time limit. SQLite's progress handler asks it
// between steps of a statement, on the thread that runs the statement.
class RequestScope {
public:
    // Marks the calling thread as serving a request that `cancelled` can call off.
    explicit RequestScope(const std::atomic<bool> *cancelled);
    ~RequestScope();
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

    static bool cancelled(); // the client went away, or the server is stopping
};

// One use of the database by the calling thread, with its time limit; uses
// nest (the outermost limit holds).
class TimeLimit {
public:
    explicit TimeLimit(qint64 limitMs);
    ~TimeLimit();
    TimeLimit(const TimeLimit &) = delete;
    TimeLimit &operator=(const TimeLimit &) = delete;

    static bool expired();

private:
    bool m_nested = false;
};

// For sqlite3_progress_handler: non-zero interrupts the running statement.
int interruptWhenSpent(void *);

} // namespace fv::appserver
