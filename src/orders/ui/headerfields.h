#pragma once

#include "widgets/rowfields.h"

namespace fv::orders {
class OrderEntryPresenter;
}

namespace fv::orders::ui {

using widgets::Shown;
using widgets::shownText;

// The order entry's header fields, each bound to a column of the order's
// header row and shown again whenever the document changes; an edit without
// a rule of its own goes through the entry's header setter.
class HeaderFields : public widgets::RowFields {
    Q_OBJECT
public:
    explicit HeaderFields(OrderEntryPresenter &entry, QObject *parent = nullptr);

    // A column of the header; null while there is no order or the table lacks it.
    QVariant headerValue(const QString &column) const { return value(column); }
};

} // namespace fv::orders::ui
