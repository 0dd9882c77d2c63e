#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace fv::widgets {

// Routes every exception that escapes an event handler to one handler, as the
// program-wide error event does; Qt itself cannot let exceptions cross its loop.
class FvApplication : public QApplication {
    Q_OBJECT
public:
    using ErrorSink = std::function<void(const std::exception &error)>;

    FvApplication(int &argc, char **argv);
    void setErrorSink(ErrorSink sink) { m_sink = std::move(sink); }
    void report(const std::exception &error);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    ErrorSink m_sink;
};

} // namespace fv::widgets
