/*
 * Draws the order grids' small icons in code and puts them into the cells. Each icon is a function
 * painting in 16×16 units; render runs it at both scales, and the result is kept in a
 * function-local static so that repainting a grid does not draw it again. OrderCellDelegate picks
 * the icon by the column's kind and the cell's role data, then adds it to the style option the
 * base class paints from. The situation cache has no lock and pixmaps belong to the GUI thread, so
 * call these functions from there.
 */
#include "orders/ui/situationicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace fv::orders::ui {

namespace {

using Kind = OrderColumn::Kind;
using Draw = std::function<void(QPainter &)>;

// Drawn on a 16×16 grid and rendered at 1× and 2×, so the marks stay sharp on
// any screen.
QIcon render(const Draw &draw)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing keeps its own units at either scale: at 2 the pixmap is 32×32 and the point
        // (8, 4.5) lands on (16, 9).
        painter.scale(scale, scale);
        draw(painter);
        // Painting must end before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The circle runs from 1.5 to 14.5 and its outline adds half a unit, so a margin of one unit stays
// free. The outline pen remains set afterwards, so a caller must set its own before drawing a
// mark.
void disc(QPainter &painter, const QColor &color)
{
    painter.setPen(QPen(color.darker(130), 1));
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

QPen mark()
{
    return QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The pixel size is in the painter's units, so the text grows with the rest at scale 2. The box
// moves the text: the warning triangle passes y 3 to 15, which centres the mark at 9 instead of 8,
// in the wider part of the shape.
void glyph(QPainter &painter, const QString &text, const QColor &color, const QRectF &box = QRectF(0, 0, 16, 16))
{
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text);
}

void check(QPainter &painter)
{
    painter.setPen(mark());
    painter.drawPolyline(QPolygonF({QPointF(4.8, 8.2), QPointF(7, 10.5), QPointF(11.2, 5.5)}));
}

// Gives the drawing, not the icon. A value without a case gives an empty function, which
// situationIcon must test before rendering.
Draw situationDrawing(int situacao)
{
    switch (situacao) {
    case OrdersModel::kPending: // the server may hold it already: a warning, not a state
        return [](QPainter &p) {
            QPainterPath triangle;
            triangle.moveTo(8, 1.2);
            triangle.lineTo(15, 14.5);
            triangle.lineTo(1, 14.5);
            triangle.closeSubpath();
            p.setPen(QPen(QColor(0x9a, 0x62, 0x00), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(QColor(0xff, 0xb3, 0x00));
            p.drawPath(triangle);
            glyph(p, QStringLiteral("!"), Qt::black, QRectF(0, 3, 16, 12));
        };
    case 0: // Incluindo
        return [](QPainter &p) {
            disc(p, QColor(0xa0, 0xa7, 0xb0));
            p.setPen(mark());
            p.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
            p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        };
    case 1: // Digitado
        return [](QPainter &p) {
            disc(p, QColor(0x2f, 0x6f, 0xd0));
            p.setPen(mark());
            for (const double y : {5.5, 8.0, 10.5})
                p.drawLine(QPointF(5, y), QPointF(11, y));
        };
    case 2: // Transmitido
        return [](QPainter &p) {
            disc(p, QColor(0x2e, 0x9d, 0x48));
            p.setPen(mark());
            p.drawLine(QPointF(8, 11.8), QPointF(8, 4.5));
            p.drawPolyline(QPolygonF({QPointF(4.8, 7.5), QPointF(8, 4.3), QPointF(11.2, 7.5)}));
        };
    case 3: // Liberado
        return [](QPainter &p) {
            disc(p, QColor(0x12, 0x9a, 0xa0));
            check(p);
        };
    case 4: // Aprovado - FIN
        return [](QPainter &p) {
            disc(p, QColor(0x1d, 0x6b, 0x34));
            glyph(p, QStringLiteral("$"), Qt::white);
        };
    case 5: // Atendido - EST: the goods left the stock
        return [](QPainter &p) {
            p.setPen(QPen(QColor(0x7a, 0x4a, 0x1c), 1));
            p.setBrush(QColor(0xc8, 0x8a, 0x3e));
            p.drawRect(QRectF(2.5, 4.5, 11, 9));
            p.drawLine(QPointF(2.5, 7.5), QPointF(13.5, 7.5));
            p.drawLine(QPointF(8, 4.5), QPointF(8, 7.5));
        };
    // Same check mark as situation 3; only the disc's colour tells them apart.
    case 6: // Faturado - FAT
        return [](QPainter &p) {
            disc(p, QColor(0x6a, 0x3d, 0xb0));
            check(p);
        };
    case 7: // Cancelado
        return [](QPainter &p) {
            disc(p, QColor(0xd0, 0x32, 0x2b));
            p.setPen(mark());
            p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
            p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
        };
    default:
        return {};
    }
}

} // namespace

QIcon situationIcon(int situacao)
{
    static QHash<int, QIcon> icons;
    if (const auto found = icons.constFind(situacao); found != icons.constEnd())
        return *found;
    const Draw draw = situationDrawing(situacao);
    // Calling an empty std::function throws, so an unknown situation gets a null icon instead.
    // That one is cached too, and the delegate then shows the caption alone.
    const QIcon icon = draw ? render(draw) : QIcon();
    icons.insert(situacao, icon);
    return icon;
}

QIcon printedIcon()
{
    // Painted back to front: the body, from y 5.5, covers the lower edge of the first sheet at
    // 6.5, and the second sheet, from 9.5 to 14.5, covers the body's lower edge at 11.5.
    static const QIcon icon = render([](QPainter &p) {
        p.setPen(QPen(QColor(0x45, 0x4d, 0x57), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5)); // the sheet going in
        p.setBrush(QColor(0x6b, 0x75, 0x80));
        p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 9.5, 7, 5)); // the printed sheet
    });
    return icon;
}

QIcon emailedIcon()
{
    static const QIcon icon = render([](QPainter &p) {
        p.setPen(QPen(QColor(0x1f, 0x5f, 0xa8), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xe3, 0xee, 0xfb));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
    });
    return icon;
}

// Only a reference to the model is kept, so the model must live as long as the delegate paints.
OrderCellDelegate::OrderCellDelegate(const OrdersModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{}

// The base class calls this for painting and for size hints alike, so the icon also counts in the
// cell's width.
void OrderCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // First the base class fills in the text and the model's own decoration; the code below reads
    // that text and replaces the icon.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() < 0 || index.column() >= m_model.columns().size())
        return;
    QIcon icon;
    switch (m_model.columns().at(index.column()).kind) {
    case Kind::Situacao:
        icon = situationIcon(index.data(OrdersModel::SituacaoRole).toInt());
        break;
    case Kind::Printed:
        if (index.data(OrdersModel::FlagRole).toBool())
            icon = printedIcon();
        break;
    case Kind::Emailed:
        if (index.data(OrdersModel::FlagRole).toBool())
            icon = emailedIcon();
        break;
    default:
        return;
    }
    // Returning here leaves the option as the model gave it, with no empty space kept for a
    // missing icon.
    if (icon.isNull())
        return;
    option->icon = icon;
    // Without this flag the style ignores the icon.
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->decorationSize = QSize(16, 16);
    if (option->text.isEmpty()) // a mark alone sits in the middle of its narrow column
        option->decorationAlignment = Qt::AlignCenter;
}

} // namespace fv::orders::ui
