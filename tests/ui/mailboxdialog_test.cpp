/*
 * Fills in the mailbox dialog, tries the settings over SMTP and checks what is said and what is
 * stored in the user's row. Both tests put one user in a temporary database, load a presenter for
 * that login and open the dialog on it. The first uses a port with no listener and covers keyboard
 * order, refused addresses and storing; the second talks to a separate server process and watches
 * the window while a message is being sent.
 */
#include "common/scriptedmessageservice.h"
#include "mail/mailbox.h"
#include "mail/ui/mailboxdialog.h"
#include "store/database.h"
#include "support/qtestmain.h"
#include "support/smtpserverprocess.h"
#include "support/testhome.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace fv;

class MailboxDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theMailboxIsTypedFromTheKeyboardTriedAndStored()
    {
        test::TestHome home;
        const std::unique_ptr<store::Database> db = home.createDatabaseWithTables({"usuarios"});
        // The row holds the login in small letters while the presenter gets it in capitals, so the
        // final read also shows that the settings reached this row in spite of the difference.
        db->execute(u"INSERT INTO usuarios (login) VALUES ('bruno@vesmarino.com.br')");
        ScriptedMessageService messages;
        mail::MailboxPresenter presenter(*db, messages, home.settings(), QStringLiteral("BRUNO@VESMARINO.COM.BR"));
        presenter.load();
        mail::ui::MailboxDialog dialog(presenter);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);

        // A port nobody answers on: "Testar" names the step that failed.
        QTcpServer closed;
        // Listening without naming a port lets the system pick a free one. Closing the socket then
        // leaves a number on which a connection fails at once, with no fixed port to clash with
        // another program.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString port = QString::number(closed.serverPort());
        closed.close();
        dialog.serverEdit()->setFocus();
        QTest::keyClicks(dialog.serverEdit(), "127.0.0.1:" + port);
        // Return moves to the next field here instead of pressing a default button, as the focus
        // checks after each field show.
        QTest::keyClick(dialog.serverEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dialog.emailEdit());
        QTest::keyClicks(dialog.emailEdit(), "vendas@teste.com.br");
        QTest::keyClick(dialog.emailEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dialog.passwordEdit());
        QTest::keyClicks(dialog.passwordEdit(), "segredo");
        // The entry is found by its enum value, so neither the order nor the captions of the list
        // matter.
        dialog.securityCombo()->setCurrentIndex(dialog.securityCombo()->findData(int(mail::SmtpSecurity::Plain)));
        dialog.testButton()->click();
        // No waiting is needed: click() comes back only after the attempt has ended and its
        // message was given.
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.texts().first().startsWith("SMTP ERROR: Login: "), qPrintable(messages.texts().first()));
        QVERIFY(!messages.texts().first().contains("segredo")); // the password is never shown

        // An address that is not one mailbox is named, neither tried nor stored, and its field takes the focus.
        const QString typed = dialog.emailEdit()->text();
        for (QPushButton *button : {dialog.testButton(), dialog.okButton()}) {
            // The line break is set directly into the edit, and the expected message shows it as a
            // visible backslash and n.
            dialog.emailEdit()->setText(QStringLiteral("vendas@teste.com.br\nBcc: evil@attacker.com"));
            // The focus is moved away first; otherwise finding it in the address field afterwards
            // would prove nothing.
            dialog.serverEdit()->setFocus();
            messages.clear();
            button->click();
            QCOMPARE(messages.texts(),
                     QStringList{"O endereço de e-mail \"vendas@teste.com.br\\nBcc: evil@attacker.com\" "
                                 "contém caracteres de controle."});
            QVERIFY(dialog.isVisible());
            QTRY_VERIFY(dialog.emailEdit()->hasFocus());
        }
        // The stored address is still empty after both buttons, so OK wrote nothing either.
        QVERIFY(mail::readMailbox(*db, home.settings(), QStringLiteral("bruno@vesmarino.com.br")).email.isEmpty());
        // The valid address goes back in, or the OK below would be refused like the last one.
        dialog.emailEdit()->setText(typed);

        messages.clear();
        // OK stores without trying the connection: the port still has no listener, yet the
        // settings are accepted.
        dialog.okButton()->click();
        QCOMPARE(messages.texts(), QStringList{"OK. Cadastro do Vendedor Atualizado!"});
        QVERIFY(!dialog.isVisible());
        const mail::Mailbox stored = mail::readMailbox(*db, home.settings(), QStringLiteral("bruno@vesmarino.com.br"));
        QCOMPARE(stored.server, "127.0.0.1:" + port);
        QCOMPARE(stored.email, QStringLiteral("vendas@teste.com.br"));
        QCOMPARE(stored.password, QStringLiteral("segredo"));
        QCOMPARE(stored.security, mail::SmtpSecurity::Plain);
    }

    // "Testar" against a real SMTP server: the conversation runs aside while
    // the window keeps answering (with "Testar" off meanwhile), and its end is
    // said either way.
    void testarRunsAsideAndSaysHowItEnded()
    {
        test::SmtpServerProcess server(QStringLiteral("plain"));
        QVERIFY(!server.port().isEmpty());
        test::TestHome home;
        const std::unique_ptr<store::Database> db = home.createDatabaseWithTables({"usuarios"});
        db->execute(u"INSERT INTO usuarios (login) VALUES ('ana')");
        ScriptedMessageService messages;
        mail::MailboxPresenter presenter(*db, messages, home.settings(), QStringLiteral("ANA"));
        presenter.load();
        mail::ui::MailboxDialog dialog(presenter);
        dialog.show();
        dialog.serverEdit()->setText("127.0.0.1:" + server.port());
        dialog.emailEdit()->setText(QStringLiteral("vendas@teste.com.br"));
        dialog.securityCombo()->setCurrentIndex(dialog.securityCombo()->findData(int(mail::SmtpSecurity::Plain)));

        const struct {
            const char *password;
            QString said;
            // The server's total so far, not the number for this case: the first case delivers one
            // message, and the refused login adds none, so it stays 1.
            int received;
        } cases[] = {
            {"segredo", QStringLiteral("Mensagem Enviada."), 1},
            {"errada", QStringLiteral("SMTP ERROR: Login: 5.7.8\n535 5.7.8 Authentication credentials invalid"), 1},
        };
        for (const auto &c : cases) {
            dialog.passwordEdit()->setText(QString::fromLatin1(c.password));
            messages.clear();
            bool answeredWhileSending = false;
            bool testOffWhileSending = false;
            // The timer can fire before the checks below only if click() keeps the event loop
            // turning while it sends. If it blocked the window, both flags would still be false
            // when it returned.
            QTimer::singleShot(0, &dialog, [&] {
                // The override cursor shows that the sending is still under way when this runs.
                answeredWhileSending = QApplication::overrideCursor() != nullptr;
                testOffWhileSending = !dialog.testButton()->isEnabled();
            });
            dialog.testButton()->click();
            QVERIFY2(answeredWhileSending, c.password);
            QVERIFY2(testOffWhileSending, c.password);
            // The button is on again after a failure as well as after a success, so another try is
            // possible.
            QVERIFY(dialog.testButton()->isEnabled());
            QCOMPARE(messages.texts(), QStringList{c.said});
            QCOMPARE(server.received().size(), c.received);
            QVERIFY(dialog.isVisible());
        }
        // The trial message is addressed to the mailbox's own address, the one typed as sender.
        QVERIFY(server.received().first().contains("X-Envelope-To: vendas@teste.com.br\r\n"));
    }
};

FV_QTEST_MAIN(MailboxDialogTest)
#include "mailboxdialog_test.moc"
