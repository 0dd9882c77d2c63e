/*
 * Installs a message handler for as long as the object lives and puts the previous one back
 * afterwards. The handler is a plain function pointer without an object, so the lines are static
 * and a new log empties them.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace fv::test {

// Collects the warnings logged while it lives.
class WarningLog {
public:
    WarningLog()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Messages of other types are dropped, not passed on.
        if (type == QtWarningMsg)
            s_lines.append(text);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace fv::test
