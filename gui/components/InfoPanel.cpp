// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/InfoPanel.h"

TInfoPanel::TInfoPanel(QWidget* parent) : QWidget(parent) {}
void TInfoPanel::setCaption(const QString& caption) {
    caption_ = caption;
}
void TInfoPanel::setColorBar(const QColor& color) {
    colorBar_ = color;
}
void TInfoPanel::setColorArea(const QColor& color) {
    colorArea_ = color;
}
void TInfoPanel::setColorText(const QColor& color) {
    colorText_ = color;
}
void TInfoPanel::setAutoHeight(bool on) {
    autoHeight_ = on;
}
void TInfoPanel::setBarBitmap(const QPixmap& bitmap) {
    bitmap_ = bitmap;
}
QRect TInfoPanel::textRect(const QSize&) {
    return {};
}
int TInfoPanel::heightFor(const QString&, const QFont&, int) {
    return 0;
}
void TInfoPanel::paintEvent(QPaintEvent*) {}
void TInfoPanel::resizeEvent(QResizeEvent*) {}
void TInfoPanel::adjustHeight() {}
