/*
 * Lays out an order on A4 pages and paints it on a paged device or into a PDF. The same layout
 * code runs twice: OrderRenderer first runs a Pass without a painter to count the pages, then one
 * with a painter that prints this count in each page header. Positions are kept in millimetres and
 * turned into device units only when something is drawn, so both runs break pages at the same
 * places. Inside a Pass the blocks hand on y, the top of the free space, and a new page starts
 * when the next row or block would pass kBodyBottom.
 */
#include "printing/orderrenderer.h"

#include "common/dateformats.h"
#include "common/money.h"
#include "printing/privatefile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace fv::printing {

using namespace a4;

bool PageWriter::begin(QPainter &painter, QPagedPaintDevice &device)
{
    if (!painter.begin(&device))
        return false;
    // The pen is set after begin() because beginning resets the painter's state. The width is in
    // device units: at 300 dpi it is 300 / 254, about 1.18.
    painter.setPen(QPen(Qt::black, device.logicalDpiX() / 254.0)); // lines 0,1 mm wide
    return true;
}

QFont PageWriter::font(double points, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QRectF PageWriter::rect(double x, double y, double w, double h) const
{
    // The left margin is added to x but nothing to y, so callers count y from the paper's edge. At
    // 300 dpi, x = 0 and y = 10 give about 59 and 118 device units.
    return QRectF(px(kMargin + x), px(y), px(w), px(h));
}

// The box is one kRow high whatever the point size, so callers advance y themselves.
void PageWriter::write(double x, double y, double w, const QString &value, int align, double points, bool bold) const
{
    if (!m_painter)
        return;
    // The font must be set before the text is measured, since fontMetrics() answers for the
    // painter's current font.
    m_painter->setFont(font(points, bold));
    const QRectF box = rect(x, y, w, kRow);
    const QString shown = m_painter->fontMetrics().elidedText(value, Qt::ElideRight, int(box.width()));
    m_painter->drawText(box, align | Qt::AlignVCenter, shown);
}

void PageWriter::labelled(double x, double y, double w, const QString &caption, const QString &value) const
{
    if (!m_painter)
        return;
    write(x, y, w, caption, Qt::AlignLeft, 7, true);
    // This relies on write() having just left the caption's bold font on the painter; measured in
    // another font, the value would overlap the caption or stand too far from it. The advance
    // comes in device units and is turned back into millimetres, with a 0.8 mm gap added. A
    // caption 118 units wide at 300 dpi takes about 10 mm, so its value starts 10.8 mm from x.
    const double captionWidth = m_painter->fontMetrics().horizontalAdvance(caption) * 25.4 / m_dpi + 0.8;
    write(x + captionWidth, y, w - captionWidth, value);
}

void PageWriter::rule(double y) const
{
    if (m_painter)
        m_painter->drawLine(QPointF(px(kMargin), px(y)), QPointF(px(kMargin + kWidth), px(y)));
}

void PageWriter::frame(double x, double y, double w, double h) const
{
    if (m_painter)
        m_painter->drawRect(rect(x, y, w, h));
}

void PageWriter::makersLine() const
{
    // The row starts at 297 - 10 - 4.2 = 282.8 mm, just below kBodyBottom at 282, so rows that
    // keep to the body limit don't touch it.
    write(0, kPageHeight - kBottomMargin - kRow, kWidth, QStringLiteral("Vornel Dizezura"), Qt::AlignHCenter, 6);
}

QString displayDate(const QVariant &value)
{
    const QDate day = fromDatabaseDate(value.toString());
    return day.isValid() ? toDisplayDate(day) : value.toString();
}

void setUpA4(QPagedPaintDevice &device)
{
    // Full-page mode too: a printer keeps its own minimum margins otherwise.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
}

bool writeA4Pdf(const QString &fileName, const QString &title, const std::function<bool(QPagedPaintDevice &)> &paint)
{
    // The writer lives inside the callback, so it is gone before writePrivateFile goes on with the
    // device it writes to. The page layout is set before `paint` opens a painter, so it already
    // holds for the first page. What `paint` returns is handed back as the callback's result.
    return writePrivateFile(fileName, [&](QIODevice &file) {
        QPdfWriter writer(&file);
        setUpA4(writer);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("FV"));
        writer.setTitle(title);
        return paint(writer);
    });
}

