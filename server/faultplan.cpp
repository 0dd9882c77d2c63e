/*
 * Reads fault rules written as text, keeps them by lower-case method name and decides call by call
 * whether one applies. add() parses a rule and hands it to set(), which replaces the method's
 * earlier rule and restarts its count. faultFor() finds the rule, counts the call and returns the
 * fault only inside its window. One mutex guards rules and counts together.
 */
#include "faultplan.h"

namespace fv::appserver {

namespace {

// A count written in decimal digits only: signs, spaces and overflow are refused.
std::optional<int> countOf(QStringView text)
{
    // Nine digits reach 999999999 at most, which fits an int, so the sum below cannot overflow.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

bool FaultPlan::add(const QString &rule)
{
    const QString method = rule.section(u'=', 0, 0).trimmed();
    QString kind = rule.section(u'=', 1).trimmed().toLower();
    if (method.isEmpty())
        return false;

    std::optional<int> passCalls, faultCalls;
    qsizetype end = kind.size();
    // Read from the right, so each suffix ends where the one after it began: "error@2*1" gives 1
    // at "*", then 2 at "@", and leaves "error".
    for (qsizetype at = kind.size() - 1; at >= 0; --at) {
        const QChar mark = kind.at(at);
        if (mark != u'@' && mark != u'*')
            continue;
        std::optional<int> &slot = mark == u'@' ? passCalls : faultCalls;
        const std::optional<int> count = countOf(QStringView(kind).mid(at + 1, end - at - 1));
        if (slot || !count || (mark == u'*' && *count == 0))
            return false; // a suffix given twice, a count that does not read, or no faulted call at all
        slot = count;
        end = at;
    }
    kind.truncate(end);

    Fault fault;
    if (kind.startsWith(u"delay:")) {
        const std::optional<int> delay = countOf(QStringView(kind).mid(6));
        if (!delay)
            return false;
        fault.kind = Fault::Kind::Delay;
        fault.delayMs = *delay;
    } else if (kind == u"error") {
        fault.kind = Fault::Kind::Error;
    } else if (kind == u"drop") {
        fault.kind = Fault::Kind::Drop;
    } else if (kind == u"lose-answer") {
        fault.kind = Fault::Kind::LoseAnswer;
    } else if (kind == u"expire") {
        fault.kind = Fault::Kind::ExpireSession;
    } else {
        return false;
    }
    fault.passCalls = passCalls.value_or(0);
    // Zero stands for no end here, so "*0" is refused above.
    fault.faultCalls = faultCalls.value_or(0);
    set(method, fault);
    return true;
}

void FaultPlan::set(const QString &method, Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.insert(method.toLower(), fault);
    m_calls.remove(method.toLower());
}

void FaultPlan::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
    m_calls.clear();
}

std::optional<FaultPlan::Fault> FaultPlan::faultFor(const QString &className, const QString &methodName) const
{
    std::lock_guard lock(m_mutex);
    QString key = (className + u'.' + methodName).toLower();
    auto found = m_faults.constFind(key);
    if (found == m_faults.cend()) {
        // A method with its own rule never falls back to "*", even once its fault is over. Methods
        // that do fall back share one count.
        key = QStringLiteral("*");
        found = m_faults.constFind(key);
    }
    if (found == m_faults.cend())
        return std::nullopt;
    // Calls let through are counted too. With passCalls 2 and faultCalls 1, calls 0 and 1 pass,
    // call 2 is faulted (2 - 2 < 1) and call 3 passes.
    const int call = m_calls[key]++;
    if (call < found->passCalls || (found->faultCalls > 0 && call - found->passCalls >= found->faultCalls))
        return std::nullopt;
    return *found;
}

} // namespace fv::appserver
