// The program's real start-up with the login answered from the environment
// (FV_BENCH_USER, FV_BENCH_PASSWORD); it quits as soon as the main window is
// shown. With --baseline it only shows an empty window, for comparison.
#include "app/startup.h"
#include "shell/loginpresenter.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--baseline") == 0) {
        QApplication app(argc, argv);
        QMainWindow window;
        window.showMaximized();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return app.exec();
    }
    fv::app::StartupHooks hooks;
    hooks.loginShown = [](fv::shell::LoginPresenter &login) {
        login.setUserName(qEnvironmentVariable("FV_BENCH_USER"));
        login.setPassword(qEnvironmentVariable("FV_BENCH_PASSWORD"));
        login.connectPressed();
    };
    hooks.mainWindowShown = [](QMainWindow &) { QCoreApplication::exit(0); };
    return fv::app::runProgram(argc, argv, hooks);
}
