/*
 * Loads, compares, saves and deletes a customer together with its contact and relationship rows.
 * Loading records the key the row was read with, and saving or deleting finds the row by that key,
 * not by the code now in the document, so the code itself can be edited. Saving works on a copy
 * inside one transaction and hands the copy back after the commit, with its key brought up to date
 * for the next save.
 */
#include "customers/customerdocument.h"

#include "store/database.h"
#include "store/rowwrite.h"
#include "store/shownfailure.h"
#include "store/transaction.h"

#include <stdexcept>

namespace fv::customers {

namespace {

// IS also matches null with null, so a row without a local number is still found; "=" would never
// match it.
const QString kCustomerKey = QStringLiteral("codigo = ? AND CodigoPalm IS ?");
const QString kNotSaved = QStringLiteral("O Registro não pode ser salvo!");

// The stored row changed under the screen (a download replaced it): nothing is written.
void requireOneRow(int changed)
{
    // Zero means that no row has the remembered key any more, more than one that the key is not
    // unique. The exception leaves the caller's transaction before its commit, so what it already
    // wrote is undone.
    if (changed != 1)
        throw std::runtime_error("o registro gravado mudou antes de ser regravado");
}

void writeCustomer(store::Database &db, CustomerDocument &document)
{
    if (document.stored) {
        requireOneRow(store::updateRow(db, QStringLiteral("cp"), document.customer, kCustomerKey,
                                       {document.storedCodigo, document.storedCodigoPalm}, {QStringLiteral("CodigoPalm")}));
        return;
    }
    // One above the highest local number: 42 when the highest is 41, and 1 for an empty table,
    // where max() is null and coalesce makes it 0. It goes into the row itself, so the insert
    // writes it and saveCustomer can remember it as part of the key.
    document.customer.setValue(u"CodigoPalm", db.scalar(u"SELECT coalesce(max(CodigoPalm), 0) + 1 FROM cp"));
    store::insertRow(db, QStringLiteral("cp"), document.customer);
}

void writeDetails(store::Database &db, CustomerDocument &document)
{
    const QString codigo = document.codigo();
    // The details of a stored customer are under its old code; a new one has none.
    if (document.stored) {
        // When the code was edited from "10" to "12", the old details are still under "10".
        // Deleting under the new code would leave them behind while the loops below insert them
        // again under "12".
        db.execute(u"DELETE FROM contatos WHERE cliente = ?", {document.storedCodigo});
        db.execute(u"DELETE FROM relacionamentocp WHERE cliente = ?", {document.storedCodigo});
    }
    for (store::Row &contact : document.contacts) {
        contact.setValue(u"cliente", codigo);
        store::insertRow(db, QStringLiteral("contatos"), contact, QStringLiteral("seq"));
    }
    for (Relationship &relationship : document.relationships) {
        db.execute(u"INSERT INTO relacionamentocp (id, cliente, clienterel) VALUES (?, ?, ?)",
                   {relationship.id, codigo, relationship.clienteRel});
        // The new id must be read before the next insert, which would replace last_insert_rowid().
        // With it in the document, the following save writes the same id again.
        if (relationship.id.isNull())
            relationship.id = db.scalar(u"SELECT last_insert_rowid()");
    }
}

} // namespace

bool CustomerDocument::operator==(const CustomerDocument &other) const
{
    // Rows are compared by their values in order, so the same contacts in another order count as a
    // change.
    auto sameRows = [](const QList<store::Row> &a, const QList<store::Row> &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a.at(i).values() != b.at(i).values())
                return false;
        return true;
    };
    // The remembered key takes no part in the comparison; `stored` does, so a new customer differs
    // from a stored one with the same values.
    return customer.values() == other.customer.values() && sameRows(contacts, other.contacts)
        && relationships == other.relationships && stored == other.stored;
}

CustomerDocument loadCustomer(store::Database &db, const QString &codigo)
{
    CustomerDocument document;
    const store::RowSet found = db.query(u"SELECT * FROM cp WHERE codigo = ?", {codigo});
    if (found.isEmpty())
        return document;
    // Should several rows share the code, the first is taken, and its CodigoPalm, kept below, ties
    // later writes to that row.
    document.customer = found.row(0);
    document.stored = true;
    document.storedCodigo = codigo;
    document.storedCodigoPalm = document.customer.value(u"CodigoPalm");
    document.contacts = db.query(u"SELECT * FROM contatos WHERE cliente = ? ORDER BY seq", {codigo}).toRows();
    // The left join keeps a relationship whose customer is not in `cp`; its name is then empty. An
    // inner join would drop it here, and the next save would delete it for good.
    const store::RowSet related = db.query(u"SELECT r.id, r.clienterel, cp.nome FROM relacionamentocp r "
                                           u"LEFT JOIN cp ON r.clienterel = cp.codigo WHERE r.cliente = ? ORDER BY r.id",
                                           {codigo});
    for (int i = 0; i < related.size(); ++i)
        document.relationships.append({related.value(i, 0), related.value(i, 1).toString(), related.value(i, 2).toString()});
    return document;
}

CustomerDocument newCustomerDocument(store::Database &db)
{
    CustomerDocument document;
    document.customer = store::emptyRowOf(db, QStringLiteral("cp"));
    return document;
}

const QStringList &contactFields()
{
    static const QStringList fields = {"contato_nome",     "contato_funcao",   "contato_email",
                                       "contato_msn",      "contato_telefone", "contato_celular",
                                       "contato_celular1", "contato_celular2", "contato_obs"};
    return fields;
}

store::Row newContactRow(store::Database &db)
{
    return store::emptyRowOf(db, QStringLiteral("contatos"));
}

Result<void> saveCustomer(store::Database &db, CustomerDocument &document)
{
    // The document changes only once the file has taken it all.
    CustomerDocument written = document;
    try {
        store::Transaction tx(db);
        writeCustomer(db, written);
        writeDetails(db, written);
        tx.commit();
    } catch (const std::exception &error) {
        return Failure{store::loggedFailure(error, kNotSaved)};
    }
    // From here on the document counts as stored under its present code and local number. Without
    // this a second save would insert the customer again, or look for it under the old code.
    written.stored = true;
    written.storedCodigo = written.codigo();
    written.storedCodigoPalm = written.customer.value(u"CodigoPalm");
    document = written;
    return {};
}

Result<void> deleteCustomer(store::Database &db, const CustomerDocument &document)
{
    try {
        store::Transaction tx(db);
        db.execute(u"DELETE FROM relacionamentocp WHERE cliente = ?", {document.storedCodigo});
        db.execute(u"DELETE FROM contatos WHERE cliente = ?", {document.storedCodigo});
        // The details are already deleted at this point, but if the customer's row is not found
        // the exception skips the commit and they stay in the file.
        requireOneRow(db.execute(QString(QStringLiteral("DELETE FROM cp WHERE ") + kCustomerKey),
                                 {document.storedCodigo, document.storedCodigoPalm}));
        tx.commit();
    } catch (const std::exception &error) {
        return Failure{store::loggedFailure(error, kNotSaved)};
    }
    return {};
}

} // namespace fv::customers
