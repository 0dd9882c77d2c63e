#pragma once

#include <QCoreApplication>
#include <QThread>

#include <type_traits>

namespace fv::widgets {

// Runs `work` on the UI thread and returns its answer; from another thread the
// caller waits for it.
template <typename Work> auto onUiThread(Work work)
{
    using Answer = decltype(work());
    QCoreApplication *app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        return work();
    if constexpr (std::is_void_v<Answer>) {
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
    } else {
        Answer answer{};
        QMetaObject::invokeMethod(
            app, [&] { answer = work(); }, Qt::BlockingQueuedConnection);
        return answer;
    }
}

} // namespace fv::widgets
