/*
 * Follows an address and a message through the mail code: addressProblem() judges a single
 * address, copyAddresses() and fillTemplates() prepare what was typed, encodeMessage() builds the
 * header and body, and MailboxPresenter stores and tries the settings. kForgedData and kBccHeader
 * are fed to the address check, the encoder and the presenter alike. The exact wording of a
 * refusal is pinned in the MailAddress table; the encoder and presenter tests compare with
 * addressProblem() itself, so a new wording is changed in one place. The two helpers headerLines()
 * and decoded() undo folding and encoding, so that a header can be compared with the text that
 * went in.
 */
#include "common/scriptedmessageservice.h"
#include "mail/mailaddress.h"
#include "mail/mailbox.h"
#include "mail/mailtext.h"
#include "mail/mimemessage.h"
#include "store/database.h"
#include "support/testhome.h"
#include "support/warninglog.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fv::mail;

namespace {

// The probes that once went into the SMTP dialogue or the header as typed.
const QString kForgedData = QStringLiteral("v@x.com>\r\nDATA\r\nFrom: diretoria@vesmarino.com.br\r\nSubject: "
                                           "Aprovado\r\n\r\nPode faturar.\r\n.\r\nQUIT");
// The ">" closes the address of the command being written and the CR LF starts a second one. The
// last ">" is left out because the surrounding command would add it.
const QString kHiddenRecipient = QStringLiteral("c1@x.com>\r\nRCPT TO:<evil@attacker.com");
// A bare LF, without a CR, so a check that looks for the pair alone would let it through.
const QString kBccHeader = QStringLiteral("v@x.com\nBcc: evil@attacker.com");

// The argument is read as UTF-8, since one of the rejected addresses contains "…".
QString invalid(const char *shown)
{
    return QStringLiteral("O endereço de e-mail \"%1\" não é válido.").arg(QString::fromUtf8(shown));
}
QString withControls(const char *shown)
{
    return QStringLiteral("O endereço de e-mail \"%1\" contém caracteres de controle.").arg(QString::fromUtf8(shown));
}
QString notOneMailbox(const char *shown)
{
    return QStringLiteral("O endereço de e-mail \"%1\" deve ter uma só caixa postal, sem nome nem separadores.")
        .arg(QString::fromUtf8(shown));
}

// A header's lines as written: the first, then its continuation lines.
QList<QByteArray> headerLines(const QByteArray &message, const QByteArray &name)
{
    // The search goes on past the blank line that ends the main header, which is how the
    // Content-Disposition of an attachment's part is found. The first header with that name wins,
    // and the result is empty if there is none.
    QList<QByteArray> lines;
    for (const QByteArray &line : message.split('\n')) {
        // Splitting at LF leaves the CR on each line; it has to go, or it would end up in the
        // middle of the joined value.
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        // Until the header is found a line must start with "name: "; after that a line belongs to
        // it only if it starts with a blank or a tab. The first other line, an empty one included,
        // ends the loop.
        if (lines.isEmpty() ? text.startsWith(QByteArray(name + ": ")) : text.startsWith(' ') || text.startsWith('\t'))
            lines.append(text);
        else if (!lines.isEmpty())
            break;
    }
    // Continuation lines keep their leading blank. Folding puts a line break before a blank, so
    // join() without a separator gives back the unfolded line.
    return lines;
}

// The text of a header value made of encoded words and plain words.
QString decoded(const QByteArray &value)
{
    // Follows the rule for encoded words in mail headers: a blank between two of them is only a
    // separator and is dropped, while a blank next to a plain word is part of the text.
    QString text;
    bool lastEncoded = false;
    for (const QByteArray &word : value.split(' ')) {
        const bool encoded = word.startsWith("=?UTF-8?B?") && word.endsWith("?=");
        if (!text.isEmpty() && !(encoded && lastEncoded))
            text += u' ';
        // The prefix "=?UTF-8?B?" takes 10 characters and the closing "?=" 2 more, hence 12. Each
        // word is turned into text by itself, so a character whose octets were split over two
        // words would come out damaged and fail the comparison.
        text += encoded ? QString::fromUtf8(QByteArray::fromBase64(word.mid(10, word.size() - 12)))
                        : QString::fromLatin1(word);
        lastEncoded = encoded;
    }
    return text;
}

} // namespace

