#include "common/scriptedmessageservice.h"
#include "mail/mailbox.h"
#include "mail/mailtext.h"
#include "mail/mimemessage.h"
#include "store/database.h"
#include "support/testhome.h"
#include "support/warninglog.h"

#include <gtest/gtest.h>

using namespace fv::mail;

TEST(MailText, EveryNonBlankPieceBetweenSemicolonsIsACopy)
{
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
    OrderMailValues values{"10/12/2026", "000123", "Vesmarino", "11.222.333/0001-81", "06.123",
                           "Padaria Ouro", "12.345.678/0001-95"};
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
    const QByteArray plain = encodeMessage(message).data;
    EXPECT_TRUE(plain.startsWith("From: vendas@teste.com.br\r\n")); // no display name: the address alone
    EXPECT_TRUE(plain.contains("\r\nReply-To: vendas@teste.com.br\r\n"));
    EXPECT_TRUE(plain.contains("\r\nSubject: Teste e-mail\r\n"));
    EXPECT_FALSE(plain.contains("Disposition-Notification-To"));
    for (const QByteArray &line : plain.split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.endsWith('\r')) << line.toStdString();

    message.fromName = "Nome Remetente";
    message.readReceipt = true;
    const QByteArray named = encodeMessage(message).data;
    EXPECT_TRUE(named.startsWith("From: Nome Remetente <vendas@teste.com.br>\r\n"));
    EXPECT_TRUE(named.contains("\r\nDisposition-Notification-To: vendas@teste.com.br\r\n"));

    message.attachments = {"/nao/existe/PED_1_1.PDF"};
    const EncodedMessage missing = encodeMessage(message);
    EXPECT_TRUE(missing.data.isEmpty());
    EXPECT_EQ(missing.unreadable, "/nao/existe/PED_1_1.PDF");
}

// "OK" on a file that cannot take the mailbox: the user's words in the box, the
// engine's in the log, and the settings left as they were.
TEST(MailboxPresenter, AMailboxTheFileRefusesIsReportedInTheUsersWords)
{
    fv::test::TestHome home;
    const std::unique_ptr<fv::store::Database> db = home.createDatabaseWithTables({"usuarios"});
    db->execute(u"INSERT INTO usuarios (login) VALUES ('bruno@vesmarino.com.br')");
    db->execute(u"CREATE TRIGGER cheio BEFORE UPDATE ON usuarios BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    fv::ScriptedMessageService messages;
    MailboxPresenter presenter(*db, messages, home.settings(), QStringLiteral("bruno@vesmarino.com.br"));
    presenter.load();
    fv::test::WarningLog log;
    EXPECT_FALSE(presenter.ok());
    EXPECT_EQ(messages.texts(), QStringList{"O Cadastro do Vendedor não pôde ser atualizado!"});
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"disco cheio"));
}
