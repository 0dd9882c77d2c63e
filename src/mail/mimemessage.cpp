/*
 * Turns a MailMessage into the bytes to send: the headers, a short preamble, the HTML part if
 * there is one, a part per attachment and the closing boundary. An attachment that cannot be
 * opened ends the work with empty data, so a caller that attaches files must check unreadable
 * before it uses data.
 */
#include "mail/mimemessage.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

namespace fv::mail {

namespace {

// MIME's limit for a base64 line; as a multiple of 4 it also keeps each four-character group
// whole.
constexpr qsizetype kBase64Line = 76;

bool isAscii(const QString &text)
{
    // Control characters count as non-ASCII here, so a subject holding a line break is encoded
    // rather than splitting the header. Empty text passes.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; });
}

// A header word in plain ASCII, or as "=?UTF-8?B?...?=".
QByteArray headerWord(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    // For example, "é" is the bytes C3 A9 in UTF-8 and becomes "=?UTF-8?B?w6k=?=".
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

void appendBase64(QByteArray &out, const QByteArray &content)
{
    const QByteArray encoded = content.toBase64();
    // 100 bytes encode to 136 characters, written as lines of 76 and 60; empty content writes no
    // line.
    for (qsizetype at = 0; at < encoded.size(); at += kBase64Line)
        out += encoded.mid(at, kBase64Line) + "\r\n";
}

} // namespace

EncodedMessage encodeMessage(const MailMessage &message, const QDateTime &date)
{
    // Base64 has no "_", so the boundary cannot turn up inside an encoded part.
    const QByteArray boundary = "=_FV_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const QByteArray from = message.fromName.trimmed().isEmpty()
                                ? message.fromAddress.toUtf8()
                                : headerWord(message.fromName) + " <" + message.fromAddress.toUtf8() + ">";
    QByteArray out;
    out += "From: " + from + "\r\n";
    out += "To: " + message.to.trimmed().toUtf8() + "\r\n";
    out += "Reply-To: " + message.fromAddress.toUtf8() + "\r\n";
    out += "Subject: " + headerWord(message.subject) + "\r\n";
    out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@fv>\r\n";
    if (message.readReceipt)
        out += "Disposition-Notification-To: " + message.fromAddress.toUtf8() + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";

    if (!message.html.isEmpty()) {
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        appendBase64(out, message.html.toUtf8());
    }
    static const QMimeDatabase types;
    for (const QString &path : message.attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {{}, path};
        const QString name = QFileInfo(path).fileName();
        const QByteArray type = types.mimeTypeForFile(path).name().toLatin1();
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: " + type + "; name=\"" + headerWord(name) + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + headerWord(name) + "\"\r\n\r\n";
        appendBase64(out, file.readAll());
    }
    // The trailing "--" marks the end of the multipart; without it a reader would expect another
    // part.
    out += "\r\n--" + boundary + "--\r\n";
    return {out, {}};
}

} // namespace fv::mail