namespace {

constexpr int kInstallmentColumns = 3;

QString text(const OrderReport &report, const char16_t *column)
{
    return report.header(QStringView(column)).toString().trimmed();
}

QString money(double value)
{
    return brazilianNumber(value, 2);
}

// "street, number - complement", from the composed address when there is one.
QString street(const OrderReport &report)
{
    // A composed address wins over the separate parts; the number and the complement are added to
    // either. "Rua" and "das Flores" with 12 and "casa" become "Rua das Flores, 12 - casa".
    QString address = text(report, u"endereco");
    if (address.isEmpty())
        address = QString(text(report, u"tipologr") + u' ' + text(report, u"logradouro")).trimmed();
    if (const QString number = text(report, u"logrnumero"); !number.isEmpty())
        address += QStringLiteral(", ") + number;
    if (const QString complement = text(report, u"logrcomplemento"); !complement.isEmpty())
        address += QStringLiteral(" - ") + complement;
    return address;
}

// One run over the printout: with a painter it paints, without one it only
// finds where the pages break.
class Pass : private PageWriter {
public:
    // Without a device 300 dpi stands in, which has no effect on the page count because y advances
    // in millimetres. The report and the options are held by reference and must outlive the pass.
    Pass(const OrderReport &report, PrintModel model, const RenderOptions &options, QPagedPaintDevice *device,
         QPainter *painter, int totalPages)
        : PageWriter(painter, device ? device->logicalDpiX() : 300), m_report(report), m_model(model),
          m_options(options), m_device(device), m_total(totalPages)
    {}

    int run()
    {
        // The fixed blocks of the first page end at 37.9, 65.6 and 76.5 mm, and the product
        // captions at 85.4 mm.
        double y = pageHeader();
        y = customerBlock(y);
        y = commercialBlock(y);
        y = productsHeader(y);
        for (int line = 0; line < m_report.lines.size(); ++line) {
            // The limit is tested before a line is painted, so no line is split. On the first page
            // 46 lines fit: the 46th ends at 278.6 mm, and a 47th would reach 282.8, past the
            // limit of 282. Continued pages repeat the column captions but not the customer and
            // commercial blocks.
            if (y + kRow > kBodyBottom)
                y = productsHeader(newPage());
            productLine(line, y);
            y += kRow;
        }
        // The height must be known before the block is painted, so installmentsHeight() works it
        // out separately from installments().
        y = keepTogether(y, installmentsHeight(), [this](double top) { return installments(top); });
        y = keepTogether(y, kSummaryHeight, [this](double top) { return summary(top); });
        // newPage() finishes just the page being left, so the last one is finished here.
        finishPage();
        return m_page;
    }

private:
    // Room reserved for summary(), in millimetres. The block itself advances y by 1.5 + 7 * 4.2 +
    // 2 + 18 = 50.9, so rows added there must still fit within this figure.
    static constexpr double kSummaryHeight = 58;

