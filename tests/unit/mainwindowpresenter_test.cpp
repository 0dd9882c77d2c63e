/*
 * Runs MainWindowPresenter on a real SQLite file, while the frame, the message boxes and the
 * shell's services are doubles that record what was asked of them. SetUp() fills the file and the
 * settings handed over at login, create() builds the presenter and opens the data, and trigger()
 * or activate() then does the work. Rows are changed through data.db() only while that connection
 * is open; tests that need a different start change the file before the presenter is created.
 * Answers to questions are queued before the call that asks them.
 */
#include "common/scriptedmessageservice.h"
#include "shell/errorhandler.h"
#include "shell/mainwindowpresenter.h"
#include "shell/ribbon.h"
#include "store/maindatamodule.h"
#include "store/sqlerror.h"
#include "support/testhome.h"
#include "support/warninglog.h"
#include "sync/transfermodule.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::shell;

namespace {

// Stands for the MDI frame: which windows are open and what was asked of it.
struct FrameDouble : Workspace {
    // Set by the tests alone: open() does not raise it, so a screen opened by a command does not
    // block a later update or the closing.
    int openWindows = 0;
    QList<Screen> opened, raised;
    int closes = 0;

    bool hasOpenWindows() const override { return openWindows > 0; }
    bool bringToFront(Screen screen) override
    {
        // False tells the presenter that the screen is not open yet and that it has to call
        // open(). This is what makes the second click on the same command a raise.
        if (!opened.contains(screen))
            return false;
        raised.append(screen);
        return true;
    }
    void open(Screen screen) override { opened.append(screen); }
    // Only counts the request and does not call queryClose(), so a test of one says nothing about
    // the other.
    void closeMainWindow() override { ++closes; }
};

} // namespace

// The order of the members matters: data takes the settings and messages, and transfer takes data,
// so each must exist before the next. The presenter comes last and is therefore destroyed first,
// while everything it refers to is still there.
struct MainWindowPresenterTest : testing::Test {
    test::TestHome home;
    ScriptedMessageService messages;
    store::MainDataModule data{home.settings(), messages};
    sync::TransferModule transfer{data}; // no server: the cache control can only be found seeded
    FrameDouble frame;
    // Read at each call of the service, not when the presenter is built, so a test can take the
    // server offline halfway.
    bool online = true;
    int onlineChecks = 0;
    // The modes the wizard was started with, in order; an empty list means that no update was
    // begun.
    QList<int> wizardModes;
    int credentialDialogs = 0;
    // Built by create() rather than by SetUp(), so that a test can change the file first.
    std::unique_ptr<MainWindowPresenter> presenter;

    void SetUp() override
    {
        auto db = home.createDatabase();
        // The rows belong together by their keys: company 010, branch 00, login ana and seller 007
        // with segment 01. The settings below repeat these keys, so a row changed here may need
        // its setting changed too.
        db->execute(u"INSERT INTO empresas (Codigo, Empresa, filial) VALUES ('010', 'Vesmarino Ltda', '00')");
        db->execute(u"INSERT INTO parametros (filial, DoAuditoria) VALUES ('00', 'Sim')");
        db->execute(u"INSERT INTO usuarios (login, senha) VALUES ('ana', 'x')");
        db->execute(u"INSERT INTO vendedor (Codigo, LoginKTR_FV, PermiteAcessoKTR_FV, SyncObrigatoria) VALUES "
                    u"('007', 'ana', 'Sim', 'Não')");
        db->execute(u"INSERT INTO vendedorsegmento (Vendedor, ID_Segmento) VALUES ('007', '01')");
        // The first entry names std::pair so that the type of the list can be deduced; the others
        // take theirs from it.
        for (const auto &[name, value] : {std::pair{"usuario", "ana"}, {"servidor", "Local"}, {"codigo", "010"},
                                          {"filial", "00"}, {"empresa", "Vesmarino Ltda"}, {"id_user", "1"},
                                          {"User_Vendedor", "007"}})
            home.settings().setText(QString("Geral/Connection/") + name, value);
    }

