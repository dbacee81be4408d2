// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptGroup.h"

#include <QRadioButton>
#include <QWidget>

// Only direct children of the page are collected, in child order. Buttons nested in other widgets,
// or added later, are not part of the group.
TOptGroup::TOptGroup(QWidget* page) {
    const QObjectList& children = page->children();
    for (QObject* child : children) {
        if (auto* button = qobject_cast<QRadioButton*>(child)) {
            buttons_ << button;
        }
    }
}

int TOptGroup::value() const {
    for (int i = 0; i < buttons_.size(); ++i) {
        // Entries whose button was deleted are null and skipped, but they keep their index, so
        // later buttons' indices do not shift.
        if (buttons_[i] && buttons_[i]->isChecked()) {
            return i;
        }
    }
    return -1;
}

void TOptGroup::setValue(int index) {
    if (index == -1) {
        // Only the first ticked button is cleared.
        const int ticked = value();
        if (ticked >= 0) {
            // An auto-exclusive button refuses to untick itself.
            QRadioButton* button = buttons_[ticked];
            button->setAutoExclusive(false);
            button->setChecked(false);
            // Exclusivity comes back afterwards, so the group still allows only one ticked button.
            button->setAutoExclusive(true);
        }
        return;
    }
    if (index >= 0 && index < buttons_.size() && buttons_[index]) {
        // Ticking one auto-exclusive button unticks its sibling buttons.
        buttons_[index]->setChecked(true);
    }
}