    // Pages.
    double newPage()
    {
        // The footer and overlay belong to the page being left, so they come before the device
        // moves on.
        finishPage();
        if (painter())
            m_device->newPage();
        // Counted with or without a painter; this is how a pass that paints nothing arrives at the
        // number of pages.
        ++m_page;
        return pageHeader();
    }
    void finishPage()
    {
        // Called when a page's contents are complete, so the overlay lies on top of them.
        makersLine();
        if (m_report.cancelled() && painter())
            overlay();
    }
    void overlay()
    {
        // The transform, font and pen are saved and restored so that they don't carry over to
        // whatever is drawn next, such as the following page.
        QPainter &p = *painter();
        p.save();
        // The origin moves to the middle of the page before the rotation, so the text turns about
        // the centre and rises to the right. The 300 by 50 mm box is centred on that origin, and
        // the pen's alpha of 120 lets the contents show through.
        p.translate(px(kPageWidth / 2), px(kPageHeight / 2));
        p.rotate(-45);
        p.setFont(font(96, true));
        p.setPen(QColor(150, 150, 150, 120));
        p.drawText(QRectF(-px(150), -px(25), px(300), px(50)), Qt::AlignCenter, QStringLiteral("CANCELADO"));
        p.restore();
    }
    // Moves a block whole to a new page when it does not fit below y; the block is not divided.
    // `height` has to cover what `block` paints, as nothing checks it afterwards.
    template <typename Block> double keepTogether(double y, double height, Block block)
    {
        if (y + height > kBodyBottom)
            y = newPage();
        return block(y);
    }

    // Blocks.
    double pageHeader()
    {
        double y = kMargin;
        // The company may be absent; its texts are then empty, while the captions and the row
        // heights stay the same.
        const std::optional<store::Row> &company = m_report.company;
        auto companyText = [&company](const char16_t *column) {
            return company ? OrderReport::field(*company, QStringView(column)).toString().trimmed() : QString();
        };
        write(0, y, 120, companyText(u"Empresa"), Qt::AlignLeft, 10, true);
        write(125, y, 75, QStringLiteral("Pedido: ") + text(m_report, u"nfiscal"), Qt::AlignRight, 10, true);
        y += kRow + 1;
        const QString address = QString(companyText(u"Endereco") + u' ' + companyText(u"Numero")).trimmed();
        const std::pair<QString, QString> left[] = {
            {QStringLiteral("Endereço: "), address},
            {QStringLiteral("Bairro: "), companyText(u"Bairro")},
            {QStringLiteral("CNPJ: "), companyText(u"cnpj")},
            {QStringLiteral("Cidade: "), companyText(u"Cidade") + QStringLiteral("    UF: ") + companyText(u"UF")},
            {QStringLiteral("IE: "), companyText(u"cgf") + QStringLiteral("    TEL: ") + companyText(u"Tel")},
        };
        const QString right[] = {
            QStringLiteral("Movimento: ") + text(m_report, u"xref"),
            QStringLiteral("Situação: ") + text(m_report, u"SituacaoLancamento"),
            text(m_report, u"NaturezaOperacao"),
            QStringLiteral("Data: %1  %2")
                .arg(toDisplayDate(m_options.printedAt.date()), m_options.printedAt.time().toString(u"HH:mm")),
            QStringLiteral("Usuario: ") + m_options.userName,
        };
        // The two arrays are paired by index, so both need five entries to match this bound.
        for (int row = 0; row < 5; ++row) {
            labelled(0, y, 120, left[row].first, left[row].second);
            write(125, y, 75, right[row], Qt::AlignRight);
            y += kRow;
        }
        // The total is 0 in the counting pass, where write() draws nothing; the painting pass gets
        // the real count.
        write(125, y, 75, QStringLiteral("PÁGINA: %1/%2").arg(m_page).arg(m_total), Qt::AlignRight, 7, true);
        y += kRow + 1;
        rule(y);
        return y + 1.5;
    }

