/*
 * Lists a customer's sales lines from a date on and sums them for a footer. search stores the
 * query's parameters in m_params, and footer wraps the same query with those same parameters, so
 * its figures belong to the last search even if the customer or date has been set anew since.
 */
#include "orders/recentpurchases.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "common/money.h"
#include "presentation/querymodel.h"
#include "store/database.h"

namespace fv::orders {

namespace {

// Invoiced sales ("010", status "N") of the customer, by class and description.
const QString kPurchases = QStringLiteral(
    "select mm.xref, mm.Filial, mm.Local, m.NFiscal, m.Emissao, ID_Segmento, ID_Situacao, "
    "mm.Codigo, mm.qtde, mm.UnitarioLiquido, mm.Desc_Cli, mm.Desc_Vend, mm.Desconto, "
    "mm.Unitario, mm.IPI, mm.ValorICMSST, "
    "mm.Total, P.Descricao, P.Classe "
    "from movimmater mm "
    "left join movim m on mm.xref = m.xref "
    "left join produto p on mm.codigo = p.codigo "
    "where m.tipomov = '010' "
    "and m.CP = ? and mm.data >= ? "
    "and m.Status = 'N' "
    "order by p.Classe, p.Descricao");

} // namespace

RecentPurchases::RecentPurchases(store::Database &db, MessageService &messages, QObject *parent)
    : QObject(parent), m_db(db), m_messages(messages), m_model(new presentation::QueryModel(this))
{}

bool RecentPurchases::search()
{
    if (!m_date.isValid()) {
        m_messages.information(QStringLiteral("Preencha o Campo Data."));
        return false;
    }
    // The order follows the two placeholders of kPurchases: m.CP first, then mm.data.
    m_params = {m_cp, toDatabaseDate(m_date)};
    return presentation::runShown(*m_model, m_db, kPurchases, m_params, m_messages);
}

RecentPurchases::Footer RecentPurchases::footer() const
{
    // Without an open result both texts stay empty, which differs from a search that found no
    // lines and counts 0.
    if (!m_model->isOpen())
        return {};
    // Summed in the database: the grid reads only the rows it shows.
    const std::optional<store::Row> sums =
        m_db.firstRow(QStringLiteral("select count(*), total(Total) from (%1)").arg(kPurchases), m_params);
    if (!sums)
        return {};
    // The columns are read by position. SQLite's total() gives 0.0 over no rows, where sum() would
    // give NULL.
    return {QString::number(sums->value(0).toLongLong()), brazilianNumber(sums->value(1).toDouble(), 2)};
}

} // namespace fv::orders
