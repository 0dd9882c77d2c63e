#pragma once

#include <QStyledItemDelegate>

namespace fv::orders::ui {

// The order grids' style for a line above its maximum discount (the model
// answers true to AboveMaximumDiscountRole): red, bold text; and for a column
// the branch highlights (HighlightedColumnRole): red text on pale yellow.
class ExceededDiscountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace fv::orders::ui