    void create()
    {
        ShellServices services;
        // The comma counts the call and then returns the current answer, so a test can tell a
        // server that was not asked from one that was offline.
        services.serverOnline = [this] { return ++onlineChecks, online; };
        // Returning true reports a completed run; no test here covers a wizard that was cancelled.
        services.updateWizard = [this](int mode, bool) { wizardModes.append(mode); return true; };
        services.credentialsDialog = [this] { ++credentialDialogs; };
        presenter = std::make_unique<MainWindowPresenter>(data, transfer, frame, services);
        // A failed assertion leaves this helper only, and the calling test carries on.
        ASSERT_TRUE(presenter->create());
    }
    // Uses the presenter's open connection, so it has to come after create().
    void seedCache() { data.db().execute(u"INSERT INTO controlecache VALUES ('_CLIENTES', NULL, 'cp', 1)"); }
};

TEST_F(MainWindowPresenterTest, CreationReadsTheHandOverAndTheSharedRows)
{
    create();
    const SessionSettings &session = data.session();
    // The user and the server are put in capitals in the session ("ana" becomes "ANA", "Local"
    // becomes "LOCAL"), while the row read below keeps the login as stored.
    EXPECT_EQ(session.usuarioAtual, "ANA");
    EXPECT_EQ(session.servidorAtual, "LOCAL");
    EXPECT_EQ(session.empresaAtual, "010");
    EXPECT_EQ(session.vendedorAtual, "007");
    EXPECT_TRUE(session.vendedorAtivo);
    ASSERT_TRUE(data.parametros());
    EXPECT_EQ(data.parametros()->text(u"DoAuditoria"), "Sim");
    ASSERT_TRUE(data.usuario());
    EXPECT_EQ(data.usuario()->text(u"login"), "ana");
    EXPECT_EQ(presenter->statusVersion(), "V.1.0.0.1");
}

TEST_F(MainWindowPresenterTest, WithoutCompanyTheSellerIsInactive)
{
    // Done on a separate connection before create(), because the seller's state is worked out
    // during creation.
    home.openDatabase()->execute(u"DELETE FROM empresas");
    create();
    EXPECT_FALSE(data.session().vendedorAtivo);
    // The settings still hold 007; without a company the session drops the seller's code as well
    // as the active flag.
    EXPECT_EQ(data.session().vendedorAtual, "");
    presenter->trigger(commands::pedidos);
    EXPECT_EQ(messages.texts(), QStringList{"Usuário inativo! Entre em contato com o Supervisor de Vendas."});
    EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Warning);
    EXPECT_TRUE(frame.opened.isEmpty());
}

TEST_F(MainWindowPresenterTest, RibbonStartsWithTheTableStates)
{
    create();
    // The ribbon's own table is the reference here, so it could change without failing this loop.
    // The five commands below are therefore named one by one.
    for (const RibbonItem &item : ribbonItems())
        EXPECT_EQ(presenter->isEnabled(item.name), item.enabledAtStart) << item.name.toStdString();
    for (const QString &disabled : {commands::atualizaEstoque, commands::atualizaClientes, commands::atualizaFinanceiro,
                                    commands::restaurarBanco, commands::manutencaoBanco})
        EXPECT_FALSE(presenter->isEnabled(disabled)) << disabled.toStdString();
}

TEST_F(MainWindowPresenterTest, WorkingScreensNeedTheCacheAndOpenOnce)
{
    create();
    presenter->trigger(commands::pedidos);
    EXPECT_TRUE(frame.opened.isEmpty()); // the cache control could not be seeded

    seedCache();
    // The same command twice and then another: the second click raises the window instead of
    // opening it again, which leaves two opened screens and one raised.
    presenter->trigger(commands::pedidos);
    presenter->trigger(commands::pedidos);
    presenter->trigger(commands::clientes);
    EXPECT_EQ(frame.opened, (QList<Screen>{Screen::Pedidos, Screen::Clientes}));
    EXPECT_EQ(frame.raised, QList<Screen>{Screen::Pedidos});
}

TEST_F(MainWindowPresenterTest, UpdatesAreRefusedWhileAWindowIsOpen)
{
    create();
    frame.openWindows = 1;
    presenter->trigger(commands::atualizaTabelas);
    EXPECT_EQ(messages.texts(), QStringList{"Feche todas as janelas, para poder atualizar so dados."});
    EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Information);
    EXPECT_TRUE(wizardModes.isEmpty());
    // The open windows are checked before the server is asked, so the user does not wait for a
    // connection only to be refused.
    EXPECT_EQ(onlineChecks, 0);
}

