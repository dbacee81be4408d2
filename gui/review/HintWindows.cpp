// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/HintWindows.h"

#include "review/HintText.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace {

// Layout numbers: the logo bar is 28 wide and its sunken edge takes x 28 to 29, so text starts at
// x 34. With margins {42, 18} that leaves 8 pixels right of the text and 9 below it.
constexpr int BarWidth = 28;
const QPoint TextOrigin(34, 9);
const QPoint LogoOrigin(5, 6);
const QColor Navy(0, 0, 128);

// The text is measured in a huge box so nothing wraps here, and with the same TextExpandTabs flag
// the drawing uses, so the measured size matches what is drawn.
QSize measure(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    return metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::TextExpandTabs, text).size();
}

// Light on the top and left with dark on the bottom and right looks raised; sunken swaps the two.
// The colours come from the tooltip palette, not the widget's.
void drawEdge(QPainter& painter, const QRect& rect, bool sunken) {
    const QPalette palette = QToolTip::palette();
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    painter.setPen(sunken ? dark : light);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(sunken ? light : dark);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace

// A frameless tooltip window that is never activated and lets the mouse pass through, so showing
// it takes neither focus nor clicks.
TBaseHint::TBaseHint(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("hint"));
}

void TBaseHint::setLogo(const QPixmap& logo) {
    logo_ = logo;
    update();
}

// The order matters: lay out, then measure the laid-out text, then resize. For example, text
// measuring 200 x 30 sits at (34, 9) in a 242 x 48 window.
void TBaseHint::setHintText(const QString& text) {
    text_ = layoutText(text);
    const QSize size = measureText(text_);
    textRect_ = QRect(TextOrigin, size);
    resize(size + margins());
    update();
}

// Before any text the rectangle is empty, so this is just the margins, e.g. 42 x 18 for the base
// hint.
QSize TBaseHint::sizeHint() const {
    return textRect_.size() + margins();
}

QSize TBaseHint::measureText(const QString& text) const {
    return measure(textFont(), text);
}

QString TBaseHint::layoutText(const QString& text) const {
    return Hint::wrap(text, 40);
}

QFont TBaseHint::textFont() const {
    return QToolTip::font();
}

void TBaseHint::drawText(QPainter& painter) const {
    painter.setFont(textFont());
    painter.drawText(textRect_, Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop, text_);
}

// Painting order: background, bar, bar edge, logo, text, and the outer raised edge last so it lies
// on top of everything.
void TBaseHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette palette = QToolTip::palette();
    painter.fillRect(rect(), palette.color(QPalette::ToolTipBase));

    // The logo bar: white, outlined in navy, a sunken edge on its right.
    const QRect bar(0, 0, BarWidth, height());
    painter.fillRect(bar, Qt::white);
    painter.setPen(QPen(Navy, 2));
    // A pen 2 wide on a rectangle inset by one keeps the navy outline inside the bar.
    painter.drawRect(bar.adjusted(1, 1, -1, -1));
    drawEdge(painter, QRect(BarWidth, 0, 2, height()).adjusted(0, 0, -1, -1), true);
    if (!logo_.isNull()) {
        painter.drawPixmap(LogoOrigin, logo_);
    }

    painter.setPen(palette.color(QPalette::ToolTipText));
    drawText(painter);
    drawEdge(painter, rect().adjusted(0, 0, -1, -1), false);
}

TFileHint::TFileHint(QWidget* parent) : TBaseHint(parent) {
    setObjectName(QStringLiteral("fileHint"));
}

// A file hint keeps its lines exactly as given, only turning "\r\n" into "\n"; it is never
// wrapped.
QString TFileHint::layoutText(const QString& text) const {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return unified;
}

// A fixed-pitch system font at the tooltip font's point size.
QFont TFileHint::textFont() const {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(QToolTip::font().pointSizeF());
    return font;
}

QSize TFileHint::measureText(const QString& text) const {
    // The bold first line is wider than the same line in the normal font;
    // measured in bold, a long path is not cut at the window's edge.
    const int lineFeed = text.indexOf(QLatin1Char('\n'));
    QFont bold = textFont();
    bold.setBold(true);
    const QSize first = measure(bold, lineFeed < 0 ? text : text.left(lineFeed));
    if (lineFeed < 0) {
        return first;
    }
    const QFont normal = textFont();
    const QSize rest = measure(normal, text.mid(lineFeed + 1));
    // The height is one normal line plus 2 plus the rest's height, which is the same offset
    // drawText uses for the second part.
    return {qMax(first.width(), rest.width()), QFontMetrics(normal).height() + 2 + rest.height()};
}

void TFileHint::drawText(QPainter& painter) const {
    const QString& text = drawnText();
    const int lineFeed = text.indexOf(QLatin1Char('\n'));
    QFont bold = textFont();
    bold.setBold(true);
    painter.setFont(bold);
    const QRect area = textRect();
    painter.drawText(area, Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     lineFeed < 0 ? text : text.left(lineFeed));
    if (lineFeed < 0) {
        return;
    }
    // The rest, from its line feed on, starts one font size plus two lower.
    const QFont normal = textFont();
    painter.setFont(normal);
    const int lower = QFontMetrics(normal).height() + 2;
    painter.drawText(area.adjusted(0, lower, 0, lower),
                     Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop, text.mid(lineFeed + 1));
}
