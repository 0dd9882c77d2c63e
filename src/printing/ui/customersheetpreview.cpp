/*
 * Paints a customer's sheet into a modal print preview, rendering it again each time the preview
 * asks for its pages.
 */
#include "printing/ui/customersheetpreview.h"

#include "printing/customersheet.h"
#include "printing/orderrenderer.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace fv::printing::ui {

void showCustomerSheetPreview(const CustomerSheet &sheet, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpA4(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Ficha Cadastral"));
    // Capturing the sheet by reference is enough: exec() below blocks until the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&sheet](QPrinter *device) { renderCustomerSheet(sheet, *device); });
    preview.resize(900, 1000);
    preview.exec();
}

} // namespace fv::printing::ui
