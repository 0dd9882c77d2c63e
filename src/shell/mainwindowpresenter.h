#pragma once

#include "common/result.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace fv::store {
class MainDataModule;
}
namespace fv::sync {
class TransferModule;
}

namespace fv::shell {

enum class Screen { Pedidos, Clientes, Materiais };

// What the main window's frame does for its presenter.
class Workspace {
public:
    virtual ~Workspace() = default;
    virtual bool hasOpenWindows() const = 0;
    // Brings an existing window of the screen to the front; false when there is none.
    virtual bool bringToFront(Screen screen) = 0;
    virtual void open(Screen screen) = 0;
    virtual void closeMainWindow() = 0;
};

// Functions that other subsystems lend the main window. One that is not set
// yet leaves its command at its guards.
struct ShellServices {
    std::function<void()> startSessionLogin; // in the background: the window does not wait
    std::function<bool()> serverOnline;
    // Opens the table update window for a mode; with startAtOnce the routine
    // starts without "Iniciar". True when the run completed.
    std::function<bool(int mode, bool startAtOnce)> updateWizard;
    std::function<void()> credentialsDialog;
    std::function<void()> emailSettings;
};

// Behaviour of the main window: creation, activation, the seller check that
// guards every working command, the update commands, database maintenance
// and the close rules.
class MainWindowPresenter : public QObject {
    Q_OBJECT
public:
    MainWindowPresenter(store::MainDataModule &data, sync::TransferModule &transfer, Workspace &workspace,
                        ShellServices services = {}, QObject *parent = nullptr);

    Result<void> create();
    void activate();
    bool verificaVendedor();
    void trigger(const QString &command);
    void enableMaintenanceMode(); // Ctrl+Shift+F12
    bool queryClose();

    bool isEnabled(const QString &command) const { return m_enabled.value(command); }
    bool tabbedMode() const { return m_tabbedMode; }
    const QString &statusVersion() const { return m_statusVersion; }
    int lastUpdateMode() const;

Q_SIGNALS:
    void enabledChanged(const QString &command, bool enabled);
    void tabbedModeChanged(bool tabbed);
    void databaseConsoleRequested();
    void busy(bool working);

private:
    void openScreen(Screen screen);
    enum class UpdateCommand { Cadastros, Pedidos, Estoque };
    void runUpdate(UpdateCommand command);
    void optimize();
    void restoreDatabase();
    void setEnabled(const QString &command, bool enabled);

    store::MainDataModule &m_data;
    sync::TransferModule &m_transfer;
    Workspace &m_workspace;
    ShellServices m_services;
    QHash<QString, bool> m_enabled;
    QHash<QString, std::function<void()>> m_actions;
    bool m_tabbedMode = false;
    bool m_activating = false;
    bool m_commandRunning = false; // a command's boxes or windows are up
    QString m_statusVersion;
};

} // namespace fv::shell
