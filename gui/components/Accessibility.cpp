// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include "Children.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace Accessibility {

namespace {

// A child of the control that copies each new hint into its name.
class HintFollower final : public QObject {
public:
    // As a child of control it is deleted with it. The first copy is made at once.
    explicit HintFollower(QWidget* control) : QObject(control), control_(control) {
        setObjectName(QStringLiteral("HintFollower"));
        control->installEventFilter(this);
        copy();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == control_ && event->type() == QEvent::ToolTipChange) {
            copy();
        }
        // False lets the event reach the control as usual.
        return false;
    }

private:
    void copy() {
        QString hint = control_->toolTip();
        if (hint.startsWith(u'!')) {
            hint.remove(0, 1);
        }
        // The name is set only when it actually differs.
        if (control_->accessibleName() != hint) {
            control_->setAccessibleName(hint);
        }
    }

    QWidget* control_;
};

bool namedByLabel(const QWidget* control) {
    const QWidget* window = control->window();
    // Searches every label in the control's window for one whose buddy is the control.
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->buddy() == control) {
            return true;
        }
    }
    return false;
}

} // namespace

void nameByHint(QWidget* control) {
    // At most one follower per control, so calling this again adds nothing.
    if (control->findChild<HintFollower*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        Components::makeChild<HintFollower>(control);
    }
}

void nameHintOnlyButtons(QWidget* root) {
    const QList<QAbstractButton*> buttons = root->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (button->text().isEmpty() && !namedByLabel(button)) {
            nameByHint(button);
        }
    }
}

} // namespace Accessibility
