/*
 * Runs the update wizard and its presenter against a loopback server, from the structure update to
 * the end of the load. The work is done on a worker, so the tests start it and then wait for
 * finished, or for canClose to become true again when the structure step fails and no load
 * follows. Outcomes are read from the presenter, the window's log and buttons, the session and the
 * local database. Faults set on the server slow a call down or make it fail, so that cancelling
 * and failing can be tested at a known moment.
 */
#include "appserver.h"
#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "serverdatabase.h"
#include "store/maindatamodule.h"
#include "support/loopbackserver.h"
#include "support/qtestmain.h"
#include "support/testdevice.h"
#include "support/warninglog.h"
#include "sync/cachecontrolpresenter.h"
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
    // Sets the state the load is expected to change or to need: a device id, an active seller with
    // segments, and syncObrigatoriaAtiva raised, so that the first test can see the load lower it.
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
    // A new server for each test, unlike a shared one, because some tests set faults on it or edit
    // its database and the next test must not inherit either.
    void init() { m_server = std::make_unique<test::LoopbackServer>(test::LoopbackServer::demoCompany()); }
    void cleanup() { m_server.reset(); }

    // "Iniciar": the structure, then the initial load on a worker; when done the
    // window stays with its log until the user closes it.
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

        // The spy is connected before the click so that a finished signal cannot be missed.
        QSignalSpy finished(&presenter, &sync::UpdateWizardPresenter::finished);
        // The structure update runs on the worker too: the buttons change when it is done.
        QStringList startCaptions;
        bool disabledWhileLoading = false;
        // The busy caption lasts just while the worker runs, so it is recorded as the signal
        // arrives and not read afterwards. The slot is connected once the wizard exists. Qt calls
        // slots in the order of connection, so a wizard listening to the same signal has already
        // changed its buttons.
        connect(&presenter, &sync::UpdateWizardPresenter::buttonsChanged, this, [&] {
            startCaptions << wizard.startButton()->text();
            if (wizard.startButton()->text() == u"Atualizando...")
                disabledWhileLoading = !wizard.startButton()->isEnabled() && !wizard.optionsButton()->isEnabled();
        });
        QTest::keyClick(wizard.startButton(), Qt::Key_Return);
        QVERIFY(!presenter.canClose()); // already while the structure is brought up to date
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        // The first change of the buttons must already be the busy one, with both start and
        // options disabled while it lasts.
        QCOMPARE(startCaptions.value(0), QStringLiteral("Atualizando..."));
        QVERIFY(disabledWhileLoading);
        QVERIFY(device.data.session().atualizacaoEmCurso);
        QCOMPARE(presenter.outcome(), UpdateOutcome::Completed);
        // Gives the event loop time for anything still queued, such as a late close, before the
        // window is checked to be still there.
        QTest::qWait(50);
        QVERIFY(wizard.isVisible());
        QCOMPARE(wizard.cancelButton()->text(), QStringLiteral("Fechar"));
        // The routine runs once per window: after a completed load the start button stays disabled
        // and the cancel button becomes "Fechar".
        QVERIFY(!wizard.startButton()->isEnabled());

        const QString log = wizard.log()->toPlainText();
        // The structure step logs its title and then OK before the first table line can appear.
        QVERIFY(log.startsWith("Analiza estrutura das Tabelas...\nOK\n"));
        QVERIFY2(log.contains("Atualizando Tabela _CLIENTES ["), qPrintable(log));
        QCOMPARE(device.messages.texts(), QStringList{"Arquivos Atualizados."});
        QVERIFY(!device.data.session().syncObrigatoriaAtiva);
        QVERIFY(device.data.db().scalar(u"SELECT count(*) FROM cp").toInt() > 0);
        QVERIFY(device.data.empresa().has_value()); // shared rows read again after the load
        QTest::mouseClick(wizard.cancelButton(), Qt::LeftButton);
        QVERIFY(!wizard.isVisible());
        // The main connection holds the file again.
        device.data.db().execute(u"UPDATE versao SET Device_Nome = 'ui'");
    }

    // While a routine runs the window stays; "Cancelar" stops it between two steps.
    void cancelWhileRunningAndCloseRefused()
    {
        // The delay keeps the load going long enough for the close and the cancel below to reach
        // it. Without it the load could be over before either is tried.
        m_server->server().faults().set("TdmLookUps.GetTabela", {appserver::FaultPlan::Fault::Kind::Delay, 150});
        Device device(m_server->port());
        sync::UpdateWizardPresenter presenter(device.data, device.client, UpdateMode::CargaInicialCadastros);
        sync::ui::UpdateWizard wizard(presenter);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QSignalSpy finished(&presenter, &sync::UpdateWizardPresenter::finished);
        QTest::mouseClick(wizard.startButton(), Qt::LeftButton);
        // Waits until at least one step is done, so that the cancel falls in the middle of the
        // load and not in the structure update.
        QTRY_VERIFY(wizard.overallBar()->value() >= 1); // the window paints progress meanwhile
        // close() is a request that the window may turn down, and while a routine runs it does.
        wizard.close();
        QVERIFY(wizard.isVisible());
        QTest::mouseClick(wizard.cancelButton(), Qt::LeftButton);
        // Cancelling is a request too: the caption changes at once, but the worker finishes its
        // current step, so the outcome is read after finished.
        QCOMPARE(wizard.cancelButton()->text(), QStringLiteral("Finalizando..."));
        QVERIFY(wizard.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(presenter.outcome(), UpdateOutcome::Cancelled);
        QCOMPARE(device.messages.texts(), QStringList{"Atualização cancelada pelo usuário."});
        QTest::qWait(50);
        QVERIFY(wizard.isVisible()); // the log stays readable
        QVERIFY(!wizard.log()->toPlainText().isEmpty());
        // With the worker done the window may close again, and Esc is enough for it.
        QTest::keyClick(&wizard, Qt::Key_Escape);
        QVERIFY(!wizard.isVisible());
        // A cancelled load leaves the import flag at S, as the initial load did not complete.
        QCOMPARE(device.data.db().scalar(u"SELECT ImportaCadastros FROM versao").toString(), QStringLiteral("S"));
    }

    // A dictionary that does not come ends the click: the window stays with its buttons.
    void structureFailureKeepsTheWindow()
    {
        // Fails the dictionary call itself, so the structure step ends before a statement is
        // applied.
        m_server->server().faults().set("TdmPedidos.GetDicionario", {appserver::FaultPlan::Fault::Kind::Error});
        Device device(m_server->port());
        sync::UpdateWizardPresenter presenter(device.data, device.client, UpdateMode::CargaInicialCadastros);
        sync::ui::UpdateWizard wizard(presenter);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QTest::mouseClick(wizard.startButton(), Qt::LeftButton);
        // No finished signal is awaited on this path. canClose turns false as soon as the click
        // starts the work, so its return to true marks the end of the attempt.
        QTRY_VERIFY_WITH_TIMEOUT(presenter.canClose(), 10000);
        QVERIFY(wizard.isVisible());
        QVERIFY(wizard.startButton()->isEnabled());
        QCOMPARE(wizard.startButton()->text(), QStringLiteral("Iniciar"));
        // The title line stands without the OK that follows it on success.
        QCOMPARE(wizard.log()->toPlainText(), QStringLiteral("Analiza estrutura das Tabelas..."));
        QVERIFY(!device.messages.texts().isEmpty());
        // No table was loaded, so the cache control has no rows, and the start button is left
        // ready for another try.
        QCOMPARE(device.data.db().scalar(u"SELECT count(*) FROM controlecache").toInt(), 0);
        device.data.db().execute(u"UPDATE versao SET Device_Nome = 'ui'"); // the file is the main connection's again
    }

    // A dictionary statement the local engine refuses: nothing changes, the cause goes to
    // the log and the text to the program-wide handler.
    void refusedStatementGoesToTheProgramWideHandler()
    {
        {
            // The server's file is opened in a block of its own so that this second connection is
            // closed before the device asks for the dictionary.
            auto database = appserver::ServerDatabase::open(m_server->databaseFile());
            QVERIFY(database);
            // REFERENCES is a reserved word in SQLite and cannot stand as a column name, so the
            // device's engine rejects the statement with a syntax error.
            database.value()->company().db.execute(
                u"UPDATE dicionario SET SQL = 'CREATE TABLE cfop (Codigo VARCHAR(4) PRIMARY KEY, REFERENCES)' "
                u"WHERE lower(Nome) = 'cfop' AND Tipo = 'table'");
        }
        Device device(m_server->port());
        sync::UpdateWizardPresenter presenter(device.data, device.client, UpdateMode::CargaInicialCadastros);
        QStringList handled;
        // No window is built in this test. The handler stands in for the program-wide one and
        // collects the texts it is given.
        presenter.setUnexpectedErrorHandler([&](const QString &text) { handled << text; });
        // Counted before the start and again at the end. Equal counts show that the refused
        // statement left no table behind from the same update.
        const int tables = device.data.db().scalar(u"SELECT count(*) FROM sqlite_master WHERE type = 'table'").toInt();
        // Collects warnings for as long as it lives, so it has to exist before the start.
        test::WarningLog warnings;
        presenter.start();
        QTRY_VERIFY_WITH_TIMEOUT(presenter.canClose(), 10000);
        QCOMPARE(handled, QStringList{"Erro ao atualizar estrutura do Banco de dados"});
        QCOMPARE(presenter.log().size(), 2); // the start line, then the engine's cause
        // The program's log has the cause too, after the text the handler shows.
        QCOMPARE(warnings.lines(),
                 QStringList{u"Erro ao atualizar estrutura do Banco de dados - " + presenter.log().at(1)});
        // The text goes to the handler in place of the message service, so the user does not get
        // it twice.
        QVERIFY(device.messages.texts().isEmpty());
        QVERIFY(presenter.startEnabled());
        QCOMPARE(device.data.db().scalar(u"SELECT count(*) FROM sqlite_master WHERE type = 'table'").toInt(), tables);
    }

    // "Opções..." with _CLIENTES at 0, then the system update in the same window:
    // every customer again, from an empty starting point.
    void forcedCustomersReloadInTheSameWindow()
    {
        Device device(m_server->port());
        {
            // The initial load has to be complete before a system update makes sense. This
            // presenter goes out of scope before the second one is made, so the two never share
            // the device at work.
            sync::UpdateWizardPresenter first(device.data, device.client, UpdateMode::CargaInicialCadastros);
            QSignalSpy finished(&first, &sync::UpdateWizardPresenter::finished);
            first.start();
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
            QCOMPARE(first.outcome(), UpdateOutcome::Completed);
        }
        const int customers = device.data.db().scalar(u"SELECT count(*) FROM cp").toInt();
        QVERIFY(customers > 0);
        // Marks every local customer. A row that the reload skipped would keep this name and be
        // found by the count at the end.
        device.data.db().execute(u"UPDATE cp SET nome = 'ALTERADO LOCALMENTE'");

        sync::UpdateWizardPresenter presenter(device.data, device.client, UpdateMode::AtualizaSistema);
        sync::CacheControlPresenter options(device.data);
        // A counter of 0 and then ok() raise the reload flag in the session, where the update
        // started below finds it.
        QVERIFY(options.setId(options.rowOf(QStringLiteral("_CLIENTES")), 0));
        options.ok();
        QVERIFY(device.data.session().forcaClientes);
        QSignalSpy finished(&presenter, &sync::UpdateWizardPresenter::finished);
        presenter.start();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(presenter.outcome(), UpdateOutcome::Completed);
        // The number in brackets has to be the full customer count. With 12 customers loaded the
        // line reads [12], where an update of changes alone would show fewer.
        QVERIFY2(presenter.log().contains(QString("Atualizando Tabela _CLIENTES_UPDATE [%1]").arg(customers)),
                 qPrintable(presenter.log().join('\n')));
        QCOMPARE(device.data.db().scalar(u"SELECT count(*) FROM cp WHERE nome = 'ALTERADO LOCALMENTE'").toInt(), 0);
    }

    void cancelBeforeIniciarClosesAtOnce()
    {
        Device device(m_server->port());
        sync::UpdateWizardPresenter presenter(device.data, device.client, UpdateMode::AtualizaSistema);
        sync::ui::UpdateWizard wizard(presenter);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QSignalSpy options(&presenter, &sync::UpdateWizardPresenter::optionsRequested);
        QTest::mouseClick(wizard.optionsButton(), Qt::LeftButton);
        // The presenter just signals that the options are wanted. Nothing is connected here to
        // open them, so the click leaves the wizard as it was.
        QCOMPARE(options.size(), 1);
        // Nothing has started, so the cancel closes at once, without a question or a message.
        QTest::mouseClick(wizard.cancelButton(), Qt::LeftButton);
        QVERIFY(!wizard.isVisible());
        QVERIFY(device.messages.texts().isEmpty());
    }

private:
    std::unique_ptr<test::LoopbackServer> m_server;
};

FV_QTEST_MAIN(UpdateWizardTest)
#include "updatewizard_test.moc"