    // The widths in each labelled row add up to the 200 mm between the margins, for example 90 +
    // 30 + 80. Widening one field means narrowing another in the same row.
    double customerBlock(double y)
    {
        write(0, y, kWidth, QStringLiteral("Cliente"), Qt::AlignLeft, 8, true);
        y += kRow;
        labelled(0, y, 150, QStringLiteral("Razão Social / Fantasia : "),
                 text(m_report, u"nome") + QStringLiteral(" / ") + text(m_report, u"apelido"));
        labelled(150, y, 50, QStringLiteral("Código: "), text(m_report, u"codigo"));
        y += kRow;
        labelled(0, y, 130, QStringLiteral("Endereço: "), street(m_report));
        labelled(130, y, 70, QStringLiteral("Bairro: "), text(m_report, u"bairro"));
        y += kRow;
        labelled(0, y, 90, QStringLiteral("Município: "), text(m_report, u"cidade"));
        labelled(90, y, 30, QStringLiteral("UF: "), text(m_report, u"uf"));
        labelled(120, y, 80, QStringLiteral("CEP: "), text(m_report, u"cep"));
        y += kRow;
        labelled(0, y, 60, QStringLiteral("CNPJ: "), text(m_report, u"cnpj"));
        labelled(60, y, 50, QStringLiteral("IE: "), text(m_report, u"cgf"));
        labelled(110, y, 90, QStringLiteral("e-mail: "), text(m_report, u"email"));
        y += kRow;
        labelled(0, y, 50, QStringLiteral("Tel.: "), text(m_report, u"fone1"));
        labelled(50, y, 50, QStringLiteral("Tel2.: "), text(m_report, u"fone2"));
        labelled(100, y, 50, QStringLiteral("Fax: "), text(m_report, u"fax"));
        labelled(150, y, 50, QStringLiteral("Cel.: "), text(m_report, u"cel"));
        y += kRow + 1;
        rule(y);
        return y + 1.5;
    }

    double commercialBlock(double y)
    {
        const QString vendedor =
            (text(m_report, u"vendedor") + QStringLiteral(" - ") + text(m_report, u"vendedornome"));
        labelled(0, y, 80, QStringLiteral("Vendedor: "), vendedor);
        labelled(80, y, 70, QStringLiteral("Corretor: "), text(m_report, u"CorretorNome"));
        labelled(150, y, 50, QStringLiteral("Emissão: "), displayDate(m_report.header(u"emissao")));
        y += kRow;
        labelled(0, y, 80, QStringLiteral("Condição de Pagamento: "), text(m_report, u"condicaopagtonome"));
        labelled(80, y, 70, QStringLiteral("Forma de Pagamento: "), text(m_report, u"formapagtonome"));
        labelled(150, y, 50, QStringLiteral("No. da Carga: "), text(m_report, u"carganumero"));
        y += kRow + 1;
        rule(y);
        return y + 1.5;
    }

    // Also called when the order has no lines, so the captions are printed in any case.
    double productsHeader(double y)
    {
        write(0, y, kWidth, QStringLiteral("Produtos"), Qt::AlignLeft, 8, true);
        y += kRow;
        double x = 0;
        for (const LineColumn &column : lineColumns(m_model)) {
            // The text box is 0.5 mm narrower than the column so that neighbours don't touch,
            // while x advances by the full width. productLine() uses the same steps, which keeps
            // values under their captions.
            write(x, y, column.width - 0.5, QString::fromUtf16(column.caption), alignment(column.value), 6.5, true);
            x += column.width;
        }
        y += kRow;
        rule(y);
        return y + 0.5;
    }

    // Shared by the captions and the values of a column, so both line up on the same side.
    static int alignment(LineValue value)
    {
        return value == LineValue::Text ? Qt::AlignLeft : value == LineValue::Item ? Qt::AlignHCenter : Qt::AlignRight;
    }

    QString lineValue(int line, const LineColumn &column) const
    {
        const store::Row row = m_report.lines.row(line);
        // A column the row lacks gives an empty value, which counts as zero in the numeric cases
        // below.
        const QVariant value = OrderReport::field(row, QStringView(column.field));
        switch (column.value) {
        case LineValue::Item:
            // The item number is the line's position in the printout, starting at 1, and not a
            // stored value; it follows the chosen ordering.
            return QString::number(line + 1);
        case LineValue::Text:
            return value.toString().trimmed();
        case LineValue::Quantity:
            return brazilianNumber(value.toDouble(), m_options.quantityDigits);
        case LineValue::UnitPrice:
            return brazilianNumber(value.toDouble(), m_options.unitDigits);
        case LineValue::Money:
        // Money and percentages leave the switch and are both shown with two decimals.
        case LineValue::Percent:
            break;
        }
        return money(value.toDouble());
    }

