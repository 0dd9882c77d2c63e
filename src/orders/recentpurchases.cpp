#include "orders/recentpurchases.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "common/money.h"
#include "presentation/querymodel.h"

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
    "order by p.Classe, p.Descricao;");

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
    return presentation::runShown(*m_model, m_db, kPurchases, {m_cp, toDatabaseDate(m_date)}, m_messages);
}

RecentPurchases::Footer RecentPurchases::footer() const
{
    if (!m_model->isOpen())
        return {};
    // The model reads a screen at a time: the sums come from all of its rows.
    const int count = m_model->totalRows();
    double total = 0;
    for (int row = 0; row < count; ++row)
        total += m_model->value(row, u"Total").toDouble();
    return {QString::number(count), brazilianNumber(total, 2)};
}

} // namespace fv::orders
