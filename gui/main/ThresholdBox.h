// SPDX-License-Identifier: GPL-3.0-or-later
// The threshold track bar and its preset box ComboAutoSet. The box's first
// item always shows the current threshold (its tag 0 means "no preset");
// choosing another item moves the track bar to its value.
#pragma once

#include <QList>
#include <QObject>

class QComboBox;
class QSlider;

class TThresholdPresets : public QObject {
    Q_OBJECT

public:
    TThresholdPresets(QSlider* threshold, QComboBox* presets, QObject* parent = nullptr);

    // Replaces the items by `values` (ascending, as thresholdPresets() gives
    // them), each shown as its number with the number as its tag; the list
    // drops down to all of them. Then the first item shows the threshold.
    void setPresets(const QList<int>& values);

    // The first item := the current threshold, selected.
    void thresholdChanged();

private:
    void chosen(int index);

    QSlider* threshold_;
    QComboBox* presets_;
};
