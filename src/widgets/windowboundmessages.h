#pragma once

#include "common/messageservice.h"

#include <atomic>

namespace fv::widgets {

// The boxes of work that runs beside the main window (the background login,
// the calls through its session): shown while the window is open, dropped
// once it has closed, a box already on its way to the UI thread included, so
// that no box appears over an empty screen after the program's end. A
// dropped question answers its default.
class WindowBoundMessages : public MessageService {
public:
    explicit WindowBoundMessages(MessageService &shown) : m_shown(shown) {}

    void close() { m_closed = true; }

    void information(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text, DefaultButton defaultButton) override;

private:
    MessageService &m_shown;
    std::atomic<bool> m_closed = false;
};

} // namespace fv::widgets
