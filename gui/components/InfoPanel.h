// SPDX-License-Identifier: GPL-3.0-or-later
// The hint-style information panel of the main window: a coloured bar with a
// small logo at the left and a word-wrapped caption beside it. With
// AutoHeight the panel takes the height its caption needs.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class TInfoPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(bool AutoHeight READ autoHeight WRITE setAutoHeight)

public:
    // Bar white, area and text in the tool-tip colours, no auto height.
    explicit TInfoPanel(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    // Repaints (and adjusts the height) only when the text differs.
    void setCaption(const QString& caption);

    QColor colorBar() const { return colorBar_; }
    void setColorBar(const QColor& color);
    QColor colorArea() const { return colorArea_; }
    void setColorArea(const QColor& color);
    QColor colorText() const { return colorText_; }
    void setColorText(const QColor& color);

    bool autoHeight() const { return autoHeight_; }
    // Turning it on adjusts the height at once.
    void setAutoHeight(bool on);

    // The picture drawn on the bar (14 x 16 at 5, 6), multiplied onto it so
    // that white parts let the bar colour through.
    void setBarBitmap(const QPixmap& bitmap);

    // The rectangle the caption is drawn in, for a panel of `size`.
    static QRect textRect(const QSize& size);
    // The height of a panel `width` pixels wide whose caption is `text` in
    // `font`: the word-wrapped text's height + 16.
    static int heightFor(const QString& text, const QFont& font, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void adjustHeight();

    QString caption_;
    QColor colorBar_;
    QColor colorArea_;
    QColor colorText_;
    bool autoHeight_ = false;
    QPixmap bitmap_;
};
