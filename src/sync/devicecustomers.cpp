/*
 * Carries the rows of customers registered on the device across a reload of the customer tables.
 * setAside() selects them through keptSelection(), deletes them from the table and returns them;
 * once the company's rows are in, restore() inserts back those that replacedByCompany() does not
 * find superseded. m_registered remembers the codes found when `cp` was set aside, so tables
 * handled later still recognise a customer whose record the company has since replaced; one
 * instance must therefore serve them all.
 */
#include "sync/devicecustomers.h"

#include "store/database.h"
#include "store/statementshape.h"
#include "sync/batchwriter.h"

namespace fv::sync {

namespace {

const QString kCustomers = QStringLiteral("cp");
const QString kContacts = QStringLiteral("contatos");
const QString kRelationships = QStringLiteral("relacionamentocp");

bool named(const QString &table, const QString &name)
{
    return table.compare(name, Qt::CaseInsensitive) == 0;
}

// The columns of a detail row that name a customer.
QStringList customerColumnsOf(const QString &table)
{
    if (named(table, kContacts))
        return {QStringLiteral("cliente")};
    if (named(table, kRelationships))
        return {QStringLiteral("cliente"), QStringLiteral("clienterel")};
    return {};
}

QString numberColumnOf(const QString &table)
{
    return named(table, kContacts) ? QStringLiteral("seq") : QStringLiteral("id");
}

bool hasColumns(store::Database &db, const QString &table, const QStringList &columns)
{
    for (const QString &column : columns)
        if (!db.hasColumn(table, column))
            return false;
    return true;
}

// A null value counts as not held, because `= NULL` is never true in SQL.
bool holds(store::Database &db, const QString &table, const QString &column, const QVariant &value)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                         .arg(store::sqlIdentifier(table), store::sqlIdentifier(column)),
                     {value})
               .toInt() > 0;
}

store::RowSet rowsWhere(store::Database &db, const QString &table, const QString &condition,
                        const QVariantList &values = {})
{
    return db.query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(store::sqlIdentifier(table), condition), values);
}

} // namespace

DeviceCustomers::DeviceCustomers(store::Database &db) : m_db(db)
{}

bool DeviceCustomers::concerns(const QString &table)
{
    return named(table, kCustomers) || named(table, kContacts) || named(table, kRelationships);
}

QString DeviceCustomers::keptCondition(store::Database &db, const QString &table, const QString &rowsIn)
{
    const QString never = QStringLiteral("0");
    if (named(table, kCustomers)) {
        // The registration screen numbers its rows; only the company's rows carry its stamp.
        if (!hasColumns(db, rowsIn, {QStringLiteral("codigo"), QStringLiteral("CodigoPalm"), QStringLiteral("DHUA")}))
            return never;
        // A null and an empty DHUA both count as no stamp: CodigoPalm 7 with DHUA null is kept,
        // CodigoPalm 7 with a filled DHUA is not.
        return QStringLiteral("CodigoPalm IS NOT NULL AND coalesce(DHUA, '') = ''");
    }
    const QStringList columns = customerColumnsOf(table);
    if (columns.isEmpty() || !hasColumns(db, rowsIn, columns) || !db.hasColumn(kCustomers, u"codigo"))
        return never;
    // The subquery reads `cp` itself, whatever `rowsIn` is. If `cp` lacks a needed column the
    // inner condition is "0", so the list of codes is empty and no detail row is kept.
    const QString customers =
        QStringLiteral("(SELECT codigo FROM cp WHERE %1)").arg(keptCondition(db, kCustomers, kCustomers));
    QStringList terms;
    for (const QString &column : columns)
        terms.append(store::sqlIdentifier(column) + QStringLiteral(" IN ") + customers);
    return QStringLiteral("(%1)").arg(terms.join(QStringLiteral(" OR ")));
}

DeviceCustomers::Selection DeviceCustomers::keptSelection(const QString &table)
{
    if (named(table, kCustomers) || !m_registered)
        return {keptCondition(m_db, table, table), {}};
    // `cp` holds the company's records now; the customers registered here are the ones it held before.
    const QStringList columns = customerColumnsOf(table);
    // An empty set differs from an unset one: `cp` was set aside and held no customer registered
    // here, so there is nothing to keep.
    if (m_registered->isEmpty() || !hasColumns(m_db, table, columns))
        return {QStringLiteral("0"), {}};
    // With three codes, `relacionamentocp` gets two lists of three marks joined by OR, so the
    // codes are bound twice, once per column and in the order of the terms.
    const QString marks = QStringList(m_registered->size(), QStringLiteral("?")).join(u',');
    Selection selection;
    QStringList terms;
    for (const QString &column : columns) {
        terms.append(QStringLiteral("%1 IN (%2)").arg(store::sqlIdentifier(column), marks));
        for (const QString &code : *m_registered)
            selection.values.append(code);
    }
    selection.condition = terms.join(QStringLiteral(" OR "));
    return selection;
}

store::RowSet DeviceCustomers::setAside(const QString &table)
{
    if (!concerns(table))
        return {};
    const Selection selection = keptSelection(table);
    const store::RowSet rows = rowsWhere(m_db, table, selection.condition, selection.values);
    if (named(table, kCustomers)) {
        // Set even when no row was found, so that later tables do not fall back to reading the
        // reloaded `cp`.
        m_registered.emplace();
        for (int i = 0; i < rows.size(); ++i)
            m_registered->insert(rows.value(i, u"codigo").toString());
    }
    // The kept rows must leave the table, or restore() would find them there and take them for the
    // company's.
    if (!rows.isEmpty())
        m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(store::sqlIdentifier(table), selection.condition),
                     selection.values);
    return rows;
}

// One company row is enough: a single contact for customer 10 replaces all local contacts of 10,
// and a relationship is judged by its `clienterel` alone, whatever its `cliente`.
bool DeviceCustomers::replacedByCompany(const QString &table, const store::Row &row)
{
    // The customer's record, the customer's list of contacts, the dependant's one relationship.
    const QString column = named(table, kCustomers)  ? QStringLiteral("codigo")
                           : named(table, kContacts) ? QStringLiteral("cliente")
                                                     : QStringLiteral("clienterel");
    return holds(m_db, table, column, row.value(column));
}

void DeviceCustomers::restore(const QString &table, const store::RowSet &kept)
{
    if (kept.isEmpty())
        return;
    const QString number = named(table, kCustomers) ? QString() : numberColumnOf(table);
    const bool numbered = !number.isEmpty() && kept.columns().contains(number);
    // Both sets are filled before anything is inserted. Writing inside the loop would make a
    // customer's first restored contact look like a company row, and the second would be dropped.
    store::RowSet keeping(kept.columnSet()), renumbered(kept.columnSet());
    for (int i = 0; i < kept.size(); ++i) {
        store::Row row = kept.row(i);
        if (replacedByCompany(table, row))
            continue;
        // If contacts 4 and 5 were set aside and a company row took 4, then 5 keeps its number
        // while 4 is inserted with a null one.
        if (numbered && holds(m_db, table, number, row.value(number))) {
            row.setValue(number, QVariant());
            renumbered.append(row.values());
        } else {
            keeping.append(row.values());
        }
    }
    // The rows that keep their numbers go first, so no new number is one of theirs.
    BatchWriter(m_db, table, WriteMode::Insert).write(keeping);
    BatchWriter(m_db, table, WriteMode::Insert).write(renumbered);
}

} // namespace fv::sync
