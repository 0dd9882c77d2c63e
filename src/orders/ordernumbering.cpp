/*
 * Carries an order number through auxmovim: a row is inserted to reserve a key, deleted to give it
 * back, or marked Controle 'I' once the document has its number. The key is the row's id as text
 * of eight digits, so it is turned back into a number to find the row. Reserving a key and
 * approving a quotation open transactions of their own; the other functions open none.
 */
#include "orders/ordernumbering.h"

#include "common/texthelpers.h"
#include "orders/orderkeys.h"
#include "store/transaction.h"

#include <stdexcept>

namespace fv::orders {

QString reservaNumeroPedido(store::Database &db, const Reservation &r)
{
    store::Transaction transaction(db);
    // The company's keys have the same form: a key an order downloaded here
    // holds is given back and the next one taken.
    for (;;) {
        db.execute(u"INSERT INTO auxmovim( tipomov, tipo, filial, especie, serie, nfiscal, seloserie, seloNumero, "
                   u"UtilizaSerieSaida, sistema, status, Controle ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N', 'A' )",
                   {r.tipomov, r.tipo, r.filial, r.especie, r.serie, r.nfiscal,
                    r.seloserie.isEmpty() ? QVariant() : QVariant(r.seloserie), r.seloNumero, r.utilizaSerieSaida,
                    r.sistema});
        // Has to come straight after the insert: another insert on this connection would change
        // the id it returns.
        const qlonglong id = db.scalar(u"Select LAST_INSERT_ROWID() ;").toLongLong();
        const QString xref = preencheZerosEsquerda(QString::number(id), 8);
        if (!orderKeyHeld(db, xref)) {
            transaction.commit();
            return xref;
        }
        liberaNumeroPedido(db, xref);
    }
}

void liberaNumeroPedido(store::Database &db, const QString &xref)
{
    db.execute(u"delete from auxmovim where ID_Movim = ?", {xref.toLongLong()});
}

int getProxNFiscal(store::Database &db, const QString &filial, const QString &tipomov, const QString &serie)
{
    const QVariant max = db.scalar(u"Select Max(nfiscal) as max From auxmovim where filial = ? and tipomov = ? and "
                                   u"Serie = ? and Controle = 'I'",
                                   {filial, tipomov, serie});
    // MAX over no rows is NULL, which reads as empty text and starts the numbering at 1; a highest
    // number of "000041" gives 42.
    const QString text = max.toString().trimmed();
    return text.isEmpty() ? 1 : text.toInt() + 1;
}

void numeraLancamento(store::Database &db, const Numbering &n)
{
    // The key is bound twice: as text into xref, and as a number to find the row, "00000123"
    // matching id 123.
    db.execute(u"update auxmovim set controle = 'I', UtilizaSerieSaida = ?, nfiscal = ?, xref = ?, Especie = ?, "
               u"Serie = ? where id_movim = ?",
               {n.utilizaSerieSaida, n.nfiscal, n.xref, n.especie, n.serie, n.xref.toLongLong()});
}

void aprovaCotacao(store::Database &db, const QString &xref)
{
    store::Transaction transaction(db);
    const int changed = db.execute(u"update movim set TipoMov = '010', ID_TipoLancamento = 1 where xref = ?", {xref});
    if (changed != 1)
        throw std::runtime_error(
            "Problemas tentando atualizar Registro! Atualize a tela de pedidos e tente novamente."); // rolled back
    transaction.commit();
}

} // namespace fv::orders