TEST_F(MainWindowPresenterTest, UpdateModeFollowsTheMandatorySyncAndThePendingImports)
{
    struct Case {
        bool mandatory;
        const char *importaCadastros;
        const char *importaPedidos;
        QList<int> modes; // registers, then orders
    };
    // A full run is mode 1 for registers and 2 for orders; with the flag at "N" they become 3 and
    // 4. Each flag acts on its own command, so "N" and "S" give 3 and 2, and the mandatory sync
    // overrides both: the last row has "N" twice and still gives 1 and 2.
    const Case cases[] = {
        {false, "S", "S", {1, 2}},
        {false, "N", "N", {3, 4}},
        {false, "N", "S", {3, 2}},
        {true, "N", "N", {1, 2}},
    };
    create();
    seedCache();
    // One presenter serves all the cases, so the flags changed in the file must be read again at
    // each command, not remembered from creation.
    for (const Case &c : cases) {
        wizardModes.clear();
        data.session().syncObrigatoriaAtiva = c.mandatory;
        data.db().execute(u"UPDATE versao SET ImportaCadastros = ?, ImportaPedidos = ?",
                          {c.importaCadastros, c.importaPedidos});
        presenter->trigger(commands::atualizaTabelas);
        presenter->trigger(commands::atualizaPedidos);
        EXPECT_EQ(wizardModes, c.modes) << c.importaCadastros << c.importaPedidos << c.mandatory;
    }
    // A flag left on would keep activate() from checking the seller for the rest of the session.
    EXPECT_FALSE(data.session().atualizacaoEmCurso);
    // SQLite creates this table when ANALYZE runs, so its presence shows that the statistics were
    // gathered.
    EXPECT_TRUE(data.db().tableExists(u"sqlite_stat1")); // optimised after each completed run
}

TEST_F(MainWindowPresenterTest, UpdateStopsWhenTheServerIsOfflineOrTheSellerInactive)
{
    create();
    seedCache();
    online = false;
    presenter->trigger(commands::atualizaTabelas);
    EXPECT_TRUE(wizardModes.isEmpty());
    // The presenter adds no box of its own when the server check says no.
    EXPECT_TRUE(messages.shown().isEmpty());

    online = true;
    // The session is changed directly, without touching the file: the command goes by this flag.
    data.session().vendedorAtivo = false;
    presenter->trigger(commands::atualizaTabelas);
    EXPECT_EQ(messages.texts(), QStringList{"Entre em contato com o Supervisor de Vendas."});
    messages.clear();
    presenter->trigger(commands::atualizaPedidos); // the seller check comes first for orders
    EXPECT_EQ(messages.texts(), QStringList{"Usuário inativo! Entre em contato com o Supervisor de Vendas."});
    EXPECT_TRUE(wizardModes.isEmpty());
}

