/*
 * Fetches a customer's credit figures on a worker thread and keeps those of the customer now
 * shown. followOrderCustomer hears of a new customer in the order and calls request, CreditQueries
 * runs the query in its pool and posts the answer back, and take parses it with
 * readCreditPosition. Answers for a customer no longer current are dropped, so a slow query cannot
 * overwrite newer figures. The worker touches neither m_customer nor m_running, so they have no
 * lock.
 */
#include "orders/creditposition.h"

#include "common/messageservice.h"
#include "orders/orderentrypresenter.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <exception>

namespace fv::orders {

namespace {

const QString kTable = QStringLiteral("LimiteCredito");

// A member's value by its name in any letter case, as a data set's fields match.
QJsonValue member(const QHash<QString, QJsonValue> &folded, const char *name)
{
    // Undefined as the fallback lets number treat a missing field like a null one. The keys must
    // already be in lower case.
    return folded.value(QString::fromLatin1(name).toLower(), QJsonValue(QJsonValue::Undefined));
}

// A value as the answer wrote it, for the message.
QString written(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Just lists and objects get here, because number accepts nulls and numbers before it asks for
    // this text.
    const QJsonDocument nested = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(nested.toJson(QJsonDocument::Compact));
}

// Missing, null and blank values give an empty optional, not an error. Text is read with a decimal
// point whatever the locale: 1234.5 passes, 1234,5 fails.
Result<std::optional<double>> number(const QJsonValue &value, const char *name)
{
    if (value.isUndefined() || value.isNull())
        return std::optional<double>();
    if (value.isDouble())
        return std::optional<double>(value.toDouble());
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::optional<double>();
        bool ok = false;
        const double parsed = text.toDouble(&ok);
        if (ok)
            return std::optional<double>(parsed);
    }
    return Failure{
        QStringLiteral("O valor \"%1\" do campo %2 não é um número.").arg(written(value), QLatin1String(name))};
}

} // namespace

// One bad field or record fails the whole answer, so a caller never gets part of the rows.
Result<QList<CreditFigures>> readCreditPosition(const QString &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return Failure{QStringLiteral("A resposta não é um JSON válido (erro na posição %1).").arg(error.offset)};
    if (!document.isObject())
        return Failure{QStringLiteral("A resposta não é um objeto JSON.")};
    const QJsonObject answer = document.object();
    QJsonValue table(QJsonValue::Undefined);
    for (auto it = answer.begin(); it != answer.end(); ++it)
        if (it.key().compare(kTable, Qt::CaseInsensitive) == 0)
            table = it.value();
    QList<CreditFigures> rows;
    // No such member means no rows; a member that is null is not a list and fails below.
    if (table.isUndefined())
        return rows;
    if (!table.isArray())
        return Failure{QStringLiteral("O membro %1 não é uma lista de registros.").arg(kTable)};
    const QJsonArray records = table.toArray();
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!records.at(i).isObject())
            return Failure{QStringLiteral("O registro %1 de %2 não é um objeto.").arg(i + 1).arg(kTable)};
        const QJsonObject record = records.at(i).toObject();
        QHash<QString, QJsonValue> folded;
        for (auto it = record.begin(); it != record.end(); ++it)
            folded.insert(it.key().toLower(), it.value());
        CreditFigures row;
        const std::pair<const char *, std::optional<double> CreditFigures::*> fields[] = {
            {"LimiteCredito", &CreditFigures::limiteCredito}, {"EmAberto", &CreditFigures::emAberto},
            {"AVencer", &CreditFigures::aVencer},             {"Vencidos", &CreditFigures::vencidos},
            {"Disponivel", &CreditFigures::disponivel},
        };
        for (const auto &[name, field] : fields) {
            Result<std::optional<double>> value = number(member(folded, name), name);
            if (!value)
                return Failure{value.error()};
            row.*field = value.value();
        }
        rows.append(row);
    }
    return rows;
}

CreditQueries::CreditQueries(CreditSource &source, QObject *parent) : QObject(parent), m_source(source) {}

