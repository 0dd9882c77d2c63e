#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace fv::mail {

// An e-mail before it is encoded: an HTML body and file attachments.
struct MailMessage {
    QString fromName; // blank: the address alone
    QString fromAddress;
    QString to;
    QString subject;
    QString html;
    QStringList attachments; // file paths
    bool readReceipt = false;
};

// The message as SMTP's DATA carries it: a "mixed" multipart with the HTML
// part and one part per attachment, every line ending in CRLF, non-ASCII
// header words encoded (RFC 2047) and every part in base64. Copy addresses
// are not written into the header. False (with the file named) when an
// attachment cannot be read.
struct EncodedMessage {
    QByteArray data;
    QString unreadable; // the attachment that could not be read
};
EncodedMessage encodeMessage(const MailMessage &message, const QDateTime &date = QDateTime::currentDateTime());

} // namespace fv::mail
