#pragma once

#include "sync/tableupdate.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace fv::store {
class MainDataModule;
}

namespace fv::sync {

// The table update window: "Iniciar" brings the structure up to date, then
// runs the mode's routine, both on a worker thread with a connection of its
// own to the local file and a client module of its own, so the window keeps
// painting and "Cancelar" answers at once. Progress and log lines come back
// to this thread as queued calls.
class UpdateWizardPresenter : public QObject {
    Q_OBJECT
public:
    UpdateWizardPresenter(store::MainDataModule &data, remote::ClientModule &client, UpdateMode mode,
                          QObject *parent = nullptr);
    ~UpdateWizardPresenter() override;

    void start();  // "Iniciar"
    void cancel(); // "Cancelar" / "Finalizando..." / "Fechar"
    void options() { Q_EMIT optionsRequested(); }
    bool canClose() const { return !m_running; }
    void closed(); // the window has closed
    // Where a failed structure update goes: the program-wide handler in the
    // program (its box, then the forced exit); a plain error box otherwise.
    void setUnexpectedErrorHandler(std::function<void(const QString &)> handler)
    {
        m_unexpectedError = std::move(handler);
    }

    UpdateMode mode() const { return m_mode; }
    bool running() const { return m_running; }
    QString startCaption() const { return m_startCaption; }
    QString cancelCaption() const { return m_cancelCaption; }
    bool startEnabled() const { return m_startEnabled; }
    bool optionsEnabled() const { return m_startEnabled; }
    const QStringList &log() const { return m_log; }
    QString tableLabel() const { return m_tableLabel; }
    UpdateOutcome outcome() const { return m_outcome; }

Q_SIGNALS:
    void obsAdded(const QString &line);
    void tableShown(const QString &name);
    void overallProgress(int position, int maximum, const QString &text);
    void tableProgress(int position, int maximum);
    void buttonsChanged();
    void closeRequested();
    void optionsRequested();
    void finished(fv::sync::UpdateOutcome outcome);

private:
    void addObs(const QString &line);
    void runOnWorker();
    void structureUpdated();
    void workerFinished(std::optional<UpdateOutcome> outcome, bool cacheControlSeeded, bool initialRegistersLoaded);
    void setButtons(const QString &start, const QString &cancel, bool startEnabled);

    store::MainDataModule &m_data;
    remote::ClientModule &m_client;
    UpdateMode m_mode;
    std::atomic<bool> m_cancel = false;
    bool m_running = false;
    QString m_startCaption;
    QString m_cancelCaption;
    bool m_startEnabled = true;
    QStringList m_log;
    QString m_tableLabel = QStringLiteral("...");
    UpdateOutcome m_outcome = UpdateOutcome::Failed;
    QThread *m_worker = nullptr;
    std::function<void(const QString &)> m_unexpectedError;
};

} // namespace fv::sync