TEST_F(MainWindowPresenterTest, MaintenanceModeNeedsTwoYesAnswers)
{
    create();
    // Watches from before the first answer, so that a command enabled too early and disabled again
    // would still be noticed.
    QSignalSpy changes(presenter.get(), &MainWindowPresenter::enabledChanged);
    // A "no" to the first question must end the matter: one answer is queued and one box expected.
    // With "yes" and then "no" both questions appear and nothing is enabled either.
    for (const QList<bool> &answers : {QList<bool>{false}, QList<bool>{true, false}}) {
        messages.clear();
        for (bool answer : answers)
            messages.answer(answer);
        presenter->enableMaintenanceMode();
        EXPECT_EQ(messages.shown().size(), answers.size());
        EXPECT_FALSE(presenter->isEnabled(commands::restaurarBanco));
        EXPECT_FALSE(presenter->isEnabled(commands::manutencaoBanco));
    }
    EXPECT_TRUE(changes.isEmpty());

    messages.clear();
    messages.answer(true);
    messages.answer(true);
    presenter->enableMaintenanceMode();
    // Asserted before the two boxes are read by index below.
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_EQ(messages.shown()[0].text, "Deseja realmente habilitar o modo restauração?");
    EXPECT_EQ(messages.shown()[1].text, "Tem certeza?");
    // "No" is preselected in both, so pressing Enter twice does not enable the restore.
    EXPECT_EQ(messages.shown()[0].defaultButton, DefaultButton::No);
    EXPECT_EQ(messages.shown()[1].defaultButton, DefaultButton::No);
    EXPECT_TRUE(presenter->isEnabled(commands::restaurarBanco));
    EXPECT_TRUE(presenter->isEnabled(commands::manutencaoBanco));
    // One signal for each of the two commands, which a view needs to update its buttons.
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(MainWindowPresenterTest, RestoreIsUnreachableUntilMaintenanceMode)
{
    create();
    // Called directly, past any disabled button: trigger() itself has to respect the enabled
    // state, since a restore deletes data.
    presenter->trigger(commands::restaurarBanco);
    EXPECT_EQ(data.db().scalar(u"select count(*) from empresas").toInt(), 1);
    EXPECT_EQ(frame.closes, 0);
}

TEST_F(MainWindowPresenterTest, RestoreEmptiesTheSellerTablesAndClosesTheWindow)
{
    create();
    seedCache();
    // Both flags start at "N", so the "S" found afterwards can only come from the restore. It
    // makes the next updates full ones, as the emptied tables need.
    data.db().execute(u"UPDATE versao SET ImportaCadastros = 'N', ImportaPedidos = 'N'");
    messages.answer(true);
    messages.answer(true);
    presenter->enableMaintenanceMode();
    presenter->trigger(commands::restaurarBanco);
    // Each of these tables had a row before, the cache control through seedCache(), so a count of
    // 0 shows a deletion and not a table that was empty anyway.
    for (const char *table : {"controlecache", "vendedor", "vendedorsegmento", "empresas", "usuarios"})
        EXPECT_EQ(data.db().scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 0) << table;
    const store::Row versao = data.db().query(u"select * from versao").row(0);
    EXPECT_EQ(versao.text(u"ImportaCadastros"), "S");
    EXPECT_EQ(versao.text(u"ImportaPedidos"), "S");
    EXPECT_EQ(frame.closes, 1);
}

TEST_F(MainWindowPresenterTest, FailedRestoreDeletesNothing)
{
    create();
    messages.answer(true);
    messages.answer(true);
    presenter->enableMaintenanceMode();
    // With one of its tables missing the restore fails partway, which is the case where a partial
    // deletion could be left behind.
    data.db().executeScript(u"DROP TABLE vendedoruf");
    EXPECT_THROW(presenter->trigger(commands::restaurarBanco), store::SqlError);
    // The transaction must be rolled back before the exception leaves trigger(); if it stayed
    // open, later writes would join it and could be lost with it.
    EXPECT_FALSE(data.db().inTransaction());
    EXPECT_EQ(data.db().scalar(u"select count(*) from empresas").toInt(), 1);
    EXPECT_EQ(data.db().scalar(u"select count(*) from vendedor").toInt(), 1);
    EXPECT_EQ(frame.closes, 0);
}

TEST_F(MainWindowPresenterTest, CloseRules)
{
    create();
    frame.openWindows = 1;
    EXPECT_FALSE(presenter->queryClose());
    EXPECT_EQ(messages.texts(), QStringList{"Feche todas as janelas, para poder sair da Aplicação."});
    EXPECT_TRUE(data.isOpen());

    // A forced exit closes in spite of the open window, because the program must be able to end
    // after a fatal error.
    data.session().saidaForcada = kForcedExit;
    EXPECT_TRUE(presenter->queryClose());
    EXPECT_EQ(data.db().scalar(u"select count(*) from auditoria").toInt(), 0); // no exit audit

    // Both conditions go back to normal, so that the last call takes the ordinary way out.
    data.session().saidaForcada = 0;
    frame.openWindows = 0;
    EXPECT_TRUE(presenter->queryClose());
    EXPECT_FALSE(data.isOpen());
    // The ordinary exit has closed the presenter's connection, so the audit row is read through a
    // new one.
    const store::Row audit = home.openDatabase()->query(u"select form, acesso from auditoria").row(0);
    EXPECT_EQ(audit.text(u"form"), "Sistema");
    EXPECT_EQ(audit.text(u"acesso"), "Saída");
}

TEST_F(MainWindowPresenterTest, ActivationDefinesTheSeller)
{
    create();
    presenter->activate();
    EXPECT_TRUE(messages.shown().isEmpty());
    // The segment is kept in double quotes, ready as a text list and not as the bare 01 of the
    // table.
    EXPECT_EQ(data.session().segmentosVendedor, "\"01\"");
}

TEST_F(MainWindowPresenterTest, ActivationWithoutSellerAsksForCredentials)
{
    // The data module is opened just for these deletions and closed again, so that create() starts
    // from a closed connection as usual.
    data.openConnection();
    data.db().execute(u"DELETE FROM vendedor");
    data.db().execute(u"DELETE FROM empresas");
    data.closeConnection();
    create();
    // Credentials from an earlier attempt are set here to show that they are emptied; the dialog
    // double enters none, so they stay empty.
    data.session().loginCredencial = "ana";
    data.session().senhaCredencial = "segredo";
    presenter->activate();
    EXPECT_EQ(messages.texts(), QStringList{"Entre em contato com o Supervidor de Vendas para obter o seu Login e a Senha."});
    EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Error);
    EXPECT_EQ(data.session().loginCredencial, "");
    EXPECT_EQ(data.session().senhaCredencial, "");
    EXPECT_EQ(credentialDialogs, 1);
    EXPECT_TRUE(wizardModes.isEmpty());
}

