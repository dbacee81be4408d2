// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusyControls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace BusyControls {

// Order matters here: QDateTimeEdit is itself a QAbstractSpinBox, so it has to be caught before
// the Control test, or the date picker would be disabled.
Kind kindOf(const QWidget* widget) {
    // Controls first: several of them are frames underneath (lists, combo
    // boxes' views), and their inner parts are theirs, not placed controls.
    if (qobject_cast<const QDateTimeEdit*>(widget) != nullptr) {
        return Kind::Other; // the date picker
    }
    if (qobject_cast<const QAbstractButton*>(widget) != nullptr ||
        qobject_cast<const QAbstractSlider*>(widget) != nullptr ||
        qobject_cast<const QComboBox*>(widget) != nullptr ||
        qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
        qobject_cast<const QLineEdit*>(widget) != nullptr ||
        qobject_cast<const QAbstractSpinBox*>(widget) != nullptr) {
        return Kind::Control;
    }
    if (qobject_cast<const QLabel*>(widget) != nullptr ||
        qobject_cast<const QCalendarWidget*>(widget) != nullptr ||
        qobject_cast<const QTabBar*>(widget) != nullptr) {
        return Kind::Other;
    }
    if (qobject_cast<const QGroupBox*>(widget) != nullptr ||
        qobject_cast<const QTabWidget*>(widget) != nullptr ||
        qobject_cast<const QStackedWidget*>(widget) != nullptr) {
        return Kind::Container;
    }
    // Panels and tab pages: plain widgets and frames that hold others.
    const QMetaObject* type = widget->metaObject();
    // Only an exact QWidget or QFrame counts as a container. A subclass of either is Other, so its
    // children are not walked.
    if (type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject) {
        return Kind::Container;
    }
    return Kind::Other;
}

namespace {

// Children that are windows, such as dialogs or menus parented here, are skipped. The walk goes
// depth first through containers and collects controls in the order of their children.
void walk(QWidget* parent, QList<QWidget*>& found) {
    const QObjectList& children = parent->children();
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow()) {
            continue;
        }
        switch (kindOf(widget)) {
        case Kind::Control:
            found << widget;
            break;
        case Kind::Container:
            walk(widget, found);
            break;
        case Kind::Other:
            break;
        }
    }
}

} // namespace

QList<QWidget*> controlsBelow(QWidget* root) {
    QList<QWidget*> found;
    if (root != nullptr) {
        walk(root, found);
    }
    return found;
}

} // namespace BusyControls

void TBusyControls::disable(const QList<QWidget*>& roots) {
    for (QWidget* root : roots) {
        const QList<QWidget*> controls = BusyControls::controlsBelow(root);
        for (QWidget* control : controls) {
            // Off for its own reasons: not ours to switch on later.
            if (control->testAttribute(Qt::WA_ForceDisabled)) {
                continue;
            }
            control->setEnabled(false);
            disabled_ << control;
        }
    }
}

void TBusyControls::restore() {
    // The list is emptied before any control is enabled, so active() is already false. A control
    // deleted in the meantime shows up as a null QPointer and is skipped.
    const QList<QPointer<QWidget>> disabled = std::exchange(disabled_, {});
    for (const QPointer<QWidget>& control : disabled) {
        if (control) {
            control->setEnabled(true);
        }
    }
}
