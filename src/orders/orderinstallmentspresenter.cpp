/*
 * Makes, adds, edits and removes the installments of the order being entered. The rows live in the
 * entry's document; what is kept here is the count and the order key last announced to the grid,
 * and a blank row to copy from. A cell edit first brings those back in step with the document,
 * then checks the value, asks the entry for permission to edit, writes the row and signals the
 * change. Making the schedule also reads the header and the payment condition, and replaces the
 * whole list.
 */
#include "orders/orderinstallmentspresenter.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "common/money.h"
#include "orders/orderdocument.h"
#include "orders/orderentrypresenter.h"
#include "store/database.h"
#include "store/sqlerror.h"

#include <QLocale>

#include <cmath>

namespace fv::orders {

namespace {

// A header without the xref column, as when no order is loaded, counts as an empty key.
QString keyOf(const OrderDocument &document)
{
    return document.header.columns().contains(u"xref") ? document.xref() : QString();
}

// A column that the local table lacks reads as an invalid QVariant, which converts to zero or
// empty text in the callers.
QVariant valueOf(const store::Row &row, QStringView column)
{
    return row.columns().contains(column) ? row.value(column) : QVariant();
}

double numberOf(const store::Row &row, QStringView column)
{
    return valueOf(row, column).toDouble();
}

QVariant codeOrNull(const QString &code)
{
    return code.trimmed().isEmpty() ? QVariant() : QVariant(code.trimmed());
}

// A number as typed in a cell or handed over by an editor; the refusal's text otherwise.
std::optional<double> numberTyped(const QVariant &value, QString &error)
{
    double result = 0;
    bool ok = false;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            error = QStringLiteral("Informe um número.");
            return std::nullopt;
        }
        // The Brazilian reading goes first, so "1.234,56" is 1234.56 and "1.500" is 1500, not 1.5.
        // "12.5" is no valid grouping there and falls to the C locale, which reads 12.5.
        result = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(text, &ok);
        if (!ok)
            result = QLocale::c().toDouble(text, &ok);
        if (!ok) {
            error = QStringLiteral("\"%1\" não é um número válido.").arg(text);
            return std::nullopt;
        }
    } else {
        result = value.toDouble(&ok);
        if (!ok || value.isNull()) {
            error = QStringLiteral("Informe um número.");
            return std::nullopt;
        }
    }
    // The parser accepts "inf" and "nan" as numbers. A NaN would also slip through the range
    // checks of the setters, since its comparisons are all false.
    if (!std::isfinite(result)) {
        error = QStringLiteral("O valor informado está fora do limite permitido.");
        return std::nullopt;
    }
    return result;
}

} // namespace

OrderInstallmentsPresenter::OrderInstallmentsPresenter(OrderEntryPresenter &entry, store::Database &db,
                                                       MessageService &messages, QObject *parent)
    : QObject(parent), m_entry(entry), m_db(db), m_messages(messages)
{
    connect(&m_entry, &OrderEntryPresenter::documentReplaced, this, &OrderInstallmentsPresenter::reload);
    // The entry's save drops rows without a value; a failed save says nothing of it.
    connect(&m_entry, &OrderEntryPresenter::documentChanged, this, &OrderInstallmentsPresenter::ensureInStep);
    // The signals tell only of later changes, so the rows already in the document are taken up
    // here.
    reload();
}

OrderInstallmentsPresenter::~OrderInstallmentsPresenter() = default;

void OrderInstallmentsPresenter::reload()
{
    // The count and the key change between the two signals, because the grid's model resets around
    // them and reads its row count from here.
    Q_EMIT aboutToReload();
    const OrderDocument &document = m_entry.document();
    m_count = int(document.installments.size());
    m_xref = keyOf(document);
    Q_EMIT reloaded();
    Q_EMIT totalChanged();
}

bool OrderInstallmentsPresenter::inStep() const
{
    const OrderDocument &document = m_entry.document();
    // Only the count and the key are compared. The values are not copied here, so a row edited in
    // place does not put the two out of step.
    return int(document.installments.size()) == m_count && keyOf(document) == m_xref;
}

void OrderInstallmentsPresenter::ensureInStep()
{
    if (!inStep())
        reload();
}

const store::Row *OrderInstallmentsPresenter::row(int index) const
{
    const QList<store::Row> &rows = m_entry.document().installments;
    // Both bounds are needed, as the announced count and the document's list may differ until
    // ensureInStep runs. The pointer is into the document's list, so do not keep it across a
    // change to that list.
    return index >= 0 && index < m_count && index < rows.size() ? &rows.at(index) : nullptr;
}

