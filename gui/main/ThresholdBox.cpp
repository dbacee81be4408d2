// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThresholdBox.h"

#include <QComboBox>
#include <QSlider>

// The slider's every change keeps the box's first item in step. activated is emitted only when the
// person chooses an item, not when the code sets the index.
TThresholdPresets::TThresholdPresets(QSlider* threshold, QComboBox* presets, QObject* parent)
    : QObject(parent), threshold_(threshold), presets_(presets) {
    connect(threshold_, &QSlider::valueChanged, this, &TThresholdPresets::thresholdChanged);
    connect(presets_, &QComboBox::activated, this, &TThresholdPresets::chosen);
}

void TThresholdPresets::setPresets(const QList<int>& values) {
    presets_->clear();
    for (const int value : values) {
        presets_->addItem(QString::number(value), value);
    }
    // One row more than the number of values.
    presets_->setMaxVisibleItems(static_cast<int>(values.size()) + 1);
    thresholdChanged();
}

void TThresholdPresets::thresholdChanged() {
    // Before setPresets has filled the box there is no first item to update.
    if (presets_->count() == 0) {
        return;
    }
    // Only the text changes; item 0 keeps the tag it got from setPresets.
    presets_->setItemText(0, QString::number(threshold_->value()));
    presets_->setCurrentIndex(0);
}

void TThresholdPresets::chosen(int index) {
    const int value = presets_->itemData(index).toInt();
    // A tag of 0 does nothing. Choosing an item tagged 80 sets the slider to 80, and then item 0
    // shows "80" and is selected again.
    if (value == 0) {
        return;
    }
    threshold_->setValue(value);
    threshold_->setFocus();
    // Also when the value did not change: the box shows the threshold again.
    thresholdChanged();
}
