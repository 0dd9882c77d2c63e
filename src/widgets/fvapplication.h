#pragma once

#include <QApplication>

#include <functional>

namespace fv::widgets {

// Routes every exception that escapes an event handler to one handler, as the
// program-wide error event does; Qt itself cannot let exceptions cross its loop.
class FvApplication : public QApplication {
    Q_OBJECT
public:
    using ErrorSink = std::function<void(const QString &message)>;

    FvApplication(int &argc, char **argv);
    void setErrorSink(ErrorSink sink) { m_sink = std::move(sink); }
    void report(const QString &message);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    ErrorSink m_sink;
};

} // namespace fv::widgets
