#pragma once

#include "common/sessionsettings.h"
#include "store/database.h"

#include <QStringList>

namespace fv::test {

// The tables an order entry reads and writes, for TestHome::createDatabaseWithTables.
inline QStringList orderEntryTables(const QStringList &more = {})
{
    return QStringList{"movim", "movimmater", "movimdupls", "movimocorrencia", "auxmovim", "parametros",
                       "tipooperacao", "cp"}
           + more;
}

// User BRUNO working for branch "00".
inline SessionSettings orderSession()
{
    SessionSettings session;
    session.filialAtual = QStringLiteral("00");
    session.usuarioAtual = QStringLiteral("BRUNO");
    return session;
}

// The sales operation ("010") every order is entered under.
inline void seedSalesOperation(store::Database &db)
{
    db.execute(u"INSERT INTO tipooperacao (Codigo, Descricao, Tipo, Local, Especie, Serie) VALUES "
               u"('010', 'Pedido de Venda', 'S', '01', 'PED', 'VEN')");
}

} // namespace fv::test
