#pragma once

#include "common/messageservice.h"

#include <QTextStream>

namespace fv::ctl {

// The boxes a screen would show, printed one per line; confirmations take
// their default answer, or yes for a command that is itself the confirmation.
class ConsoleMessages : public MessageService {
public:
    enum class Confirmations { Default, Yes };
    explicit ConsoleMessages(QTextStream &stream, Confirmations confirmations = Confirmations::Default)
        : m_stream(stream), m_confirmations(confirmations)
    {}
    void information(const QString &text) override { print(text); }
    void warning(const QString &text) override { print(text); }
    void error(const QString &text) override { print(text); }
    bool confirm(const QString &text, DefaultButton defaultButton) override
    {
        print(text);
        return m_confirmations == Confirmations::Yes || defaultButton == DefaultButton::Yes;
    }

private:
    void print(QString text) { m_stream << text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl; }
    QTextStream &m_stream;
    Confirmations m_confirmations;
};

} // namespace fv::ctl
