#pragma once

#include "store/row.h"

#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>

namespace fv::store {
class Database;
}

namespace fv::sync {

// Customers registered on this device exist nowhere else until an order takes
// their record to the company, and their contacts and dependants never go: a
// full reload of the customer tables (`cp`, `contatos`, `relacionamentocp`)
// keeps them. Where the company's answer speaks it wins: its record of a
// customer replaces the local one, its contacts of a customer replace the local
// ones, and its relationship of a dependant replaces the local one. One
// instance serves the tables of one key, in that key's transaction.
class DeviceCustomers {
public:
    explicit DeviceCustomers(store::Database &db);

    static bool concerns(const QString &table);
    // The condition on the rows of `table` (held in `rowsIn`: the table
    // itself, or its old copy while it is rebuilt) that belong to customers
    // registered here: a customer with a local row number and no company
    // stamp, or a contact or relationship naming one in `cp`. "0" when a
    // column it needs is missing, as nothing can then be told apart.
    static QString keptCondition(store::Database &db, const QString &table, const QString &rowsIn);

    // Before the company's rows are written into `table`: its rows to keep,
    // taken out of the table (none of a table other than the three).
    store::RowSet setAside(const QString &table);
    // After the company's rows went in: the rows set aside back, but those the
    // company's rows replace. A kept contact or relationship whose number a
    // company row took gets a number of its own.
    void restore(const QString &table, const store::RowSet &kept);

private:
    struct Selection {
        QString condition;
        QVariantList values;
    };
    Selection keptSelection(const QString &table);
    bool replacedByCompany(const QString &table, const store::Row &row);

    store::Database &m_db;
    // The customers registered here as `cp` was before this key reloaded it;
    // when the key does not reload `cp`, they are read from it.
    std::optional<QSet<QString>> m_registered;
};

} // namespace fv::sync
