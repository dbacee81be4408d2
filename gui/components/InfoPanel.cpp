// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/InfoPanel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <qdrawutil.h>

#include <limits>

namespace {

constexpr int BarWidth = 28;
constexpr int TextLeft = 32;
constexpr int TextTop = 8;
const QColor BarOutline(0, 0, 128);
constexpr Qt::Alignment textFlags(Qt::AlignLeft | Qt::AlignTop);
constexpr int TextOptions = Qt::TextWordWrap | Qt::TextExpandTabs;

} // namespace

TInfoPanel::TInfoPanel(QWidget* parent)
    : QWidget(parent), colorBar_(Qt::white),
      colorArea_(QToolTip::palette().color(QPalette::ToolTipBase)),
      colorText_(QToolTip::palette().color(QPalette::ToolTipText)) {}

void TInfoPanel::setCaption(const QString& caption) {
    if (caption == caption_) {
        return;
    }
    caption_ = caption;
    // The caption is drawn, not a label: it is the panel's name for a screen reader.
    setAccessibleName(caption);
    // With AutoHeight, a new caption may wrap to more or fewer lines, so the height is set anew.
    adjustHeight();
    update();
}

void TInfoPanel::setColorBar(const QColor& color) {
    colorBar_ = color;
    update();
}

void TInfoPanel::setColorArea(const QColor& color) {
    colorArea_ = color;
    update();
}

void TInfoPanel::setColorText(const QColor& color) {
    colorText_ = color;
    update();
}

void TInfoPanel::setAutoHeight(bool on) {
    if (on == autoHeight_) {
        return;
    }
    autoHeight_ = on;
    if (on) {
        adjustHeight();
    } else {
        // setFixedHeight pinned both limits, so both are released to let layouts size the panel
        // again.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void TInfoPanel::setBarBitmap(const QPixmap& bitmap) {
    bitmap_ = bitmap;
    update();
}

QRect TInfoPanel::textRect(const QSize& size) {
    // A QRect built from two corners includes both, so a 200 x 60 panel draws text from x 32 to
    // 195 (164 wide) and y 8 to 55.
    return QRect(QPoint(TextLeft, TextTop), QPoint(size.width() - 5, size.height() - 5));
}

int TInfoPanel::heightFor(const QString& text, const QFont& font, int width) {
    // Measured 8 pixels short of the right edge: a little narrower than the
    // text is drawn, so the text always fits the height it gets.
    const int textWidth = std::max(1, width - 8 - TextLeft);
    // The width is at least 1 even on panels under 41 pixels wide. The height is half of int's
    // range, so nothing is clipped and adding the top offset stays in range.
    const QRect measured = QFontMetrics(font).boundingRect(
        QRect(TextLeft, TextTop, textWidth, std::numeric_limits<int>::max() / 2),
        int(textFlags) | TextOptions, text);
    // For a panel 200 wide, the text is measured 160 wide. A 40-pixel text gives a height of 56,
    // whose text rectangle (y 8 to 51) holds 44 pixels.
    return measured.height() + 16;
}

void TInfoPanel::adjustHeight() {
    if (!autoHeight_) {
        return;
    }
    setFixedHeight(heightFor(caption_, font(), width()));
}

void TInfoPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only a width change can rewrap the caption; skipping height-only changes also ignores the
    // resize that setFixedHeight itself causes.
    if (event->size().width() != event->oldSize().width()) {
        adjustHeight();
    }
}

void TInfoPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colorArea_);

    const QRect bar(0, 0, BarWidth, height());
    painter.setPen(BarOutline);
    painter.setBrush(colorBar_);
    // Shrunk by one because a one-pixel pen draws a rectangle one pixel wider and taller than
    // given.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    painter.setBrush(Qt::NoBrush);
    // A sunken line along the bar's right edge, then a sunken frame around the whole panel.
    qDrawShadeLine(&painter, BarWidth, 1, BarWidth, height() - 2, palette(), true, 1);
    qDrawShadePanel(&painter, rect(), palette(), true, 1);

    if (!bitmap_.isNull()) {
        // Multiplied onto the bar: white parts of the logo let the bar through.
        painter.save();
        // The save and restore keep this bitwise AND mode from reaching the caption drawn next.
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.drawPixmap(QRect(5, 6, 14, 16), bitmap_);
        painter.restore();
    }

    painter.setPen(colorText_);
    // Drawn last so the caption sits over the fills, using the same flags heightFor measured with.
    painter.drawText(textRect(size()), int(textFlags) | TextOptions, caption_);
}
