#pragma once

#include "orders/ui/exceededdiscount.h"

namespace fv::orders::ui {

// The items grid's cells: the order grids' style, and in a cell with a
// look-up (the model's ChoicesRole) an editor that completes the typed code
// from the look-up's "code - description" list. A picked choice is taken as
// its code, and the Enter that picks it takes the edit.
class ItemsGridDelegate : public ExceededDiscountDelegate {
public:
    using ExceededDiscountDelegate::ExceededDiscountDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

} // namespace fv::orders::ui
