#include "faultplan.h"

namespace fv::appserver {

bool FaultPlan::add(const QString &rule)
{
    const QString method = rule.section(u'=', 0, 0).trimmed();
    const QString kind = rule.section(u'=', 1).trimmed().toLower();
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
    set(method, fault);
    return true;
}

void FaultPlan::set(const QString &method, Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.insert(method.toLower(), fault);
}

void FaultPlan::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::optional<FaultPlan::Fault> FaultPlan::faultFor(const QString &className, const QString &methodName) const
{
    std::lock_guard lock(m_mutex);
    if (const auto found = m_faults.constFind((className + u'.' + methodName).toLower()); found != m_faults.cend())
        return *found;
    if (const auto any = m_faults.constFind(QStringLiteral("*")); any != m_faults.cend())
        return *any;
    return std::nullopt;
}

} // namespace fv::appserver
