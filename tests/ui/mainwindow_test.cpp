/*
 * Runs the main window against a temporary database and checks its ribbon, child windows, closing
 * rules and message boxes. Most tests build a Fixture, which seeds the tables, creates the window
 * over the data and transfer modules and shows it; they then act through ribbon buttons, keys or
 * the window's own methods and read the outcome from the workspace, the database and the scripted
 * messages. Questions take their answers from a queue that has to be filled before the action that
 * asks them. The tests of message boxes do without the fixture.
 */
#include "common/scriptedmessageservice.h"
#include "common/versiontext.h"
#include "presentation/querymodel.h"
#include "shell/errorhandler.h"
#include "shell/ribbon.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/ribbonbar.h"
#include "store/formsettings.h"
#include "store/maindatamodule.h"
#include "support/qtestmain.h"
#include "support/testhome.h"
#include "sync/transfermodule.h"
#include "widgets/qtmessageservice.h"
#include "widgets/screenlayout.h"
#include "widgets/windowboundmessages.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace fv;
using namespace fv::shell;

namespace {
// A screen that takes its remembered frame when it is shown, as the program's screens do.
struct RememberingScreen : QTextEdit {
    // Held by reference, so the settings have to outlive the screen.
    store::FormSettings &form;
    bool restored = false;
    explicit RememberingScreen(store::FormSettings &settings) : form(settings) {}
    void showEvent(QShowEvent *event) override
    {
        QTextEdit::showEvent(event);
        // std::exchange returns the earlier value: false at the first show, which restores the
        // frame, and true at later ones. Without it, a later show event would put the remembered
        // frame back over the size the user has since chosen.
        if (!std::exchange(restored, true))
            widgets::restoreScreenLayout(*this, form, QSize(300, 200));
    }
};

// The order of the members matters: the data module is built from home and messages, and the
// transfer module from data. Destruction runs the other way, so the window goes first, while the
// modules it refers to still exist.
struct Fixture {
    test::TestHome home;
    ScriptedMessageService messages;
    store::MainDataModule data{home.settings(), messages};
    sync::TransferModule transfer{data};
    std::unique_ptr<ui::MainWindow> window;

