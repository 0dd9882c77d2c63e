#pragma once

#include "common/tabela.h"
#include "store/row.h"

#include <QString>

#include <functional>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
}

namespace fv::customers {

struct CustomerDocument;

// What the registration screen asks the application server: whether it
// answers (the implementation shows why not), and a table of one customer,
// refused when it holds more than `maximumRows` rows. Transport failures,
// such refusals and answers that are not the server's are thrown.
struct CustomerServer {
    std::function<bool()> servidorOnline;
    std::function<store::RowSet(Tabela tabela, const QString &argument, qsizetype maximumRows)> getTabela;
    explicit operator bool() const { return servidorOnline && getTabela; }
};

enum class ServerLookup {
    Offline,     // the server did not answer: nothing asked, nothing copied
    NotFound,    // no customer with this document on the server
    Taken,       // the server's customer and contacts are in the document
    OutsideArea, // the customer lives in a state the seller does not serve: nothing copied
    Failed,      // the answer broke off or was not the server's: shown, nothing copied
};

// Looks the document up on the server and takes the server's customer into
// the open document: its columns (not the code, which the local rules decide)
// and, when the server has any, its contacts in place of the local ones.
// Both answers are read before the document changes, so a failure copies
// nothing. Shows "Encontrado um registro no servidor com este CNPJ." and
// "Cliente fora da UF de atuação.".
ServerLookup buscaClienteServidor(CustomerServer &server, store::Database &db, MessageService &messages,
                                  CustomerDocument &document, const QString &documentText);

} // namespace fv::customers
