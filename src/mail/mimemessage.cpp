#include "mail/mimemessage.h"

#include "mail/mailaddress.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

namespace fv::mail {

namespace {

constexpr qsizetype kBase64Line = 76;
// A header line never passes 998 octets (CRLF aside) and is folded before 78
// where a blank allows it.
constexpr qsizetype kLineLimit = 998;
constexpr qsizetype kFoldAt = 78;
// UTF-8 octets per encoded word: 60 base64 characters, 72 with "=?UTF-8?B?" and
// "?=", inside the 75 an encoded word may take.
constexpr qsizetype kEncodedWordOctets = 45;

bool isPrintableAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; });
}

// The text as "=?UTF-8?B?...?=" words, each cut between two characters.
QList<QByteArray> encodedWords(const QString &text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    auto flush = [&] {
        words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
        chunk.clear();
    };
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(at, length).toUtf8();
        if (chunk.size() + character.size() > kEncodedWordOctets)
            flush();
        chunk += character;
        at += length;
    }
    if (!chunk.isEmpty() || words.isEmpty())
        flush();
    return words;
}

// Free text (a subject, a display name) as the words of a header: plain ASCII
// as typed when every word fits on a line, otherwise encoded words.
QList<QByteArray> textWords(const QString &text, qsizetype room)
{
    if (isPrintableAscii(text)) {
        const QList<QByteArray> words = text.toLatin1().split(' ');
        if (std::all_of(words.cbegin(), words.cend(), [room](const QByteArray &word) { return word.size() < room; }))
            return words;
    }
    return encodedWords(text);
}

// "Name: words" with a blank between words, folded (CRLF and the blank) before
// a word that would carry the line past 78 characters.
QByteArray headerField(const QByteArray &name, const QList<QByteArray> &words)
{
    QByteArray out;
    QByteArray line = name + ':';
    for (const QByteArray &word : words) {
        if (line.size() > name.size() + 1 && !word.isEmpty() && line.size() + 1 + word.size() > kFoldAt) {
            out += line + "\r\n";
            line.clear();
        }
        line += ' ' + word;
    }
    return out + line + "\r\n";
}

QByteArray textField(const QByteArray &name, const QString &text)
{
    return headerField(name, textWords(text, kLineLimit - name.size() - 2));
}

// A file name as the quoted value of a MIME parameter ("filename=\"...\"").
QList<QByteArray> parameterWords(const QByteArray &parameter, const QString &value)
{
    QList<QByteArray> words;
    if (isPrintableAscii(value)) {
        QByteArray quoted = value.toLatin1();
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        words = {quoted};
    } else {
        words = encodedWords(value);
    }
    words.first().prepend(parameter + "=\"");
    words.last().append('"');
    return words;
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
    const QString fromAddress = message.fromAddress.trimmed(), to = message.to.trimmed();
    // An address goes into a header line as it is: one that could end the line or add a mailbox stops here.
    for (const QString &address : {fromAddress, to})
        if (QString problem = addressProblem(address); !problem.isEmpty())
            return {{}, {}, std::move(problem)};

    const QByteArray boundary = "=_FV_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QList<QByteArray> from;
    if (!message.fromName.trimmed().isEmpty())
        from = textWords(message.fromName, kLineLimit - qsizetype(sizeof "From: "));
    from.append(from.isEmpty() ? fromAddress.toUtf8() : '<' + fromAddress.toUtf8() + '>');
    QByteArray out;
    out += headerField("From", from);
    out += headerField("To", {to.toUtf8()});
    out += headerField("Reply-To", {fromAddress.toUtf8()});
    out += textField("Subject", message.subject);
    out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@fv>\r\n";
    if (message.readReceipt)
        out += headerField("Disposition-Notification-To", {fromAddress.toUtf8()});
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
            return {{}, path, {}};
        const QString name = QFileInfo(path).fileName();
        const QByteArray type = types.mimeTypeForFile(path).name().toLatin1();
        out += "\r\n--" + boundary + "\r\n";
        out += headerField("Content-Type", QList<QByteArray>{type + ';'} + parameterWords("name", name));
        out += "Content-Transfer-Encoding: base64\r\n";
        out += headerField("Content-Disposition", QList<QByteArray>{"attachment;"} + parameterWords("filename", name));
        out += "\r\n";
        appendBase64(out, file.readAll());
    }
    out += "\r\n--" + boundary + "--\r\n";
    return {out, {}, {}};
}

} // namespace fv::mail
