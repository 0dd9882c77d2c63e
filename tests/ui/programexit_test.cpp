// The program closed while its background login waits on a session service
// that takes the request and never answers: it ends at once, and no box
// appears after its window has gone.
#include "app/startup.h"
#include "shell/loginpresenter.h"
#include "support/silentserver.h"
#include "support/testhome.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace fv;

namespace {

// Every box or dialog the program shows is noted and dismissed; the ones
// after the window's close are the fault.
class BoxWatch : public QObject {
public:
    bool windowClosed = false;
    QStringList lateBoxes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QDialog *>(watched)) {
                if (windowClosed) {
                    const auto *box = qobject_cast<QMessageBox *>(dialog);
                    lateBoxes.append(box ? box->text() : dialog->windowTitle());
                }
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        }
        return false;
    }
};

int failed(const char *what)
{
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config; // the program's own settings, not the developer's
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");

    test::TestHome home;
    home.seedCompanyAndUser(QStringLiteral("ANA"), QStringLiteral("x"), QStringLiteral("007"));
    {
        auto db = home.openDatabase();
        db->execute(u"INSERT INTO vendedor (Codigo, LoginKTR_FV, PermiteAcessoKTR_FV, SyncObrigatoria) VALUES "
                    u"('007', 'ANA', 'Sim', 'Não')");
        db->execute(u"INSERT INTO vendedorsegmento (Vendedor, ID_Segmento) VALUES ('007', '01')");
    }
    test::SilentServer server;
    // The remote methods on a port nothing listens on; the session service silent.
    qputenv("FV_SERVER", QStringLiteral("127.0.0.1:1:%1").arg(server.port()).toLocal8Bit());

    BoxWatch boxes;
    QElapsedTimer sinceClose;
    bool loginWaited = false;
    app::StartupHooks hooks;
    hooks.loginShown = [&](shell::LoginPresenter &login) {
        qApp->installEventFilter(&boxes);
        login.setUserName(QStringLiteral("ANA"));
        login.setPassword(QStringLiteral("x"));
        login.connectPressed();
    };
    hooks.mainWindowShown = [&](QMainWindow &window) {
        auto *waiting = new QTimer(&window);
        QObject::connect(waiting, &QTimer::timeout, &window, [&, waiting] {
            if (server.requests() == 0)
                return; // the background login has not reached the service yet
            waiting->stop();
            loginWaited = true;
            boxes.windowClosed = true;
            sinceClose.start();
            window.close();
        });
        waiting->start(20);
    };
    const int code = app::runProgram(argc, argv, hooks);
    const qint64 exitMs = sinceClose.isValid() ? sinceClose.elapsed() : -1;

    if (!loginWaited)
        return failed("the background login never reached the session service");
    int failures = 0;
    if (code != 0)
        failures += failed("the program did not end normally");
    if (exitMs > 5000) {
        std::fprintf(stderr, "the program ended %lld ms after its window closed\n", exitMs);
        failures += failed("closing the window did not end the program promptly");
    }
    if (!boxes.lateBoxes.isEmpty()) {
        std::fprintf(stderr, "late boxes: %s\n", qPrintable(boxes.lateBoxes.join(u'|')));
        failures += failed("a box appeared after the window closed");
    }
    if (failures > 0)
        return 1;
    std::puts("ok");
    return 0;
}
