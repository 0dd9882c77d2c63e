#pragma once

class QWidget;

namespace fv::printing {
struct CustomerSheet;
}

namespace fv::printing::ui {

// "Ficha Cadastral" in the print preview, shown modally over `parent`; the
// user prints it from there.
void showCustomerSheetPreview(const CustomerSheet &sheet, QWidget *parent);

} // namespace fv::printing::ui
