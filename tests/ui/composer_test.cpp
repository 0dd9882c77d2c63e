#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "mail/mailbox.h"
#include "mail/ordermailpresenter.h"
#include "mail/ui/composerdialog.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/qtestmain.h"
#include "support/testhome.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>

using namespace fv;

class ComposerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The mailbox points at a port nobody answers on: the composer opens
    // filled, says why the message did not go, records nothing and stays open.
    void aMessageTheServerDidNotTakeKeepsTheComposerOpen()
    {
        test::TestHome home;
        const std::unique_ptr<store::Database> db = home.createDatabaseWithTables(
            {"usuarios", "movim", "cp", "empresas", "parametros", "parametros_email", "email"});
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString port = QString::number(closed.serverPort());
        closed.close();
        db->execute(u"INSERT INTO usuarios (login, User_Email, User_Email_Senha, User_Email_Servidor) VALUES "
                    u"('ana', 'vendas@teste.com.br', 'segredo', ?)",
                    {QString(QStringLiteral("127.0.0.1:") + port)});
        home.settings().setText(mail::securityKey(QStringLiteral("ANA")), QStringLiteral("plain"));
        db->executeScript(u"INSERT INTO cp (codigo, nome, email, datacadastro) VALUES ('00002', 'Padaria Ouro', "
                          u"'compras@padaria.com.br', '');"
                          u"INSERT INTO movim (xref, CP, NFiscal, Emissao, EntradaSaida, DataLancamento, DataAlteracao, "
                          u"Hora) VALUES ('00000077', '00002', '000123', '2026-12-10', '', '', '', '');"
                          u"INSERT INTO parametros_email (AssuntoPedido, EmailBodyPedido) VALUES "
                          u"('Pedido __NUMERO__', '<p>Segue o pedido.</p>');");
        SessionSettings session;
        session.usuarioAtual = "ANA";
        ScriptedMessageService messages;
        mail::OrderMailPresenter presenter(*db, messages, session, home.settings(), QStringLiteral("00000077"), {});
        QVERIFY(presenter.open());
        mail::ui::ComposerDialog composer(presenter, home.settings());
        composer.show();
        QCOMPARE(composer.toEdit()->text(), QStringLiteral("compras@padaria.com.br"));
        QCOMPARE(composer.ccEdit()->text(), QStringLiteral("vendas@teste.com.br;"));
        QCOMPARE(composer.subjectEdit()->text(), QStringLiteral("Pedido 000123"));
        QVERIFY(composer.bodyEdit()->toPlainText().contains("Segue o pedido."));

        composer.subjectEdit()->clear();
        QTest::keyClicks(composer.subjectEdit(), "Pedido 000123 revisado");
        composer.bodyEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(composer.bodyEdit(), " Obrigado.");
        composer.pdfBox()->setChecked(false);
        composer.sendButton()->click();
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.texts().first().startsWith("SMTP ERROR: Login: "), qPrintable(messages.texts().first()));
        QVERIFY(composer.isVisible());
        QCOMPARE(composer.subjectEdit()->text(), QStringLiteral("Pedido 000123 revisado"));
        QVERIFY(composer.sendButton()->isEnabled());
        QCOMPARE(db->scalar(u"SELECT count(*) FROM email").toInt(), 0);
        QCOMPARE(presenter.html.contains("Obrigado."), true); // what was sent is what was typed

        // An address that is not one mailbox is named and its field takes the focus to be corrected.
        composer.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&composer));
        for (auto [field, hostile] : {std::pair{composer.ccEdit(), QStringLiteral("c1@x.com, evil@attacker.com")},
                                      {composer.toEdit(), QStringLiteral("v@x.com\nBcc: evil@attacker.com")}}) {
            composer.subjectEdit()->setFocus();
            field->setText(hostile);
            messages.clear();
            composer.sendButton()->click();
            QCOMPARE(messages.texts().size(), 1);
            QVERIFY2(messages.texts().first().startsWith(QStringLiteral("O endereço de e-mail \"")),
                     qPrintable(messages.texts().first()));
            QTRY_VERIFY(field->hasFocus());
            QVERIFY(composer.isVisible());
        }
    }
};

FV_QTEST_MAIN(ComposerTest)
#include "composer_test.moc"
