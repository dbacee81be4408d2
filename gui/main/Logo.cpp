// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logo.h"

#include <QPainter>

QPixmap statusLogo() {
    QPixmap logo(14, 16);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    const QColor navy(0, 0, 128);
    const QColor sky(96, 160, 224);
    // The back picture, then the front one covering its lower right.
    painter.setPen(navy);
    painter.setBrush(sky.lighter(140));
    painter.drawRect(0, 1, 9, 9);
    painter.setBrush(sky);
    painter.drawRect(4, 6, 9, 9);
    // A hill in the front picture.
    painter.setPen(Qt::NoPen);
    painter.setBrush(navy);
    const QPoint hill[] = {{5, 15}, {8, 11}, {10, 13}, {13, 10}, {13, 15}};
    painter.drawPolygon(hill, 5);
    return logo;
}
