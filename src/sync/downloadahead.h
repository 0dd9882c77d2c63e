#pragma once

#include "wire/fdtables.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace fv::sync {

// Downloads a known list of tables one ahead of the writer: while a table's
// rows are written, the server is already answering for the next one. At most
// two answers are held (the one being written and the one that waits), and a
// failed download stops the ones after it; its failure reaches the writer when
// it takes that table, so every table before it is still written.
class DownloadAhead {
public:
    using Fetch = std::function<wire::FdTableRows(int index)>;

    DownloadAhead(int count, Fetch fetch);
    ~DownloadAhead(); // waits for the download in flight
    DownloadAhead(const DownloadAhead &) = delete;
    DownloadAhead &operator=(const DownloadAhead &) = delete;

    // The rows of table `index`, taken in order; rethrows its download's failure.
    wire::FdTableRows take(int index);

private:
    struct Outcome {
        wire::FdTableRows rows;
        std::exception_ptr failure;
    };
    void downloadAll(int count);

    Fetch m_fetch;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Outcome> m_ready;
    int m_taken = 0; // tables handed to the writer
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace fv::sync
