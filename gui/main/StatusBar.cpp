// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusBar.h"

#include <QPainter>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(Height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString TStatusBar::panelText(int panel) const {
    // Any other panel number reads as an empty text instead of indexing past the two-entry array.
    return panel == 0 || panel == 1 ? texts_[panel] : QString();
}

void TStatusBar::setPanelText(int panel, const QString& text) {
    // An unchanged text neither repaints nor renews the accessible name; other panel numbers are
    // ignored.
    if ((panel == 0 || panel == 1) && texts_[panel] != text) {
        texts_[panel] = text;
        update();
        nameAfterPanels();
    }
}

void TStatusBar::nameAfterPanels() {
    // Both panels are drawn, not widgets: a screen reader reads them as the
    // bar's name, the state first, then the percentage.
    const QString state = texts_[0].isEmpty() ? ready_ : texts_[0];
    setAccessibleName(texts_[1].isEmpty() ? state : state + QStringLiteral(", ") + texts_[1]);
}

void TStatusBar::clearPanels() {
    // Goes through setPanelText, so panels that are already empty cause no repaint.
    setPanelText(0, {});
    setPanelText(1, {});
}

void TStatusBar::setReadyText(const QString& text) {
    // Unlike setPanelText this always repaints and renames, since panel 0 may be showing the ready
    // text.
    ready_ = text;
    update();
    nameAfterPanels();
}

void TStatusBar::setLogo(const QPixmap& logo) {
    logo_ = logo;
    update();
}

void TStatusBar::placeProgress(QWidget* progress, QWidget* abortButton) {
    progress_ = progress;
    abort_ = abortButton;
    // Both widgets become children of the bar, so the bar's geometry, not the window's, places
    // them.
    progress->setParent(this);
    abortButton->setParent(this);
    layoutChildren();
}

QRect TStatusBar::panel0Rect(const QSize& size) {
    // The left panel takes half the width less 6, never negative: a 400 wide bar gives x 0 to 193
    // (width 194).
    return {0, 0, std::max(0, size.width() / 2 - 6), size.height()};
}

QRect TStatusBar::panel1Rect(const QSize& size) {
    // Starts 2 pixels after panel 0's last column (QRect::right is left + width - 1): for width
    // 400, left 196 and width 204, reaching the bar's right edge.
    const int left = panel0Rect(size).right() + 3;
    return {left, 0, std::max(0, size.width() - left), size.height()};
}

QRect TStatusBar::progressRect(const QSize& size) {
    // For a 400 by 41 bar: width 400/2 - 58 = 142, ending at 348, so x 206, y 5, height 41/2 - 5 =
    // 15, leaving 52 pixels at the right.
    const int width = std::max(0, size.width() / 2 - 58);
    const int right = size.width() - 52;
    return {right - width, 5, width, std::max(0, size.height() / 2 - 5)};
}

QRect TStatusBar::abortRect(const QSize& size, const QSize& hint) {
    const QRect progress = progressRect(size);
    // Two pixels below the progress bar: with the 400 by 41 example its bottom is 19, so top 22
    // and at most 41 - 22 - 1 = 18 high; the right edge matches the progress bar's.
    const int top = progress.bottom() + 1 + 2;
    const int height = std::max(0, std::min(hint.height(), size.height() - top - 1));
    return {progress.right() + 1 - hint.width(), top, hint.width(), height};
}

QSize TStatusBar::sizeHint() const {
    return {400, Height};
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect first = panel0Rect(size());
    const QRect second = panel1Rect(size());
    qDrawShadePanel(&painter, first, palette(), true, 1);
    qDrawShadePanel(&painter, second, palette(), true, 1);

    // Panel 0: the logo multiplied onto the background, then the text.
    if (!logo_.isNull()) {
        // The logo is 16 high and centred vertically: (41 - 16) / 2 = 12 in a 41 high panel.
        const int top = first.top() + (first.height() - 16) / 2;
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.drawPixmap(QRect(first.left() + 4, top, 14, 16), logo_);
        painter.restore();
    }
    const QString text = texts_[0].isEmpty() ? ready_ : texts_[0];
    // The text starts 24 pixels in, past the 4-pixel margin, the 14 wide logo and a 6-pixel gap,
    // whether or not a logo is set.
    const QRect textArea = first.adjusted(4 + 14 + 6, 1, -2, -1);
    painter.setPen(palette().color(QPalette::WindowText));
    // Busy texts may carry a line break ("Reading Directory:\n<path>").
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(QString(text).replace(u'\n', u' '), Qt::ElideMiddle,
                                              textArea.width()));

    // Panel 1: the percentage at the top right.
    const QRect percent = second.adjusted(0, 3, -12, 0);
    painter.drawText(percent, Qt::AlignRight | Qt::AlignTop, texts_[1]);
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void TStatusBar::layoutChildren() {
    // QPointer reads null before placeProgress and after the widget has been deleted, so neither
    // case is touched.
    if (progress_) {
        progress_->setGeometry(progressRect(size()));
    }
    if (abort_) {
        abort_->setGeometry(abortRect(size(), abort_->sizeHint()));
    }
}
