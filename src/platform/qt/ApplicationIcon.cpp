/*
 * Paints the icon from vector shapes, back to front, and gathers renderings at several sizes into
 * one QIcon, so no image file is loaded.
 */
#include "platform/qt/ApplicationIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace quillet {

QPixmap ApplicationIconPixmap(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's pixels are undefined; without this the corners outside the rounded square
    // could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64 x 64 grid.
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(Qt::NoPen);

    painter.setBrush(QColor(0x1d, 0x5c, 0x7a));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(12, 9, 32, 46), 3, 3);

    painter.setBrush(QColor(0x2e, 0x3d, 0x49));
    for (int row : {15, 24, 33})
        for (int column : {17, 25, 33})
            painter.drawRect(QRectF(column, row, 6, 5));
    painter.setBrush(QColor(0x3c, 0x9d, 0x5d));
    // The bar spans the three columns above: 17 + 22 = 39, as does the last cell, 33 + 6.
    painter.drawRect(QRectF(17, 44, 22, 5));

    QPainterPath feather;
    feather.moveTo(57, 5);
    feather.quadTo(61, 22, 37, 46);
    feather.quadTo(40, 24, 57, 5);
    feather.closeSubpath();
    painter.setBrush(QColor(0xf2, 0xb1, 0x34));
    // Pen widths scale with the grid: 1 is a quarter pixel at size 16, four pixels at 256.
    painter.setPen(QPen(QColor(0x8a, 0x5a, 0x00), 1));
    painter.drawPath(feather);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x5a, 0x3a, 0x00), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(57, 5), QPointF(31, 53));
    return pixmap;
}

QIcon ApplicationIcon() {
    QIcon icon;
    // Each size is painted afresh instead of being resampled from another.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(ApplicationIconPixmap(size));
    return icon;
}

} // namespace quillet
