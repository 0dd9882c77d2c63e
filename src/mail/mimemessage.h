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
// part and one part per attachment, every line ending in CRLF, header lines
// folded (at most 998 octets, encoded words of at most 75 characters for
// non-ASCII text) and every part in base64. Copy addresses are not written
// into the header. No data (with the cause) when an attachment cannot be read
// or an address cannot go into a header line.
struct EncodedMessage {
    QByteArray data;
    QString unreadable; // the attachment that could not be read
    QString refusal;    // why the sender's or recipient's address cannot go (names it)
};
EncodedMessage encodeMessage(const MailMessage &message, const QDateTime &date = QDateTime::currentDateTime());

} // namespace fv::mail
