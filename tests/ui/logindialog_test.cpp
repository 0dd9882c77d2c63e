/*
 * Drives the login dialog with simulated keys and clicks, then checks the widgets, the presenter
 * behind them and what reached the disk. Each test builds a Fixture, which seeds the program
 * folder if asked, initialises a presenter over it and shows a dialog bound to that presenter.
 * Messages go to a scripted service, so a refused login is read back as text instead of stopping
 * the test in a box.
 */
#include "common/scriptedmessageservice.h"
#include "shell/loginpresenter.h"
#include "shell/ui/logindialog.h"
#include "store/passwords.h"
#include "support/qtestmain.h"
#include "support/testhome.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace fv;

namespace {
// A login dialog over a program folder that is empty or holds one user "ana"/"abc".
struct Fixture {
    enum class Database { Empty, WithUser };

    // Members are destroyed in reverse order, so the dialog goes before the presenter it was built
    // on, and the presenter before the messages and the folder it was given.
    test::TestHome home;
    ScriptedMessageService messages;
    std::unique_ptr<shell::LoginPresenter> presenter;
    std::unique_ptr<shell::ui::LoginDialog> dialog;

    explicit Fixture(Database database)
    {
        // The user has to be in the database before initialize() runs below.
        if (database == Database::WithUser)
            home.seedCompanyAndUser("ana", store::hashPassword("abc"));
        presenter = std::make_unique<shell::LoginPresenter>(home.settings(), home.paths(), messages);
        // QVERIFY would only return from this constructor and let the test go on with no dialog,
        // so a failure here aborts the run.
        if (!presenter->initialize())
            qFatal("login not initialised");
        dialog = std::make_unique<shell::ui::LoginDialog>(*presenter);
        dialog->show();
    }
};
} // namespace

class LoginDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyDatabaseShowsDisabledPrefilledFields()
    {
        Fixture f(Fixture::Database::Empty);
        shell::ui::LoginDialog &dialog = *f.dialog;
        QVERIFY(!dialog.companyCombo()->isEnabled());
        QVERIFY(!dialog.userEdit()->isEnabled());
        QVERIFY(!dialog.passwordEdit()->isEnabled());
        QCOMPARE(dialog.userEdit()->text(), QStringLiteral("Brelvano"));
        QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        QVERIFY(!dialog.passwordEdit()->text().isEmpty());
        // The disabled fields need no typing: the prefilled values are accepted as they stand.
        QTest::mouseClick(dialog.connectButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void typedCredentialsLogInFromTheKeyboard()
    {
        Fixture f(Fixture::Database::WithUser);
        shell::ui::LoginDialog &dialog = *f.dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Conectar ao Servidor de dados"));
        QCOMPARE(dialog.companyCombo()->count(), 2);
        QCOMPARE(dialog.companyCombo()->currentText(), QStringLiteral("010-00 - VESMARINO LTDA"));
        // The two trailing blanks are dropped, and the message shows the name in capitals although
        // the edit keeps "ana". The password does respect case: "ABC" does not match the hash of
        // "abc".
        QTest::keyClicks(dialog.userEdit(), "ana  ");
        QTest::keyClicks(dialog.passwordEdit(), "ABC");
        QTest::keyClick(dialog.passwordEdit(), Qt::Key_Return); // "Conectar" is the default button
        QCOMPARE(f.messages.texts(), QStringList{"Senha incorreta para o Usuário ANA."});
        QCOMPARE(dialog.userEdit()->text(), QStringLiteral("ana")); // trimmed back into the edit
        QVERIFY(dialog.isVisible());

        // Only the password is typed again; the user edit still holds the trimmed "ana" from the
        // refused attempt.
        dialog.passwordEdit()->clear();
        QTest::keyClicks(dialog.passwordEdit(), "abc");
        QTest::mouseClick(dialog.connectButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.home.connectionValue("usuario"), QStringLiteral("ana"));
        // The stored code is the first part of the company's shown text, "010" out of "010-00".
        QCOMPARE(f.home.connectionValue("codigo"), QStringLiteral("010"));
    }

    void escapeEndsTheProgram()
    {
        Fixture f(Fixture::Database::WithUser);
        QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!f.presenter->accepted());
        // A cancelled login is finished without being accepted, so both flags are needed to tell
        // it from a successful one.
        QVERIFY(f.presenter->isFinished());
    }

    void serverPanelButtonsFollowTheListState()
    {
        Fixture f(Fixture::Database::Empty);
        shell::ui::LoginDialog &dialog = *f.dialog;
        dialog.showServerPanel();
        // The panel's widgets are found by object name, so renaming one makes findChild return
        // null here.
        auto *add = dialog.findChild<QAbstractButton *>("spbtnvoltar");
        QCOMPARE(add->text(), QStringLiteral("+"));
        QCOMPARE(add->toolTip(), QStringLiteral("Add novo Servidor"));
        QTest::mouseClick(add, Qt::LeftButton);
        // Adding stays off while the new entry is unsaved, and the save below turns it on again.
        QVERIFY(!add->isEnabled());
        QTest::keyClicks(dialog.findChild<QLineEdit *>("edtservidor"), "10.0.0.9");
        // The typed address is already in the presenter's current entry before anything is saved.
        QCOMPARE(f.presenter->servers().current()->ipNome, QStringLiteral("10.0.0.9"));
        auto *save = dialog.findChild<QPushButton *>("BtnSalvar");
        QCOMPARE(save->text(), QStringLiteral("Salvar"));
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(add->isEnabled());
        QVERIFY(QFile::exists(f.home.paths().serverListFile()));
    }
};

FV_QTEST_MAIN(LoginDialogTest)
#include "logindialog_test.moc"
