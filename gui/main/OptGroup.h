// SPDX-License-Identifier: GPL-3.0-or-later
// The search-mode radio group: the radio buttons placed directly on a page,
// in the page's child order, read and set as one index.
#pragma once

#include <QList>
#include <QPointer>

class QRadioButton;
class QWidget;

class TOptGroup {
public:
    // Collects the radio buttons that are direct children of `page` now.
    explicit TOptGroup(QWidget* page);

    // The index of the first ticked button; -1 when none is ticked.
    int value() const;
    // -1 unticks the ticked button; an index of a button ticks it (the
    // others untick); any other value changes nothing.
    void setValue(int index);

    int count() const { return static_cast<int>(buttons_.size()); }

private:
    QList<QPointer<QRadioButton>> buttons_;
};
