// SPDX-License-Identifier: GPL-3.0-or-later
// The controls a busy window disables: inside a box, every control is
// disabled, but containers (group boxes, panels, page controls and their
// pages) are walked instead of disabled, so a page control keeps its tabs
// selectable while the controls on its pages are off. Labels, pictures, the
// date picker and anything else that is neither a control nor a container
// stay as they are.
//
// Only what was enabled is disabled, and only that is enabled again, so a
// control that was off for its own reasons (a check box waiting for a date)
// stays off afterwards. Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace BusyControls {

// How the walk treats a widget.
enum class Kind {
    Control,   // disabled and enabled
    Container, // walked
    Other,     // left alone
};
Kind kindOf(const QWidget* widget);

// The controls below `root` (not root itself) that the walk reaches.
QList<QWidget*> controlsBelow(QWidget* root);

} // namespace BusyControls

// Disables the controls of some boxes and enables them again.
class TBusyControls {
public:
    // Disables the enabled controls below each root and remembers them.
    void disable(const QList<QWidget*>& roots);
    // Enables what disable() disabled (those that still exist).
    void restore();
    bool active() const { return !disabled_.isEmpty(); }

private:
    QList<QPointer<QWidget>> disabled_;
};
