#pragma once

#include "remote/httptransport.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <mutex>

namespace fv {
class MessageService;
}

namespace fv::remote {

// What the session service's Pragma header says, parsed as the platform does:
// the text after the first "=" (at most 255 characters) up to a comma is the
// session id; after the comma, the text after the next "=" is the lifetime in
// milliseconds. A "=" or "," beyond the 255th character counts as absent.
struct LoginPragma {
    QString sessionId;
    QString duration;
};
LoginPragma parseLoginPragma(const QString &pragma);

// The REST session with the application server's session service: it logs in
// with a fixed identity, keeps the session id, works out when the session
// lapses, and sends further requests with the id attached. Messages go through
// the message service, which shows them on the UI thread; the login may run on
// a worker thread.
class Login {
public:
    struct Settings {
        QString server;   // host:port of the session service
        QString login;    // the fixed identity (also the user id)
        QString loginWS;  // basic authentication
        QString senhaWS;
        int timeoutMs = 60000;
        qint64 maxAnswerBytes = HttpTransport::defaultMaxBodyBytes;
    };

    Login(Settings settings, MessageService &messages);

    bool doLogin();
    bool sessaoValida(); // logs in again when needed
    bool validarSessao(const QString &endpoint);
    bool addVarSession(const QString &key, const QString &value);
    bool getVarSession(const QString &key, QString &value);
    QString getAllVarSession();
    bool doRestExec(const QString &metodo, const QString &endpoint, const QString &body);
    bool doRestExecComRetorno(const QString &metodo, const QString &endpoint, const QString &body, QString &json);
    // Throws RemoteError "Falha ao comunicar com o Servidor.\r\n..." on any failure.
    QString doRESTRequest(const QString &endpoint, const QString &body);

    // Gives the session up for good (the program is ending): a call in flight
    // ends soon as a failure, later calls fail at once, and nothing more is
    // shown. Safe from any thread.
    void stop() { m_stopped = true; }

    QString sessionId() const;
    QString sessionDuracao() const;
    QDateTime sessaoInicioLocal() const;
    QString sessaoTermino() const;
    QString lastHeader() const;
    QString urlBase() const { return m_urlBase; }
    const QString &empresa() const { return m_empresa; }
    const QString &filial() const { return m_filial; }

private:
    struct Reply {
        bool reached = false;
        HttpResponse response;
        QString failure;
    };
    Reply get(const QString &endpoint, const QList<QPair<QString, QString>> &query, int timeoutMs,
              const QByteArray &method = "GET", const QByteArray &body = {});
    QString withSession(const QString &endpoint);
    static QString statusText(const Reply &reply);
    void showInformation(const QString &text);
    void showError(const QString &text);

    Settings m_settings;
    MessageService &m_messages;
    QString m_urlBase;
    const QString m_empresa = QStringLiteral("010");
    const QString m_filial = QStringLiteral("00");
    HttpTransport m_transport;
    std::atomic<bool> m_stopped = false;

    mutable std::mutex m_mutex; // the fields a login writes, read from any thread
    QString m_sessionId;
    QString m_sessionDuracao;
    QDateTime m_sessaoInicioLocal;
    QString m_sessaoTermino;
    QString m_lastHeader;
};

} // namespace fv::remote
