/*
 * Drives the main window's commands and life cycle without touching widgets: state goes out as
 * signals, and windows are reached through the Workspace and the functions lent in ShellServices.
 * create() has to succeed first, since it opens the connection and fills the session that the
 * later checks read. A command then enters through trigger(), which filters it and runs the
 * matching action, while activate() deals with the window coming forward; both test the same two
 * flags, so neither runs inside the other. Unless the exit is forced, queryClose() ends the
 * session by closing the connection.
 */
#include "shell/mainwindowpresenter.h"

#include "common/logcategories.h"
#include "common/messageservice.h"
#include "common/versiontext.h"
#include "shell/connectionregistry.h"
#include "shell/databasemaintenance.h"
#include "shell/ribbon.h"
#include "store/maindatamodule.h"
#include "store/sqlerror.h"
#include "sync/tableupdate.h"
#include "sync/transfermodule.h"

#include <QDebug>
#include <QScopedValueRollback>

namespace fv::shell {

MainWindowPresenter::MainWindowPresenter(store::MainDataModule &data, sync::TransferModule &transfer,
                                         Workspace &workspace, ShellServices services, QObject *parent)
    : QObject(parent), m_data(data), m_transfer(transfer), m_workspace(workspace), m_services(std::move(services))
{
    // isEnabled() answers false for a name absent from this map, so a command missing from
    // ribbonItems() is refused by trigger() until setEnabled() adds it.
    for (const RibbonItem &item : ribbonItems())
        m_enabled.insert(item.name, item.enabledAtStart);

    // Commands without an entry here, such as commands::atualizaFinanceiro, do nothing when
    // triggered, even if enabled.
    m_actions = {
        {commands::pedidos, [this] { openScreen(Screen::Pedidos); }},
        {commands::clientes, [this] { openScreen(Screen::Clientes); }},
        {commands::materiais, [this] { openScreen(Screen::Materiais); }},
        {commands::atualizaTabelas, [this] { runUpdate(UpdateCommand::Cadastros); }},
        {commands::atualizaPedidos, [this] { runUpdate(UpdateCommand::Pedidos); }},
        {commands::atualizaEstoque, [this] { runUpdate(UpdateCommand::Estoque); }},
        {commands::definirAcesso, [this] { if (m_services.credentialsDialog) m_services.credentialsDialog(); }},
        {commands::configuraEmail, [this] { if (m_services.emailSettings) m_services.emailSettings(); }},
        {commands::modoAbas, [this] { m_tabbedMode = !m_tabbedMode; Q_EMIT tabbedModeChanged(m_tabbedMode); }},
        {commands::otimizarBanco, [this] { optimize(); }},
        {commands::restaurarBanco, [this] { restoreDatabase(); }},
        {commands::manutencaoBanco, [this] { Q_EMIT databaseConsoleRequested(); }},
    };
}

// A failed connection is returned before any query runs, leaving the version text empty and the
// session login not started.
Result<void> MainWindowPresenter::create()
{
    SessionSettings &session = m_data.session();
    session.atualizacaoEmCurso = false;
    ConnectionRegistry(m_data.settings()).loadInto(session);

    if (auto opened = m_data.openConnection(); !opened)
        return opened;
    m_data.openSharedQueries();
    if (!m_data.empresa()) {
        session.vendedorAtual.clear();
        session.segmentosVendedor.clear();
    }
    // verificaVendedor(), runUpdate() and activate() all test this flag; here it is true only when
    // empresa() holds a value.
    session.vendedorAtivo = m_data.empresa().has_value();
    m_data.openUser();
    m_statusVersion = QStringLiteral("V.") + versionText(FileVersion::parse(QStringLiteral(FV_VERSION_STRING)));
    if (m_services.startSessionLogin)
        m_services.startSessionLogin();
    return {};
}

void MainWindowPresenter::activate()
{
    SessionSettings &session = m_data.session();
    // The activation's own boxes and dialogs bring the window back while it
    // runs: one seller check at a time. A command's box does the same (a click
    // on an inactive window activates it and runs the command at once): the
    // check waits for the window to come back after the command.
    if (session.atualizacaoEmCurso || m_activating || m_commandRunning)
        return;
    // Restores the flag on every way out, early returns and exceptions included; left set, it
    // would block all later activations and commands.
    const QScopedValueRollback activating(m_activating, true);
    if (m_transfer.defineParameters())
        return;
    m_data.messages().error(QStringLiteral("Entre em contato com o Supervidor de Vendas para obter o seu Login e a Senha."));
    session.loginCredencial.clear();
    session.senhaCredencial.clear();
    session.vendedorAtual.clear();
    session.segmentosVendedor.clear();
    // An active seller stops here with the credentials already cleared; only an inactive one goes
    // on to the dialog.
    if (session.vendedorAtivo)
        return;
    if (m_services.credentialsDialog)
        m_services.credentialsDialog();
    // Read after the dialog, so a value set while it was open counts. The call bypasses trigger(),
    // which would refuse it while m_activating is set, but runUpdate() still applies its own
    // guards.
    if (session.syncObrigatoriaAtiva)
        runUpdate(UpdateCommand::Cadastros); // as if "Atualizar Cadastros" were clicked
}

bool MainWindowPresenter::verificaVendedor()
{
    if (!m_data.session().vendedorAtivo) {
        m_data.messages().warning(QStringLiteral("Usuário inativo! Entre em contato com o Supervisor de Vendas."));
        return false;
    }
    // False only when the server could not be reached to seed the cache
    // control; the availability check has said so.
    return m_transfer.checkCacheControl();
}

void MainWindowPresenter::trigger(const QString &command)
{
    if (!isEnabled(command) || m_activating || m_commandRunning)
        return;
    // Stays set while the action's boxes are up and is restored even if the action throws, as
    // restoreDatabase() may.
    const QScopedValueRollback running(m_commandRunning, true);
    if (const auto action = m_actions.constFind(command); action != m_actions.cend())
        (*action)();
}

void MainWindowPresenter::openScreen(Screen screen)
{
    if (!verificaVendedor())
        return;
    if (!m_workspace.bringToFront(screen))
        m_workspace.open(screen);
}

int MainWindowPresenter::lastUpdateMode() const
{
    return m_data.session().modoAtualizacao;
}

// The guards run in order and the first that fails ends the command: open windows, server, seller.
// An unset serverOnline counts as offline.
void MainWindowPresenter::runUpdate(UpdateCommand command)
{
    SessionSettings &session = m_data.session();
    const bool orders = command == UpdateCommand::Pedidos;
    if (m_workspace.hasOpenWindows()) {
        m_data.messages().information(QStringLiteral("Feche todas as janelas, para poder atualizar so dados."));
        return;
    }
    if (!m_services.serverOnline || !m_services.serverOnline())
        return;
    // Order updates also need the cache control check. An inactive seller is already warned here,
    // so the next test speaks only for the other two commands.
    if (orders && !verificaVendedor())
        return;
    if (!session.vendedorAtivo) {
        m_data.messages().warning(QStringLiteral("Entre em contato com o Supervisor de Vendas."));
        return;
    }
    // Comes before the choice of mode because chooseUpdateMode() takes versao() as input.
    m_data.refreshVersion();
    sync::UpdateMode mode = sync::chooseUpdateMode(orders, session.syncObrigatoriaAtiva, m_data.versao());
    // The stock command refreshes products and balances, unless a full load is due.
    if (command == UpdateCommand::Estoque && mode != sync::UpdateMode::CargaInicialCadastros)
        mode = sync::UpdateMode::ProdutosESaldos;
    session.modoAtualizacao = int(mode);

    const bool completed =
        m_services.updateWizard && m_services.updateWizard(session.modoAtualizacao, command == UpdateCommand::Estoque);
    // Cleared whether or not the run completed, because activate() returns at once while it is
    // set.
    session.atualizacaoEmCurso = false;
    if (completed)
        optimize();
}

void MainWindowPresenter::optimize()
{
    Q_EMIT busy(true);
    // The destructor sends busy(false) on every exit, after the catch block has run and also when
    // another exception type passes through.
    struct Done {
        MainWindowPresenter *p;
        ~Done() { Q_EMIT p->busy(false); }
    } done{this};
    // Maintenance never ends the program: the file stays as it was and the
    // user can go on working.
    try {
        optimizeDatabase(m_data.db());
    } catch (const store::SqlError &error) {
        qCWarning(lcShell).noquote() << "optimising the database failed:" << error.what();
        m_data.messages().error(QStringLiteral("Não foi possível otimizar o banco de dados."));
    }
}

void MainWindowPresenter::enableMaintenanceMode()
{
    MessageService &messages = m_data.messages();
    if (!messages.confirm(QStringLiteral("Deseja realmente habilitar o modo restauração?"), DefaultButton::No))
        return;
    if (!messages.confirm(QStringLiteral("Tem certeza?"), DefaultButton::No))
        return;
    setEnabled(commands::restaurarBanco, true);
    setEnabled(commands::manutencaoBanco, true);
}

// The window closes only after a successful restore; an exception skips that call and leaves it
// open.
void MainWindowPresenter::restoreDatabase()
{
    restoreInitialDefaults(m_data.db()); // a failure rolls back and reaches the error handler
    m_workspace.closeMainWindow();
}

void MainWindowPresenter::setEnabled(const QString &command, bool enabled)
{
    // An unknown command reads as disabled, so disabling it changes nothing and emits nothing.
    if (m_enabled.value(command) == enabled)
        return;
    m_enabled.insert(command, enabled);
    Q_EMIT enabledChanged(command, enabled);
}

bool MainWindowPresenter::queryClose()
{
    // A forced exit skips the open window check, the audit entry and closeConnection() alike.
    if (m_data.session().saidaForcada == kForcedExit)
        return true;
    if (m_workspace.hasOpenWindows()) {
        m_data.messages().information(QStringLiteral("Feche todas as janelas, para poder sair da Aplicação."));
        return false;
    }
    // Recorded before the connection is closed, and only once no open window can still refuse the
    // exit.
    m_data.addAudit(QStringLiteral("Sistema"), QStringLiteral("Saída"));
    m_data.closeConnection();
    return true;
}

} // namespace fv::shell
