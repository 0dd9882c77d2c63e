/*
 * Styles order grid cells from two flags the model answers, laid over the standard style one after
 * the other.
 */
#include "orders/ui/exceededdiscount.h"

#include "orders/linesmodel.h"

namespace fv::orders::ui {

void ExceededDiscountDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(LinesModel::HighlightedColumnRole).toBool()) {
        option->palette.setColor(QPalette::Text, Qt::red);
        option->backgroundBrush = QColor(253, 255, 217);
    }
    if (!index.data(LinesModel::AboveMaximumDiscountRole).toBool())
        return;
    // Set after the highlight, so a cell with both flags keeps the pale background and gains bold.
    option->palette.setColor(QPalette::Text, Qt::red);
    option->palette.setColor(QPalette::HighlightedText, QColor(255, 200, 200));
    option->font.setBold(true);
}

} // namespace fv::orders::ui
