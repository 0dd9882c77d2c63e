#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace fv::appserver {

// Faults a test asks the server to play, per method ("Class.Method", or "*"
// for every method): a delay before answering, a 500 answer, a connection
// dropped without an answer, or the caller's session expired, optionally only
// after a number of calls answered normally. Thread-safe.
class FaultPlan {
public:
    struct Fault {
        enum class Kind { Delay, Error, Drop, ExpireSession };
        Kind kind = Kind::Error;
        int delayMs = 0;
        int passCalls = 0; // calls answered normally before the fault starts
    };

    // "TdmLookUps.GetTabela=delay:1500", "*=error", "DSAdmin.GetPlatformName=drop", "X.Y=expire";
    // "X.Y=error@2": the first two calls are answered, the later ones fail.
    bool add(const QString &rule);
    void set(const QString &method, Fault fault);
    void clear();
    std::optional<Fault> faultFor(const QString &className, const QString &methodName) const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, Fault> m_faults; // lower-case keys
    mutable QHash<QString, int> m_calls; // per key, since it was set
};

} // namespace fv::appserver
