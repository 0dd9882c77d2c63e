/*
 * Fetches a customer's credit figures in the background and holds those of the current customer. A
 * request goes from CreditPosition to CreditQueries, whose pool thread calls the source and queues
 * the answer back to its object's own thread, where it is parsed and then stored or reported. The
 * worker touches neither the current customer nor the set of running codes. An answer for a
 * customer who is no longer current is dropped, though finished is still emitted for it.
 */
#include "customers/creditposition.h"

#include "common/messageservice.h"
#include "lookups/jsonrows.h"

#include <QCoreApplication>

#include <exception>

namespace fv::customers {

namespace {

const QString kTable = QStringLiteral("LimiteCredito");

// The figures in the order of CreditFigures' members, as the server names them.
const std::pair<const char *, std::optional<double> CreditFigures::*> kFields[] = {
    {"LimiteCredito", &CreditFigures::limiteCredito},
    {"EmAberto", &CreditFigures::emAberto},
    {"AVencer", &CreditFigures::aVencer},
    {"Vencidos", &CreditFigures::vencidos},
    {"Disponivel", &CreditFigures::disponivel},
};

// Built in the order of kFields, so column c of a loaded row belongs to kFields[c];
// readCreditPosition relies on that.
store::ColumnSetPtr creditColumns()
{
    QList<store::Column> columns;
    for (const auto &[name, field] : kFields)
        columns.append({QString::fromLatin1(name), QStringLiteral("DOUBLE")});
    return std::make_shared<const store::ColumnSet>(std::move(columns));
}

// A figure as loaded: a number, a text holding one, or nothing.
Result<std::optional<double>> number(const QVariant &value, const char *name)
{
    if (value.isNull())
        return std::optional<double>();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return std::optional<double>(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::optional<double>();
        bool ok = false;
        const double parsed = text.toDouble(&ok);
        if (ok)
            return std::optional<double>(parsed);
        break;
    }
    default:
        break;
    }
    return Failure{
        QStringLiteral("O valor \"%1\" do campo %2 não é um número.").arg(value.toString(), QLatin1String(name))};
}

} // namespace

// One figure that is not a number fails the whole answer, so no partly read list is returned. An
// object without the expected member gives an empty list, not a failure.
Result<QList<CreditFigures>> readCreditPosition(const QString &json)
{
    store::RowSet rows(creditColumns());
    lookups::JsonTableMiss miss = lookups::JsonTableMiss::None;
    try {
        lookups::loadJsonTable(kTable, json, rows, &miss);
    } catch (const lookups::JsonTableError &error) {
        return Failure{error.reason()};
    }
    // Unlike an absent member, an answer of another shape is the server failing.
    if (miss == lookups::JsonTableMiss::NotAnObject)
        return Failure{QStringLiteral("A resposta não é um objeto JSON.")};
    if (miss == lookups::JsonTableMiss::NotAnArray)
        return Failure{QStringLiteral("O membro %1 não é uma lista de registros.").arg(kTable)};
    QList<CreditFigures> figures;
    for (int r = 0; r < rows.size(); ++r) {
        CreditFigures row;
        for (int c = 0; c < int(std::size(kFields)); ++c) {
            Result<std::optional<double>> value = number(rows.value(r, c), kFields[c].first);
            if (!value)
                return Failure{value.error()};
            row.*kFields[c].second = value.value();
        }
        figures.append(row);
    }
    return figures;
}

CreditQueries::CreditQueries(CreditSource &source, QObject *parent) : QObject(parent), m_source(source)
{}

// The pool's tasks use this object and its source, so the destructor cannot finish until they have
// all ended.
CreditQueries::~CreditQueries()
{
    // A running query may be waiting for the UI thread to show a message.
    while (!m_pool.waitForDone(20))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Returns at once. done runs later on this object's thread, and not at all if the receiver has
// been destroyed by then.
void CreditQueries::ask(const QString &customerCode, QObject *receiver, std::function<void(const Answer &)> done)
{
    // The receiver is only looked at on this object's thread; the worker just carries the pointer.
    m_pool.start([this, customerCode, target = QPointer<QObject>(receiver), done = std::move(done)]() mutable {
        Answer answer;
        // An exception must not leave a pool task, so each one is turned into a failed answer.
        try {
            answer.json = m_source.limiteCredito(customerCode);
        } catch (const std::exception &error) {
            answer.failed = true;
            answer.failure = QString::fromUtf8(error.what());
        } catch (...) {
            answer.failed = true;
            answer.failure = QStringLiteral("Erro desconhecido.");
        }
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
{}

// The previous customer's figures are cleared at once, so they never stand under the new code;
// changed is emitted only if there were some to clear.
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
    // A code still being asked is not asked again. After requests for A, B and A, the first query
    // for A is still running, and its answer is taken because A is current once more.
    if (customerCode.trimmed().isEmpty() || !m_queries || m_running.contains(customerCode))
        return;
    m_running.insert(customerCode);
    m_queries->ask(customerCode, this,
                   [this, customerCode](const CreditQueries::Answer &answer) { take(customerCode, answer); });
}

void CreditPosition::take(const QString &customerCode, const CreditQueries::Answer &answer)
{
    // Done first and whatever the outcome, or the customer could never be asked again.
    m_running.remove(customerCode);
    if (customerCode == m_customer) {
        // A blank answer that did not fail leaves the figures as they are and shows no message.
        QString failure;
        if (answer.failed) {
            failure = answer.failure;
        } else if (!answer.json.trimmed().isEmpty()) {
            const Result<QList<CreditFigures>> rows = readCreditPosition(answer.json);
            if (rows) {
                // Only the first row counts; an empty list clears the figures.
                m_figures = rows->isEmpty() ? std::nullopt : std::optional<CreditFigures>(rows->first());
                Q_EMIT changed();
            } else {
                failure = rows.error();
            }
        }
        if (answer.failed || !failure.isEmpty()) {
            // The object may be deleted while the message is shown. The QPointer then turns null,
            // and no member may be touched nor finished emitted.
            const QPointer<CreditPosition> self(this);
            m_messages.error(QStringLiteral("Ocorreu um erro ao buscar os dados da Tabela: ") + kTable +
                             QStringLiteral("\r\n") + failure);
            if (!self)
                return; // the screen closed while the box was up
        }
    }
    Q_EMIT finished(customerCode);
}

} // namespace fv::customers
