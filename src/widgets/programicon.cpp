/*
 * Paints a rounded blue tile with white letters once per size, so that small icons are drawn
 * afresh and not scaled down from a large one.
 */
#include "widgets/programicon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace fv::widgets {

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF tile(0.5, 0.5, size - 1.0, size - 1.0);
        // The border grows with the tile: 1 pixel at size 16, 8.5 at 256.
        painter.setPen(QPen(QColor(0x0b, 0x3d, 0x6e), size / 32.0 + 0.5));
        painter.setBrush(QColor(0x16, 0x64, 0xb0));
        painter.drawRoundedRect(tile, size * 0.18, size * 0.18);
        QFont font = painter.font();
        font.setBold(true);
        // Size 16 gives 8.32, cut to 8, which is also the lower limit.
        font.setPixelSize(qMax(8, int(size * 0.52)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(tile, Qt::AlignCenter, QStringLiteral("FV"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace fv::widgets
