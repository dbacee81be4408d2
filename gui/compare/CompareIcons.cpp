// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompareIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace CompareIcons {

namespace {

// The side length in pixels of both view-button icons; the marker's size comes from the caller
// instead.
constexpr int IconSize = 22;

// A square pixmap cleared to full transparency, so only what is painted shows on the button.
QPixmap transparent(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap ruleMarker(int size) {
    QPixmap pixmap = transparent(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc is inset one pixel on each side, so its one-pixel outline is not cut off at the
    // pixmap's edge.
    const QRectF disc(1, 1, size - 2, size - 2);
    painter.setPen(QPen(QColor(128, 0, 0), 1));
    painter.setBrush(QColor(220, 30, 30));
    painter.drawEllipse(disc);
    // A white cross: this file goes.
    const double inset = size * 0.3;
    // The stroke scales with size and has round ends. At size 22 it is 22 / 8 = 2.75 wide, and the
    // 30% inset makes each bar run from 6.6 to 15.4.
    painter.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(inset, inset), QPointF(size - inset, size - inset));
    painter.drawLine(QPointF(size - inset, inset), QPointF(inset, size - inset));
    return pixmap;
}

QIcon fitView() {
    QPixmap pixmap = transparent(IconSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A white sheet in a dark frame stands out on light and dark buttons alike.
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.setBrush(Qt::white);
    // The sheet spans 2.5 to 19.5 across and 4.5 to 17.5 down, a landscape frame inside the
    // 22-pixel square centred at (11, 11).
    painter.drawRect(QRectF(2.5, 4.5, 17, 13));
    // Arrows pointing inwards from the corners.
    painter.setPen(QPen(QColor(0, 0, 128), 1.5));
    // Four short strokes run from near the sheet's corners towards its centre; the left ones end
    // at x 9, the right ones at x 13.
    painter.drawLine(QPointF(5, 7), QPointF(9, 10));
    painter.drawLine(QPointF(17, 7), QPointF(13, 10));
    painter.drawLine(QPointF(5, 15), QPointF(9, 12));
    painter.drawLine(QPointF(17, 15), QPointF(13, 12));
    return QIcon(pixmap);
}

QIcon fullView() {
    QPixmap pixmap = transparent(IconSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.setBrush(Qt::white);
    // A larger sheet than fitView's, 19 by 15, leaves room for the text.
    painter.drawRect(QRectF(1.5, 3.5, 19, 15));
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 128));
    // The text rectangle covers the sheet, and AlignCenter puts "1:1" in its middle in bold
    // 10-pixel type.
    painter.drawText(QRectF(1, 3, 20, 16), Qt::AlignCenter, QStringLiteral("1:1"));
    return QIcon(pixmap);
}

} // namespace CompareIcons
