// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogBook.h"

#include "defines/Texts.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// A condensed face where the system has one, at the log book's 11 pixels.
QFont logFont(const QFont& base) {
    QFont font = base;
    const QStringList families = QFontDatabase::families();
    for (const QString& family :
         {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
          QStringLiteral("Arial Narrow")}) {
        if (families.contains(family)) {
            font.setFamily(family);
            break;
        }
    }
    font.setStretch(QFont::SemiCondensed);
    font.setPixelSize(11);
    return font;
}

} // namespace

TLogBook::TLogBook(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(logFont(font()));
    // Read with the keyboard too: a caret that moves through the lines (and
    // that screen readers follow), and text that can be selected and copied.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TLogBook::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (hasFocus()) {
        // The frame of a text box does not show the focus in every style:
        // a border in the highlight colour does.
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Highlight), FocusBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(viewport()->rect().adjusted(FocusBorder / 2, FocusBorder / 2,
                                                     -FocusBorder / 2 - 1, -FocusBorder / 2 - 1));
    }
}

void TLogBook::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    viewport()->update();
}

void TLogBook::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}

void TLogBook::appendLine(const QString& stampedLine) {
    // Follow the end only when the person has not scrolled back to read.
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    // Texts written for the Windows log hold "\r\n"; one line break is enough.
    QString line = stampedLine;
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line.replace(u'\r', u'\n');
    appendPlainText(line);
    if (atEnd) {
        bar->setValue(bar->maximum());
    }
}

void TLogBook::log(const QString& text) {
    appendLine(logTimeStamp() + text);
}

QStringList TLogBook::lines() const {
    QStringList result;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        result << block.text();
    }
    // A new document holds one empty block before the first line.
    if (result.size() == 1 && result.front().isEmpty() && document()->isEmpty()) {
        result.clear();
    }
    return result;
}
