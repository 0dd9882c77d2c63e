#pragma once

#include "presentation/rowsetmodel.h"

#include <QHash>

namespace fv::lookups {

// The rows of one lookup, as lookup combos and grids bind them: every column
// of the statement, plus which one holds the code and which the description.
// Refreshing replaces the rows through a model reset, so bound views stay bound.
class LookupModel : public presentation::RowSetModel {
    Q_OBJECT
public:
    enum Role {
        CodeRole = Qt::UserRole + 1, // the row's code, whichever column is asked
        DescriptionRole,             // the row's description, likewise
    };

    explicit LookupModel(QString codeColumnName, QString descriptionColumnName, QObject *parent = nullptr);

    const QString &codeColumnName() const { return m_codeName; }
    const QString &descriptionColumnName() const { return m_descriptionName; }
    // Column indexes in the current rows (case-insensitive); -1 while the rows lack them.
    int codeColumn() const;
    int descriptionColumn() const;

    // Codes compare as text, so an integer key is found from "3" as well as from 3.
    int rowOfCode(const QVariant &code) const;         // -1 when absent
    QString descriptionOf(const QVariant &code) const; // empty when absent
    QVariant codeAt(int row) const;
    QString descriptionAt(int row) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const QHash<QString, int> &rowsByCode() const;

    QString m_codeName;
    QString m_descriptionName;
    mutable QHash<QString, int> m_rowByCode;
    mutable bool m_indexed = false;
};

// One item of a multi-select list filled from a lookup: the code it stands
// for and the text it shows.
struct LookupChoice {
    QString code;
    QString text;
    bool operator==(const LookupChoice &) const = default;
};

// Every row as its description, the separator and its code ("Varejo - 01",
// "Classe A-A"); none for a model that is not there.
QList<LookupChoice> choicesOf(const LookupModel *model, QStringView separator);

} // namespace fv::lookups
