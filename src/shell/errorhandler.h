#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace fv {
class MessageService;
struct SessionSettings;
} // namespace fv

namespace fv::shell {

// The program-wide handler of errors no screen handled: a lost server
// connection asks whether to reconnect; anything else is shown with the
// support line and ends the program.
class ErrorHandler {
public:
    using CloseMainWindow = std::function<void()>;

    ErrorHandler(MessageService &messages, SessionSettings &session, QString supportPhone,
                 CloseMainWindow closeMainWindow);

    static bool isLostConnection(const QString &message);
    void handle(const QString &message);
    // A caught error: the database engine's own text goes to the log, not the box.
    void handle(const std::exception &error);
    void forceExit();
    // Runs work that happens before the event loop, where no event handler
    // catches: an unexpected error goes to handle(). False when it did.
    bool guard(const std::function<void()> &work);

private:
    MessageService &m_messages;
    SessionSettings &m_session;
    QString m_supportPhone;
    CloseMainWindow m_closeMainWindow;
};

} // namespace fv::shell