    void productLine(int line, double y)
    {
        double x = 0;
        for (const LineColumn &column : lineColumns(m_model)) {
            write(x, y, column.width - 0.5, lineValue(line, column), alignment(column.value));
            x += column.width;
        }
    }

    double installmentsHeight() const
    {
        // Rounds up to whole rows of three: 4 installments give (4 + 2) / 3 = 2 rows and a height
        // of 19.8 mm. None gives 0 rows, but the title and captions still take 11.4 mm.
        const int rows = (int(m_report.installments.size()) + kInstallmentColumns - 1) / kInstallmentColumns;
        return 1.5 + 2 * kRow + rows * kRow + 1.5;
    }

    // The vertical steps here must stay in line with installmentsHeight(), which decides on the
    // page break before this runs.
    double installments(double y)
    {
        rule(y);
        y += 1.5;
        write(0, y, kWidth, QStringLiteral("Financeiro"), Qt::AlignLeft, 8, true);
        y += kRow;
        // A group is about 66.7 mm wide and its cells end at 46 + 20 = 66 mm, which leaves a
        // narrow gap before the next group.
        const double groupWidth = kWidth / kInstallmentColumns;
        for (int group = 0; group < kInstallmentColumns; ++group) {
            const double x = group * groupWidth;
            write(x, y, 26, QStringLiteral("Duplicata"), Qt::AlignLeft, 6.5, true);
            write(x + 26, y, 18, QStringLiteral("Valor"), Qt::AlignRight, 6.5, true);
            write(x + 46, y, 20, QStringLiteral("Vencimento"), Qt::AlignRight, 6.5, true);
        }
        y += kRow;
        const QString number = text(m_report, u"nfiscal");
        const store::RowSet &dupls = m_report.installments;
        for (int i = 0; i < dupls.size(); ++i) {
            // Fills from left to right, then down: index 4 goes to the second group of the second
            // row.
            const double x = (i % kInstallmentColumns) * groupWidth;
            const double rowY = y + (i / kInstallmentColumns) * kRow;
            write(x, rowY, 26, number + u'/' + dupls.value(i, u"parcela").toString());
            write(x + 26, rowY, 18, money(dupls.value(i, u"valor").toDouble()), Qt::AlignRight);
            write(x + 46, rowY, 20, displayDate(dupls.value(i, u"vencimento")), Qt::AlignRight);
        }
        return y + ((int(dupls.size()) + kInstallmentColumns - 1) / kInstallmentColumns) * kRow + 1.5;
    }

