/*
 * Exercises the credentials dialog and the force-update grid against a loopback server that the
 * whole class shares. Each test builds its own device, then a presenter over that device's data,
 * then the dialog over the presenter. Results are read from the device's session, its local
 * database and its recorded messages, not just from the widgets. The dialogs must be shown before
 * keys are sent, since the tests follow the focus from field to field.
 */
#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "store/maindatamodule.h"
#include "support/loopbackserver.h"
#include "support/qtestmain.h"
#include "support/testdevice.h"
#include "sync/cachecontrolpresenter.h"
#include "sync/credentialspresenter.h"
#include "sync/transfermodule.h"
#include "sync/ui/cachecontroldialog.h"
#include "sync/ui/credentialsdialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

using namespace fv;

namespace {

// A device with two cache-control rows already in place, so the grid has something to edit without
// a load. The counters start at 5 for _CLIENTES and 3 for _PRODUTOS, both different from 0, the
// value that asks for a reload.
struct Device : test::TestDevice {
    explicit Device(int port) : TestDevice(port)
    {
        data.db().execute(u"INSERT INTO controlecache VALUES ('_CLIENTES', '2026-12-01 08:00:00', 'cp', 5), "
                          u"('_PRODUTOS', '2026-12-01 08:00:00', 'produto', 3)");
    }
};

} // namespace

class SyncDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One server serves all the tests here, so what a test changes on it is seen by the ones that
    // run later. The local data is new in each test because each has its own Device.
    void initTestCase() { m_server = std::make_unique<test::LoopbackServer>(test::LoopbackServer::demoCompany()); }
    void cleanupTestCase() { m_server.reset(); }

    // A first access from the keyboard: type, Enter to the next field, Enter on "Definir Acesso".
    void credentialsFromTheKeyboard()
    {
        Device device(m_server->port());
        sync::CredentialsPresenter presenter(device.data, device.transfer);
        sync::ui::CredentialsDialog dialog(presenter);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Definição de Credenciais"));
        QCOMPARE(dialog.emailField()->placeholderText(), QStringLiteral("Insira seu e-mail"));
        QCOMPARE(dialog.currentPasswordField()->echoMode(), QLineEdit::Password);
        // Without a close button in the frame the user has to go through the dialog's own buttons,
        // where programMustEnd is settled.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));

        dialog.emailField()->setFocus();
        const QList<std::pair<QLineEdit *, QString>> typing = {{dialog.emailField(), "ana@vesmarino.com.br"},
                                                               {dialog.currentPasswordField(), "ana123"},
                                                               {dialog.newPasswordField(), "nova"},
                                                               {dialog.confirmationField(), "nova"}};
        // The list is in the order Return is expected to walk. Waiting for the focus before typing
        // proves that the previous Return moved it, and the Return in the last field has to end on
        // the define button.
        for (const auto &[field, text] : typing) {
            QTRY_VERIFY(field->hasFocus());
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
        }
        QTRY_VERIFY(dialog.defineButton()->hasFocus());
        QTest::keyClick(dialog.defineButton(), Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(device.messages.texts(), QStringList{"OK. Cadastro do Vendedor Atualizado!"});
        // Once the access is defined a salesperson is set in the session, so the program may go
        // on.
        QVERIFY(!dialog.programMustEnd());
        QCOMPARE(device.data.session().vendedorAtual, QStringLiteral("001"));
    }

    void refusalKeepsTheDialogWithTheFocusOnTheField()
    {
        Device device(m_server->port());
        sync::CredentialsPresenter presenter(device.data, device.transfer);
        sync::ui::CredentialsDialog dialog(presenter);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The passwords are left empty on purpose: the current one is the first thing missed, and
        // the focus goes there.
        QTest::keyClicks(dialog.emailField(), "ana@vesmarino.com.br");
        QTest::mouseClick(dialog.defineButton(), Qt::LeftButton);
        QCOMPARE(device.messages.texts(), QStringList{"A Senha deve ser informada!"});
        QVERIFY(dialog.isVisible());
        QTRY_VERIFY(dialog.currentPasswordField()->hasFocus());

        QTest::mouseClick(dialog.quitButton(), Qt::LeftButton); // no salesperson: the program must end
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.programMustEnd());
        QCOMPARE(device.data.session().saidaForcada, kForcedExit);
    }

    // The force-update grid: type a counter, OK raises only that table's reload flag.
    void forceUpdateEditsACounter()
    {
        Device device(m_server->port());
        sync::CacheControlPresenter presenter(device.data);
        sync::ui::CacheControlDialog dialog(presenter);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Forçar atualização..."));
        QTableView *grid = dialog.grid();
        const int produtos = presenter.rowOf("_PRODUTOS");
        // Column 2 holds the counter. The row is asked of the presenter so that the test does not
        // depend on the grid's sorting.
        grid->setCurrentIndex(grid->model()->index(produtos, 2));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        // The spin box exists just while the cell is being edited, which is why it is looked up
        // after F2. Selecting its text makes "0" replace the 3.
        auto *spin = grid->findChild<QSpinBox *>();
        QVERIFY(spin);
        spin->selectAll();
        QTest::keyClicks(spin, "0");
        // Read before OK and with the editor still open: the typed counter is already stored by
        // then.
        QCOMPARE(device.data.db().scalar(u"SELECT ID FROM controlecache WHERE Tabela = '_PRODUTOS'").toInt(), 0);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // OK turns the counter of 0 into the session's reload flag. _CLIENTES still has its 5, so
        // its flag stays down.
        QVERIFY(device.data.session().forcaProdutos);
        QVERIFY(!device.data.session().forcaClientes);
    }

private:
    std::unique_ptr<test::LoopbackServer> m_server;
};

FV_QTEST_MAIN(SyncDialogsTest)
#include "syncdialogs_test.moc"
