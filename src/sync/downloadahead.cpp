/*
 * Lanes claim table indexes in ascending order under m_mutex, fetch with the lock released and
 * leave the rows or the exception in m_ready, where take() waits for them. m_changed serves both
 * directions: it wakes take() when an outcome arrives, and the lanes when m_taken advances or the
 * destructor stops them.
 */
#include "sync/downloadahead.h"

#include <algorithm>

namespace fv::sync {

DownloadAhead::DownloadAhead(int count, int lanes, Fetch fetch)
    : m_fetch(std::move(fetch)), m_count(count), m_lanes(std::max(1, lanes))
{
    for (int lane = 0; lane < std::min(m_lanes, count); ++lane)
        m_threads.emplace_back([this, lane] { downloadOn(lane); });
}

DownloadAhead::~DownloadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void DownloadAhead::downloadOn(int lane)
{
    for (;;) {
        int index;
        {
            std::unique_lock lock(m_mutex);
            // With two lanes and nothing taken, tables 0 and 1 start; table 2 waits until take(0)
            // raises m_taken to 1.
            m_changed.wait(
                lock, [&] { return m_stopping || m_failed || m_started >= m_count || m_started < m_taken + m_lanes; });
            if (m_stopping || m_failed || m_started >= m_count)
                return;
            index = m_started++;
        }
        Outcome outcome;
        try {
            outcome.rows = m_fetch(index, lane);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            m_failed = m_failed || bool(outcome.failure);
            m_ready.emplace(index, std::move(outcome));
        }
        m_changed.notify_all();
    }
}

wire::FdTableRows DownloadAhead::take(int index)
{
    std::unique_lock lock(m_mutex);
    // After a rethrown failure the caller must stop taking: an index that was never started never
    // becomes ready.
    m_changed.wait(lock, [&] { return m_ready.contains(index); });
    Outcome outcome = std::move(m_ready.at(index));
    m_ready.erase(index);
    m_taken = index + 1;
    lock.unlock();
    m_changed.notify_all();
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    return std::move(outcome.rows);
}

} // namespace fv::sync
