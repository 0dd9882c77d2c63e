/*
 * Runs the fetches on one worker thread and hands their results to take() through m_ready. The
 * mutex guards m_ready, m_taken and m_stopping, and one condition variable serves both directions:
 * a finished download and a taken table.
 */
#include "sync/downloadahead.h"

namespace fv::sync {

DownloadAhead::DownloadAhead(int count, Fetch fetch) : m_fetch(std::move(fetch))
{
    if (count > 0)
        m_thread = std::thread([this, count] { downloadAll(count); });
}

DownloadAhead::~DownloadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void DownloadAhead::downloadAll(int count)
{
    for (int index = 0; index < count; ++index) {
        {
            // One table ahead of the one being written, no further.
            std::unique_lock lock(m_mutex);
            // With m_taken at 0, index 0 passes and index 1 waits until take(0) sets m_taken to 1.
            m_changed.wait(lock, [&] { return m_stopping || index <= m_taken; });
            if (m_stopping)
                return;
        }
        Outcome outcome;
        try {
            outcome.rows = m_fetch(index);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        const bool failed = bool(outcome.failure);
        {
            std::lock_guard lock(m_mutex);
            m_ready.emplace(index, std::move(outcome));
        }
        m_changed.notify_all();
        if (failed)
            return;
    }
}

wire::FdTableRows DownloadAhead::take(int index)
{
    std::unique_lock lock(m_mutex);
    // After a failure the worker ends, so later indexes never become ready; a caller must stop
    // taking once this has thrown.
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
