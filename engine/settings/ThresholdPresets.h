// SPDX-License-Identifier: GPL-3.0-or-later
// The values offered by the threshold preset box. A pure function.
#pragma once

#include <QList>
#include <QStringList>

// The items of `chooseFrom` (the setting "choosefrom") that are decimal
// integers, together with 0 (the box's first item, which shows the current
// threshold) and autoDeleteLimit - 1; ascending, each value once. Items that
// are no integer are left out. Example: "10, 5,5" with the limit 6 gives
// 0, 5, 10.
QList<int> thresholdPresets(const QStringList& chooseFrom, int autoDeleteLimit);