Installment OrderInstallmentsPresenter::installment(int index) const
{
    Installment result;
    const store::Row *r = row(index);
    if (!r)
        return result;
    result.parcela = valueOf(*r, u"parcela").toInt();
    result.valor = numberOf(*r, u"Valor");
    result.dias = valueOf(*r, u"Dias").toInt();
    const QVariant due = valueOf(*r, u"CVencimento");
    // The number is preferred because it carries the time of day; the text date serves only when
    // the number is missing.
    if (!due.isNull() && due.isValid())
        result.vencimento = fromDateNumber(due.toDouble());
    else if (const QDate date = fromDatabaseDate(valueOf(*r, u"Vencimento").toString()); date.isValid())
        result.vencimento = QDateTime(date, issueMoment().time()); // a row from elsewhere, with its date only
    result.portador = valueOf(*r, u"portador").toString();
    result.fpg = valueOf(*r, u"FPg").toString();
    return result;
}

double OrderInstallmentsPresenter::totalValor() const
{
    // Summed as the decimals they are, then shown to the cent; a last
    // installment may carry fractions of a cent.
    double sum = 0;
    // Rounding at each step removes the binary residue: 0.1 + 0.2 comes to 0.30000000000000004 and
    // goes back to 0.3. Eight decimals still keep the fractions of a cent until the final
    // rounding.
    for (const store::Row &r : m_entry.document().installments)
        sum = roundHalfAwayFromZero(sum + numberOf(r, u"Valor"), 8);
    return rnd2(sum);
}

bool OrderInstallmentsPresenter::mayEdit()
{
    // A closed entry is refused without a message, before the entry is asked to go into edit.
    if (m_entry.state() == OrderEntryPresenter::State::Closed)
        return false;
    return m_entry.edit(); // the entry shows its own refusal
}

InstallmentOutcome OrderInstallmentsPresenter::refuse(InstallmentRefusal refusal)
{
    // The refusal is shown, signalled and returned in one go, so a setter can end with it. A
    // refusal returned without this method, as InstallmentRefusal{}, stays silent.
    m_messages.information(refusal.message);
    Q_EMIT refused(refusal);
    return refusal;
}

// Due dates are counted from this moment. The issue number is used first, with its time of day;
// the text date and, failing that, today both start at midnight.
QDateTime OrderInstallmentsPresenter::issueMoment() const
{
    const store::Row &h = m_entry.document().header;
    const QVariant emissao = valueOf(h, u"CEmissao");
    if (!emissao.isNull() && emissao.isValid())
        return fromDateNumber(emissao.toDouble());
    // An order that came without the number keeps its date as text.
    if (const QDate date = fromDatabaseDate(valueOf(h, u"Emissao").toString()); date.isValid())
        return date.startOfDay();
    return QDate::currentDate().startOfDay();
}

ScheduleRequest OrderInstallmentsPresenter::request() const
{
    const store::Row &h = m_entry.document().header;
    ScheduleRequest r;
    r.total = numberOf(h, u"Total");
    r.valorIss = numberOf(h, u"ValorISS");
    r.reterIssFinan = valueOf(h, u"ReterISSFinan").toString() == u"Sim";
    r.formaPagto = valueOf(h, u"FormaPagto").toString();
    r.condicaoPagto = valueOf(h, u"CondicaoPagto").toString();
    r.portador = valueOf(h, u"Portador").toString();
    r.emissao = issueMoment();
    return r;
}

std::optional<PaymentCondition> OrderInstallmentsPresenter::condition(const QString &codigo) const
{
    std::optional<store::Row> row;
    try {
        row = m_db.firstRow(u"Select * from CondicaoPagto where codigo = ?", {codigo.trimmed()});
    } catch (const store::SqlError &error) {
        // A table not found locally ends like an unknown code: no condition, which criarParcelas
        // refuses with its message. Other SQL errors go on to the caller.
        if (!isMissingLocally(error))
            throw;
    }
    if (!row)
        return std::nullopt;
    PaymentCondition terms;
    terms.percentualEntrada = numberOf(*row, u"percentual_entrada");
    terms.entradaDias = valueOf(*row, u"entrada_dias").toInt();
    terms.numeroParcelas = valueOf(*row, u"numero_parcelas").toInt();
    terms.percentualParcelas = numberOf(*row, u"percentual_Parcelas");
    terms.parcelasDias = valueOf(*row, u"parcelas_dias").toInt();
    return terms;
}

void OrderInstallmentsPresenter::writeDue(store::Row &row, const QDateTime &due, int dias) const
{
    // The days, the number and the two text dates describe one due date and are written together.
    // installment() reads the number first, so writing the text alone would not change what the
    // grid shows.
    row.setValue(u"Dias", dias);
    row.setValue(u"CVencimento", toDateNumber(due));
    row.setValue(u"Vencimento", toDatabaseDate(due.date()));
    row.setValue(u"VencOriginal", toDatabaseDate(due.date())); // follows every change of the due date
}

