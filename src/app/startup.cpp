#include "app/startup.h"

#include "common/processsetup.h"
#include "common/programlog.h"
#include "customers/creditposition.h"
#include "customers/customerlistpresenter.h"
#include "customers/ui/customerlistwindow.h"
#include "customers/ui/customerregistrationscreen.h"
#include "customers/ui/customersearchdialog.h"
#include "lookups/lookupmodule.h"
#include "mail/mailbox.h"
#include "mail/ui/composerdialog.h"
#include "mail/ui/mailboxdialog.h"
#include "orders/orderserver.h"
#include "orders/ui/orderslistwindow.h"
#include "orders/ui/ordersscreen.h"
#include "printing/printpresenter.h"
#include "printing/ui/printdialog.h"
#include "products/pricelookuppresenter.h"
#include "products/ui/pricelookupwindow.h"
#include "remote/clientmodule.h"
#include "remote/login.h"
#include "remote/remotesettings.h"
#include "remote/tabledownload.h"
#include "shell/connectionregistry.h"
#include "shell/errorhandler.h"
#include "shell/loginpresenter.h"
#include "shell/ui/logindialog.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/skins.h"
#include "store/maindatamodule.h"
#include "store/programpaths.h"
#include "store/settings.h"
#include "sync/cachecontrolpresenter.h"
#include "sync/credentialspresenter.h"
#include "sync/transfermodule.h"
#include "sync/ui/cachecontroldialog.h"
#include "sync/ui/credentialsdialog.h"
#include "sync/ui/updatewizard.h"
#include "sync/updatewizardpresenter.h"
#include "widgets/fvapplication.h"
#include "widgets/qtmessageservice.h"
#include "widgets/windowboundmessages.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace fv::app {

bool installPortugueseTranslation(QTranslator &translator)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (!translator.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(&translator);
    return true;
}

