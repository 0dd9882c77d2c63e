#pragma once

#include "wire/fdtables.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace fv::sync {

// Downloads a known list of tables ahead of the writer, on `lanes` threads:
// while a table's rows are written, the server is already answering for the
// next ones. No more than `lanes` tables are fetched or held beyond the ones
// the writer took, so the answers held stay bounded. A failed download stops
// the ones not started yet; its failure reaches the writer when it takes that
// table, so every table before it is still written.
class DownloadAhead {
public:
    // `lane` (0 .. lanes - 1) tells which of the caller's connections to use.
    using Fetch = std::function<wire::FdTableRows(int index, int lane)>;

    DownloadAhead(int count, int lanes, Fetch fetch);
    ~DownloadAhead(); // waits for the downloads in flight
    DownloadAhead(const DownloadAhead &) = delete;
    DownloadAhead &operator=(const DownloadAhead &) = delete;

    // The rows of table `index`, taken in order; rethrows its download's failure.
    wire::FdTableRows take(int index);

private:
    struct Outcome {
        wire::FdTableRows rows;
        std::exception_ptr failure;
    };
    void downloadOn(int lane);

    Fetch m_fetch;
    const int m_count;
    const int m_lanes;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Outcome> m_ready;
    int m_started = 0; // tables whose download began
    int m_taken = 0;   // tables handed to the writer
    bool m_failed = false;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace fv::sync
