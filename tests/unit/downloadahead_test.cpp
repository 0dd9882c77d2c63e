#include "sync/downloadahead.h"

#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>

using fv::sync::DownloadAhead;

// The writer takes tables in order; the downloads never run more than `lanes`
// tables ahead of it, each lane on its own connection, and a failure stops the
// later ones but not the earlier.
TEST(DownloadAhead, RunsAtMostItsLanesAheadAndStopsAtAFailure)
{
    for (const int lanes : {1, 2, 3}) {
        std::atomic<int> started = 0;
        std::mutex mutex;
        std::set<int> lanesUsed;
        DownloadAhead ahead(8, lanes, [&](int index, int lane) {
            ++started;
            {
                std::lock_guard lock(mutex);
                lanesUsed.insert(lane);
            }
            if (index == 5)
                throw std::runtime_error("falhou a tabela 5");
            return fv::wire::FdTableRows();
        });
        QThread::msleep(50);
        EXPECT_EQ(started, lanes) << lanes; // nothing taken yet
        ahead.take(0);
        ahead.take(1);
        QThread::msleep(50);
        EXPECT_EQ(started, 2 + lanes) << lanes;
        ahead.take(2);
        ahead.take(3);
        ahead.take(4);
        EXPECT_THROW(ahead.take(5), std::runtime_error) << lanes;
        QThread::msleep(50);
        EXPECT_LE(started, 5 + lanes) << lanes;
        if (lanes == 1) {
            EXPECT_EQ(started, 6); // nothing after the failure
        }
        std::lock_guard lock(mutex);
        EXPECT_LT(*lanesUsed.rbegin(), lanes) << lanes;
    }
}

// A later table that fails while an earlier one is still on its way: the
// earlier one is still handed over whole, then the failure.
TEST(DownloadAhead, AnEarlierTableArrivesAfterALaterFailure)
{
    DownloadAhead ahead(3, 2, [&](int index, int) {
        if (index == 0)
            QThread::msleep(100);
        if (index == 1)
            throw std::runtime_error("falhou a tabela 1");
        return fv::wire::FdTableRows();
    });
    EXPECT_NO_THROW(ahead.take(0));
    EXPECT_THROW(ahead.take(1), std::runtime_error);
}

TEST(DownloadAhead, ALoadLeftEarlyWaitsForTheDownloadsInFlight)
{
    std::atomic<int> finished = 0;
    {
        DownloadAhead ahead(3, 2, [&](int, int) {
            QThread::msleep(100);
            ++finished;
            return fv::wire::FdTableRows();
        });
        QThread::msleep(10);
    }
    EXPECT_EQ(finished, 2);
}
