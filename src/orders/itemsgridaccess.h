#pragma once

#include <QHash>
#include <QString>

namespace fv::store {
class Database;
}

namespace fv::orders {

// What a branch lets its users do with one column of the items grid
// (`auxgrid2`): `Default` where the branch says nothing of it.
enum class ColumnAccess { Default, Editable, ReadOnly, Hidden };

struct ColumnRule {
    ColumnAccess access = ColumnAccess::Default;
    bool highlighted = false; // a discount column the branch wants to stand out

    bool operator==(const ColumnRule &) const = default;
};

// The column access of the items grid for one branch. A row names a column
// by the grid component's name ("cxGrid1DBBandedTableView1" followed by the
// column's field) or by the field alone, in any case; access values other
// than 1, 2 and 3 leave the column as it is.
class ItemsGridAccess {
public:
    static inline const QString kComponentPrefix = QStringLiteral("cxGrid1DBBandedTableView1");

    ItemsGridAccess() = default;
    // Nothing for a file without the table (it comes with the server's dictionary).
    static ItemsGridAccess read(store::Database &db, const QString &filial);

    void set(const QString &nomeColuna, int acesso, const QString &desconto);
    ColumnRule rule(const QString &field) const;
    bool isEmpty() const { return m_rules.isEmpty(); }

private:
    QHash<QString, ColumnRule> m_rules; // by the field, case-folded
};

} // namespace fv::orders
