/*
 * Runs a table update on a worker thread and turns what it reports into signals, captions and
 * session flags on the presenter's own thread. A start click copies what the worker needs,
 * releases the exclusive lock on the local file and starts the thread. The worker opens the file,
 * updates the structure, runs the mode's routine and posts its outcome last. That final call joins
 * the thread, takes the lock back, updates the session and sets the closing buttons. Apart from
 * the atomic cancel flag, the presenter's state changes in queued calls, so it needs no mutex.
 */
#include "sync/updatewizardpresenter.h"

#include "common/logcategories.h"
#include "common/messageservice.h"
#include "remote/clientmodule.h"
#include "store/database.h"
#include "store/localdatabase.h"
#include "store/maindatamodule.h"
#include "store/shownfailure.h"
#include "sync/structureupdate.h"
#include "sync/updateobserver.h"

#include <QPointer>
#include <QThread>

namespace fv::sync {

namespace {

// Hands what the worker's routine shows to the presenter's thread.
class QueuedObserver : public UpdateObserver {
public:
    explicit QueuedObserver(UpdateWizardPresenter *presenter) : m_presenter(presenter) {}

    void addObs(const QString &line) override
    {
        post([=](UpdateWizardPresenter *p) { Q_EMIT p->obsAdded(line); });
    }
    void showTable(const QString &name) override
    {
        post([=](UpdateWizardPresenter *p) { Q_EMIT p->tableShown(name); });
    }
    void overallProgress(int position, int maximum, const QString &text) override
    {
        post([=](UpdateWizardPresenter *p) { Q_EMIT p->overallProgress(position, maximum, text); });
    }
    void tableProgress(int position, int maximum) override
    {
        post([=](UpdateWizardPresenter *p) { Q_EMIT p->tableProgress(position, maximum); });
    }

private:
    // Called on the worker thread. The queued call runs later in the presenter's event loop, so
    // the values travel by copy inside `show`, and the QPointer is tested again at delivery.
    template <typename Show> void post(Show show)
    {
        QMetaObject::invokeMethod(
            m_presenter,
            [presenter = m_presenter, show] {
                if (presenter)
                    show(presenter.data());
            },
            Qt::QueuedConnection);
    }
    QPointer<UpdateWizardPresenter> m_presenter;
};

} // namespace

// The two connections made here come before a window can connect, so m_log and m_tableLabel are
// already up to date when the window's own slots run.
UpdateWizardPresenter::UpdateWizardPresenter(store::MainDataModule &data, remote::ClientModule &client, UpdateMode mode,
                                             QObject *parent)
    : QObject(parent), m_data(data), m_client(client), m_mode(mode), m_startCaption(QStringLiteral("Iniciar")),
      m_cancelCaption(QStringLiteral("Cancelar"))
{
    m_unexpectedError = [this](const QString &text) { m_data.messages().error(text); };
    // A new window starts without the reload requests of an earlier one.
    m_data.session().forcaClientes = false;
    m_data.session().forcaProdutos = false;
    // What the window shows follows what the routine reports.
    connect(this, &UpdateWizardPresenter::obsAdded, this, [this](const QString &line) { m_log.append(line); });
    connect(this, &UpdateWizardPresenter::tableShown, this, [this](const QString &name) { m_tableLabel = name; });
}

UpdateWizardPresenter::~UpdateWizardPresenter()
{
    // The worker uses this object, its cancel flag and the message service, so destruction has to
    // wait for the thread to end. Setting the flag first asks the routine to stop early.
    if (m_worker) {
        m_cancel = true;
        m_worker->wait();
    }
}

void UpdateWizardPresenter::addObs(const QString &line)
{
    Q_EMIT obsAdded(line);
}

void UpdateWizardPresenter::setButtons(const QString &start, const QString &cancel, bool startEnabled)
{
    m_startCaption = start;
    m_cancelCaption = cancel;
    m_startEnabled = startEnabled;
    Q_EMIT buttonsChanged();
}

void UpdateWizardPresenter::start()
{
    // A second click during a run does nothing. Once a routine has run, the button stays disabled,
    // so another update needs a new window.
    if (m_running || !m_startEnabled)
        return;
    // Cleared before the thread exists, so an earlier cancel cannot stop the new run.
    m_cancel = false;
    addObs(QStringLiteral("Analiza estrutura das Tabelas..."));
    runOnWorker();
}

void UpdateWizardPresenter::structureUpdated()
{
    addObs(QStringLiteral("OK"));
    // The cancel caption is passed through unchanged: if the user cancelled during the structure
    // update, "Finalizando..." stays on the button.
    setButtons(QStringLiteral("Atualizando..."), m_cancelCaption, false);
    if (m_mode == UpdateMode::CargaInicialCadastros || m_mode == UpdateMode::AtualizaSistema)
        m_data.session().atualizacaoEmCurso = true;
}

void UpdateWizardPresenter::runOnWorker()
{
    m_running = true;
    // Read here, on the presenter's thread, so that the worker does not go through m_data while
    // the window is using it.
    const QString file = m_data.paths().databaseFile();
    const QByteArray key = store::databaseKey(m_data.settings());
    const remote::ConnectionSettings server = m_client.connection().settings();
    const UpdateSession session = updateSessionOf(m_data.session());
    MessageService &messages = m_data.messages();
    // The worker writes through its own connection; this one steps aside meanwhile.
    m_data.db().setExclusiveLocking(false);

    m_worker = QThread::create([this, file, key, server, session, &messages] {
        std::optional<UpdateOutcome> outcome; // none: the structure update ended the click
        bool seeded = false, loaded = false;
        auto opened = store::Database::open({file, key, store::JournalMode::Delete, false, false});
        if (!opened) {
            // With the file not opened, `outcome` stays empty and workerFinished gives the window
            // back with its buttons.
            messages.error(opened.error());
        } else {
            remote::ClientModule client(server, messages);
            // The structure first, here too: the network and the rebuilds stay
            // off the window's thread.
            bool structured = false;
            try {
                structured = atualizaEstruturaBD(client, *opened.value()).has_value();
            } catch (const std::exception &error) {
                // Not the window's to show: it goes where every unexpected error goes.
                QString cause;
                // Only a StructureError has a separate cause, which goes to the log category and
                // the window's log. Other exceptions leave `cause` empty and show just the general
                // text.
                if (const auto *structure = dynamic_cast<const StructureError *>(&error)) {
                    cause = structure->cause();
                    qCWarning(lcSync).noquote() << error.what() << "-" << cause;
                }
                // The text is built while the exception still exists; the queued call runs after
                // the catch block has ended and may use only its copies.
                QMetaObject::invokeMethod(
                    this,
                    [this, text = store::unexpectedFailure(error), cause] {
                        if (!cause.isEmpty())
                            addObs(cause);
                        m_unexpectedError(text);
                    },
                    Qt::QueuedConnection);
            }
            if (structured) {
                QMetaObject::invokeMethod(
                    this, [this] { structureUpdated(); }, Qt::QueuedConnection);
                // Created after structureUpdated was posted: queued calls to one object arrive in
                // order, so "OK" appears in the log before the routine's first line.
                QueuedObserver observer(this);
                TableUpdate update(*opened.value(), client, messages, observer, session, m_cancel);
                outcome = update.run(m_mode);
                seeded = update.cacheControlSeeded();
                loaded = update.initialRegistersLoaded();
            }
        }
        // Posted after everything else, so the log lines and progress of the run are delivered
        // before the thread is joined.
        QMetaObject::invokeMethod(
            this, [this, outcome, seeded, loaded] { workerFinished(outcome, seeded, loaded); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

void UpdateWizardPresenter::workerFinished(std::optional<UpdateOutcome> ran, bool cacheControlSeeded,
                                           bool initialRegistersLoaded)
{
    // The call was posted from inside the thread, which may still be closing its connection.
    // Waiting makes sure that connection is gone before the thread object is deleted and the
    // exclusive lock is taken back below.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    m_running = false;
    m_data.db().setExclusiveLocking(true);
    if (!ran) {
        // The structure update ended the click; the window stays with its buttons.
        Q_EMIT buttonsChanged();
        return;
    }
    const UpdateOutcome outcome = *ran;
    m_outcome = outcome;

    // The order of the two checks matters: a run that both seeded the cache control and loaded the
    // initial registers ends with syncObrigatoriaAtiva false. Both apply whatever the outcome was,
    // a cancelled or failed run included.
    SessionSettings &session = m_data.session();
    if (cacheControlSeeded)
        session.syncObrigatoriaAtiva = true;
    if (initialRegistersLoaded)
        session.syncObrigatoriaAtiva = false;
    m_data.openSharedQueries(); // branch parameters, company and version as the run left them
    Q_EMIT finished(outcome);

    // The log tells what the run did: the window stays until the user closes it.
    switch (outcome) {
    case UpdateOutcome::Completed:
        setButtons(QStringLiteral("Iniciar"), QStringLiteral("Fechar"), false);
        break;
    case UpdateOutcome::Cancelled:
        // The start caption is kept, so a cancelled run still reads "Atualizando..." on its
        // disabled button.
        setButtons(m_startCaption, QStringLiteral("Fechar"), false);
        break;
    case UpdateOutcome::Failed:
        setButtons(QStringLiteral("Iniciar"), QStringLiteral("Fechar"), false);
        break;
    }
}

void UpdateWizardPresenter::cancel()
{
    // The caption is the state: only "Cancelar" sets the flag, while "Finalizando..." and "Fechar"
    // go straight to the close request. When idle, the start button keeps its state; during a run
    // it is disabled.
    if (m_cancelCaption == u"Cancelar") {
        m_cancel = true;
        setButtons(m_startCaption, QStringLiteral("Finalizando..."), m_startEnabled && !m_running);
    }
    Q_EMIT closeRequested(); // refused while a routine runs
}

void UpdateWizardPresenter::closed()
{
    // A cancel made while idle also sets the flag; it must not outlive the window's closing.
    m_cancel = false;
}

} // namespace fv::sync
