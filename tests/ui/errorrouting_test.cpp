/*
 * Throws exceptions from queued Qt events and checks both the box text and how often the handler's
 * close callback runs. The main function prepares the process before it builds the application
 * object. The first test fetches that same object through QCoreApplication::instance() and lends
 * it a sink that feeds a locally built ErrorHandler; the second test looks only at window icons.
 */
#include "common/processsetup.h"
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "shell/errorhandler.h"
#include "store/sqlerror.h"
#include "support/warninglog.h"
#include "widgets/fvapplication.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>
#include <stdexcept>

using namespace fv;

// An exception thrown by an event handler reaches the program-wide handler as
// the program wires them: the box never shows the engine's own text.
class ErrorRoutingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anEventHandlersErrorReachesTheBoxInTheUsersWords()
    {
        ScriptedMessageService messages;
        SessionSettings session;
        int closes = 0;
        shell::ErrorHandler errors(messages, session, QStringLiteral("(31) 3025-4410"), [&] { ++closes; });
        auto *app = static_cast<widgets::FvApplication *>(QCoreApplication::instance());
        // The lambda refers to objects on this function's stack, so the last statement of the test
        // replaces the sink with an empty one.
        app->setErrorSink([&](const std::exception &error) { errors.handle(error); });

        const std::function<void()> raises[] = {
            [] { throw store::SqlError(SQLITE_FULL, QStringLiteral("database or disk is full")); },
            [] { throw std::runtime_error("Campo não encontrado: Nome"); },
        };
        // Index i pairs each raise with the opening of its box: the SQL error gets general
        // wording, while the runtime_error keeps its own text.
        const QString shown[] = {QStringLiteral("Ocorreu um erro no Banco de Dados local."),
                                 QStringLiteral("Campo não encontrado: Nome")};
        test::WarningLog log;
        for (int i = 0; i < 2; ++i) {
            messages.clear();
            // The throw does not happen in this call but in an event delivered while QTRY_COMPARE
            // waits below.
            QTimer::singleShot(0, app, raises[i]);
            QTRY_COMPARE(messages.texts().size(), 1);
            QVERIFY2(messages.texts().first().startsWith(shown[i] + QStringLiteral("\r\n\nEntre em contato")),
                     qPrintable(messages.texts().first()));
        }
        QVERIFY(log.lines().join(u'\n').contains(u"database or disk is full"));
        QCOMPARE(closes, 2);
        app->setErrorSink({});
    }

    // The program's windows, its boxes and its child windows show its own
    // icon, never the toolkit's generic one.
    void everyWindowShowsTheProgramsIcon()
    {
        QMainWindow window;
        QMdiArea area;
        QMdiSubWindow *child = area.addSubWindow(new QWidget);
        QMessageBox box;
        for (const QWidget *shown : {static_cast<const QWidget *>(&window), static_cast<const QWidget *>(child),
                                     static_cast<const QWidget *>(&box)}) {
            const QIcon icon = shown->windowIcon();
            QVERIFY(!icon.isNull());
            // An icon can scale a larger image down to the size asked for, so the exact sizes are
            // looked up first.
            for (const int size : {16, 32, 256}) {
                QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
                const QImage image = icon.pixmap(size, size).toImage();
                // The sampled pixel lies halfway across and a quarter of the way down, (16, 8) for
                // size 32.
                QVERIFY(image.pixelColor(size / 2, size / 4).alpha() > 0); // drawn, not blank
            }
        }
    }
};

int main(int argc, char **argv)
{
    prepareProcess();
    widgets::FvApplication app(argc, argv);
    ErrorRoutingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "errorrouting_test.moc"
