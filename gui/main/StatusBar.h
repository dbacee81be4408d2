// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar "Status" at the bottom of the main window: two drawn panels
// (the logo and the state text, then the percentage) with the progress bar
// and the Abort button laid over the right half.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class TStatusBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int Height = 41;

    explicit TStatusBar(QWidget* parent = nullptr);

    // Panel 0 shows `Ready` when its text is empty; panel 1 shows its text.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    void clearPanels();

    // The text shown in panel 0 while it has none of its own (text 23).
    void setReadyText(const QString& text);
    void setLogo(const QPixmap& logo);

    // The progress bar and the Abort button become children of the bar and
    // are kept in place on every resize.
    void placeProgress(QWidget* progress, QWidget* abortButton);

    // Where the parts go in a bar of `size` (public for the layout test).
    static QRect panel0Rect(const QSize& size);
    static QRect panel1Rect(const QSize& size);
    static QRect progressRect(const QSize& size);
    // The abort button of `hint` size, right-aligned under the progress bar.
    static QRect abortRect(const QSize& size, const QSize& hint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    void nameAfterPanels();

    QString texts_[2];
    QString ready_;
    QPixmap logo_;
    QPointer<QWidget> progress_;
    QPointer<QWidget> abort_;
};
