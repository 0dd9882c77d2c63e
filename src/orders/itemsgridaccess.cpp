/*
 * Loads a branch's column rules for the items grid and answers lookups by field. Both set and rule
 * case-fold the field, so they meet on the same key; a field without a rule gets the default one.
 */
#include "orders/itemsgridaccess.h"

#include "store/database.h"

namespace fv::orders {

ItemsGridAccess ItemsGridAccess::read(store::Database &db, const QString &filial)
{
    ItemsGridAccess access;
    if (!db.tableExists(u"auxgrid2"))
        return access;
    const store::RowSet rows =
        db.query(u"Select NomeColuna, acesso, Desconto from auxgrid2 where filial = ? order by ID", {filial});
    // Read in ID order, so when two rows name the same field the later one replaces the earlier.
    for (int i = 0; i < rows.size(); ++i)
        access.set(rows.value(i, 0).toString(), rows.value(i, 1).toInt(), rows.value(i, 2).toString());
    return access;
}

void ItemsGridAccess::set(const QString &nomeColuna, int acesso, const QString &desconto)
{
    static const ColumnAccess byValue[] = {ColumnAccess::Editable, ColumnAccess::ReadOnly, ColumnAccess::Hidden};
    // Keeps the index into byValue within 0 to 2.
    if (acesso < 1 || acesso > 3)
        return;
    QString field = nomeColuna.trimmed();
    if (field.startsWith(kComponentPrefix, Qt::CaseInsensitive))
        field = field.mid(kComponentPrefix.size());
    if (field.isEmpty())
        return;
    m_rules.insert(field.toCaseFolded(), {byValue[acesso - 1], desconto.trimmed() == u"Sim"});
}

ColumnRule ItemsGridAccess::rule(const QString &field) const
{
    return m_rules.value(field.toCaseFolded());
}

} // namespace fv::orders
