// SPDX-License-Identifier: GPL-3.0-or-later
// The program's hint windows: a white bar with the logo at the left, outlined
// in navy, and the text beside it. TBaseHint wraps its text at 40 columns;
// TFileHint (a file's hint) keeps its lines and draws the first one bold.
//
// Threads: main thread only.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

class TBaseHint : public QWidget {
    Q_OBJECT
public:
    explicit TBaseHint(QWidget* parent = nullptr);

    // The logo drawn in the bar (14 x 16); none until set. Copies of one
    // QPixmap share their pixels, so every window can hold the same logo.
    void setLogo(const QPixmap& logo);
    const QPixmap& logo() const { return logo_; }

    // Takes the text, sizes the window to it and repaints.
    void setHintText(const QString& text);
    // The text as drawn (wrapped for the base hint).
    const QString& drawnText() const { return text_; }
    // Where the text goes inside the window.
    QRect textRect() const { return textRect_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

    // How the text is laid out: the drawn text, its font and the room added
    // around the measured text.
    virtual QString layoutText(const QString& text) const;
    virtual QFont textFont() const;
    virtual QSize margins() const { return {42, 18}; }
    // The room the drawn text takes.
    virtual QSize measureText(const QString& text) const;
    // Draws the text into textRect().
    virtual void drawText(QPainter& painter) const;

private:
    QPixmap logo_;
    QString text_;
    QRect textRect_;
};

class TFileHint : public TBaseHint {
    Q_OBJECT
public:
    explicit TFileHint(QWidget* parent = nullptr);

protected:
    QString layoutText(const QString& text) const override;
    QFont textFont() const override;
    QSize margins() const override { return {50, 24}; }
    QSize measureText(const QString& text) const override;
    void drawText(QPainter& painter) const override;
};
