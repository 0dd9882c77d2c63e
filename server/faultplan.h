#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace fv::appserver {

// Faults a test asks the server to play, per method ("Class.Method", or "*"
// for every method): a delay before answering, a 500 answer, a connection
// dropped without an answer before the method runs, the method run (and what
// it wrote kept) with the connection then dropped without its answer, or the
// caller's session expired. A fault may start only after a number of calls
// answered normally, and may stop after a number of faulted calls.
// Thread-safe.
class FaultPlan {
public:
    struct Fault {
        enum class Kind { Delay, Error, Drop, LoseAnswer, ExpireSession };
        Kind kind = Kind::Error;
        int delayMs = 0;
        int passCalls = 0;  // calls answered normally before the fault starts
        int faultCalls = 0; // faulted calls before the method is answered normally again; 0: no end
    };

    // "<method>=<kind>[@P][*N]", the suffixes in either order. Kinds: "delay:MS",
    // "error", "drop", "lose-answer", "expire". "@P": the first P calls are
    // answered normally; "*N": only N calls are faulted, the later ones are
    // answered normally. "X.Y=error@2*1": two calls answered, the third fails,
    // the rest are answered. False for a rule that does not read.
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
