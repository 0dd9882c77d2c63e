#pragma once

#include "common/result.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <optional>

namespace fv {
class MessageService;
}

namespace fv::customers {

// Where a customer's credit position is asked. Called on a worker thread:
// the server's JSON text, or an exception whose text says what failed.
class CreditSource {
public:
    virtual ~CreditSource() = default;
    virtual QString limiteCredito(const QString &customerCode) = 0;
};

// The REST session as the credit source (header-only: only callers that link
// the session include it). The session keeps its own fields under a lock and
// makes one transport handle per call, so a worker may use it.
template <typename Session> class SessionCreditSource : public CreditSource {
public:
    explicit SessionCreditSource(Session &session) : m_session(session) {}
    QString limiteCredito(const QString &customerCode) override
    {
        // The code is one path segment: encoded, it cannot change the path.
        return m_session.doRESTRequest(QStringLiteral("TSMCadastros/_LimiteCredito/") +
                                           QString::fromLatin1(QUrl::toPercentEncoding(customerCode)),
                                       QString());
    }

private:
    Session &m_session;
};

// One row of the server's credit position; a figure the server left out is empty.
struct CreditFigures {
    std::optional<double> limiteCredito, emAberto, aVencer, vencidos, disponivel;
    bool operator==(const CreditFigures &) const = default;
};

// The rows of the answer's "LimiteCredito" member, none when the member is
// absent; a Failure with the reason when the text is not such an answer.
Result<QList<CreditFigures>> readCreditPosition(const QString &json);

// The credit queries' worker threads and the source they ask, made once by
// the program. Destroyed, it waits for the queries still running while it
// serves the UI thread's events: a query may be showing a message there (a
// failed login of the session), and the source must not be used after it.
class CreditQueries : public QObject {
    Q_OBJECT
public:
    struct Answer {
        QString json;
        bool failed = false;
        QString failure; // the source's text when it failed
    };

    explicit CreditQueries(CreditSource &source, QObject *parent = nullptr);
    ~CreditQueries() override;

    // Asks for the customer on a worker; `done` runs on this object's thread
    // with the answer, unless `receiver` is gone by then.
    void ask(const QString &customerCode, QObject *receiver, std::function<void(const Answer &)> done);

private:
    CreditSource &m_source;
    QThreadPool m_pool;
};

// The credit position a screen shows ("Limite de Crédito", "Em aberto",
// "Em atraso", "Disponível"), asked off the UI thread. Answers come back on
// the UI thread; one for a customer the screen no longer shows is dropped,
// and the screen may close while a query runs.
class CreditPosition : public QObject {
    Q_OBJECT
public:
    // Without queries (no server configured) nothing is ever asked.
    CreditPosition(CreditQueries *queries, MessageService &messages, QObject *parent = nullptr);

    // The customer the screen shows now; another customer's figures go.
    void setCustomer(const QString &customerCode);
    // Makes the customer the current one and asks for its position, unless a
    // query for it is running already. A blank code asks nothing.
    void request(const QString &customerCode);

    const QString &customer() const { return m_customer; }
    // Empty when the server gave no row (or nothing was asked yet).
    const std::optional<CreditFigures> &figures() const { return m_figures; }
    bool isRunning(const QString &customerCode) const { return m_running.contains(customerCode); }

Q_SIGNALS:
    void changed();                             // the figures
    void finished(const QString &customerCode); // a query ended, its answer taken or dropped

private:
    void take(const QString &customerCode, const CreditQueries::Answer &answer);

    QPointer<CreditQueries> m_queries;
    MessageService &m_messages;
    QString m_customer;
    std::optional<CreditFigures> m_figures;
    QSet<QString> m_running;
};

} // namespace fv::customers
