#pragma once

#include <QByteArray>
#include <QString>

namespace fv::wire {

// The server's 8-bit strings: Windows-1252 on a Brazilian server unless set otherwise.
class AnsiCodec {
public:
    explicit AnsiCodec(QString codePage = QStringLiteral("windows-1252"));

    const QString &codePage() const { return m_codePage; }
    QString decode(QByteArrayView bytes) const;
    // Characters outside the code page become '?'.
    void appendEncoded(QByteArray &out, QStringView text) const;

private:
    QString m_codePage;
    bool m_isCp1252;
};

} // namespace fv::wire
