/*
 * Lets the user add, edit, save and undo the occurrences of the order open in the entry presenter.
 * The rows live in that presenter's document; this class keeps a copy of them as last stored, a
 * changed flag and two tables of names. An edit passes permitted() first, then changes the
 * document, sets the flag and signals the view. Saving and cancelling both end in reload(), which
 * takes the document's rows as the new stored copy and clears the flag.
 */
#include "orders/orderoccurrencespresenter.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "common/permission.h"
#include "common/sessionsettings.h"
#include "orders/orderdocument.h"
#include "orders/orderentrypresenter.h"
#include "store/database.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

namespace fv::orders {

namespace {

// Maps the first column of the query to the second, both as text. When a code occurs twice, the
// later row wins.
QHash<QString, QString> namesOf(store::Database &db, QStringView sql)
{
    QHash<QString, QString> names;
    try {
        const store::RowSet rows = db.query(sql);
        for (int i = 0; i < rows.size(); ++i)
            names.insert(rows.value(i, 0).toString(), rows.value(i, 1).toString());
    } catch (const store::SqlError &error) {
        if (!isMissingLocally(error)) // a lookup table that has not come from the server yet shows codes
            throw;
    }
    return names;
}

} // namespace

OrderOccurrencesPresenter::OrderOccurrencesPresenter(OrderEntryPresenter &entry, store::Database &db,
                                                     MessageService &messages, const SessionSettings &session,
                                                     QObject *parent)
    : QObject(parent), m_entry(entry), m_db(db), m_messages(messages), m_session(session)
{
    // The signal covers later orders; the direct call below loads the one already open at
    // construction.
    connect(&m_entry, &OrderEntryPresenter::documentReplaced, this, &OrderOccurrencesPresenter::orderReplaced);
    orderReplaced();
}

int OrderOccurrencesPresenter::rowCount() const
{
    return int(m_entry.document().occurrences.size());
}

const store::Row &OrderOccurrencesPresenter::row(int index) const
{
    return m_entry.document().occurrences.at(index);
}

// Goes through editableDocument(), so the reading methods use document() instead and leave this to
// code that changes rows.
QList<store::Row> &OrderOccurrencesPresenter::rows()
{
    return m_entry.editableDocument().occurrences;
}

QString OrderOccurrencesPresenter::typeName(const QVariant &idOcorr) const
{
    // A code without a name is shown as itself, so an empty lookup still gives readable cells.
    return m_types.value(idOcorr.toString(), idOcorr.toString());
}

QString OrderOccurrencesPresenter::situationName(const QVariant &idSituacao) const
{
    return m_situations.value(idSituacao.toString(), idSituacao.toString());
}

void OrderOccurrencesPresenter::orderReplaced()
{
    // Read with each order: a table update may have brought the lookups since.
    m_types = namesOf(m_db, u"SELECT ID_Ocorr, Descricao FROM tipoocorrencia");
    // Both name tables are filled before reload(), because its rowsReset makes listeners ask for
    // the names.
    m_situations = namesOf(m_db, u"SELECT ID_Situacao, Situacao FROM situacaolancamento");
    reload();
}

void OrderOccurrencesPresenter::reload()
{
    m_saved = m_entry.document().occurrences;
    m_changed = false;
    Q_EMIT rowsReset();
}

bool OrderOccurrencesPresenter::permitted()
{
    if (m_entry.state() == OrderEntryPresenter::State::Closed)
        return false;
    // Only an explicit "Não" refuses; another answer goes on to the order's own check.
    if (temPermissao(m_entry.operation(QStringLiteral("Action")), QStringLiteral("Alterar")) == u"Não") {
        m_messages.information(QStringLiteral("O Usuário atual não tem Permissão para Alterar..."));
        return false;
    }
    // A cancelled or transmitted order refuses here, as any edit of it does.
    return m_entry.edit();
}

int OrderOccurrencesPresenter::nova()
{
    if (!permitted())
        return -1;
    // The clock is read once, so Data, Hora and DHUA agree even when the second or the day turns
    // over here.
    const QDateTime now = QDateTime::currentDateTime();
    store::Row occurrence = emptyRowOf(m_db, QStringLiteral("movimocorrencia"));
    occurrence.setValue(u"XRef", m_entry.document().xref());
    occurrence.setValue(u"Data", toDatabaseDate(now.date()));
    occurrence.setValue(u"Hora", now.time().toString(u"HH:mm:ss"));
    occurrence.setValue(u"User", m_session.usuarioAtual);
    // Copies the order's situation at this moment; the row does not follow the header when that
    // changes later.
    occurrence.setValue(u"ID_Situacao", m_entry.document().header.value(u"ID_Situacao"));
    occurrence.setValue(u"DHUA", toDatabaseDateTime(now));
    occurrence.setValue(u"ID_Ocorr", 1); // "Nova" starts at the first type
    rows().append(occurrence);
    m_changed = true;
    Q_EMIT rowsReset();
    return rowCount() - 1;
}

bool OrderOccurrencesPresenter::setValue(int index, const QString &column, const QVariant &value)
{
    // The range is tested before permitted(), so a bad index neither shows a message nor puts the
    // order into edit state.
    if (index < 0 || index >= rowCount() || !permitted())
        return false;
    rows()[index].setValue(column, value);
    m_changed = true;
    Q_EMIT rowChanged(index);
    return true;
}

bool OrderOccurrencesPresenter::salvar()
{
    if (!m_changed)
        return true;
    const QString xref = m_entry.document().xref();
    // Works on a copy, so a failed write leaves the document's rows as they were typed.
    QList<store::Row> written = m_entry.document().occurrences;
    try {
        store::Transaction transaction(m_db);
        writeOccurrences(m_db, xref, written);
        transaction.commit();
    } catch (const store::SqlError &) {
        // Unlike a cleared change log, the rows stay on screen to be saved again.
        m_messages.error(QStringLiteral("Erro ao salvar as Ocorrências. Verifique!"));
        return false;
    }
    // With their new keys, so the order's own save writes them once.
    rows() = written;
    // Makes the stored rows the ones cancelar() goes back to, and clears the changed flag.
    reload();
    return true;
}

void OrderOccurrencesPresenter::cancelar()
{
    // Without changes the document is not touched, though rowsReset is still sent.
    if (m_changed)
        rows() = m_saved;
    reload();
}

} // namespace fv::orders
