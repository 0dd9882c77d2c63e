/*
 * Puts a ribbon, an MDI area and a status bar into one frame and joins them by signals to the
 * presenter. Ribbon commands go to its trigger(), and its signals come back as changes to buttons,
 * view mode and cursor, while the Workspace methods let it find, open and close windows. Screens
 * are built on demand by factories, so registerScreen() has to run before open() can show one. The
 * window of each opened screen is kept in a guarded pointer that turns null when the window is
 * deleted.
 */
#include "shell/ui/mainwindow.h"

#include <algorithm>

#include "shell/ribbon.h"
#include "shell/ui/databaseconsoledialog.h"
#include "shell/ui/ribbonbar.h"
#include "shell/ui/skins.h"
#include "store/maindatamodule.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace fv::shell::ui {

// The presenter receives this window as its Workspace before m_ribbon and m_mdi are set, as
// members are initialised in declaration order. Its constructor must therefore not call back into
// the window.
MainWindow::MainWindow(store::MainDataModule &data, sync::TransferModule &transfer, ShellServices services,
                       QWidget *parent)
    : QMainWindow(parent), m_data(data), m_presenter(data, transfer, *this, std::move(services), this),
      m_ribbon(new RibbonBar), m_mdi(new QMdiArea), m_versionPanel(new QLabel)
{
    setWindowTitle(QStringLiteral("KTR-FV - Vesmarino - Força de Vendas"));
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ribbon);
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);

    m_mdi->setTabsClosable(true);
    m_mdi->setTabsMovable(true);

    auto *firstPanel = new QLabel;
    firstPanel->setMinimumWidth(300);
    statusBar()->addWidget(firstPanel);
    statusBar()->addWidget(m_versionPanel);

    auto *maintenance = new QAction(QStringLiteral("Restaurar Padrões Iniciais"), this);
    maintenance->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    maintenance->setShortcutContext(Qt::ApplicationShortcut);
    // The action sits in no menu, so adding it to the window is what makes its shortcut work.
    addAction(maintenance);
    connect(maintenance, &QAction::triggered, &m_presenter, &MainWindowPresenter::enableMaintenanceMode);

    connect(m_ribbon, &RibbonBar::triggered, &m_presenter, &MainWindowPresenter::trigger);
    connect(m_ribbon, &RibbonBar::skinChosen, this, [](const QString &skin) { applySkin(skin); });
    connect(&m_presenter, &MainWindowPresenter::enabledChanged, m_ribbon, &RibbonBar::setCommandEnabled);
    connect(&m_presenter, &MainWindowPresenter::tabbedModeChanged, this, [this](bool tabbed) {
        m_mdi->setViewMode(tabbed ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
        m_ribbon->setChecked(commands::modoAbas, tabbed);
    });
    connect(&m_presenter, &MainWindowPresenter::databaseConsoleRequested, this, &MainWindow::showDatabaseConsole);
    connect(&m_presenter, &MainWindowPresenter::busy, this, [](bool working) {
        // Override cursors form a stack: each busy(true) needs its own busy(false), or the wait
        // cursor stays.
        working ? QApplication::setOverrideCursor(Qt::WaitCursor) : QApplication::restoreOverrideCursor();
    });
}

// The version text is set even when the presenter's create() fails; the caller gets the result and
// decides what follows.
Result<void> MainWindow::create()
{
    m_ribbon->setCurrentIndex(0);
    Result<void> created = m_presenter.create();
    m_versionPanel->setText(m_presenter.statusVersion());
    return created;
}

// Registering a screen again replaces its earlier factory.
void MainWindow::registerScreen(Screen screen, ScreenFactory factory)
{
    m_factories.insert(screen, std::move(factory));
}

QMdiSubWindow *MainWindow::addChildWindow(QWidget *widget)
{
    widget->setAttribute(Qt::WA_DeleteOnClose);
    // The frame takes the size the screen asked for, not its contents' least
    // one; a remembered geometry still wins when the screen is shown.
    const QSize wanted = widget->testAttribute(Qt::WA_Resized) ? widget->size() : QSize();
    QMdiSubWindow *window = m_mdi->addSubWindow(widget);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Adds the frame's own share to the wanted size. With hints of 420 x 330 for the frame and 400
    // x 300 for the widget, a wanted 800 x 600 gives a window of 820 x 630.
    if (wanted.isValid())
        window->resize(window->sizeHint() - widget->sizeHint() + wanted);
    window->show();
    // The area cascades new windows: one that would start past its edge is
    // moved back in, as far as its size allows.
    const QSize room = m_mdi->viewport()->size();
    const QRect frame = window->geometry();
    // In a room 1000 wide, a frame 400 wide at x = 700 moves to 600. One 1200 wide gets max(0,
    // -200) = 0 and starts at the left edge; the inner max also keeps the upper limit from falling
    // below the lower, which std::clamp requires.
    window->move(std::clamp(frame.x(), 0, std::max(0, room.width() - frame.width())),
                 std::clamp(frame.y(), 0, std::max(0, room.height() - frame.height())));
    return window;
}

bool MainWindow::hasOpenWindows() const
{
    return !m_mdi->subWindowList().isEmpty();
}

// Returns false both for a screen never opened and for one whose window has since been deleted.
bool MainWindow::bringToFront(Screen screen)
{
    QMdiSubWindow *window = m_screens.value(screen);
    if (!window)
        return false;
    window->showNormal();
    m_mdi->setActiveSubWindow(window);
    window->raise();
    return true;
}

// Builds a new window on each call, even if the screen is already open; bringToFront() is the
// method that finds an existing one.
void MainWindow::open(Screen screen)
{
    const ScreenFactory factory = m_factories.value(screen);
    if (!factory)
        return;
    m_screens.insert(screen, addChildWindow(factory()));
}

// close() leads to closeEvent(), so the presenter's queryClose() is asked on this path too.
void MainWindow::closeMainWindow()
{
    close();
}

void MainWindow::showDatabaseConsole()
{
    DatabaseConsoleDialog console(m_data.db(), m_data.messages(), this);
    console.exec();
}

bool MainWindow::event(QEvent *event)
{
    // Activation runs the seller check each time the window comes back, but a
    // message box closing is not a window of its own coming back.
    if (event->type() == QEvent::WindowDeactivate)
        m_skipNextActivation = qobject_cast<QMessageBox *>(QApplication::activeWindow()) != nullptr;
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate) {
        // Reads the flag and clears it in one step, so a message box suppresses one activation and
        // the next one runs the check again.
        if (std::exchange(m_skipNextActivation, false))
            return handled;
        m_presenter.activate();
    }
    return handled;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_presenter.queryClose())
        event->accept();
    else
        event->ignore();
}

} // namespace fv::shell::ui
