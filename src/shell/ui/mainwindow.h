#pragma once

#include "shell/mainwindowpresenter.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace fv::shell::ui {

class RibbonBar;

// The MDI frame with the ribbon; every rule lives in its presenter.
class MainWindow : public QMainWindow, public Workspace {
    Q_OBJECT
public:
    using ScreenFactory = std::function<QWidget *()>;

    MainWindow(store::MainDataModule &data, sync::TransferModule &transfer, ShellServices services = {},
               QWidget *parent = nullptr);

    Result<void> create(); // reads the hand-over and opens the database
    MainWindowPresenter &presenter() { return m_presenter; }
    RibbonBar *ribbon() const { return m_ribbon; }
    QMdiArea *mdiArea() const { return m_mdi; }
    QLabel *versionPanel() const { return m_versionPanel; }

    // Screens of later subsystems register here; a screen without a factory opens nothing.
    void registerScreen(Screen screen, ScreenFactory factory);
    QMdiSubWindow *addChildWindow(QWidget *widget); // also for tests

    bool hasOpenWindows() const override;
    bool bringToFront(Screen screen) override;
    void open(Screen screen) override;
    void closeMainWindow() override;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showDatabaseConsole();

    store::MainDataModule &m_data;
    MainWindowPresenter m_presenter;
    RibbonBar *m_ribbon;
    QMdiArea *m_mdi;
    QLabel *m_versionPanel;
    QHash<Screen, ScreenFactory> m_factories;
    QHash<Screen, QPointer<QMdiSubWindow>> m_screens;
    bool m_skipNextActivation = false;
};

} // namespace fv::shell::ui
