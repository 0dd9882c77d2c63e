#include "common/scriptedmessageservice.h"
#include "shell/loginpresenter.h"
#include "shell/ui/logindialog.h"
#include "store/passwords.h"
#include "support/testhome.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace fv;

class LoginDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyDatabaseShowsDisabledPrefilledFields()
    {
        test::TestHome home;
        ScriptedMessageService messages;
        shell::LoginPresenter presenter(home.settings(), home.paths(), messages);
        QVERIFY(presenter.initialize());
        shell::ui::LoginDialog dialog(presenter);
        dialog.show();
        QVERIFY(!dialog.companyCombo()->isEnabled());
        QVERIFY(!dialog.userEdit()->isEnabled());
        QVERIFY(!dialog.passwordEdit()->isEnabled());
        QCOMPARE(dialog.userEdit()->text(), QStringLiteral("Brelvano"));
        QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        QVERIFY(!dialog.passwordEdit()->text().isEmpty());
        QTest::mouseClick(dialog.connectButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void typedCredentialsLogInFromTheKeyboard()
    {
        test::TestHome home;
        home.seedCompanyAndUser("ana", store::hashPassword("abc"));
        ScriptedMessageService messages;
        shell::LoginPresenter presenter(home.settings(), home.paths(), messages);
        QVERIFY(presenter.initialize());
        shell::ui::LoginDialog dialog(presenter);
        dialog.show();
        QCOMPARE(dialog.companyCombo()->count(), 2);
        QCOMPARE(dialog.companyCombo()->currentText(), QStringLiteral("010-00 - VESMARINO LTDA"));
        QTest::keyClicks(dialog.userEdit(), "ana  ");
        QTest::keyClicks(dialog.passwordEdit(), "ABC");
        QTest::keyClick(dialog.passwordEdit(), Qt::Key_Return); // "Conectar" is the default button
        QCOMPARE(messages.texts(), QStringList{"Senha incorreta para o Usuário ANA."});
        QCOMPARE(dialog.userEdit()->text(), QStringLiteral("ana")); // trimmed back into the edit
        QVERIFY(dialog.isVisible());

        dialog.passwordEdit()->clear();
        QTest::keyClicks(dialog.passwordEdit(), "abc");
        QTest::mouseClick(dialog.connectButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(home.connectionValue("usuario"), QStringLiteral("ana"));
        QCOMPARE(home.connectionValue("codigo"), QStringLiteral("010"));
    }

    void escapeEndsTheProgram()
    {
        test::TestHome home;
        home.seedCompanyAndUser("ana", store::hashPassword("abc"));
        ScriptedMessageService messages;
        shell::LoginPresenter presenter(home.settings(), home.paths(), messages);
        QVERIFY(presenter.initialize());
        shell::ui::LoginDialog dialog(presenter);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!presenter.accepted());
        QVERIFY(presenter.isFinished());
    }

    void serverPanelButtonsFollowTheListState()
    {
        test::TestHome home;
        ScriptedMessageService messages;
        shell::LoginPresenter presenter(home.settings(), home.paths(), messages);
        QVERIFY(presenter.initialize());
        shell::ui::LoginDialog dialog(presenter);
        dialog.showServerPanel();
        dialog.show();
        auto *add = dialog.findChild<QAbstractButton *>("spbtnvoltar");
        QCOMPARE(add->text(), QStringLiteral("+"));
        QCOMPARE(add->toolTip(), QStringLiteral("Add novo Servidor"));
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(!add->isEnabled());
        QTest::keyClicks(dialog.findChild<QLineEdit *>("edtservidor"), "10.0.0.9");
        QCOMPARE(presenter.servers().current()->ipNome, QStringLiteral("10.0.0.9"));
        auto *save = dialog.findChild<QPushButton *>("BtnSalvar");
        QCOMPARE(save->text(), QStringLiteral("Salvar"));
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(add->isEnabled());
        QVERIFY(QFile::exists(home.paths().serverListFile()));
    }
};

QTEST_MAIN(LoginDialogTest)
#include "logindialog_test.moc"
