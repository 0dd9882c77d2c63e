#pragma once

#include <QAbstractTableModel>

#include <span>

namespace fv::orders {

// What the order's line grids share: a fixed table of column captions, and
// a presenter whose line signals become the model's (a reload resets the
// model, an insert or removal moves one row, a change repaints the rows it
// names). The rows themselves are the subclass's.
class LinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // True for a line whose discount is above its maximum: the grids show it in red.
    static constexpr int AboveMaximumDiscountRole = Qt::UserRole + 1;
    // True in a column the branch's grid access highlights (its discount columns).
    static constexpr int HighlightedColumnRole = Qt::UserRole + 2;
    // The codes a cell's look-up offers ("code - description"); none for a free cell.
    static constexpr int ChoicesRole = Qt::UserRole + 3;

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void totalsChanged();

protected:
    LinesModel(std::span<const char *const> captions, QObject *parent);

    template <class Presenter>
    void follow(Presenter &presenter)
    {
        connect(&presenter, &Presenter::aboutToReload, this, [this] { beginResetModel(); });
        connect(&presenter, &Presenter::reloaded, this, [this] { endResetModel(); });
        connect(&presenter, &Presenter::lineAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
        connect(&presenter, &Presenter::lineInserted, this, [this] { endInsertRows(); });
        connect(&presenter, &Presenter::lineAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
        connect(&presenter, &Presenter::lineRemoved, this, [this] { endRemoveRows(); });
        connect(&presenter, &Presenter::linesChanged, this, [this](int first, int last) {
            Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1));
        });
        connect(&presenter, &Presenter::totalsChanged, this, &LinesModel::totalsChanged);
    }

private:
    std::span<const char *const> m_captions; // UTF-8
};

} // namespace fv::orders
