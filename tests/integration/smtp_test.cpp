/*
 * Sends mail to a separate SMTP server process and checks both ends: the text the sender returns,
 * empty on success, and the commands and messages the process took. The tests climb from the bare
 * send to the mailbox presenter, which stores and tries a user's account, and then to the order
 * composer, which checks its fields, makes the PDF, sends, and records the message once the send
 * succeeds. An empty port means that the process did not come up, so most tests check it first.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "mail/mailaddress.h"
#include "mail/mailbox.h"
#include "mail/mimemessage.h"
#include "mail/ordermailpresenter.h"
#include "mail/smtp.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/smtpserverprocess.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fv;
using mail::SmtpSecurity;
using test::certificate;
using test::SmtpServerProcess;

namespace {

// The certificate the test made is passed as the CA file, which lets the TLS modes verify the
// local server. Tests that need a failed login or an unknown authority change the returned copy.
mail::SmtpServer server(const SmtpServerProcess &process, SmtpSecurity security)
{
    return {QStringLiteral("127.0.0.1"), process.port(),    security, QStringLiteral("vendas@teste.com.br"),
            QStringLiteral("segredo"),   certificate().cert};
}

// The To header is fixed here and knows nothing of the recipients later given to sendMail. That is
// how a test can tell the envelope from the message.
QByteArray orderMessage(const QString &attachment = {})
{
    mail::MailMessage message;
    message.fromName = QStringLiteral("vendas@teste.com.br");
    message.fromAddress = QStringLiteral("vendas@teste.com.br");
    message.to = QStringLiteral("compras@padaria.com.br");
    // The ordinal sign and the dash are outside ASCII, so the subject cannot travel as plain text.
    message.subject = QStringLiteral("Pedido Nº 000123 – Padaria Ouro");
    message.html = QStringLiteral("<p>Segue o pedido <b>000123</b>.</p>");
    if (!attachment.isEmpty())
        message.attachments = {attachment};
    return mail::encodeMessage(message).data;
}

// The probes that once went into the SMTP dialogue or the header as typed: a
// whole forged message after the recipient, a hidden recipient in a copy, a
// Bcc header after a bare line feed.
const QString kForgedData = QStringLiteral("v@x.com>\r\nDATA\r\nFrom: diretoria@vesmarino.com.br\r\nSubject: "
                                           "Aprovado\r\n\r\nPode faturar.\r\n.\r\nQUIT");
// Cut at the semicolon, this gives two pieces, and the first equals kHiddenRecipient. The
// composer's copy case therefore expects that constant in the refusal, not this one.
const QString kHiddenCopy = QStringLiteral("c1@x.com>\r\nRCPT TO:<evil@attacker.com;c2@x.com");
const QString kHiddenRecipient = QStringLiteral("c1@x.com>\r\nRCPT TO:<evil@attacker.com");
// There is no carriage return here, so a check that looked only for the CR LF pair would let it
// through.
const QString kBccHeader = QStringLiteral("v@x.com\nBcc: evil@attacker.com");

} // namespace

TEST(SmtpTest, DeliversInEachSecurityModeToTheRecipientAndEveryCopy)
{
    ASSERT_TRUE(certificate().made);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("PED_1_000123.PDF"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 pedido");
    // Closed before the message is encoded, so the bytes are on disk when the attachment is read.
    file.close();
    // The first value sets up the server process and the second the client; the two must agree for
    // the delivery to work.
    for (const auto &[mode, security] : {std::pair{"plain", SmtpSecurity::Plain},
                                         {"starttls", SmtpSecurity::StartTls},
                                         {"tls", SmtpSecurity::ImplicitTls}}) {
        // A new process for each mode, so exactly one received message is expected each time.
        SmtpServerProcess process(QString::fromLatin1(mode));
        ASSERT_FALSE(process.port().isEmpty()) << mode;
        const QString error =
            mail::sendMail(server(process, security), QStringLiteral("vendas@teste.com.br"),
                           {QStringLiteral("compras@padaria.com.br"), QStringLiteral("jo@ab.com")}, orderMessage(pdf));
        EXPECT_EQ(error, QString()) << mode;
        const QStringList received = process.received();
        ASSERT_EQ(received.size(), 1) << mode;
        const QString &message = received.first();
        // The second address was never given to orderMessage, so it can only have come from the
        // envelope.
        EXPECT_TRUE(message.contains("X-Envelope-To: compras@padaria.com.br,jo@ab.com")) << mode;
        EXPECT_TRUE(message.contains("To: compras@padaria.com.br\r\n")) << mode;
        EXPECT_EQ(message.count("jo@ab.com"), 1) << "a copy stays out of the message (only in the envelope)";
        // The whole subject is one encoded word: the Base64 of its UTF-8 bytes between the charset
        // mark and the closing sign.
        EXPECT_TRUE(message.contains(
            QStringLiteral("Subject: =?UTF-8?B?") +
            QString::fromLatin1(QStringLiteral("Pedido Nº 000123 – Padaria Ouro").toUtf8().toBase64())))
            << mode;
        // Only the file's name appears, not the temporary folder it was read from.
        EXPECT_TRUE(message.contains("Content-Disposition: attachment; filename=\"PED_1_000123.PDF\"")) << mode;
        // The 15 bytes give 20 Base64 characters, and the 36 of the HTML below give 48. Both fit
        // in the 76 a MIME line may hold, so the search need not allow for a line break; a longer
        // sample text might.
        EXPECT_TRUE(message.contains(QString::fromLatin1(QByteArray("%PDF-1.4 pedido").toBase64()))) << mode;
        EXPECT_TRUE(message.contains(
            QString::fromLatin1(QStringLiteral("<p>Segue o pedido <b>000123</b>.</p>").toUtf8().toBase64())));
    }
}

TEST(SmtpTest, EachRefusedStepIsNamedWithTheServersReply)
{
    ASSERT_TRUE(certificate().made);
    const struct {
        // The step the server process is told to refuse. With "none" it refuses no step by itself,
        // and the wrong password makes the login fail.
        const char *refuse;
        QString password;
        QStringList recipients;
        // The step's name and the enhanced status code come first, then the server's reply line
        // after a line feed.
        QString error;
    } cases[] = {
        {"none",
         "errada",
         {"compras@padaria.com.br"},
         "SMTP ERROR: Login: 5.7.8\n535 5.7.8 Authentication credentials invalid"},
        {"mail", "segredo", {"compras@padaria.com.br"}, "SMTP ERROR: MailFrom: 5.7.1\n550 5.7.1 Remetente recusado"},
        {"rcpt",
         "segredo",
         {"compras@padaria.com.br", "recusado@padaria.com.br"},
         "SMTP ERROR: MailTo: 5.1.1\n550 5.1.1 Destinatario inexistente"},
        {"data", "segredo", {"compras@padaria.com.br"}, "SMTP ERROR: MailData: 5.6.0\n554 5.6.0 Mensagem recusada"},
    };
    for (const auto &c : cases) {
        SmtpServerProcess process(QStringLiteral("tls"), QString::fromLatin1(c.refuse));
        ASSERT_FALSE(process.port().isEmpty());
        mail::SmtpServer to = server(process, SmtpSecurity::ImplicitTls);
        to.password = c.password;
        EXPECT_EQ(mail::sendMail(to, QStringLiteral("vendas@teste.com.br"), c.recipients, orderMessage()), c.error)
            << c.refuse;
        // In the "rcpt" case the first recipient is a good one, yet nothing is delivered to it:
        // one refused recipient ends the whole send.
        EXPECT_TRUE(process.received().isEmpty()) << c.refuse;
    }
}

// Whoever calls it, the conversation does not start with an address that would
// write commands of its own.
TEST(SmtpTest, AHostileAddressNeverReachesTheServer)
{
    const struct {
        QString from;
        QStringList recipients;
        // No status code follows the step's name, because the client refuses by itself and there
        // is no server reply to quote.
        QString error;
    } cases[] = {
        {"vendas@teste.com.br", {kForgedData}, "SMTP ERROR: MailTo: \n" + mail::addressProblem(kForgedData)},
        {"vendas@teste.com.br",
         {"compras@padaria.com.br", kHiddenRecipient, "c2@x.com"},
         "SMTP ERROR: MailTo: \n" + mail::addressProblem(kHiddenRecipient)},
        {"vendas@teste.com.br", {kBccHeader}, "SMTP ERROR: MailTo: \n" + mail::addressProblem(kBccHeader)},
        {kBccHeader, {"compras@padaria.com.br"}, "SMTP ERROR: MailFrom: \n" + mail::addressProblem(kBccHeader)},
    };
    // One process serves all the cases, so the two checks after the loop cover every one of them.
    SmtpServerProcess process(QStringLiteral("plain"));
    ASSERT_FALSE(process.port().isEmpty());
    for (const auto &c : cases) {
        EXPECT_EQ(mail::sendMail(server(process, SmtpSecurity::Plain), c.from, c.recipients, orderMessage()), c.error)
            << c.recipients.join(u',').toStdString();
        // Guards the expectation itself: it is built with addressProblem, so if that returned an
        // empty text the comparison above would prove little.
        EXPECT_TRUE(c.error.contains(u"caracteres de controle"));
    }
    // The second case has a good address ahead of the bad one, so an empty list also shows that
    // all recipients are checked before the first command.
    EXPECT_EQ(process.commands(), QStringList());
    EXPECT_EQ(process.received(), QStringList());
}

TEST(SmtpTest, AnAddressOutsideAsciiGoesOnlyWhereTheServerOffersSmtputf8)
{
    const QString joao = QStringLiteral("joão@padaria.com.br");
    // "none" is passed only to reach the third argument, the extra option that makes this server
    // offer the extension.
    SmtpServerProcess utf8(QStringLiteral("plain"), QStringLiteral("none"), {QStringLiteral("--smtputf8")});
    ASSERT_FALSE(utf8.port().isEmpty());
    EXPECT_EQ(mail::sendMail(server(utf8, SmtpSecurity::Plain), "vendas@teste.com.br", {joao}, orderMessage()),
              QString());
    ASSERT_EQ(utf8.received().size(), 1);
    EXPECT_TRUE(utf8.received().first().contains("X-Envelope-To: " + joao + "\r\n"));
    const QStringList heard = utf8.commands();
    // The process logs the MAIL and RCPT commands, not the greeting or the login, so one message
    // to one recipient makes two entries.
    ASSERT_EQ(heard.size(), 2);
    EXPECT_TRUE(heard.first().startsWith("MAIL vendas@teste.com.br ")) << heard.first().toStdString();
    // Split at the spaces so that the parameter must stand as a word of its own.
    EXPECT_TRUE(heard.first().split(u' ').contains(u"SMTPUTF8")) << heard.first().toStdString();
    // An entry is the verb, the address and the parameters. This recipient has no parameters,
    // hence the space at the end.
    EXPECT_EQ(heard.last(), "RCPT " + joao + ' ');

    SmtpServerProcess ascii(QStringLiteral("plain"));
    ASSERT_FALSE(ascii.port().isEmpty());
    // The plain ASCII recipient comes first and still gets nothing: the list is judged as a whole
    // once the server's extensions are known.
    EXPECT_EQ(mail::sendMail(server(ascii, SmtpSecurity::Plain), "vendas@teste.com.br",
                             {"compras@padaria.com.br", joao}, orderMessage()),
              "SMTP ERROR: MailTo: \nO servidor de e-mail não aceita o endereço \"" + joao +
                  "\", que tem caracteres fora do ASCII.");
    EXPECT_EQ(ascii.commands(), QStringList()); // not even MAIL FROM went
    EXPECT_EQ(ascii.received(), QStringList());
}

TEST(SmtpTest, AnUntrustedCertificateOrAMissingStarttlsSendsNothing)
{
    ASSERT_TRUE(certificate().made);
    SmtpServerProcess tls(QStringLiteral("tls"));
    mail::SmtpServer untrusted = server(tls, SmtpSecurity::ImplicitTls);
    untrusted.caFile.clear(); // the system's authorities only
    // A failed TLS handshake is reported under the login step. Only the start is compared, so the
    // wording of the cause may vary.
    EXPECT_TRUE(mail::sendMail(untrusted, "vendas@teste.com.br", {"compras@padaria.com.br"}, orderMessage())
                    .startsWith("SMTP ERROR: Login:"));
    EXPECT_TRUE(tls.received().isEmpty());

    // A server that offers no STARTTLS is not talked to in the clear.
    SmtpServerProcess plain(QStringLiteral("plain"));
    // The client asks for STARTTLS while the process runs in plain mode.
    EXPECT_TRUE(mail::sendMail(server(plain, SmtpSecurity::StartTls), "vendas@teste.com.br", {"compras@padaria.com.br"},
                               orderMessage())
                    .startsWith("SMTP ERROR: Login:"));
    EXPECT_TRUE(plain.received().isEmpty());
}

TEST(SmtpTest, TheServerTextSplitsAtItsFirstColon)
{
    EXPECT_EQ(mail::splitServer("smtp.vesmarino.com.br:465"),
              std::pair(QString("smtp.vesmarino.com.br"), QString("465")));
    // Without a colon the port stays empty; no default is filled in at this stage.
    EXPECT_EQ(mail::splitServer("smtp.vesmarino.com.br"), std::pair(QString("smtp.vesmarino.com.br"), QString()));
}

TEST(SmtpTest, TheMailboxIsStoredForItsUserAndTriedOnItsOwnAddress)
{
    ASSERT_TRUE(certificate().made);
    test::TestHome home;
    // The second user is there to show that saving one mailbox leaves the other row alone.
    const std::unique_ptr<store::Database> db = home.createDatabaseWithTables({"usuarios"});
    db->execute(u"INSERT INTO usuarios (login) VALUES ('bruno@vesmarino.com.br'), ('ana@vesmarino.com.br')");
    ScriptedMessageService messages;
    SmtpServerProcess process(QStringLiteral("plain"));
    // The login is in capitals here and in small letters in the table, so finding the user must
    // not depend on case.
    mail::MailboxPresenter presenter(*db, messages, home.settings(), QStringLiteral("BRUNO@VESMARINO.COM.BR"));
    presenter.load();
    EXPECT_FALSE(presenter.mailbox().complete());

    presenter.setMailbox({QStringLiteral("127.0.0.1:") + process.port(), QStringLiteral("vendas@teste.com.br"),
                          QStringLiteral("segredo"), SmtpSecurity::Plain});
    ASSERT_TRUE(presenter.ok());
    EXPECT_EQ(messages.texts(), QStringList{"OK. Cadastro do Vendedor Atualizado!"});
    // Read back from the database and settings rather than from the presenter, which would show
    // the values just typed even if nothing had been saved.
    const mail::Mailbox stored = mail::readMailbox(*db, home.settings(), QStringLiteral("bruno@vesmarino.com.br"));
    EXPECT_EQ(stored.email, "vendas@teste.com.br");
    EXPECT_EQ(stored.security, SmtpSecurity::Plain);
    EXPECT_FALSE(mail::readMailbox(*db, home.settings(), QStringLiteral("ana@vesmarino.com.br")).complete());

    messages.clear();
    // The test message goes from the mailbox to its own address, so no other recipient is needed.
    EXPECT_TRUE(presenter.testar());
    EXPECT_EQ(messages.texts(), QStringList{"Mensagem Enviada."}); // success is said too
    const QStringList received = process.received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received.first().contains("X-Envelope-To: vendas@teste.com.br\r\n"));
    EXPECT_TRUE(received.first().contains("Subject: Teste e-mail\r\n"));

    mail::Mailbox wrong = presenter.mailbox();
    wrong.password = QStringLiteral("errada");
    // ok() is not called again, so the failed login below shows that testar() uses the values
    // being edited, not the stored ones.
    presenter.setMailbox(wrong);
    messages.clear();
    EXPECT_FALSE(presenter.testar());
    EXPECT_EQ(messages.texts(), QStringList{"SMTP ERROR: Login: 5.7.8\n535 5.7.8 Authentication credentials invalid"});
}

namespace {

// Order 00000077 (number 000123) of Padaria Ouro, whose e-mail is compras@padaria.com.br,
// with the templates and a mailbox on the local server.
struct OrderMailFixture {
    // The order of the members matters: `db` is made by `home`, `pdf` is a path inside `dir`, and
    // the constructor's body needs the port of a process already started.
    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(
        {"usuarios", "movim", "cp", "empresas", "parametros", "parametros_email", "email"});
    SessionSettings session;
    ScriptedMessageService messages;
    SmtpServerProcess process{QStringLiteral("plain")};
    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("PED_1_000123.PDF"));
    QList<printing::PrintModel> pdfModels; // the model of each PDF asked for

    OrderMailFixture()
    {
        session.empresaAtual = "010";
        session.filialAtual = "00";
        // In capitals on purpose, while the row inserted below has the same login in small
        // letters.
        session.usuarioAtual = "BRUNO@VESMARINO.COM.BR";
        db->execute(u"INSERT INTO usuarios (login, User_Email, User_Email_Senha, User_Email_Servidor) VALUES "
                    u"('bruno@vesmarino.com.br', 'vendas@teste.com.br', 'segredo', ?)",
                    {QString(QStringLiteral("127.0.0.1:") + process.port())});
        // The security mode is kept in the settings under a key made from the user's login, while
        // the rest of the mailbox is in the `usuarios` row.
        home.settings().setText(mail::securityKey(session.usuarioAtual), QStringLiteral("plain"));
        // The order starts as not e-mailed, and its customer, company and date feed the marks of
        // the two templates.
        db->executeScript(
            u"INSERT INTO empresas (Codigo, Empresa, filial, cnpj, cgf) VALUES ('010', 'Vesmarino', '00', "
            u"'11.222.333/0001-81', '06.123');"
            u"INSERT INTO cp (codigo, nome, cnpj, email, datacadastro) VALUES ('00002', 'Padaria Ouro', "
            u"'12.345.678/0001-95', 'compras@padaria.com.br', '');"
            u"INSERT INTO movim (xref, Filial, Tipomov, CP, NFiscal, Emissao, EntradaSaida, DataLancamento, "
            u"DataAlteracao, Hora, Emailed) VALUES ('00000077', '00', '010', '00002', '000123', '2026-12-10', '', '', "
            u"'', '', 'Não');"
            u"INSERT INTO parametros_email (AssuntoPedido, EmailBodyPedido) VALUES ('Pedido __NUMERO__', "
            u"'<h2>__TITULO__</h2> de __DATA_EMISSAO__ para __DESTINARIO_NOME__, por __EMITENTE_NOME__');");
        QFile file(pdf);
        if (file.open(QIODevice::WriteOnly))
            file.write("%PDF-1.4 pedido");
    }

    mail::OrderMailPresenter composer()
    {
        return {*db,
                messages,
                session,
                home.settings(),
                QStringLiteral("00000077"),
                [this](const QString &, printing::PrintModel model) {
                    pdfModels.append(model);
                    return pdf;
                }};
    }
    int recorded() { return db->scalar(u"SELECT count(*) FROM email").toInt(); }
    // Reads without a condition, which works while the fixture holds a single order.
    QString emailed() { return db->scalar(u"SELECT Emailed FROM movim").toString(); }
};

} // namespace

TEST(OrderMailTest, TheComposerOpensFilledAndTheSentMessageIsRecorded)
{
    OrderMailFixture f;
    ASSERT_FALSE(f.process.port().isEmpty());
    mail::OrderMailPresenter composer = f.composer();
    ASSERT_TRUE(composer.open());
    EXPECT_EQ(composer.to, "compras@padaria.com.br");
    // The sender's own address is offered as a copy, and its closing semicolon lets the user type
    // the next one straight after it.
    EXPECT_EQ(composer.cc, "vendas@teste.com.br;");
    EXPECT_EQ(composer.subject, "Pedido 000123");
    // __TITULO__ brings in the subject template as stored, so its number mark stays in the body
    // although the subject line has it replaced. The date 2026-12-10 is written day first.
    EXPECT_EQ(composer.html, "<h2>Pedido __NUMERO__</h2> de 10/12/2026 para Padaria Ouro, por Vesmarino");

    // The field now holds two addresses, loose spaces and an empty last piece. The envelope below
    // has three recipients in all, so the pieces are trimmed and the empty one is dropped.
    composer.cc += QStringLiteral(" jo@ab.com ; ");
    // No model has been remembered in a new fixture, and the PDF is ticked, so sending needs one
    // chosen.
    composer.model = printing::PrintModel::Modelo08;
    // The sending function is an argument, which lets the next test put a failing one in its
    // place.
    ASSERT_TRUE(composer.enviar(mail::sendOrderMail));
    EXPECT_EQ(f.pdfModels, QList{printing::PrintModel::Modelo08});
    EXPECT_EQ(f.messages.texts(), QStringList{"Mensagem Enviada."});
    const QStringList received = f.process.received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received.first().contains("X-Envelope-To: compras@padaria.com.br,vendas@teste.com.br,jo@ab.com\r\n"));
    EXPECT_TRUE(received.first().contains("filename=\"PED_1_000123.PDF\""));
    EXPECT_EQ(f.recorded(), 1);
    // The attachment path is stored with a space on each side, and the row is tied to both the
    // order and the customer.
    EXPECT_EQ(f.db->scalar(u"SELECT anexos || '|' || xref || '|' || CP FROM email").toString(),
              QString(" " + f.pdf + " |00000077|00002"));
    EXPECT_EQ(f.emailed(), "Sim");
}

TEST(OrderMailTest, NothingIsRecordedUnlessTheServerTookTheMessage)
{
    OrderMailFixture f;
    mail::OrderMailPresenter composer = f.composer();
    ASSERT_TRUE(composer.open());
    f.messages.clear();
    composer.attachPdf = false;
    composer.model = printing::PrintModel::Modelo07;
    // The replacement never contacts the server; any text it returns that is not empty counts as a
    // refusal and is shown as it is.
    EXPECT_FALSE(composer.enviar([](const mail::OrderMail &) {
        return QStringLiteral("SMTP ERROR: MailTo: 5.1.1\n550 5.1.1 Destinatario inexistente");
    }));
    EXPECT_EQ(f.messages.texts(), QStringList{"SMTP ERROR: MailTo: 5.1.1\n550 5.1.1 Destinatario inexistente"});
    EXPECT_EQ(f.recorded(), 0);
    EXPECT_EQ(f.emailed(), "Não");
    EXPECT_EQ(composer.subject, "Pedido 000123"); // the composer keeps its text

    // The checks before anything goes.
    f.messages.clear();
    composer.subject.clear();
    EXPECT_FALSE(composer.enviar(mail::sendOrderMail));
    // The subject is put back so that the next attempt gets past that check and reaches the
    // recipient, where blanks alone count as empty.
    composer.subject = QStringLiteral("Pedido 000123");
    composer.to = QStringLiteral("  ");
    EXPECT_FALSE(composer.enviar(mail::sendOrderMail));
    EXPECT_EQ(f.messages.texts(), (QStringList{"Email sem assunto.", "Preencha o campo para: (Destinatário)."}));
    EXPECT_TRUE(f.process.received().isEmpty());

    // Without a mailbox the composer does not open.
    f.db->execute(u"UPDATE usuarios SET User_Email_Senha = ''");
    f.messages.clear();
    // A new composer is needed because the mailbox is checked in open(), which the first one
    // passed while the password was still there.
    mail::OrderMailPresenter unconfigured = f.composer();
    EXPECT_FALSE(unconfigured.open());
    EXPECT_EQ(f.messages.texts(), QStringList{"e-mail ainda não configurado!"});
}

// The PDF's model is the user's choice: none chosen stops the message before
// the PDF is made; the chosen one is the PDF's, and both it and the PDF tick
// are there again for the next composer.
TEST(OrderMailTest, TheChosenModelIsRequiredMadeAndRemembered)
{
    OrderMailFixture f;
    mail::OrderMailPresenter composer = f.composer();
    ASSERT_TRUE(composer.open());
    EXPECT_EQ(composer.model, std::nullopt); // nothing remembered yet
    EXPECT_TRUE(composer.attachPdf);
    f.messages.clear();
    EXPECT_FALSE(composer.enviar(mail::sendOrderMail));
    EXPECT_EQ(f.messages.texts(), QStringList{"Selecione corretamente o modelo para exportar"});
    // Besides the message, the presenter tells which field was at fault; after a successful send
    // it goes back to None.
    EXPECT_EQ(composer.refusedField(), mail::OrderMailPresenter::Field::Model);
    EXPECT_TRUE(f.pdfModels.isEmpty());
    EXPECT_TRUE(f.process.received().isEmpty());
    EXPECT_EQ(f.recorded(), 0);

    composer.model = printing::PrintModel::Modelo10;
    ASSERT_TRUE(composer.enviar(mail::sendOrderMail));
    EXPECT_EQ(f.pdfModels, QList{printing::PrintModel::Modelo10});
    EXPECT_EQ(composer.refusedField(), mail::OrderMailPresenter::Field::None);

    // Unticked is the opposite of what a first composer shows, so finding it again in `next`
    // proves that the choice was stored and not just the default.
    composer.attachPdf = false;
    composer.rememberChoices();
    mail::OrderMailPresenter next = f.composer();
    ASSERT_TRUE(next.open());
    EXPECT_EQ(next.model, printing::PrintModel::Modelo10);
    EXPECT_FALSE(next.attachPdf);
}

// Each way a hostile address reaches the composer: typed in "Para" or "Cópia
// para", the customer's stored e-mail prefilled into "Para", the mailbox's own
// address. The box names it; no PDF is made, nothing is sent or recorded.
TEST(OrderMailTest, AHostileAddressIsRefusedByNameBeforeAnythingGoes)
{
    const struct {
        const char *where;
        QString customerEmail, to, cc, mailbox;
        // The address the box must name, which can be shorter than what was typed: in the "cc"
        // case it is the first piece of the list. An empty field in a case leaves what the fixture
        // or open() supplied. "Para" takes a single address, so the last case is refused as one
        // whole text and not split at its semicolon.
        QString refused;
    } cases[] = {
        {"to", {}, kForgedData, {}, {}, kForgedData},
        {"cc", {}, "compras@padaria.com.br", kHiddenCopy, {}, kHiddenRecipient},
        {"to, bare line feed", {}, kBccHeader, {}, {}, kBccHeader},
        {"the customer's e-mail", kBccHeader, {}, {}, {}, kBccHeader},
        {"the mailbox", {}, {}, {}, kBccHeader, kBccHeader},
        {"two in to",
         {},
         "compras@padaria.com.br;evil@attacker.com",
         {},
         {},
         "compras@padaria.com.br;evil@attacker.com"},
    };
    for (const auto &c : cases) {
        // Each case has its own database and server process, so the counts and empty lists below
        // speak for that case alone.
        OrderMailFixture f;
        ASSERT_FALSE(f.process.port().isEmpty());
        if (!c.customerEmail.isEmpty())
            f.db->execute(u"UPDATE cp SET email = ?", {c.customerEmail});
        if (!c.mailbox.isEmpty())
            f.db->execute(u"UPDATE usuarios SET User_Email = ?", {c.mailbox});
        // Created after the updates, because open() fills the fields from the stored customer and
        // mailbox.
        mail::OrderMailPresenter composer = f.composer();
        ASSERT_TRUE(composer.open()) << c.where;
        // With a model chosen, the missing-model check cannot be what stops the message.
        composer.model = printing::PrintModel::Modelo07;
        if (!c.to.isEmpty())
            composer.to = c.to;
        if (!c.cc.isEmpty())
            composer.cc = c.cc;
        f.messages.clear();
        EXPECT_FALSE(composer.enviar(mail::sendOrderMail)) << c.where;
        EXPECT_EQ(f.messages.texts(), QStringList{mail::addressProblem(c.refused)}) << c.where;
        // The address is shown in quotation marks. This also fails if addressProblem gives an
        // empty text, which the comparison above would accept on both sides.
        EXPECT_TRUE(f.messages.texts().join(u'\n').contains(u'"')) << c.where;
        EXPECT_TRUE(f.pdfModels.isEmpty()) << c.where;
        EXPECT_EQ(f.process.commands(), QStringList()) << c.where;
        EXPECT_EQ(f.process.received(), QStringList()) << c.where;
        EXPECT_EQ(f.recorded(), 0) << c.where;
        EXPECT_EQ(f.emailed(), "Não") << c.where;
    }
}
