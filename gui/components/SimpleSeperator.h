// SPDX-License-Identifier: GPL-3.0-or-later
// A separator line: a transparent control that paints an etched edge around
// its bounds (make it 2 pixels high for a horizontal line).
#pragma once

#include <QWidget>

class TSimpleSeperator : public QWidget {
    Q_OBJECT

public:
    explicit TSimpleSeperator(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
