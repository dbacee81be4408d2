// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/SimpleSeperator.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionFrame>

TSimpleSeperator::TSimpleSeperator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

QSize TSimpleSeperator::sizeHint() const {
    return QSize(100, 2);
}

void TSimpleSeperator::paintEvent(QPaintEvent*) {
    // An etched edge: a dark line with a light one one pixel further in.
    QPainter painter(this);
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(outer.adjusted(1, 1, 0, 0));
}
