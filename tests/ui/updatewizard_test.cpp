/*
 * Runs the update wizard against a local server through a full initial load, a cancel in the
 * middle and a cancel before the start. The start button hands the work to the presenter, which
 * runs it in the background and emits finished; the window closes itself afterwards. Tests must
 * therefore let the event loop run before they read the outcome, the log or the messages. Each
 * test has its own server and device, since one of them slows the server's replies.
 */
#include "appserver.h"
#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "store/maindatamodule.h"
#include "support/loopbackserver.h"
#include "support/testdevice.h"
#include "sync/ui/updatewizard.h"
#include "sync/updatewizardpresenter.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace fv;
using sync::UpdateMode;
using sync::UpdateOutcome;

namespace {

// A device bound to seller 002 on its first start.
struct Device : test::TestDevice {
    // Puts the session in the state of a known, active seller whose mandatory synchronisation is
    // still due. The first test checks that the load clears that last flag.
    explicit Device(int port) : TestDevice(port, 10000)
    {
        data.db().execute(u"UPDATE versao SET ID_Device = 'dispositivo-ui'");
        SessionSettings &session = data.session();
        session.vendedorAtual = "002";
        session.segmentosVendedor = "\"1\", \"2\"";
        session.vendedorAtivo = session.syncObrigatoriaAtiva = true;
    }
};

} // namespace

class UpdateWizardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Started anew for each test, so the delay set in the cancel test cannot slow down the others.
    void init() { m_server = std::make_unique<test::LoopbackServer>(test::LoopbackServer::demoCompany()); }
    void cleanup() { m_server.reset(); }

    // "Iniciar": the structure, then the initial load on a worker; the window closes when done.
    void initialLoadFromIniciar()
    {
        Device device(m_server->port());
        sync::UpdateWizardPresenter presenter(device.data, device.client, UpdateMode::CargaInicialCadastros);
        sync::ui::UpdateWizard wizard(presenter);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Atualiza Tabelas do Sistema"));
        QCOMPARE(wizard.startButton()->text(), QStringLiteral("Iniciar"));
        QCOMPARE(wizard.tableLabel()->text(), QStringLiteral("..."));
        QVERIFY(wizard.startButton()->hasFocus());

        // Connected before the start, so the signal cannot be missed.
        QSignalSpy finished(&presenter, &sync::UpdateWizardPresenter::finished);
        QTest::keyClick(wizard.startButton(), Qt::Key_Return);
        // These states are checked without running the event loop: the buttons are locked and the
        // session marked busy before the key press returns, which keeps a second start from
        // slipping in.
        QCOMPARE(wizard.startButton()->text(), QStringLiteral("Atualizando..."));
        QVERIFY(!wizard.startButton()->isEnabled());
        QVERIFY(!wizard.optionsButton()->isEnabled());
        QVERIFY(device.data.session().atualizacaoEmCurso);
        // Waits up to 30 seconds while handling events. The load needs the loop to report back, so
        // a plain sleep would not do.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(presenter.outcome(), UpdateOutcome::Completed);
        QTRY_VERIFY(!wizard.isVisible());

        const QString log = wizard.log()->toPlainText();
        // The structure check must come first in the log and succeed, before the tables are
        // loaded.
        QVERIFY(log.startsWith("Analiza estrutura das Tabelas...\nOK\n"));
        QVERIFY2(log.contains("Atualizando Tabela _CLIENTES ["), qPrintable(log));
        QCOMPARE(device.messages.texts(), QStringList{"Arquivos Atualizados."});
        QVERIFY(!device.data.session().syncObrigatoriaAtiva);
        QVERIFY(device.data.db().scalar(u"SELECT count(*) FROM cp").toInt() > 0);
        QVERIFY(device.data.empresa().has_value()); // shared rows read again after the load
        // The main connection holds the file again.
        device.data.db().execute(u"UPDATE versao SET Device_Nome = 'ui'");
    }

    // While a routine runs the window stays; "Cancelar" stops it between two steps.
    void cancelWhileRunningAndCloseRefused()
    {
        // Each table request is held back by 150 ms, so the load is still running when the test
        // tries to close and then cancel it.
        m_server->server().faults().set("TdmLookUps.GetTabela", {appserver::FaultPlan::Fault::Kind::Delay, 150});
        Device device(m_server->port());
        sync::UpdateWizardPresenter presenter(device.data, device.client, UpdateMode::CargaInicialCadastros);
        sync::ui::UpdateWizard wizard(presenter);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QSignalSpy finished(&presenter, &sync::UpdateWizardPresenter::finished);
        QTest::mouseClick(wizard.startButton(), Qt::LeftButton);
        // Waiting for the first step on the bar proves that the load is under way. Closing earlier
        // could test a different state.
        QTRY_VERIFY(wizard.overallBar()->value() >= 1); // the window paints progress meanwhile
        // The close request is ignored while the routine runs, so the window is still there for
        // the cancel that follows.
        wizard.close();
        QVERIFY(wizard.isVisible());
        QTest::mouseClick(wizard.cancelButton(), Qt::LeftButton);
        // Cancelling only asks the routine to stop. The caption changes at once, but the window
        // stays until finished arrives.
        QCOMPARE(wizard.cancelButton()->text(), QStringLiteral("Finalizando..."));
        QVERIFY(wizard.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(presenter.outcome(), UpdateOutcome::Cancelled);
        QCOMPARE(device.messages.texts(), QStringList{"Atualização cancelada pelo usuário."});
        QTRY_VERIFY(!wizard.isVisible());
        // After a cancelled load the import mark in the table reads S.
        QCOMPARE(device.data.db().scalar(u"SELECT ImportaCadastros FROM versao").toString(), QStringLiteral("S"));
    }

    void cancelBeforeIniciarClosesAtOnce()
    {
        Device device(m_server->port());
        sync::UpdateWizardPresenter presenter(device.data, device.client, UpdateMode::AtualizaSistema);
        sync::ui::UpdateWizard wizard(presenter);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        // The options button only emits a request; the wizard itself opens nothing here.
        QSignalSpy options(&presenter, &sync::UpdateWizardPresenter::optionsRequested);
        QTest::mouseClick(wizard.optionsButton(), Qt::LeftButton);
        QCOMPARE(options.size(), 1);
        QTest::mouseClick(wizard.cancelButton(), Qt::LeftButton);
        // With no routine running there is nothing to wait for: the window closes within the click
        // and shows no message.
        QVERIFY(!wizard.isVisible());
        QVERIFY(device.messages.texts().isEmpty());
    }

private:
    std::unique_ptr<test::LoopbackServer> m_server;
};

QTEST_MAIN(UpdateWizardTest)
#include "updatewizard_test.moc"
