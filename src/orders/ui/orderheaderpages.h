#pragma once

class QWidget;

namespace fv::orders::ui {

class HeaderFields;
struct OrderEntryParts;

// The pages of the order entry that only show or edit header fields.
QWidget *taxesPage(const OrderEntryParts &parts, HeaderFields &fields, QWidget *parent); // "[F4] Impostos"
QWidget *carrierPage(const OrderEntryParts &parts, HeaderFields &fields, QWidget *parent); // "[F5] Transportadora"

} // namespace fv::orders::ui