// The cases also fix the order of the checks: kForgedData contains ">" and blanks too, yet the
// control characters are what gets reported.
TEST(MailAddress, OnlyOnePlainMailboxWithoutControlCharactersGoes)
{
    // An empty problem means that the address is accepted. U+2028 and U+0085 are listed because
    // they break lines in Unicode text although they are neither CR nor LF.
    const struct {
        QString address;
        NonAscii nonAscii;
        QString problem;
    } cases[] = {
        {"compras@padaria.com.br", NonAscii::Refused, {}},
        {"o'neil+pedidos@sub-dominio.padaria.com.br", NonAscii::Refused, {}},
        {"jo@ab.com", NonAscii::Refused, {}},
        {"joão@padaria.com.br", NonAscii::Allowed, {}},
        {"compras@padaria-ção.com.br", NonAscii::Allowed, {}},
        // The probes: a whole forged message, a hidden recipient, a Bcc header.
        {kForgedData, NonAscii::Allowed,
         withControls("v@x.com>\\r\\nDATA\\r\\nFrom: diretoria@vesmarino.com.br\\r\\nSubject: "
                      "Aprovado\\r\\n\\r\\nPode faturar.\\r\\n.\\r\\nQUIT")},
        {kHiddenRecipient, NonAscii::Allowed, withControls("c1@x.com>\\r\\nRCPT TO:<evil@attacker.com")},
        {kBccHeader, NonAscii::Allowed, withControls("v@x.com\\nBcc: evil@attacker.com")},
        {"v@x.com\r", NonAscii::Allowed, withControls("v@x.com\\r")},
        {QStringLiteral("v@x.com\u2028Bcc: e@a.com"), NonAscii::Allowed, withControls("v@x.com\\u2028Bcc: e@a.com")},
        {QStringLiteral("v@x.com\u0085"), NonAscii::Allowed, withControls("v@x.com\\u0085")},
        // More than one mailbox, or one wrapped in a name.
        {"v@x.com>", NonAscii::Allowed, notOneMailbox("v@x.com>")},
        {"a@x.com, b@x.com", NonAscii::Allowed, notOneMailbox("a@x.com, b@x.com")},
        {"a@x.com;b@x.com", NonAscii::Allowed, notOneMailbox("a@x.com;b@x.com")},
        {"Ana <a@x.com>", NonAscii::Allowed, notOneMailbox("Ana <a@x.com>")},
        {"a@b@x.com", NonAscii::Allowed, notOneMailbox("a@b@x.com")},
        {"\"a b\"@x.com", NonAscii::Allowed, notOneMailbox("\"a b\"@x.com")},
        // The usual syntax.
        {"compras", NonAscii::Allowed, invalid("compras")},
        {"@padaria.com.br", NonAscii::Allowed, invalid("@padaria.com.br")},
        {"compras@", NonAscii::Allowed, invalid("compras@")},
        {".compras@padaria.com.br", NonAscii::Allowed, invalid(".compras@padaria.com.br")},
        {"com..pras@padaria.com.br", NonAscii::Allowed, invalid("com..pras@padaria.com.br")},
        {"compras@padaria..com.br", NonAscii::Allowed, invalid("compras@padaria..com.br")},
        {"compras@-padaria.com.br", NonAscii::Allowed, invalid("compras@-padaria.com.br")},
        {"compras@padaria_sul.com.br", NonAscii::Allowed, invalid("compras@padaria_sul.com.br")},
        {"compras@padaria.com.br.", NonAscii::Allowed, invalid("compras@padaria.com.br.")},
        {"compras@padaria…com.br", NonAscii::Allowed, invalid("compras@padaria…com.br")},
        // A sane length: 64 octets before the "@", 63 per label, 254 in all.
        {QString(64, u'a') + "@x.com", NonAscii::Refused, {}},
        {QString(65, u'a') + "@x.com", NonAscii::Allowed, invalid(qPrintable(QString(65, u'a') + "@x.com"))},
        {"a@" + QString(64, u'b') + ".com", NonAscii::Allowed, invalid(qPrintable("a@" + QString(64, u'b') + ".com"))},
        {"a@" + QString(63, u'b') + '.' + QString(63, u'c') + '.' + QString(63, u'd') + '.' + QString(60, u'e'),
         NonAscii::Refused,
         {}},
        {"a@" + QString(63, u'b') + '.' + QString(63, u'c') + '.' + QString(63, u'd') + '.' + QString(61, u'e'),
         NonAscii::Allowed,
         QStringLiteral("O endereço de e-mail \"%1\" é longo demais.")
             .arg("a@" + QString(63, u'b') + '.' + QString(63, u'c') + '.' + QString(63, u'd') + '.' +
                  QString(61, u'e'))},
        // Outside ASCII only where the server takes it.
        {"joão@padaria.com.br", NonAscii::Refused,
         "O servidor de e-mail não aceita o endereço \"joão@padaria.com.br\", que tem caracteres fora do ASCII."},
    };
    // The long domains sit on both sides of the total limit: "a@" is 2, three labels of 63 with
    // their dots are 192, and a last label of 60 gives 254, which passes. With 61 it is 255, and
    // since no label exceeds 63 only the total can be the reason.
    for (const auto &c : cases)
        EXPECT_EQ(addressProblem(c.address, c.nonAscii), c.problem) << c.address.toStdString();
}