// The workers use this object and m_source, so destruction waits for the pool to empty, handling
// events between waits of 20 ms.
CreditQueries::~CreditQueries()
{
    // A running query may be waiting for the UI thread to show a message.
    while (!m_pool.waitForDone(20))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void CreditQueries::ask(const QString &customerCode, QObject *receiver, std::function<void(const Answer &)> done)
{
    // The receiver is only looked at on this object's thread; the worker just carries the pointer.
    m_pool.start([this, customerCode, target = QPointer<QObject>(receiver), done = std::move(done)]() mutable {
        Answer answer;
        // An exception must not leave the worker, where nothing here would catch it, so it becomes
        // a failed answer.
        try {
            answer.json = m_source.limiteCredito(customerCode);
        } catch (const std::exception &error) {
            answer.failed = true;
            answer.failure = QString::fromUtf8(error.what());
        } catch (...) {
            answer.failed = true;
            answer.failure = QStringLiteral("Erro desconhecido.");
        }
        // Queued, so done runs in the event loop of this object's thread and not in the pool.
        QMetaObject::invokeMethod(
            this,
            [target = std::move(target), done = std::move(done), answer = std::move(answer)] {
                if (target)
                    done(answer);
            },
            Qt::QueuedConnection);
    });
}

CreditPosition::CreditPosition(CreditQueries *queries, MessageService &messages, QObject *parent)
    : QObject(parent), m_queries(queries), m_messages(messages)
{
}

// Figures of the former customer go at once, rather than staying up until the new answer; changed
// is sent only if there were some.
void CreditPosition::setCustomer(const QString &customerCode)
{
    if (customerCode == m_customer)
        return;
    m_customer = customerCode;
    if (m_figures) {
        m_figures.reset();
        Q_EMIT changed();
    }
}

void CreditPosition::request(const QString &customerCode)
{
    setCustomer(customerCode);
    // With A asked, then B, then A again while the first query still runs, no second one starts
    // for A: the first answer is accepted, as A is current again.
    if (customerCode.trimmed().isEmpty() || !m_queries || m_running.contains(customerCode))
        return;
    m_running.insert(customerCode);
    m_queries->ask(customerCode, this,
                   [this, customerCode](const CreditQueries::Answer &answer) { take(customerCode, answer); });
}

void CreditPosition::take(const QString &customerCode, const CreditQueries::Answer &answer)
{
    m_running.remove(customerCode);
    // A late answer for another customer skips straight to finished, so listeners still learn that
    // its query ended.
    if (customerCode == m_customer) {
        QString failure;
        // A blank answer, like a failed one, leaves the figures as they are; a valid answer with
        // no records clears them.
        if (answer.failed) {
            failure = answer.failure;
        } else if (!answer.json.trimmed().isEmpty()) {
            const Result<QList<CreditFigures>> rows = readCreditPosition(answer.json);
            if (rows) {
                m_figures = rows->isEmpty() ? std::nullopt : std::optional<CreditFigures>(rows->first());
                Q_EMIT changed();
            } else {
                failure = rows.error();
            }
        }
        // The flag is tested too, because an exception's text may be empty and the box must still
        // appear.
        if (answer.failed || !failure.isEmpty()) {
            const QPointer<CreditPosition> self(this);
            m_messages.error(QStringLiteral("Ocorreu um erro ao buscar os dados da Tabela: ") + kTable
                             + QStringLiteral("\r\n") + failure);
            if (!self)
                return; // the screen closed while the box was up
        }
    }
    Q_EMIT finished(customerCode);
}

// Nothing is asked at the time of the call; the first request waits for one of the two signals.
// With credit as the context object, both connections end when it is destroyed.
void followOrderCustomer(CreditPosition &credit, OrderEntryPresenter &entry)
{
    const auto follow = [&credit, &entry] {
        const store::Row &header = entry.document().header;
        const QString code = header.columns().contains(u"CP") ? header.text(u"CP") : QString();
        // A blank code is turned into an empty one, which clears the figures without a query.
        if (code.trimmed().isEmpty())
            credit.setCustomer(QString());
        else
            credit.request(code);
    };
    QObject::connect(&entry, &OrderEntryPresenter::documentReplaced, &credit, follow);
    QObject::connect(&entry, &OrderEntryPresenter::headerValueChanged, &credit, [follow](const QString &column) {
        if (column.compare(u"CP", Qt::CaseInsensitive) == 0)
            follow();
    });
}

} // namespace fv::orders
