#pragma once

#include "common/result.h"
#include "store/row.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace fv::store {
class Database;
}

namespace fv::customers {

// A dependent customer on a main customer's list; `nome` is shown, never written.
struct Relationship {
    QVariant id; // null until stored
    QString clienteRel;
    QString nome;
    bool operator==(const Relationship &) const = default;
};

// A customer as the registration screen holds it until it is saved: the
// `cp` row with every column, its contacts and its dependent customers. Edits
// stay here; the file changes only when the whole document is saved.
struct CustomerDocument {
    store::Row customer;
    QList<store::Row> contacts;
    QList<Relationship> relationships;
    bool stored = false; // the row is in the file (edit), or new (insert)
    // The key the stored row was read with: its code and local row number.
    QString storedCodigo;
    QVariant storedCodigoPalm;

    // A column's text; empty while there is no customer.
    QString text(QStringView column) const
    {
        return customer.columns().contains(column) ? customer.text(column) : QString();
    }
    QString codigo() const { return text(u"codigo"); }
    bool operator==(const CustomerDocument &other) const;
};

// The stored customer of a code, with its contacts and dependants; a document
// with no columns when the code has none. Throws store::SqlError.
CustomerDocument loadCustomer(store::Database &db, const QString &codigo);
// A new customer: every column of `cp`, null.
CustomerDocument newCustomerDocument(store::Database &db);
// The fields of a contact the form shows and the server hands over, in order.
const QStringList &contactFields();

// A new contact: every column of `contatos`, null.
store::Row newContactRow(store::Database &db);

// Writes the customer, its contacts and its dependants in one transaction:
// the stored contacts and relationship rows of the customer are replaced by
// the document's, each under the customer's code. A new customer gets the
// next local row number. Any failure rolls everything back and answers
// "O Registro não pode ser salvo!" (the cause goes to the log); on success the
// document holds what was written.
Result<void> saveCustomer(store::Database &db, CustomerDocument &document);

// Removes the customer with its contacts and dependants in one transaction.
Result<void> deleteCustomer(store::Database &db, const CustomerDocument &document);

} // namespace fv::customers
