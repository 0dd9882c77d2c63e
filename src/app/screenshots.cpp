// Renders every screen built so far to PNG files, offscreen, for review.
#include "app/startup.h"
#include "common/scriptedmessageservice.h"
#include "shell/loginpresenter.h"
#include "shell/ui/databaseconsoledialog.h"
#include "shell/ui/logindialog.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/ribbonbar.h"
#include "shell/ui/skins.h"
#include "store/localdatabase.h"
#include "store/maindatamodule.h"
#include "store/passwords.h"
#include "store/programpaths.h"
#include "store/settings.h"
#include "sync/cachecontrolpresenter.h"
#include "sync/credentialspresenter.h"
#include "sync/transfermodule.h"
#include "sync/ui/cachecontroldialog.h"
#include "sync/ui/credentialsdialog.h"
#include "sync/ui/updatewizard.h"
#include "sync/updatewizardpresenter.h"
#include "remote/clientmodule.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTranslator>

using namespace fv;

namespace {

void save(QWidget &widget, const QString &folder, const QString &name)
{
    widget.show();
    QApplication::processEvents();
    const QString file = folder + u'/' + name + QStringLiteral(".png");
    widget.grab().save(file);
    QTextStream(stdout) << file << Qt::endl;
}

void seedDemoCompany(const QString &databaseFile, const QByteArray &key)
{
    auto db = store::openLocalDatabase(databaseFile, key);
    db.value()->execute(u"INSERT INTO empresas (Codigo, Empresa, apelido, filial) VALUES "
                        u"('010', 'Vesmarino Distribuidora Ltda', 'Vesmarino', '00'), "
                        u"('010', 'Vesmarino Distribuidora Ltda - Filial Sul', 'Vesmarino Sul', '01')");
    db.value()->execute(u"INSERT INTO usuarios (login, senha, nome_completo) VALUES (?, ?, ?)",
                        {QStringLiteral("ana"), store::hashPassword(QStringLiteral("segredo")),
                         QStringLiteral("Ana Souza")});
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTranslator translator;
    app::installPortugueseTranslation(translator);
    shell::ui::applySkin(shell::ui::defaultSkin());

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    QTemporaryDir home;
    qputenv("FV_HOME", home.path().toLocal8Bit());
    auto settings = store::Settings::openFile(home.filePath(QStringLiteral("settings.ini")));
    const store::ProgramPaths paths = store::ProgramPaths::resolve(*settings);
    ScriptedMessageService messages;

    {
        shell::LoginPresenter firstRun(*settings, paths, messages);
        firstRun.initialize();
        shell::ui::LoginDialog dialog(firstRun);
        save(dialog, folder, QStringLiteral("login-first-run"));
    }
    seedDemoCompany(paths.databaseFile(), store::databaseKey(*settings));
    settings->setText(store::keys::connectionGroup + QStringLiteral("usuario"), QStringLiteral("ana"));
    {
        shell::LoginPresenter login(*settings, paths, messages);
        login.initialize();
        shell::ui::LoginDialog dialog(login);
        save(dialog, folder, QStringLiteral("login"));
        login.addServer();
        login.servers().setCurrentField(shell::ServerList::Descricao, QStringLiteral("Matriz"));
        login.servers().setCurrentField(shell::ServerList::IpNome, QStringLiteral("192.168.0.10"));
        login.servers().setCurrentField(shell::ServerList::Porta, QStringLiteral("8081"));
        dialog.showServerPanel();
        dialog.resize(520, 380);
        save(dialog, folder, QStringLiteral("login-server-list"));
    }

    store::MainDataModule data(*settings, messages);
    sync::TransferModule transfer(data);
    shell::ui::MainWindow window(data, transfer);
    window.create();
    window.resize(1280, 800);
    for (int tab = 0; tab < window.ribbon()->count(); ++tab) {
        window.ribbon()->setCurrentIndex(tab);
        save(window, folder, QStringLiteral("main-window-tab%1").arg(tab + 1));
    }
    shell::ui::DatabaseConsoleDialog console(data.db(), messages);
    console.statementEdit()->setPlainText(QStringLiteral("select Codigo, filial, Empresa, apelido from empresas"));
    console.openButton()->click();
    save(console, folder, QStringLiteral("database-console"));

    {
        sync::CredentialsPresenter credentials(data, transfer);
        sync::ui::CredentialsDialog dialog(credentials, &window);
        dialog.emailField()->setText(QStringLiteral("ana@vesmarino.com.br"));
        dialog.currentPasswordField()->setText(QStringLiteral("ana123"));
        save(dialog, folder, QStringLiteral("credentials"));
    }
    data.db().execute(u"INSERT INTO controlecache VALUES ('_CLIENTES', '2026-12-01 08:00:00', 'cp', 2), "
                      u"('_PRODUTOS', '2026-12-01 08:00:00', 'produto', 2), ('_SALDOS', '2026-12-10 17:45:00', 'saldos', 2), "
                      u"('_TABELA', '2026-11-20 09:00:00', 'tabelaprecos', 2), ('_UF', '2026-01-05 10:00:00', 'uf', 2), "
                      u"('_VENDEDOR', '2026-12-01 08:00:00', 'vendedor', 2)");
    {
        sync::CacheControlPresenter cache(data);
        sync::ui::CacheControlDialog dialog(cache, &window);
        save(dialog, folder, QStringLiteral("force-update"));
    }
    {
        remote::ClientModule client({QStringLiteral("127.0.0.1"), 1, {}, 1000, {}}, messages);
        sync::UpdateWizardPresenter presenter(data, client, sync::UpdateMode::CargaInicialCadastros);
        sync::ui::UpdateWizard wizard(presenter, &window);
        save(wizard, folder, QStringLiteral("update-wizard"));
        // A run in its middle, as the worker reports it.
        for (const char *line : {"Analiza estrutura das Tabelas...", "OK", "Atualizando Tabela _EMPRESAS [1]", "OK",
                                 "Atualizando Tabela _PARAMETROS [1]", "OK", "Atualizando Tabela _PARAMETROS [1]", "OK",
                                 "Atualizando Tabela _VENDEDOR [2]", "OK", "Atualizando Tabela _CLIENTES [48211]"})
            Q_EMIT presenter.obsAdded(QString::fromUtf8(line));
        Q_EMIT presenter.tableShown(QStringLiteral("_CLIENTES"));
        Q_EMIT presenter.overallProgress(4, 39, QStringLiteral("4/39"));
        Q_EMIT presenter.tableProgress(21400, 48211);
        wizard.startButton()->setText(QStringLiteral("Atualizando..."));
        wizard.startButton()->setEnabled(false);
        wizard.optionsButton()->setEnabled(false);
        save(wizard, folder, QStringLiteral("update-wizard-running"));
    }
    data.session().saidaForcada = kForcedExit;
    return 0;
}