int runProgram(int argc, char **argv, const StartupHooks &hooks)
{
    prepareProcess();
    widgets::FvApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorindal"));
    QCoreApplication::setApplicationName(QStringLiteral("KTR_FV"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FV_VERSION_STRING));
    shell::ui::applySkin(shell::ui::defaultSkin());

    QTranslator translator;
    const bool translated = installPortugueseTranslation(translator);
    widgets::QtMessageService messages;
    const std::unique_ptr<store::Settings> settings = store::Settings::openNative();
    const store::ProgramPaths paths = store::ProgramPaths::resolve(*settings);
    // A GUI program on Windows has no standard error: the causes go to a file.
    ProgramLog log({paths.logFile(), false, remote::secretsOf(*settings)});
    SessionSettings loginSession;

    // Until the main window exists, an unexpected error ends the login.
    std::function<void()> closeProgram;
    shell::ErrorHandler loginErrors(messages, loginSession, settings->text(store::keys::supportPhone,
                                                                          store::defaults::supportPhone),
                                    [&] { closeProgram(); });
    app.setErrorSink([&](const std::exception &error) { loginErrors.handle(error); });

    bool accepted = false;
    {
        shell::LoginPresenter login(*settings, paths, messages);
        if (!login.initialize())
            return 1;
        shell::ui::LoginDialog dialog(login);
        closeProgram = [&] { dialog.done(QDialog::Rejected); };
        if (hooks.loginShown)
            QTimer::singleShot(0, &dialog, [&] { hooks.loginShown(login); });
        dialog.exec();
        accepted = login.accepted();
    }
    if (!accepted)
        return 0;

    store::MainDataModule data(*settings, messages);
    if (!translated)
        messages.information(QStringLiteral("O arquivo \"Traducao.ini\" está faltando! Averigue."));

    // The road to the application server: the client module for the remote
    // methods, the REST session logging in on a worker thread.
    remote::ClientModule clientModule(remote::methodConnectionSettings(*settings), messages);
    sync::TransferModule transfer(data, &clientModule);
    // Its boxes are the window's: none after the window has closed.
    widgets::WindowBoundMessages sessionMessages(messages);
    remote::Login session(remote::sessionSettings(*settings), sessionMessages);
    std::thread sessionLogin;
    std::atomic<bool> loginDone = true;
    shell::ShellServices services;
    services.serverOnline = [&] { return clientModule.servidorOnline(); };
    services.startSessionLogin = [&] {
        loginDone = false;
        sessionLogin = std::thread([&session, &loginDone] {
            try {
                session.doLogin();
            } catch (const std::exception &) {
                // the window keeps working offline; the next validity check logs in again
            }
            loginDone = true;
        });
    };
    // At exit the login may still be running (stopped by then, it ends soon),
    // and a box it asked for is decided on the UI thread: keep serving events
    // until it ends.
    struct JoinAtExit {
        std::thread &thread;
        std::atomic<bool> &done;
        ~JoinAtExit()
        {
            while (!done) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (thread.joinable())
                thread.join();
        }
    } joinLogin{sessionLogin, loginDone};

    std::function<void()> closeMainWindow;
    QWidget *mainWindow = nullptr;
    services.credentialsDialog = [&] {
        sync::CredentialsPresenter presenter(data, transfer);
        sync::ui::CredentialsDialog dialog(presenter, mainWindow); // centred on the main window
        dialog.exec();
        if (dialog.programMustEnd())
            closeMainWindow(); // no salesperson on this device: nothing can be done
    };

    services.emailSettings = [&] {
        mail::MailboxPresenter presenter(data.db(), messages, *settings, data.session().usuarioAtual);
        presenter.load();
        mail::ui::MailboxDialog dialog(presenter, mainWindow);
        dialog.exec();
    };

    std::function<void(const QString &)> unexpectedError; // the program-wide handler, once it exists
    services.updateWizard = [&](int mode, bool startAtOnce) {
        sync::UpdateWizardPresenter presenter(data, clientModule, sync::UpdateMode(mode));
        if (unexpectedError)
            presenter.setUnexpectedErrorHandler(unexpectedError);
        sync::ui::UpdateWizard wizard(presenter, mainWindow);
        QObject::connect(&presenter, &sync::UpdateWizardPresenter::optionsRequested, &wizard, [&] {
            sync::CacheControlPresenter counters(data);
            sync::ui::CacheControlDialog dialog(counters, &wizard);
            dialog.exec();
        });
        if (startAtOnce)
            QTimer::singleShot(0, &presenter, &sync::UpdateWizardPresenter::start);
        wizard.exec();
        return presenter.outcome() == sync::UpdateOutcome::Completed;
    };

    // The screens' shared lookups; their statements run when a screen opens them.
    lookups::LookupModule lookupModule(data);
    // The customers' credit position comes through the REST session on worker
    // threads; at exit the queries still running end before the session goes.
    customers::SessionCreditSource<remote::Login> creditSource(session);
    customers::CreditQueries creditQueries(creditSource);
    // Once the main window is gone the program ends now, not when a silent
    // session service gives up: the calls through the session in flight (the
    // background login, credit queries) stop and show nothing. Made after the
    // queries and the login thread, so it runs before their waits.
    struct StopSessionAtExit {
        widgets::WindowBoundMessages &messages;
        remote::Login &session;
        ~StopSessionAtExit()
        {
            messages.close();
            session.stop();
        }
    } stopSession{sessionMessages, session};
    const auto customerSearch = [&](const QString &text, customers::SelectionTarget target) {
        return customers::ui::openCustomerSearch(mainWindow, data.db(), messages, *settings, text, std::move(target));
    };

    shell::ui::MainWindow window(data, transfer, services);
    mainWindow = &window;
    // The customer list opens the registration form as another child window;
    // the form looks typed documents up on the server. Made with the first
    // list: the local connection exists only once the main window is created.
    std::unique_ptr<customers::ui::CustomerRegistrationScreen> customerRegistration;
    window.registerScreen(shell::Screen::Clientes, [&]() -> QWidget * {
        if (!customerRegistration)
            customerRegistration = std::make_unique<customers::ui::CustomerRegistrationScreen>(
                customers::ui::CustomerRegistrationServices{
                    data.db(), messages, data.session(), *settings, lookupModule,
                    {[&] { return clientModule.servidorOnline(); },
                     [&](Tabela tabela, const QString &argument, qsizetype maximumRows) {
                         return remote::getTabela(clientModule, tabela, argument,
                                                  {data.session().segmentosVendedor, data.session().loginCredencial},
                                                  maximumRows);
                     }},
                    customerSearch, &creditQueries},
                [&window](QWidget *child) { window.addChildWindow(child); });
        auto *presenter =
            new customers::CustomerListPresenter(data.db(), messages, lookupModule, *customerRegistration);
        auto *screen = new customers::ui::CustomerListWindow(*presenter, *settings);
        presenter->setParent(screen); // freed with the window
        return screen;
    });
    // "Materiais" is the price and stock lookup.
    window.registerScreen(shell::Screen::Materiais, [&]() -> QWidget * {
        auto *presenter = new products::PriceLookupPresenter(data.db(), messages, lookupModule);
        auto *screen = new products::ui::PriceLookupWindow(*presenter, *settings);
        presenter->setParent(screen); // freed with the window
        return screen;
    });
    orders::ClientOrderServer<remote::ClientModule> orderServer(clientModule);
    // "Pedidos" is the orders list; it opens the order entry as another child
    // window and transmits through the same server. The services are taken
    // when it opens: the local connection exists only once the window is created.
    // The orders list and the order entry print through the same window; the
    // order entry also sends orders by e-mail with their PDF.
    const auto orderOutput = [&] {
        return printing::OrderOutputServices{data.db(), messages, data.session(), *settings, paths.folder()};
    };
    const auto printOrder = [&](const QString &xref) { printing::ui::showPrintDialog(orderOutput(), xref, mainWindow); };
    window.registerScreen(shell::Screen::Pedidos, [&]() -> QWidget * {
        return orders::ui::createOrdersList({
            {data.db(), messages, data.session(), *settings, lookupModule, &orderServer,
             customerSearch, &creditQueries, printOrder,
             [&](const QString &xref) { mail::ui::showOrderMail(orderOutput(), xref, mainWindow); }},
            [&window](QWidget *child) { return window.addChildWindow(child); },
            [printOrder](const orders::PrintRequest &request) { printOrder(request.xref); },
        });
    });
    closeMainWindow = [&window] { QTimer::singleShot(0, &window, &QWidget::close); };
    shell::ErrorHandler errors(messages, data.session(),
                               settings->text(store::keys::supportPhone, store::defaults::supportPhone),
                               [&] { window.close(); });
    app.setErrorSink([&](const std::exception &error) { errors.handle(error); });
    unexpectedError = [&](const QString &message) { errors.handle(message); };

    // Creation runs before the event loop, so the program-wide handler is called here.
    Result<void> created;
    if (!errors.guard([&] { created = window.create(); }))
        return 1; // the handler has shown it and ended the program
    if (!created) {
        messages.error(created.error());
        return 1;
    }
    window.showMaximized();
    if (hooks.mainWindowShown)
        QTimer::singleShot(0, &window, [&] { hooks.mainWindowShown(window); });
    return app.exec();
}

} // namespace fv::app
