/*
 * Runs a blocking call on a worker thread, spins a local event loop until it ends, then joins and
 * returns its result.
 */
#include "mail/ui/sendaside.h"

#include <QEventLoop>

#include <thread>

namespace fv::mail::ui {

QString sendAside(const std::function<QString()> &conversation)
{
    QString error;
    QEventLoop loop;
    std::thread worker([&] {
        error = conversation();
        // Queued, so a worker that finishes before exec() starts still stops the loop.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return error;
}

} // namespace fv::mail::ui
