/*
 * Takes an order's mail from the filled composer to the mail server, once with nobody listening
 * and once with a server process that records what it receives. The Fixture stores the mailbox,
 * customer, order and templates, and presenter() builds the object that a composer is opened on. A
 * presenter has to be opened before its composer is built, because the fields are filled from it.
 * The tests then type and press buttons as a user would, and check the messages, the stored mail
 * records and what the server received.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "mail/mailbox.h"
#include "mail/ordermailpresenter.h"
#include "mail/ui/composerdialog.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/qtestmain.h"
#include "support/smtpserverprocess.h"
#include "support/testhome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>

using namespace fv;

namespace {

// Order 00000077 (number 000123) of Padaria Ouro with its templates, and
// Ana's mailbox on the given port of this machine, without encryption.
struct Fixture {
    test::TestHome home;
    // Only the tables these tests need are created. `home` has to stay above, since the database
    // lies in its folder.
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(
        {"usuarios", "movim", "cp", "empresas", "parametros", "parametros_email", "email"});
    SessionSettings session;
    ScriptedMessageService messages;

    explicit Fixture(const QString &port)
    {
        db->execute(u"INSERT INTO usuarios (login, User_Email, User_Email_Senha, User_Email_Servidor) VALUES "
                    u"('ana', 'vendas@teste.com.br', 'segredo', ?)",
                    {QString(QStringLiteral("127.0.0.1:") + port)});
        home.settings().setText(mail::securityKey(QStringLiteral("ANA")), QStringLiteral("plain"));
        db->executeScript(
            u"INSERT INTO cp (codigo, nome, email, datacadastro) VALUES ('00002', 'Padaria Ouro', "
            u"'compras@padaria.com.br', '');"
            u"INSERT INTO movim (xref, CP, NFiscal, Emissao, EntradaSaida, DataLancamento, DataAlteracao, "
            u"Hora) VALUES ('00000077', '00002', '000123', '2026-12-10', '', '', '', '');"
            u"INSERT INTO parametros_email (AssuntoPedido, EmailBodyPedido) VALUES "
            u"('Pedido __NUMERO__', '<p>Segue o pedido.</p>');");
        // The session holds the login in capitals while the table has it in small letters. The
        // mailbox must be found all the same.
        session.usuarioAtual = "ANA";
    }

    // Without an export function the presenter serves only messages that carry no PDF.
    mail::OrderMailPresenter presenter(mail::OrderMailPresenter::PdfExport pdf = {})
    {
        return {*db, messages, session, home.settings(), QStringLiteral("00000077"), std::move(pdf)};
    }
};

} // namespace

class ComposerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The mailbox points at a port nobody answers on: the composer opens
    // filled, says why the message did not go, records nothing and stays open.
    void aMessageTheServerDidNotTakeKeepsTheComposerOpen()
    {
        QTcpServer closed;
        // Listening for a moment makes the system pick a free port. Once it is closed, a
        // connection to that port is refused at once instead of waiting for a timeout.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString port = QString::number(closed.serverPort());
        closed.close();
        Fixture f(port);
        ScriptedMessageService &messages = f.messages;
        const std::unique_ptr<store::Database> &db = f.db;
        mail::OrderMailPresenter presenter = f.presenter();
        QVERIFY(presenter.open());
        mail::ui::ComposerDialog composer(presenter);
        composer.show();
        QCOMPARE(composer.toEdit()->text(), QStringLiteral("compras@padaria.com.br"));
        // The sender's own address is put in copy, with a separator behind it so that another can
        // be added. The subject below is the template with __NUMERO__ replaced by 000123.
        QCOMPARE(composer.ccEdit()->text(), QStringLiteral("vendas@teste.com.br;"));
        QCOMPARE(composer.subjectEdit()->text(), QStringLiteral("Pedido 000123"));
        QVERIFY(composer.bodyEdit()->toPlainText().contains("Segue o pedido."));

        composer.subjectEdit()->clear();
        QTest::keyClicks(composer.subjectEdit(), "Pedido 000123 revisado");
        composer.bodyEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(composer.bodyEdit(), " Obrigado.");
        // This presenter has no export function, so the PDF is switched off. A model is chosen as
        // well, so that the connection is the only thing left to fail.
        composer.pdfBox()->setChecked(false);
        composer.modelCombo()->setCurrentIndex(0);
        composer.sendButton()->click();
        QCOMPARE(messages.texts().size(), 1);
        // Only the beginning is compared, because the rest of the text depends on the connection
        // error.
        QVERIFY2(messages.texts().first().startsWith("SMTP ERROR: Login: "), qPrintable(messages.texts().first()));
        QVERIFY(composer.isVisible());
        QCOMPARE(composer.subjectEdit()->text(), QStringLiteral("Pedido 000123 revisado"));
        QVERIFY(composer.sendButton()->isEnabled());
        QCOMPARE(db->scalar(u"SELECT count(*) FROM email").toInt(), 0);
        QCOMPARE(presenter.html.contains("Obrigado."), true); // what was sent is what was typed

        // An address that is not one mailbox is named and its field takes the focus to be corrected.
        composer.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&composer));
        // One text holds two addresses and the other a line break. The copy field keeps its bad
        // text in the second round, so the focus on the recipient field also shows that the
        // recipient is checked first.
        for (auto [field, hostile] : {std::pair{composer.ccEdit(), QStringLiteral("c1@x.com, evil@attacker.com")},
                                      {composer.toEdit(), QStringLiteral("v@x.com\nBcc: evil@attacker.com")}}) {
            // The focus starts in a field that is in order, so finding it in the bad one proves
            // that it was moved.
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

    // The PDF's model is picked from the keyboard out of the program's four;
    // none picked stops "Enviar" (Alt+E, typing nothing into the field) on the
    // list, the picked one makes the attached PDF, and the next composer shows
    // it again. Alt+M reaches the list from any field.
    void theModelIsPickedRequiredAndRemembered()
    {
        test::SmtpServerProcess server(QStringLiteral("plain"));
        QVERIFY(!server.port().isEmpty());
        Fixture f(server.port());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("PED_1_000123.PDF"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 pedido");
        // Closing writes the content out, so that the whole file is there when the message
        // attaches it.
        file.close();
        // Records the model of each export. An empty list shows that no PDF was made, and a single
        // entry that it was made once.
        QList<printing::PrintModel> asked;
        const auto exportPdf = [&](const QString &, printing::PrintModel model) {
            asked.append(model);
            return pdf;
        };
        {
            // This block ends the first presenter and composer before the next are built, so the
            // model can only come back from what was stored.
            mail::OrderMailPresenter presenter = f.presenter(exportPdf);
            QVERIFY(presenter.open());
            mail::ui::ComposerDialog composer(presenter);
            composer.show();
            QApplication::setActiveWindow(&composer);
            QVERIFY(QTest::qWaitForWindowActive(&composer));
            QComboBox *models = composer.modelCombo();
            QStringList captions;
            for (int i = 0; i < models->count(); ++i)
                captions.append(models->itemText(i));
            QCOMPARE(captions, (QStringList{"Modelo 07 - Modelo Novo", "Modelo 08 - Modelo Novo - Qtde de Peças",
                                            "Modelo 09 - Modelo Novo - Totais com Impostos",
                                            "Modelo 10 - Modelo Novo - Alterações da Expedição"}));
            QCOMPARE(models->currentIndex(), -1);

            composer.subjectEdit()->setFocus();
            const QString subject = composer.subjectEdit()->text();
            QTest::keyClick(composer.subjectEdit(), Qt::Key_E, Qt::AltModifier);
            // A button's letter presses it as a click would, a moment later.
            QTRY_COMPARE(f.messages.texts(), QStringList{"Selecione corretamente o modelo para exportar"});
            // The shortcut's letter must not have been typed into the field it was pressed in.
            QCOMPARE(composer.subjectEdit()->text(), subject);
            QTRY_VERIFY(models->hasFocus());
            composer.toEdit()->setFocus();
            QTest::keyClick(composer.toEdit(), Qt::Key_M, Qt::AltModifier);
            QTRY_VERIFY(models->hasFocus());
            QVERIFY(composer.isVisible());
            // Without a model the sending stops before anything is exported or reaches the server.
            QVERIFY(asked.isEmpty());
            QCOMPARE(server.received().size(), 0);

            // With nothing selected (-1), the first Down picks entry 0, Modelo 07, and the second
            // entry 1, Modelo 08.
            QTest::keyClick(models, Qt::Key_Down);
            QTest::keyClick(models, Qt::Key_Down);
            QCOMPARE(models->currentText(), QStringLiteral("Modelo 08 - Modelo Novo - Qtde de Peças"));
            QVERIFY(composer.pdfBox()->isChecked());
            f.messages.clear();
            QTest::keyClick(models, Qt::Key_E, Qt::AltModifier);
            QTRY_COMPARE(f.messages.texts(), QStringList{"Mensagem Enviada."});
            QVERIFY(!composer.isVisible());
            QCOMPARE(asked, QList{printing::PrintModel::Modelo08});
            QCOMPARE(server.received().size(), 1);
            QVERIFY(server.received().first().contains("filename=\"PED_1_000123.PDF\""));
        }
        mail::OrderMailPresenter again = f.presenter(exportPdf);
        QVERIFY(again.open());
        mail::ui::ComposerDialog next(again);
        // The choice is there as soon as the composer is built, without showing it or touching the
        // list.
        QCOMPARE(next.modelCombo()->currentText(), QStringLiteral("Modelo 08 - Modelo Novo - Qtde de Peças"));
    }
};

FV_QTEST_MAIN(ComposerTest)
#include "composer_test.moc"
