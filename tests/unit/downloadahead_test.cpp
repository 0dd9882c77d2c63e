#include "sync/downloadahead.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using fv::sync::DownloadAhead;

// The writer takes tables in order; the downloads never run more than one
// table ahead of it, and a failure stops the later ones but not the earlier.
TEST(DownloadAhead, RunsOneTableAheadAndStopsAtAFailure)
{
    std::atomic<int> started = 0;
    DownloadAhead ahead(5, [&](int index) {
        ++started;
        if (index == 3)
            throw std::runtime_error("falhou a tabela 3");
        return fv::wire::FdTableRows();
    });
    QThread::msleep(50);
    EXPECT_LE(started, 1); // nothing taken yet: only the first is fetched
    ahead.take(0);
    ahead.take(1);
    QThread::msleep(50);
    EXPECT_LE(started, 3); // only the one after the table being written
    ahead.take(2);
    EXPECT_THROW(ahead.take(3), std::runtime_error);
    QThread::msleep(50);
    EXPECT_EQ(started, 4); // nothing after the failure
}

TEST(DownloadAhead, ALoadLeftEarlyWaitsForTheDownloadInFlight)
{
    std::atomic<bool> finished = false;
    {
        DownloadAhead ahead(3, [&](int) {
            QThread::msleep(100);
            finished = true;
            return fv::wire::FdTableRows();
        });
        QThread::msleep(10);
    }
    EXPECT_TRUE(finished);
}