    double summary(double y)
    {
        rule(y);
        y += 1.5;
        const double top = y;
        // Observations on the left, the quantities in the middle, the totals on the right.
        write(0, y, 93, QStringLiteral("Observações"), Qt::AlignLeft, 8, true);
        // The observations bypass write(), which would elide them to a single row, and wrap within
        // six rows (25.2 mm) instead. Drawing directly needs its own painter check.
        if (QPainter *p = painter()) {
            p->setFont(font(7));
            p->drawText(rect(0, y + kRow, 93, 6 * kRow), Qt::TextWordWrap | Qt::AlignTop | Qt::AlignLeft,
                        text(m_report, u"Obs_New"));
        }
        write(98, y, 40, QStringLiteral("Totais"), Qt::AlignLeft, 8, true);
        const std::pair<QString, QString> quantities[] = {
            {QStringLiteral("  Qtde Total:"),
             brazilianNumber(m_report.header(u"QtdeTotal").toDouble(), m_options.quantityDigits)},
            {QStringLiteral("Peso Bruto:"), brazilianNumber(m_report.header(u"pesobT").toDouble(), 3)},
            {QStringLiteral("Peso Líquido:"), brazilianNumber(m_report.header(u"pesolT").toDouble(), 3)},
        };
        for (int i = 0; i < 3; ++i) {
            write(98, y + (i + 1) * kRow, 22, quantities[i].first, Qt::AlignLeft, 7, true);
            write(118, y + (i + 1) * kRow, 20, quantities[i].second, Qt::AlignRight);
        }
        // Products and services are added up here; the other figures, the order's total included,
        // are printed as the header holds them and are not recalculated.
        const double products = m_report.header(u"SubTotal").toDouble() + m_report.header(u"TotalServico").toDouble();
        const std::pair<QString, double> totals[] = {
            {QStringLiteral("( = ) Produtos:"), products},
            {QStringLiteral("( + ) ICMS-ST:"), m_report.header(u"valoricmsst").toDouble()},
            {QStringLiteral("( + ) IPI:"), m_report.header(u"valoripi").toDouble()},
            {QStringLiteral("( - ) Descto. dos Produtos:"), m_report.header(u"desconto").toDouble()},
            {QStringLiteral("( - ) Descto. Global:"), m_report.header(u"descontoGlobal").toDouble()},
            {QStringLiteral("( = ) Total do Pedido:"), m_report.header(u"total").toDouble()},
        };
        for (int i = 0; i < 6; ++i) {
            const bool last = i == 5;
            write(142, y + i * kRow, 38, totals[i].first, Qt::AlignLeft, 7, true);
            write(180, y + i * kRow, 20, money(totals[i].second), Qt::AlignRight, last ? 8 : 7, last);
        }
        // Seven rows clear the tallest column: the observations, one title row and six rows of
        // text.
        y = top + 7 * kRow + 2;
        // Signatures.
        for (const auto &[x, caption] : {std::pair{0.0, "Expedição"}, {102.0, "Liberação"}}) {
            // Two boxes of 98 mm with 4 mm between them fill the 200 mm width. The caption sits in
            // the bottom row, leaving the space above it for the signature.
            frame(x, y, 98, 16);
            write(x + 1, y + 16 - kRow, 96, QString::fromUtf8(caption), Qt::AlignHCenter, 7, true);
        }
        return y + 18;
    }

    const OrderReport &m_report;
    PrintModel m_model;
    const RenderOptions &m_options;
    // Null in the counting pass, so it may be used only where painter() is set.
    QPagedPaintDevice *m_device;
    int m_total;
    // Starts at 1 because the first page is opened by run() itself and not by newPage().
    int m_page = 1;
};

} // namespace

// The report is kept by reference and must outlive the renderer; the options are its own copy.
OrderRenderer::OrderRenderer(const OrderReport &report, PrintModel model, RenderOptions options)
    : m_report(report), m_model(model), m_options(std::move(options))
{}

int OrderRenderer::pageCount() const
{
    return Pass(m_report, m_model, m_options, nullptr, nullptr, 0).run();
}

int OrderRenderer::render(QPagedPaintDevice &device) const
{
    // Counted before painting because the first page's header already shows the total.
    const int pages = pageCount();
    QPainter painter;
    if (!PageWriter::begin(painter, device))
        return 0;
    Pass(m_report, m_model, m_options, &device, &painter, pages).run();
    // Ends painting before the caller goes on with the device.
    painter.end();
    return pages;
}

bool writeOrderPdf(const QString &fileName, const OrderReport &report, PrintModel model, const RenderOptions &options)
{
    // A result of 0 pages means the device refused the painter; it becomes false, so writeA4Pdf
    // reports a failure.
    return writeA4Pdf(
        fileName, QStringLiteral("Pedido %1").arg(report.header(u"nfiscal").toString()),
        [&](QPagedPaintDevice &device) { return OrderRenderer(report, model, options).render(device) > 0; });
}

} // namespace fv::printing
