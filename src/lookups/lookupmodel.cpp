/*
 * Reads the code and description of a lookup's rows and finds rows by code. Column positions are
 * asked of the current rows by name at each call, since a reset may bring other columns.
 * rowOfCode() goes through a hash that rowsByCode() builds on demand, and a model reset marks it
 * stale. The custom roles and choicesOf() read through codeAt() and descriptionAt().
 */
#include "lookups/lookupmodel.h"

namespace fv::lookups {

LookupModel::LookupModel(QString codeColumnName, QString descriptionColumnName, QObject *parent)
    : presentation::RowSetModel(parent), m_codeName(std::move(codeColumnName)),
      m_descriptionName(std::move(descriptionColumnName))
{
    // The code index is built on first use after each reset: lookups are read
    // far more often than they are refreshed.
    connect(this, &QAbstractItemModel::modelReset, this, [this] {
        m_indexed = false;
        m_rowByCode.clear();
    });
}

int LookupModel::codeColumn() const
{
    return rows().columns().indexOf(m_codeName);
}

int LookupModel::descriptionColumn() const
{
    return rows().columns().indexOf(m_descriptionName);
}

// Const callers fill the cache through its mutable members. Without a code column the empty index
// counts as built until the next reset, so lookups then find nothing.
const QHash<QString, int> &LookupModel::rowsByCode() const
{
    if (!m_indexed) {
        m_rowByCode.clear();
        const int column = codeColumn();
        if (column >= 0) {
            const store::RowSet &set = rows();
            m_rowByCode.reserve(set.size());
            // Codes 5, 7, 5 in rows 0 to 2 leave 5 pointing to row 0 and 7 to row 1.
            for (int row = 0; row < set.size(); ++row) {
                const QString key = set.value(row, column).toString();
                if (!m_rowByCode.contains(key)) // the first of equal codes, as a search from the top finds it
                    m_rowByCode.insert(key, row);
            }
        }
        m_indexed = true;
    }
    return m_rowByCode;
}

int LookupModel::rowOfCode(const QVariant &code) const
{
    // A null would turn into empty text and could match a row whose own code is null or empty.
    if (code.isNull())
        return -1;
    return rowsByCode().value(code.toString(), -1);
}

QString LookupModel::descriptionOf(const QVariant &code) const
{
    const int row = rowOfCode(code);
    return row < 0 ? QString() : descriptionAt(row);
}

QVariant LookupModel::codeAt(int row) const
{
    const int column = codeColumn();
    if (column < 0 || row < 0 || row >= rows().size())
        return {};
    return rows().value(row, column);
}

QString LookupModel::descriptionAt(int row) const
{
    const int column = descriptionColumn();
    if (column < 0 || row < 0 || row >= rows().size())
        return {};
    return rows().value(row, column).toString();
}

QVariant LookupModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && role == CodeRole)
        return codeAt(index.row());
    if (index.isValid() && role == DescriptionRole)
        return descriptionAt(index.row());
    return presentation::RowSetModel::data(index, role);
}

QHash<int, QByteArray> LookupModel::roleNames() const
{
    QHash<int, QByteArray> names = presentation::RowSetModel::roleNames();
    names.insert(CodeRole, "code");
    names.insert(DescriptionRole, "description");
    return names;
}

QList<LookupChoice> choicesOf(const LookupModel *model, QStringView separator)
{
    QList<LookupChoice> items;
    if (!model)
        return items;
    // A model without a code or description column still gives an item per row, with that part
    // empty.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString code = model->codeAt(row).toString();
        items.append({code, model->descriptionAt(row) + separator + code});
    }
    return items;
}

} // namespace fv::lookups
