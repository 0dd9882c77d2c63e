#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace fv::presentation {

class GroupedResult;
class QueryModel;

// The group-by bar's behaviour over a grid's result: the columns it offers,
// the one chosen (none: the flat grid), and the tree grouped by it, made
// again for every new result while a column is chosen. A new result without
// that column goes back to the flat grid.
class ResultGrouping : public QObject {
    Q_OBJECT
public:
    explicit ResultGrouping(QueryModel &source, QObject *parent = nullptr);

    struct Choice {
        QString column;  // the result's column name
        QString caption; // as the grid's header shows it
        bool operator==(const Choice &) const = default;
    };
    QList<Choice> choices() const; // the result's columns in their order
    QString chosen() const { return m_chosen; }
    bool isGrouped() const { return !m_chosen.isEmpty(); }
    void choose(const QString &column); // empty: none
    GroupedResult *model() const { return m_grouped; }

Q_SIGNALS:
    void changed(); // the choices, the choice or the tree changed

private:
    void regroup();

    QueryModel &m_source;
    GroupedResult *m_grouped;
    QString m_chosen;
};

} // namespace fv::presentation