store::Row OrderInstallmentsPresenter::rowOf(const Installment &installment)
{
    // The blank row is built from the table on first use and then copied for each new installment.
    if (m_template.size() == 0)
        m_template = emptyRowOf(m_db, QStringLiteral("movimdupls"));
    store::Row row = m_template;
    // This key is the one last announced, so callers run ensureInStep first; otherwise a row could
    // take the key of the previous order.
    row.setValue(u"Xref", m_xref);
    row.setValue(u"parcela", installment.parcela);
    row.setValue(u"portador", codeOrNull(installment.portador));
    row.setValue(u"FPg", codeOrNull(installment.fpg));
    row.setValue(u"Valor", installment.valor);
    writeDue(row, installment.vencimento, installment.dias);
    return row;
}

void OrderInstallmentsPresenter::changed(int index, bool total)
{
    // The row is already written when this is called, as the signal makes the grid read it again.
    // Only a change of value passes `total`, since days and codes leave the sum alone.
    Q_EMIT installmentChanged(index);
    m_entry.markPendingChanges();
    if (total)
        Q_EMIT totalChanged();
}

InstallmentOutcome OrderInstallmentsPresenter::criarParcelas()
{
    // Dropping a line may change the order's total, so the hook runs before request() reads the
    // header.
    if (m_pendingLineHook)
        m_pendingLineHook();
    ensureInStep();
    if (m_entry.state() == OrderEntryPresenter::State::Closed)
        return InstallmentRefusal{};
    const ScheduleRequest r = request();
    // The order and its condition are checked before mayEdit, so a schedule that cannot be made
    // does not put the order into edit.
    if (const std::optional<Refusal> refusal = scheduleRefusal(r))
        return refuse({refusal->message, refusal->field});
    const std::optional<PaymentCondition> terms = condition(r.condicaoPagto);
    if (!terms)
        return refuse({QStringLiteral("Condição de Pagamento %1 não encontrada.").arg(r.condicaoPagto.trimmed()),
                       QStringLiteral("CondicaoPagto")});
    const std::vector<Installment> schedule = geraParcelas(r, *terms);
    // An empty schedule stops here only when there are no rows either. With rows present it goes
    // on, and they are replaced by an empty list.
    if (schedule.empty() && m_count == 0)
        return std::nullopt; // a condition without a down payment: nothing to replace or add
    if (!mayEdit())
        return InstallmentRefusal{};
    // The rows are built before the reset is announced, as the first one may need the database. An
    // exception there leaves the document and the grid as they were.
    QList<store::Row> rows;
    for (const Installment &installment : schedule)
        rows.append(rowOf(installment));
    Q_EMIT aboutToReload();
    m_entry.editableDocument().installments = std::move(rows);
    m_count = int(schedule.size());
    Q_EMIT reloaded();
    m_entry.markPendingChanges();
    Q_EMIT totalChanged();
    return std::nullopt;
}

int OrderInstallmentsPresenter::addInstallment()
{
    ensureInStep();
    if (!mayEdit())
        return -1;
    std::vector<Installment> existing;
    for (int i = 0; i < m_count; ++i)
        existing.push_back(installment(i));
    const ScheduleRequest r = request();
    Installment added = newInstallment(r, existing);
    settleInstallment(added, r.emissao); // the row is taken at once: its days counted
    // The new row goes last, and the count grows between the two signals, as an insertion in the
    // grid requires.
    const int index = m_count;
    Q_EMIT installmentAboutToBeInserted(index);
    m_entry.editableDocument().installments.append(rowOf(added));
    ++m_count;
    Q_EMIT installmentInserted(index);
    m_entry.markPendingChanges();
    return index;
}

InstallmentOutcome OrderInstallmentsPresenter::setValor(int index, const QVariant &value)
{
    ensureInStep();
    // An index without a row is refused silently, as there is no cell to explain it to.
    if (!row(index))
        return InstallmentRefusal{};
    QString error;
    std::optional<double> typed = numberTyped(value, error);
    if (!typed)
        return refuse({error, {}});
    if (*typed < 0)
        return refuse({QStringLiteral("O valor da parcela não pode ser negativo."), {}});
    if (*typed > kLargestValue)
        return refuse({QStringLiteral("O valor informado está fora do limite permitido."), {}});
    // Asked only once the value has passed, so a mistyped number does not put the order into edit.
    if (!mayEdit())
        return InstallmentRefusal{};
    // The stored value is rounded to the cent: "100,256" becomes 100.26.
    m_entry.editableDocument().installments[index].setValue(u"Valor", rnd2(*typed));
    changed(index, true);
    return std::nullopt;
}

