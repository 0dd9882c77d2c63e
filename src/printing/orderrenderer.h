#pragma once

#include "printing/orderlayout.h"
#include "printing/orderreport.h"

#include <QDateTime>

class QPagedPaintDevice;

namespace fv::printing {

// What a run of the printout takes besides the order.
struct RenderOptions {
    QString userName;     // "Usuario:"
    QDateTime printedAt;  // "Data:"
    int unitDigits = 2;   // decimal places of unit prices
    int quantityDigits = 3;
};

// Paints an order's printout on A4 pages (5 mm margins, 10 mm at the
// bottom): on every page the company and order header with "PÁGINA: n/total"
// and the maker's footer; on the first the customer and the commercial
// blocks; then the product lines in the model's columns, page after page;
// last the installments, observations, totals and signature boxes. A
// cancelled order carries "CANCELADO" across every page.
class OrderRenderer {
public:
    OrderRenderer(const OrderReport &report, PrintModel model, RenderOptions options);

    // Every page onto the device, which must be A4 with no margins of its
    // own; the number of pages.
    int render(QPagedPaintDevice &device) const;
    // The pages the printout takes, without painting.
    int pageCount() const;

private:
    const OrderReport &m_report;
    PrintModel m_model;
    RenderOptions m_options;
};

// The printout as a PDF file; false with nothing left behind when the file
// cannot be written.
bool writeOrderPdf(const QString &fileName, const OrderReport &report, PrintModel model,
                   const RenderOptions &options);

} // namespace fv::printing