    Fixture()
    {
        // The rows are written through a separate connection, which is released before the window
        // is created and starts to work with the data.
        auto db = home.createDatabase();
        db->execute(u"INSERT INTO empresas (Codigo, Empresa, filial) VALUES ('010', 'Vesmarino Ltda', '00')");
        db->execute(u"INSERT INTO vendedor (Codigo, PermiteAcessoKTR_FV) VALUES ('007', 'Sim')");
        db.reset();
        window = std::make_unique<ui::MainWindow>(data, transfer);
        // A failed check macro would only leave the constructor, and the test would go on with an
        // unusable window, so the run is aborted.
        if (!window->create())
            qFatal("main window not created");
        window->show();
    }
};
} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ribbonShowsEveryItemOfTheTable()
    {
        Fixture f;
        ui::RibbonBar *ribbon = f.window->ribbon();
        QCOMPARE(ribbon->count(), 2);
        QCOMPARE(ribbon->tabText(0), QStringLiteral("Comercial"));
        QCOMPARE(ribbon->tabText(1), QStringLiteral("Configurações"));
        QCOMPARE(ribbon->currentIndex(), 0);
        // The expected values come from the table itself, so a new ribbon item is covered without
        // touching this test, its enabled state at the start included.
        for (const RibbonItem &item : ribbonItems()) {
            QAbstractButton *button = ribbon->button(item.name);
            QVERIFY2(button, qPrintable(item.name));
            QCOMPARE(button->text(), item.caption);
            QCOMPARE(button->toolTip(), item.hint);
            QCOMPARE(button->isEnabled(), item.enabledAtStart);
        }
        QCOMPARE(f.window->windowTitle(), QStringLiteral("KTR-FV - Vesmarino - Força de Vendas"));
        QCOMPARE(f.window->versionPanel()->text(), QStringLiteral("V.1.0.0.1"));
    }

    void maintenanceShortcutEnablesTheDatabaseItems()
    {
        Fixture f;
        // The shortcut asks two questions in a row, and each takes one of these answers.
        f.messages.answer(true);
        f.messages.answer(true);
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.messages.texts(), (QStringList{"Deseja realmente habilitar o modo restauração?", "Tem certeza?"}));
        QVERIFY(f.window->ribbon()->button(commands::restaurarBanco)->isEnabled());
        QVERIFY(f.window->ribbon()->button(commands::manutencaoBanco)->isEnabled());
    }

    void closingIsRefusedWhileAChildWindowIsOpen()
    {
        Fixture f;
        // The QPointer turns null once the child is deleted. That happens from the event loop some
        // time after close(), hence the waiting check below.
        QPointer<QMdiSubWindow> child = f.window->addChildWindow(new QTextEdit);
        // A refused close returns false and leaves the data module open; the accepted one further
        // down also closes the data.
        QVERIFY(!f.window->close());
        QCOMPARE(f.messages.texts(), QStringList{"Feche todas as janelas, para poder sair da Aplicação."});
        QVERIFY(f.data.isOpen());
        child->close();
        QTRY_VERIFY(!child);
        QVERIFY(f.window->close());
        QVERIFY(!f.data.isOpen());
    }

    void aNewChildWindowStartsInsideTheArea()
    {
        Fixture f;
        f.window->resize(900, 700);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The area is measured only once the window is exposed, when the layout has given it its
        // real size.
        const QSize room = f.window->mdiArea()->viewport()->size();
        for (int i = 0; i < 6; ++i) { // each placed where the others leave room
            auto *screen = new QTextEdit;
            // Nine tenths leaves little room to move: in an area 800 pixels wide a screen takes
            // 720, so 80 remain for the frame and any offset. Placing each window a step further
            // than the last would soon run over the edge.
            screen->resize(room.width() * 9 / 10, room.height() * 9 / 10);
            const QRect frame = f.window->addChildWindow(screen)->geometry();
            QVERIFY2(QRect(QPoint(0, 0), room).contains(frame), qPrintable(QStringLiteral("window %1").arg(i)));
        }
        f.window->mdiArea()->closeAllSubWindows();
    }

    // In both views of the workspace Ctrl+F4 closes the child with the focus.
    void ctrlF4ClosesTheActiveChildWindow_data()
    {
        QTest::addColumn<bool>("tabbed");
        QTest::newRow("windows") << false;
        QTest::newRow("tabs") << true;
    }
    void ctrlF4ClosesTheActiveChildWindow()
    {
        QFETCH(bool, tabbed);
        Fixture f;
        f.window->mdiArea()->setViewMode(tabbed ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QPointer<QMdiSubWindow> first = f.window->addChildWindow(new QTextEdit);
        QPointer<QMdiSubWindow> second = f.window->addChildWindow(new QTextEdit);
        QCOMPARE(f.window->mdiArea()->activeSubWindow(), second.data());
        second->widget()->setFocus();
        // The key goes to the widget with the focus, inside the child, as it would when a user is
        // typing there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_VERIFY(!second);
        // Only the active child may go; the other one has to survive the shortcut.
        QVERIFY(first);
        f.window->mdiArea()->closeAllSubWindows();
    }

    // Working maximised, the screens opened or brought back stay maximised.
    void openingAChildWindowKeepsTheWorkspaceMaximised()
    {
        Fixture f;
        f.window->resize(900, 700);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Each screen is registered with a function that builds it, which lets open() and
        // bringToFront() work by screen without the program's real forms.
        for (const Screen screen : {Screen::Pedidos, Screen::Clientes, Screen::Materiais})
            f.window->registerScreen(screen, [] { return new QTextEdit; });
        QMdiArea *area = f.window->mdiArea();
        f.window->open(Screen::Pedidos);
        // Only this window is maximised by hand; the ones opened next have to take the state over
        // from it.
        area->activeSubWindow()->showMaximized();
        f.window->open(Screen::Clientes);
        QVERIFY(area->activeSubWindow()->isMaximized());
        QVERIFY(f.window->bringToFront(Screen::Pedidos));
        QVERIFY(area->activeSubWindow()->isMaximized());

        // A screen with a remembered frame, or its first size, opens maximised too,
        // and keeps the remembered frame for when the user restores it.
        store::FormSettings remembered(f.home.settings(), QStringLiteral("Parametros/Form/Lembrada"));
        QMdiSubWindow *normal = f.window->addChildWindow(new QTextEdit);
        // The new child may itself have opened maximised, so it is set to normal before it gets
        // the frame that is to be remembered.
        normal->showNormal();
        normal->setGeometry(10, 20, 400, 300);
        widgets::saveWindowLayout(*normal, remembered);
        normal->close();
        // The workspace has to be maximised again before the loop, because the window just closed
        // was not. The first in the list is the oldest child, the one opened for Pedidos.
        area->subWindowList().first()->showMaximized();
        store::FormSettings fresh(f.home.settings(), QStringLiteral("Parametros/Form/Nova"));
        // One form has a saved frame; the other has none and falls back on the first size of 300
        // by 200. Neither may undo the maximised state.
        for (store::FormSettings *form : {&remembered, &fresh}) {
            QMdiSubWindow *opened = f.window->addChildWindow(new RememberingScreen(*form));
            QVERIFY(opened->isMaximized());
            QVERIFY(area->activeSubWindow() == opened);
            if (form == &remembered) {
                opened->showNormal();
                QCOMPARE(opened->geometry(), QRect(10, 20, 400, 300));
                // Maximised again so that the second form starts under the same conditions as the
                // first.
                opened->showMaximized();
            }
        }

        // Not maximised, a minimised screen comes back at its size.
        area->activeSubWindow()->showNormal();
        f.window->open(Screen::Materiais);
        area->activeSubWindow()->showMinimized();
        QVERIFY(f.window->bringToFront(Screen::Materiais));
        // The state of the active window also carries the WindowActive bit. With that masked out,
        // WindowNoState means neither minimised nor maximised.
        QCOMPARE(area->activeSubWindow()->windowState() & ~Qt::WindowActive, Qt::WindowNoState);
        area->closeAllSubWindows();
    }

    // A short message still shows the program's whole title above it.
    void aMessageBoxIsAsWideAsItsTitle()
    {
        widgets::QtMessageService messages;
        int width = 0;
        QString title;
        // information() does not return until its box is closed, so the look at the box is queued
        // beforehand and runs inside the box's own event loop. Accepting the box there is what
        // lets the test go on.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            title = box->windowTitle();
            box->accept();
        });
        messages.information(QStringLiteral("Ok."));
        QCOMPARE(title, kApplicationTitle);
        // Beside the title the bar holds the window's icon and its buttons, some 100 pixels.
        const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
        // A title measuring 300 pixels, for instance, asks for a box at least 400 wide.
        QVERIFY2(width >= titleWidth + 100, qPrintable(QStringLiteral("%1 for %2").arg(width).arg(titleWidth)));
    }

    void tabbedModeSwitchesTheWorkspace()
    {
        Fixture f;
        QAbstractButton *toggle = f.window->ribbon()->button(commands::modoAbas);
        QVERIFY(toggle->isCheckable());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(f.window->mdiArea()->viewMode(), QMdiArea::TabbedView);
        QVERIFY(toggle->isChecked());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(f.window->mdiArea()->viewMode(), QMdiArea::SubWindowView);
    }

    void errorHandlerEndsTheProgramEvenWithChildWindows()
    {
        Fixture f;
        f.window->addChildWindow(new QTextEdit);
        // The handler ends the program through the same close() that an open child window
        // otherwise makes the window refuse.
        ErrorHandler handler(f.messages, f.data.session(), QStringLiteral("0800"), [&] { f.window->close(); });
        f.messages.answer(true);
        handler.handle(QStringLiteral("SQL Error: Lost Connection"));
        QVERIFY(f.window->isVisible()); // reconnect answered Yes
        // This error leads straight to the close. It succeeds with the child still open, and the
        // session is then marked as a forced exit.
        handler.handle(QStringLiteral("Algo inesperado"));
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.data.session().saidaForcada, kForcedExit);
    }

    // "Otimar Banco de Dados" with a grid holding a broad result, rows unread.
    void optimisingWithABroadResultOpenKeepsTheGridReading()
    {
        Fixture f;
        // The recursion starts at 1 and adds one while i is below 3000, so the last value is 3000
        // and the table gets 3000 rows.
        f.data.db().executeScript(u"CREATE TABLE amplo (id INTEGER); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                  u"SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO amplo SELECT i FROM n;");
        auto *grid = new QTableView;
        // The grid owns the model, so closing the child window disposes of both.
        auto *model = new presentation::QueryModel(grid);
        model->run(f.data.db(), QStringLiteral("SELECT id FROM amplo ORDER BY id"));
        grid->setModel(model);
        f.window->addChildWindow(grid);
        // Makes sure that rows are still unread when the button is pressed; a fully read result
        // would not exercise the case.
        QVERIFY(model->canFetchMore({}));

        QTest::mouseClick(f.window->ribbon()->button(commands::otimizarBanco), Qt::LeftButton);
        QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(u'|')));
        // SQLite creates this table when ANALYZE runs, so its presence shows that the work was
        // done and not skipped.
        QVERIFY(f.data.db().tableExists(u"sqlite_stat1"));
        QVERIFY(f.window->isVisible());
        while (model->canFetchMore({}))
            model->fetchMore({});
        QCOMPARE(model->rowCount(), 3000);
        // Rows count from 0, so row 2999 is the last and holds id 3000: the reading went on to the
        // end with nothing lost or repeated.
        QCOMPARE(model->data(model->index(2999, 0), Qt::EditRole).toInt(), 3000);
        f.window->mdiArea()->closeAllSubWindows();
    }

    // The boxes of work beside the window end with it, also one asked for
    // just before the close and still on its way to the UI thread.
    void backgroundBoxesEndWithTheWindow()
    {
        ScriptedMessageService shown;
        widgets::WindowBoundMessages messages(shown);
        std::atomic<bool> done = false;
        std::thread before([&] {
            messages.information(QStringLiteral("antes"));
            done = true;
        });
        // Joining first would deadlock: the worker waits for the UI thread to serve its box, and
        // the UI thread would be waiting for the worker.
        QTRY_VERIFY(done.load()); // served as the UI thread takes its events
        before.join();
        QCOMPARE(shown.texts(), QStringList{"antes"});

        done = false;
        std::thread late([&] {
            messages.error(QStringLiteral("depois"));
            done = true;
        });
        QTest::qSleep(100); // the box waits for the UI thread, which takes no events meanwhile
        QVERIFY(!done);
        // Closing releases the waiting worker without its box being shown; the last line of the
        // test still finds only the first text.
        messages.close();
        QTRY_VERIFY(done.load());
        late.join();
        QVERIFY(messages.confirm(QStringLiteral("Sair?"), DefaultButton::Yes)); // the default, not asked
        QCOMPARE(shown.texts(), QStringList{"antes"});
    }

    void restoreWithAChildWindowOpenKeepsTheWindow()
    {
        Fixture f;
        f.messages.answer(true);
        f.messages.answer(true);
        // Restoring is off until maintenance mode is enabled, and a click on a disabled button
        // does nothing. The answers above are queued first because enabling asks for confirmation.
        f.window->presenter().enableMaintenanceMode();
        f.window->addChildWindow(new QTextEdit);
        QTest::mouseClick(f.window->ribbon()->button(commands::restaurarBanco), Qt::LeftButton);
        // The fixture put one company in this table, so a count of 0 shows that the restore
        // replaced the data and that the connection can still be used.
        QCOMPARE(f.data.db().scalar(u"select count(*) from empresas").toInt(), 0);
        QVERIFY(f.window->isVisible());
        // The restore ends by trying to close the window, which the open child prevents with the
        // usual message.
        QCOMPARE(f.messages.texts().last(), QStringLiteral("Feche todas as janelas, para poder sair da Aplicação."));
    }
};

FV_QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