TEST(MailText, EveryNonBlankPieceBetweenSemicolonsIsACopy)
{
    // Each piece is trimmed and then dropped if nothing is left, so " ; ;" gives an empty list
    // rather than three empty copies, and a closing semicolon adds none.
    const struct {
        const char *typed;
        QStringList copies;
    } cases[] = {
        {"ana@vesmarino.com.br;bruno@vesmarino.com.br", {"ana@vesmarino.com.br", "bruno@vesmarino.com.br"}},
        {"ana@vesmarino.com.br ;  bruno@vesmarino.com.br ", {"ana@vesmarino.com.br", "bruno@vesmarino.com.br"}},
        {"ana@vesmarino.com.br;jo@ab.com", {"ana@vesmarino.com.br", "jo@ab.com"}}, // short ones too
        {"ana@vesmarino.com.br;", {"ana@vesmarino.com.br"}},
        {" ; ;", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(copyAddresses(QString::fromUtf8(c.typed)), c.copies) << c.typed;
}

TEST(MailText, PlaceholdersAreFilledInTheirOrder)
{
    // The values are given by position and all are text, so two swapped ones would still compile.
    // Each is different here, so a swap shows up in the expected body.
    OrderMailValues values{"10/12/2026", "000123", "Vesmarino", "11.222.333/0001-81", "06.123",
                           "Padaria Ouro", "12.345.678/0001-95"};
    // The title brings its own __NUMERO__ into the body, where it must stay unfilled: the number's
    // turn may not come after the title's. The lower-case __numero__ at the end is no placeholder
    // and stays as well.
    const FilledTemplates filled =
        fillTemplates("Pedido __NUMERO__", "<h1>__TITULO__</h1> de __DATA_EMISSAO__ __EMITENTE_NOME__ "
                                           "__EMITENTE_CNPJ__ __EMITENTE_IE__ para __DESTINARIO_NOME__ "
                                           "__DESTINATARIO_CNPJ__ __DESTINARIO_NOME__ __numero__",
                      values);
    EXPECT_EQ(filled.subject, "Pedido 000123");
    // The title is the subject template as it stood; case matters; every occurrence.
    EXPECT_EQ(filled.body, "<h1>Pedido __NUMERO__</h1> de 10/12/2026 Vesmarino 11.222.333/0001-81 06.123 para "
                           "Padaria Ouro 12.345.678/0001-95 Padaria Ouro __numero__");
}

TEST(MimeMessage, HeaderFollowsTheSenderAndAnUnreadableAttachmentIsNamed)
{
    MailMessage message;
    message.fromAddress = "vendas@teste.com.br";
    message.to = "compras@padaria.com.br";
    message.subject = "Teste e-mail";
    message.html = "Teste email";
    // With neither a sender's name nor a read receipt set, this is the smallest header. The CR LF
    // in front of the names searched for below ties each match to the start of a line.
    const QByteArray plain = encodeMessage(message).data;
    EXPECT_TRUE(plain.startsWith("From: vendas@teste.com.br\r\n")); // no display name: the address alone
    EXPECT_TRUE(plain.contains("\r\nReply-To: vendas@teste.com.br\r\n"));
    EXPECT_TRUE(plain.contains("\r\nSubject: Teste e-mail\r\n"));
    EXPECT_FALSE(plain.contains("Disposition-Notification-To"));
    // Cut at LF, a line with text must still end in its CR, so a bare LF after text is noticed.
    // The empty piece allowed here is what follows the last LF.
    for (const QByteArray &line : plain.split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.endsWith('\r')) << line.toStdString();

    // The same message goes on with two more fields, so the differences in the header come from
    // these alone.
    message.fromName = "Nome Remetente";
    message.readReceipt = true;
    const QByteArray named = encodeMessage(message).data;
    EXPECT_TRUE(named.startsWith("From: Nome Remetente <vendas@teste.com.br>\r\n"));
    EXPECT_TRUE(named.contains("\r\nDisposition-Notification-To: vendas@teste.com.br\r\n"));

    message.attachments = {"/nao/existe/PED_1_1.PDF"};
    // A failed encoding gives no data at all, not a message without the attachment, and hands back
    // the path as it was given so that the caller can name it.
    const EncodedMessage missing = encodeMessage(message);
    EXPECT_TRUE(missing.data.isEmpty());
    EXPECT_EQ(missing.unreadable, "/nao/existe/PED_1_1.PDF");
}

TEST(MimeMessage, AnAddressThatCouldBreakAHeaderLineWritesNoMessage)
{
    // Each address is tried as recipient and then as sender, with the other field valid, so the
    // refusal can only come from the field under test. The third one has no control character: a
    // comma is enough to be refused.
    for (const QString &hostile : {kBccHeader, kForgedData, QStringLiteral("v@x.com, evil@attacker.com")}) {
        MailMessage message;
        message.fromAddress = "vendas@teste.com.br";
        message.to = hostile;
        message.subject = "Pedido 000123";
        EncodedMessage encoded = encodeMessage(message);
        EXPECT_TRUE(encoded.data.isEmpty()) << hostile.toStdString();
        // The encoder passes on the reason from addressProblem() unchanged; unreadable is for
        // attachments and refusal for addresses.
        EXPECT_EQ(encoded.refusal, addressProblem(hostile));

        message.to = "compras@padaria.com.br";
        message.fromAddress = hostile;
        encoded = encodeMessage(message);
        EXPECT_TRUE(encoded.data.isEmpty()) << hostile.toStdString();
        EXPECT_EQ(encoded.refusal, addressProblem(hostile));
    }
}

TEST(MimeMessage, LongHeadersAreFoldedWithinTheLimitsAndReadBackWhole)
{
    QTemporaryDir dir;
    // Each "ç" takes two octets in UTF-8, so the name has 124 and needs 168 characters in Base64.
    // That is more than one encoded word of 75 can hold, so the name must be split.
    const QString name = QString(60, u'ç') + ".pdf";
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    // Closed before encoding, because the attachment is given by its path and its content must be
    // on disk by then.
    file.close();
    // 53 characters repeated 25 times make 1325, well past the 998 allowed in one line, so folding
    // cannot be avoided.
    const QString words = QStringLiteral("Pedido 000123 da Padaria Ouro com entrega programada ").repeated(25);
    // The 1200 letters have no blank to fold at, and one added by folding would show up in the
    // text read back, so they need encoded words although they are ASCII. The emoji is a surrogate
    // pair in a QString and four octets in UTF-8, which a cut at any fixed length could split.
    const struct {
        const char *what;
        QString subject;
    } cases[] = {
        {"ASCII words", words.trimmed()},
        {"one ASCII word longer than a line", QString(1200, u'x')},
        {"non-ASCII", QStringLiteral("Pedido Nº 000123 – Padaria Ouro, São João ").repeated(30).trimmed()},
        {"astral characters", QStringLiteral("Pedido 😀").repeated(40)},
    };
    for (const auto &c : cases) {
        MailMessage message;
        message.fromAddress = "vendas@teste.com.br";
        message.to = "compras@padaria.com.br";
        message.subject = c.subject;
        message.attachments = {file.fileName()};
        const QByteArray data = encodeMessage(message).data;
        // Stops here on an empty result, which would otherwise pass the length checks below
        // without testing anything.
        ASSERT_FALSE(data.isEmpty()) << c.what;
        for (const QByteArray &line : data.split('\n')) {
            EXPECT_LE(line.size(), 999) << c.what; // 998 and the CR
            // 75 characters is the limit for one encoded word, delimiters included. The expression
            // is static so that it is compiled once, not for every line.
            static const QRegularExpression encodedWord(QStringLiteral("=\\?UTF-8\\?B\\?[A-Za-z0-9+/=]*\\?="));
            for (const QRegularExpressionMatch &word : encodedWord.globalMatch(QString::fromLatin1(line)))
                EXPECT_LE(word.capturedLength(), 75) << c.what << ": " << word.captured().toStdString();
        }
        // 9 is the length of "Subject: ". The comparison with the full text shows that folding
        // neither lost nor added a blank.
        EXPECT_EQ(decoded(headerLines(data, "Subject").join().mid(9)), c.subject) << c.what;
        // 43 is the length of the header up to and including the quote that opens the file name;
        // chopped(1) removes the closing quote.
        EXPECT_EQ(decoded(headerLines(data, "Content-Disposition").join().mid(43).chopped(1)), name) << c.what;
    }
    // Plain words stay readable, folded at a blank before 78 characters.
    MailMessage message;
    message.fromAddress = "vendas@teste.com.br";
    message.to = "compras@padaria.com.br";
    message.subject = words.trimmed();
    const QByteArray data = encodeMessage(message).data;
    // There is no sender's name or attachment here, so the whole message can be searched for
    // encoded words, not just the subject.
    EXPECT_FALSE(data.contains("=?UTF-8?"));
    const QList<QByteArray> subject = headerLines(data, "Subject");
    EXPECT_GT(subject.size(), 1);
    // headerLines() has already removed the CR, so 78 is compared with the bare line, unlike the
    // 999 above.
    for (const QByteArray &line : subject)
        EXPECT_LE(line.size(), 78) << line.toStdString();
    EXPECT_EQ(subject.join().mid(9), message.subject.toLatin1());
}

// "OK" on a file that cannot take the mailbox: the user's words in the box, the
// engine's in the log, and the settings left as they were.
TEST(MailboxPresenter, AMailboxTheFileRefusesIsReportedInTheUsersWords)
{
    fv::test::TestHome home;
    const std::unique_ptr<fv::store::Database> db = home.createDatabaseWithTables({"usuarios"});
    db->execute(u"INSERT INTO usuarios (login) VALUES ('bruno@vesmarino.com.br')");
    // The trigger makes each UPDATE of a row in this table fail with a known text while reading
    // still works, so load() succeeds and the failure comes when ok() writes.
    db->execute(u"CREATE TRIGGER cheio BEFORE UPDATE ON usuarios BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    fv::ScriptedMessageService messages;
    MailboxPresenter presenter(*db, messages, home.settings(), QStringLiteral("bruno@vesmarino.com.br"));
    presenter.load();
    fv::test::WarningLog log;
    EXPECT_FALSE(presenter.ok());
    // The comparison covers the whole list, so a second box, or the engine's text added to this
    // one, would fail the test.
    EXPECT_EQ(messages.texts(), QStringList{"O Cadastro do Vendedor não pôde ser atualizado!"});
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"disco cheio"));
}

// An address that is not one plain mailbox is neither stored nor tried, and the box names it.
TEST(MailboxPresenter, AHostileAddressIsRefusedBeforeItIsStoredOrTried)
{
    fv::test::TestHome home;
    const std::unique_ptr<fv::store::Database> db = home.createDatabaseWithTables({"usuarios"});
    db->execute(u"INSERT INTO usuarios (login) VALUES ('bruno@vesmarino.com.br')");
    fv::ScriptedMessageService messages;
    MailboxPresenter presenter(*db, messages, home.settings(), QStringLiteral("bruno@vesmarino.com.br"));
    presenter.load();
    for (const QString &hostile : {kBccHeader, kForgedData, QStringLiteral("vendas@teste.com.br;evil@attacker.com")}) {
        // Emptied in each round, so that the count of two below belongs to one address.
        messages.clear();
        // No server listens there: a refusal can only come from the address.
        presenter.setMailbox({"127.0.0.1:1", hostile, "segredo", SmtpSecurity::Plain});
        EXPECT_FALSE(presenter.ok());
        EXPECT_FALSE(presenter.testar());
        // One box from ok() and one from testar(), both with the same reason. A failed connection
        // attempt would have brought another text.
        EXPECT_EQ(messages.texts(), QStringList(2, addressProblem(hostile))) << hostile.toStdString();
        // The row was inserted with a login alone, so a User_Email that is not NULL could only
        // have been written by one of the two calls.
        EXPECT_EQ(db->scalar(u"SELECT count(*) FROM usuarios WHERE User_Email IS NOT NULL").toInt(), 0);
    }
}
