/*
 * Brings a customer registered on the application server into the open local document. The lookup
 * goes by document number, then checks the customer's state against the local VendedorUF table,
 * then asks for the contacts by the server's own code. Writing starts only after these steps,
 * through copyCustomer() and replaceContacts(), and changes the document in memory without saving
 * it.
 */
#include "customers/customerserverlookup.h"

#include "common/messageservice.h"
#include "customers/customerdocument.h"
#include "store/database.h"
#include "store/shownfailure.h"

#include <QDateTime>

#include <exception>

namespace fv::customers {

namespace {

// One customer found by document, or its contacts: never more rows than this,
// so a hostile or broken answer of millions is refused before it is built.
constexpr qsizetype kOneCustomersRows = 1000;

// The server's columns a found customer brings; `datacadastro` is a date.
const QStringList kCopiedColumns = {
    "Nome",          "apelido",          "cliente",   "ativo",      "TipoPessoa",     "endereco",
    "logrcomplemento", "bairro",         "cidade",    "cep",        "uf",             "fone1",
    "fone2",         "cel",              "cgf",       "email",      "www",            "grupo",
    "itinerario",    "tabela",           "desconto",  "tp_cliente", "Categoria",      "SuspensaoIPI",
    "IsencaoPisCofins", "ReterISS",      "formapgto", "CondicaoPagamento", "CPSimplesNacional", "tipologr",
    "logradouro",    "logrnumero",       "municipio", "fax",        "limitecredito",  "debitopendente",
    "saldoatual",    "portador",         "CliSuframa", "CondicaoEspecial", "contato",
};

// The server's answer may lack a column; it then reads as an invalid QVariant, which blanks the
// field instead of asking the row set for an unknown name.
QVariant columnOf(const store::RowSet &rows, int row, const QString &column)
{
    return rows.columns().contains(column) ? rows.value(row, column) : QVariant();
}

// Brings a date, a date with time or plain text to one form. Text is only cut to ten characters,
// not parsed: "2020-05-17T08:30:00" becomes "2020-05-17", and a missing value becomes an empty
// string.
QString isoDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(Qt::ISODate);
    return value.toString().left(10);
}

// Takes the first row only. A listed column the document does not have is skipped, while one the
// document has but the server did not send is overwritten with a blank.
void copyCustomer(const store::RowSet &found, CustomerDocument &document)
{
    for (const QString &column : kCopiedColumns)
        if (document.customer.columns().contains(column))
            document.customer.setValue(column, columnOf(found, 0, column));
    // Stays out of the copied list because its value must be turned into ISO text first.
    document.customer.setValue(u"datacadastro", isoDate(columnOf(found, 0, QStringLiteral("datacadastro"))));
}

// The new rows carry the document's own code, not the server's: a customer coded 70 there and 12
// here gets contacts with cliente 12.
void replaceContacts(store::Database &db, const store::RowSet &contacts, CustomerDocument &document)
{
    document.contacts.clear();
    for (int r = 0; r < contacts.size(); ++r) {
        store::Row contact = newContactRow(db);
        contact.setValue(u"cliente", document.codigo());
        for (const QString &column : contactFields())
            contact.setValue(column, columnOf(contacts, r, column));
        document.contacts.append(contact);
    }
}

} // namespace

ServerLookup buscaClienteServidor(CustomerServer &server, store::Database &db, MessageService &messages,
                                  CustomerDocument &document, const QString &documentText)
{
    // The server is tested first because calling an empty std::function would throw, and outside
    // the try block nothing would catch it.
    if (!server || !server.servidorOnline())
        return ServerLookup::Offline;
    store::RowSet found, contacts;
    try {
        found = server.getTabela(Tabela::_CLIENTE, documentText, kOneCustomersRows);
        if (found.isEmpty())
            return ServerLookup::NotFound;
        messages.information(QStringLiteral("Encontrado um registro no servidor com este CNPJ."));
        // A seller serves a state when VendedorUF holds a row for it. The query sits inside the
        // try block, so a local database error also ends as Failed with the message below.
        if (db.query(u"Select * from VendedorUF where UF = ?", {columnOf(found, 0, QStringLiteral("uf"))}).isEmpty()) {
            messages.error(QStringLiteral("Cliente fora da UF de atuação."));
            return ServerLookup::OutsideArea;
        }
        // Contacts are filed on the server under its code, which can differ from the document's.
        contacts = server.getTabela(Tabela::_CLIENTECONTATOS, columnOf(found, 0, QStringLiteral("Codigo")).toString(),
                                    kOneCustomersRows);
    } catch (const std::exception &error) {
        messages.error(store::shownFailure(error, QStringLiteral("Não foi possível trazer o cliente do Servidor.")));
        return ServerLookup::Failed;
    }
    copyCustomer(found, document);
    // The server's contacts take the place of the local ones, as one change of
    // the open record: saved or discarded with it.
    if (!contacts.isEmpty())
        replaceContacts(db, contacts, document);
    return ServerLookup::Taken;
}

} // namespace fv::customers
