#pragma once

#include "printing/orderlayout.h"
#include "printing/orderreport.h"

#include <QDateTime>
#include <QFont>
#include <QRectF>

#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace fv::printing {

// Millimetres of the printouts' A4 page: 5 mm margins, 10 mm at the bottom
// with the maker's line above it.
namespace a4 {
inline constexpr double kPageWidth = 210, kPageHeight = 297;
inline constexpr double kMargin = 5, kBottomMargin = 10;
inline constexpr double kWidth = kPageWidth - 2 * kMargin; // between the margins
inline constexpr double kRow = 4.2;                        // a row of text
inline constexpr double kFooter = 5;                       // the maker's line
inline constexpr double kBodyBottom = kPageHeight - kBottomMargin - kFooter;
} // namespace a4

// Text and lines placed in millimetres, x from the left margin and y from the
// top of the page, on a device of `dpi`. Without a painter (a pass that only
// finds where pages break) nothing is drawn.
class PageWriter {
public:
    PageWriter(QPainter *painter, double dpi) : m_painter(painter), m_dpi(dpi) {}

    // Begins painting on a device set up as A4 with no margins of its own,
    // with lines 0,1 mm wide; false when the device refuses.
    static bool begin(QPainter &painter, QPagedPaintDevice &device);
    static QFont font(double points, bool bold = false);

    QPainter *painter() const { return m_painter; }
    double px(double mm) const { return mm * m_dpi / 25.4; }
    QRectF rect(double x, double y, double w, double h) const;

    // One row of text in its box, elided at the right when longer than the box.
    void write(double x, double y, double w, const QString &value, int align = Qt::AlignLeft, double points = 7,
               bool bold = false) const;
    // "Caption value" with the caption in bold.
    void labelled(double x, double y, double w, const QString &caption, const QString &value) const;
    void rule(double y) const; // across the page between the margins
    void frame(double x, double y, double w, double h) const;
    void makersLine() const; // "Vornel Dizezura" at the foot of the page

private:
    QPainter *m_painter;
    double m_dpi;
};

// A stored date (YYYY-MM-DD) as the program shows it; any other text as it is.
QString displayDate(const QVariant &value);

// An A4 page with no margins of its own, in full-page mode: the printouts
// keep their own margins.
void setUpA4(QPagedPaintDevice &device);

// A PDF of A4 pages written through QSaveFile: `paint` paints them and says
// whether it could; false, with nothing left behind, when it could not or the
// file cannot be written.
bool writeA4Pdf(const QString &fileName, const QString &title, const std::function<bool(QPagedPaintDevice &)> &paint);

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
