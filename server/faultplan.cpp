#include "faultplan.h"

namespace fv::appserver {

bool FaultPlan::add(const QString &rule)
{
    const QString method = rule.section(u'=', 0, 0).trimmed();
    QString kind = rule.section(u'=', 1).trimmed().toLower();
    int passCalls = 0;
    if (const qsizetype at = kind.indexOf(u'@'); at >= 0) {
        bool ok = false;
        passCalls = kind.mid(at + 1).toInt(&ok);
        if (!ok || passCalls < 0)
            return false;
        kind.truncate(at);
    }
    if (method.isEmpty())
        return false;
    Fault fault;
    if (kind.startsWith(u"delay:")) {
        bool ok = false;
        fault = {Fault::Kind::Delay, kind.mid(6).toInt(&ok)};
        if (!ok || fault.delayMs < 0)
            return false;
    } else if (kind == u"error") {
        fault.kind = Fault::Kind::Error;
    } else if (kind == u"drop") {
        fault.kind = Fault::Kind::Drop;
    } else if (kind == u"expire") {
        fault.kind = Fault::Kind::ExpireSession;
    } else {
        return false;
    }
    fault.passCalls = passCalls;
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
        key = QStringLiteral("*");
        found = m_faults.constFind(key);
    }
    if (found == m_faults.cend() || m_calls[key]++ < found->passCalls)
        return std::nullopt;
    return *found;
}

} // namespace fv::appserver
