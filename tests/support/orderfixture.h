#pragma once

#include "common/sessionsettings.h"
#include "orders/stockmovement.h"
#include "store/database.h"

#include <QStringList>

namespace fv::test {

// The tables an order entry reads and writes, for TestHome::createDatabaseWithTables.
inline QStringList orderEntryTables(const QStringList &more = {})
{
    return QStringList{"movim", "movimmater", "movimdupls", "movimocorrencia", "email", "auxmovim", "parametros",
                       "tipooperacao", "cp"}
           + more;
}

// The stock dialog of the order's quantity rules, shown to nobody: it counts
// the times it was opened and types the queued quantities.
class ScriptedStockDialog : public orders::StockDialog {
public:
    void show(orders::StockMovementPresenter &presenter) override
    {
        ++shown;
        if (!quantities.isEmpty())
            presenter.setQtde(quantities.takeFirst());
    }
    QList<double> quantities;
    int shown = 0;
};

// User BRUNO working for branch "00".
inline SessionSettings orderSession()
{
    SessionSettings session;
    session.filialAtual = QStringLiteral("00");
    session.usuarioAtual = QStringLiteral("BRUNO");
    session.idUsuarioAtual = QStringLiteral("5");
    return session;
}

// The sales operation ("010") every order is entered under.
inline void seedSalesOperation(store::Database &db)
{
    db.execute(u"INSERT INTO tipooperacao (Codigo, Descricao, Tipo, Local, Especie, Serie) VALUES "
               u"('010', 'Pedido de Venda', 'S', '01', 'PED', 'VEN')");
}

// The user of `orderSession()` (id 5) with a broker, in the column the
// server's dictionary adds to `usuarios`.
inline void seedUserWithBroker(store::Database &db, const QVariant &corretor)
{
    db.execute(u"ALTER TABLE usuarios ADD User_Corretor INT");
    db.execute(u"INSERT INTO usuarios (id_user, login, User_Corretor) VALUES (5, 'BRUNO', ?)", {corretor});
}

} // namespace fv::test
