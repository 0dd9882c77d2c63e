/*
 * Decides whether one customer may be related to another and builds the label that shows the
 * relation. In relacionamentocp, clienterel is the related customer and cliente the main one. The
 * functions only read: checkClienteRel() judges a code as it is entered, relationshipPostRefusal()
 * looks for a tie to another main customer.
 */
#include "customers/relationships.h"

namespace fv::customers {

std::variant<QString, RelationshipRefusal> checkClienteRel(store::Database &db, const QString &code,
                                                           const QStringList &alreadyRelated)
{
    // Needs no query, so it comes before the database is asked.
    if (alreadyRelated.contains(code))
        return RelationshipRefusal{QStringLiteral("Relacionamento para este cliente já existe!"), true};
    const store::RowSet found =
        db.query(u"Select codigo, nome, categoria from cp where codigo = ? and Cliente = 'True'", {code});
    if (found.isEmpty())
        return RelationshipRefusal{QStringLiteral("Código não encontrado na situação de cliente")};
    // Only category "C" is refused; a blank or any other category passes.
    if (found.value(0, u"categoria").toString() == u"C")
        return RelationshipRefusal{
            QStringLiteral("Para Adicionar um novo relacionamento o Registro deve estar na Categoria - Agregado.")};
    return found.value(0, u"nome").toString();
}

std::optional<QString> relationshipPostRefusal(store::Database &db, const QString &code, const QString &mainCustomer)
{
    // IS NOT compares null as a value. Without a main customer null is bound, and any row with a
    // cliente counts; "<>" would match nothing. If 20 belongs to 5, main customer 5 passes and 7
    // is refused, naming 5.
    const store::RowSet found = db.query(
        u"Select clienteRel, cliente from relacionamentocp where ClienteRel = ? and cliente IS NOT ?",
        {code, mainCustomer.isEmpty() ? QVariant() : QVariant(mainCustomer)});
    if (found.isEmpty())
        return std::nullopt;
    return QStringLiteral("Cliente já Relacionado com o Código %1, não será possível adicioná-lo.")
        .arg(found.value(0, u"cliente").toString());
}

// A category C customer shows itself, as in "C-5-ANA". Otherwise the label carries the main
// customer's code and name, not those of the customer asked about.
ClienteRelacionado descricaoClienteRelacionado(store::Database &db, const QString &customer)
{
    const store::RowSet found = db.query(u"select categoria, codigo, nome from cp where codigo = ?", {customer});
    if (found.size() > 0 && found.value(0, u"categoria").toString() == u"C")
        return {
            QStringLiteral("C-%1-%2").arg(found.value(0, u"codigo").toString(), found.value(0, u"nome").toString())};
    // The left join keeps the relation even when the main customer is gone from cp; the name is
    // then blank, as in "A-5-".
    const store::RowSet main = db.query(u"Select rcp.clienterel, rcp.cliente, cp.nome from relacionamentocp rcp "
                                        u"Left Join cp on rcp.cliente = cp.codigo where rcp.clienterel = ?",
                                        {customer});
    if (main.size() == 0)
        return {QStringLiteral("A-%1-?????").arg(customer), true};
    return {QStringLiteral("A-%1-%2").arg(main.value(0, u"cliente").toString(), main.value(0, u"nome").toString())};
}

} // namespace fv::customers
