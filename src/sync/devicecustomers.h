#pragma once

#include "store/row.h"

#include <QSet>
#include <QString>

#include <optional>

namespace fv::store {
class Database;
}

namespace fv::sync {

// Customers registered on this device that the company has not sent yet
// exist nowhere else: a full reload of the customer tables (`cp`, `contatos`,
// `relacionamentocp`) keeps them with their contacts and dependants. A
// customer the company's answer holds is the company's: its record, contacts
// and dependants come from the answer. One instance serves the tables of one
// key, in that key's transaction.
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

    // Before `table` is emptied: its rows to keep.
    store::RowSet keptRows(const QString &table);
    // After the company's rows went in: the kept rows back. A kept customer
    // whose code the company sent gives way to it; a kept contact or
    // relationship whose number a company row took gets a number of its own.
    void restore(const QString &table, const store::RowSet &kept);

private:
    store::Database &m_db;
    // The customers kept when `cp` was reloaded by this key; until then the
    // customers registered here are read from `cp`.
    std::optional<QSet<QString>> m_kept;
};

} // namespace fv::sync