InstallmentOutcome OrderInstallmentsPresenter::setDias(int index, const QVariant &value)
{
    ensureInStep();
    if (!row(index))
        return InstallmentRefusal{};
    QString error;
    const std::optional<double> typed = numberTyped(value, error);
    if (!typed)
        return refuse({error, {}});
    // "30,0" passes as a whole number and "30,5" is refused.
    if (std::floor(*typed) != *typed)
        return refuse({QStringLiteral("Os dias devem ser um número inteiro."), {}});
    if (*typed < 0 || *typed > kLongestTerm)
        return refuse({QStringLiteral("Os dias devem estar entre 0 e %1.").arg(kLongestTerm), {}});
    if (!mayEdit())
        return InstallmentRefusal{};
    // The checks above leave a whole number within the term, so the cast drops no fraction.
    const int dias = int(*typed);
    writeDue(m_entry.editableDocument().installments[index], dueMoment(issueMoment(), dias), dias);
    changed(index, false);
    return std::nullopt;
}

InstallmentOutcome OrderInstallmentsPresenter::setVencimento(int index, const QDate &date)
{
    ensureInStep();
    if (!row(index))
        return InstallmentRefusal{};
    if (!date.isValid())
        return refuse({QStringLiteral("Informe uma data de vencimento válida."), {}});
    // A date picked by hand counts calendar days from the issue date: the
    // row then falls due on the day picked, at the issue's time of day.
    const QDateTime issue = issueMoment();
    // Dates are compared without their time. An order issued on the 10th with the 25th picked
    // gives 15 days; the issue day itself gives 0 and is accepted, and the day before gives -1 and
    // is refused.
    const qint64 days = issue.date().daysTo(date);
    if (days < 0 || days > kLongestTerm)
        return refuse({QStringLiteral("O vencimento deve estar entre %1 e %2.")
                           .arg(toDisplayDate(issue.date()), toDisplayDate(issue.date().addDays(kLongestTerm))),
                       {}});
    if (!mayEdit())
        return InstallmentRefusal{};
    writeDue(m_entry.editableDocument().installments[index], dueMoment(issue, int(days)), int(days));
    changed(index, false);
    return std::nullopt;
}

bool OrderInstallmentsPresenter::known(QStringView countStatement, const QString &code) const
{
    try {
        return m_db.scalar(countStatement, {code}).toInt() > 0;
    } catch (const store::SqlError &error) {
        if (!isMissingLocally(error))
            throw;
        return true; // not downloaded yet: nothing to check against
    }
}

InstallmentOutcome OrderInstallmentsPresenter::setFormaPagto(int index, const QString &code)
{
    ensureInStep();
    if (!row(index))
        return InstallmentRefusal{};
    const QString typed = code.trimmed();
    // A blank code skips the check and clears the column, as codeOrNull turns it into null.
    if (!typed.isEmpty() && !known(u"SELECT count(*) FROM formapagto WHERE Codigo = ?", typed))
        return refuse({QStringLiteral("Forma de Pagamento %1 não cadastrada.").arg(typed), {}});
    if (!mayEdit())
        return InstallmentRefusal{};
    m_entry.editableDocument().installments[index].setValue(u"FPg", codeOrNull(typed));
    changed(index, false);
    return std::nullopt;
}

InstallmentOutcome OrderInstallmentsPresenter::setPortador(int index, const QString &code)
{
    ensureInStep();
    if (!row(index))
        return InstallmentRefusal{};
    const QString typed = code.trimmed();
    // The same rule as for the payment method: blank clears the bearer, and a code is checked
    // against its table before the order goes into edit.
    if (!typed.isEmpty() && !known(u"SELECT count(*) FROM portador WHERE Codigo = ?", typed))
        return refuse({QStringLiteral("Portador %1 não cadastrado.").arg(typed), {}});
    if (!mayEdit())
        return InstallmentRefusal{};
    m_entry.editableDocument().installments[index].setValue(u"portador", codeOrNull(typed));
    changed(index, false);
    return std::nullopt;
}

bool OrderInstallmentsPresenter::removeInstallment(int index)
{
    ensureInStep();
    if (!row(index))
        return false;
    // The question shows the installment's own number, not its index. It comes before mayEdit, so
    // a no leaves the entry's state alone.
    if (!m_messages.confirm(QStringLiteral("Remover a parcela %1?").arg(installment(index).parcela)))
        return false;
    if (!mayEdit())
        return false;
    Q_EMIT installmentAboutToBeRemoved(index);
    // The remaining rows keep their numbers: removing the second of 1, 2 and 3 leaves 1 and 3. The
    // count drops before the closing signal, so the grid ends its removal with the right number of
    // rows.
    m_entry.editableDocument().installments.removeAt(index);
    --m_count;
    Q_EMIT installmentRemoved(index);
    m_entry.markPendingChanges();
    Q_EMIT totalChanged();
    return true;
}

} // namespace fv::orders