TEST_F(MainWindowPresenterTest, ActivationIsSkippedDuringAnUpdate)
{
    data.openConnection();
    data.db().execute(u"DELETE FROM vendedor");
    data.closeConnection();
    create();
    // The seller is missing just as in the test before, so without this flag the error box and the
    // dialog would appear. During an update the seller's row may be absent for a while.
    data.session().atualizacaoEmCurso = true;
    presenter->activate();
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(credentialDialogs, 0);
}

TEST_F(MainWindowPresenterTest, TabbedModeToggles)
{
    create();
    QSignalSpy toggled(presenter.get(), &MainWindowPresenter::tabbedModeChanged);
    presenter->trigger(commands::modoAbas);
    presenter->trigger(commands::modoAbas);
    // The signal carries the new state: on at the first click, off at the second.
    ASSERT_EQ(toggled.size(), 2);
    EXPECT_TRUE(toggled[0][0].toBool());
    EXPECT_FALSE(toggled[1][0].toBool());
}

// The main window is created before the event loop runs: a shared query over a missing
// table reaches the program-wide handler, which ends the program; the engine's text goes to the log.
TEST_F(MainWindowPresenterTest, CreationFailureReachesTheProgramWideHandler)
{
    home.openDatabase()->execute(u"DROP TABLE parametros");
    ShellServices services;
    // Built here and not through the fixture's create(), which expects creation to succeed.
    MainWindowPresenter windowPresenter(data, transfer, frame, services);
    int closes = 0;
    shell::ErrorHandler errors(messages, data.session(), "(31) 3025-4410", [&] { ++closes; });
    Result<void> created;
    test::WarningLog log;
    // guard() returns false because the lambda threw; the exception does not travel further, and
    // the assignment to created never takes place.
    EXPECT_FALSE(errors.guard([&] { created = windowPresenter.create(); }));
    ASSERT_EQ(messages.texts().size(), 1);
    // Only the start is compared, since the rest of the text is not what this test is about.
    EXPECT_TRUE(messages.texts()[0].startsWith(
        "Ocorreu um erro no Banco de Dados local.\r\n\nEntre em contato com o Suporte Técnico"))
        << messages.texts()[0].toStdString();
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"no such table: parametros"));
    EXPECT_EQ(closes, 1);
    // This value is what lets queryClose() agree even with windows open, as CloseRules shows;
    // without it the closing asked for here could be refused.
    EXPECT_EQ(data.session().saidaForcada, kForcedExit);
}

