#pragma once

#include "common/messageservice.h"

#include <QTextStream>

namespace fv::ctl {

// The boxes a screen would show, printed one per line; confirmations take
// their default answer.
class ConsoleMessages : public MessageService {
public:
    explicit ConsoleMessages(QTextStream &stream) : m_stream(stream) {}
    void information(const QString &text) override { print(text); }
    void warning(const QString &text) override { print(text); }
    void error(const QString &text) override { print(text); }
    bool confirm(const QString &text, DefaultButton defaultButton) override
    {
        print(text);
        return defaultButton == DefaultButton::Yes;
    }

private:
    void print(QString text) { m_stream << text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl; }
    QTextStream &m_stream;
};

} // namespace fv::ctl
