/*
 * Keeps a cancel flag and a deadline for each thread, which interruptWhenSpent reports as 1 once
 * either is spent.
 */
#include "requestscope.h"

#include <chrono>

namespace fv::appserver {

namespace {

thread_local const std::atomic<bool> *t_cancelled = nullptr;
thread_local qint64 t_deadline = 0; // steady milliseconds; 0: no limit in force

qint64 now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

RequestScope::RequestScope(const std::atomic<bool> *cancelled)
{
    // Only the pointer is kept, so the flag must outlive the scope.
    t_cancelled = cancelled;
}

RequestScope::~RequestScope()
{
    t_cancelled = nullptr;
}

bool RequestScope::cancelled()
{
    return t_cancelled && t_cancelled->load(std::memory_order_relaxed);
}

TimeLimit::TimeLimit(qint64 limitMs)
{
    // The outermost limit rules: inside one of 5000 ms, a limit of 1000 changes nothing and clears
    // nothing at its end.
    if (t_deadline == 0 && limitMs > 0)
        t_deadline = now() + limitMs;
    else
        m_nested = true;
}

TimeLimit::~TimeLimit()
{
    if (!m_nested)
        t_deadline = 0;
}

bool TimeLimit::expired()
{
    return t_deadline != 0 && now() > t_deadline;
}

int interruptWhenSpent(void *)
{
    return RequestScope::cancelled() || TimeLimit::expired() ? 1 : 0;
}

} // namespace fv::appserver
