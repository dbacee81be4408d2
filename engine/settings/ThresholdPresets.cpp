// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ThresholdPresets.h"

#include <climits>
#include <set>

QList<int> thresholdPresets(const QStringList& chooseFrom, int autoDeleteLimit) {
    // The set sorts the values and drops duplicates; the guard keeps limit minus one from
    // overflowing, so a limit of INT_MIN stays INT_MIN.
    std::set<int> values{0, autoDeleteLimit > INT_MIN ? autoDeleteLimit - 1 : INT_MIN};
    for (const QString& item : chooseFrom) {
        bool ok = false;
        // Items outside the int range also fail here and are skipped.
        const int value = item.toInt(&ok, 10);
        if (ok) {
            values.insert(value);
        }
    }
    return QList<int>(values.begin(), values.end());
}
