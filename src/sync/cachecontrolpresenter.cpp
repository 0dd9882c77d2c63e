/*
 * Keeps controlecache in memory and writes edits through to the table one cell at a time. Both
 * setters go through update(), which stores the value, reads the row back and signals the change;
 * ok() then judges the reload flags from that refreshed copy.
 */
#include "sync/cachecontrolpresenter.h"

#include "common/dateformats.h"
#include "store/maindatamodule.h"

namespace fv::sync {

CacheControlPresenter::CacheControlPresenter(store::MainDataModule &data, QObject *parent)
    : QObject(parent), m_data(data)
{
    reload();
}

void CacheControlPresenter::reload()
{
    m_rows = m_data.db().query(u"select * from controlecache");
    Q_EMIT rowsReset();
}

int CacheControlPresenter::rowOf(const QString &tabela) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.value(i, u"Tabela").toString() == tabela)
            return i;
    return -1;
}

bool CacheControlPresenter::update(int row, QStringView column, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const QVariant key = m_rows.value(row, u"Tabela");
    // A column name cannot be bound, so it goes into the text; the callers pass only the literals
    // ID and DH.
    m_data.db().execute(QStringLiteral("UPDATE controlecache SET %1 = ? WHERE Tabela = ?").arg(column), {value, key});
    // Read back what the table now holds, so the grid shows the stored value.
    const store::RowSet stored = m_data.db().query(u"select * from controlecache where Tabela = ?", {key});
    // The set is rebuilt with one row exchanged. If the key is no longer found, the old values
    // stay in place.
    store::RowSet refreshed(m_rows.columnSet());
    for (int i = 0; i < m_rows.size(); ++i)
        refreshed.append(i == row && !stored.isEmpty() ? stored.row(0).values() : m_rows.row(i).values());
    m_rows = refreshed;
    Q_EMIT rowChanged(row);
    return true;
}

bool CacheControlPresenter::setId(int row, qint64 id)
{
    return update(row, u"ID", id);
}

bool CacheControlPresenter::setDh(int row, const QDateTime &dh)
{
    return update(row, u"DH", dh.isValid() ? QVariant(toDatabaseDateTime(dh)) : QVariant());
}

void CacheControlPresenter::ok()
{
    SessionSettings &session = m_data.session();
    for (const auto &[tabela, flag] :
         {std::pair{u"_CLIENTES", &session.forcaClientes}, {u"_PRODUTOS", &session.forcaProdutos}}) {
        const int row = rowOf(QString::fromUtf16(tabela));
        // A null ID would also convert to 0, so it is excluded first: 0 raises the flag, 5 or null
        // leaves it as it was.
        if (row >= 0 && !m_rows.value(row, u"ID").isNull() && m_rows.value(row, u"ID").toLongLong() == 0)
            *flag = true;
    }
}

} // namespace fv::sync