// Only one seller check at a time: the activation's own dialog bringing the window back
// does not start a second one, and commands wait until it is over.
TEST_F(MainWindowPresenterTest, ActivationDoesNotRunInsideItself)
{
    home.openDatabase()->execute(u"DELETE FROM vendedor");
    int dialogs = 0;
    ShellServices services;
    // Stands for a modal dialog, during which events still arrive. The seller is still missing at
    // this point, so an unguarded activate() would open the dialog again and again.
    services.credentialsDialog = [&] {
        ++dialogs;
        presenter->activate();              // the window comes back while the dialog is up
        presenter->trigger(commands::pedidos); // a click that reached the ribbon meanwhile
    };
    presenter = std::make_unique<MainWindowPresenter>(data, transfer, frame, services);
    ASSERT_TRUE(presenter->create());
    // With an inactive seller, a command let through would show its own warning. The single text
    // expected at the end therefore also proves that the click was held back.
    data.session().vendedorAtivo = false;
    presenter->activate();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(messages.texts(), QStringList{"Entre em contato com o Supervidor de Vendas para obter o seu Login e a Senha."});
}

// A click on an inactive window activates it and runs the command at once: the
// command's box and the activation's seller check never show together.
TEST_F(MainWindowPresenterTest, ActivationWaitsForACommandsBox)
{
    struct ReentrantMessages : ScriptedMessageService {
        std::function<void()> whileShown;
        // depth counts the boxes open right now and deepest the highest count reached; 2 would
        // mean that one box was shown on top of another.
        int depth = 0, deepest = 0;
        void show(const std::function<void()> &record)
        {
            // Recorded before the callback runs, so the texts stay in the order in which the boxes
            // appeared.
            record();
            deepest = std::max(deepest, ++depth);
            if (whileShown)
                whileShown();
            --depth;
        }
        // Only warnings and errors run the callback; the boxes in this test are of these kinds.
        void warning(const QString &text) override { show([&] { ScriptedMessageService::warning(text); }); }
        void error(const QString &text) override { show([&] { ScriptedMessageService::error(text); }); }
    } boxes;
    home.openDatabase()->execute(u"DELETE FROM vendedor"); // the activation's check fails with a box
    // The fixture's data module reports to the plain message service, so this test needs a module,
    // and a transfer on top of it, that use the nested one.
    store::MainDataModule module{home.settings(), boxes};
    sync::TransferModule noServer{module};
    ShellServices services;
    services.serverOnline = [] { return true; };
    MainWindowPresenter window(module, noServer, frame, services);
    ASSERT_TRUE(window.create());
    module.session().vendedorAtivo = false;
    boxes.whileShown = [&] { window.activate(); }; // the window comes back while the box is up
    window.trigger(commands::atualizaTabelas);
    EXPECT_EQ(boxes.texts(), QStringList{"Entre em contato com o Supervisor de Vendas."});
    EXPECT_EQ(boxes.deepest, 1);
    // Removed before the next step: the activation's own box would otherwise call activate()
    // again, and the test would no longer show it running alone.
    boxes.whileShown = {};
    window.activate(); // after the box: the check runs, alone
    // value(1) gives an empty text if the second box is missing, so the comparison fails instead
    // of reading past the end.
    EXPECT_EQ(boxes.texts().value(1), "Entre em contato com o Supervidor de Vendas para obter o seu Login e a Senha.");
    EXPECT_EQ(boxes.deepest, 1);
}

// Maintenance never ends the program: a refused optimisation is a message.
TEST_F(MainWindowPresenterTest, AFailedOptimisationIsShownAndWorkGoesOn)
{
    create();
    data.db().executeScript(u"BEGIN"); // VACUUM cannot run inside a transaction
    QSignalSpy busy(presenter.get(), &MainWindowPresenter::busy);
    EXPECT_NO_THROW(presenter->trigger(commands::otimizarBanco));
    // Ends the transaction that blocked the first attempt, so the second run of the command can
    // succeed.
    data.db().executeScript(u"ROLLBACK");
    EXPECT_EQ(messages.texts(), QStringList{"Não foi possível otimizar o banco de dados."});
    // Busy goes on and then off even when the optimisation fails; without the second signal the
    // window would go on showing that it is at work.
    ASSERT_EQ(busy.count(), 2);
    EXPECT_FALSE(busy.at(1).at(0).toBool());

    messages.clear();
    presenter->trigger(commands::otimizarBanco);
    // Success is silent, so the statistics table below is the sign that the second run did its
    // work.
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(data.db().tableExists(u"sqlite_stat1"));
}
