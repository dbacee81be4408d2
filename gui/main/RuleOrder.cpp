// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuleOrder.h"

namespace RuleOrder {

QList<int> apply(QList<int> codes, const QList<int>& saved) {
    if (saved.size() != codes.size()) {
        // A saved order of a different length is ignored, and the codes keep their current order.
        return codes;
    }
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const qsizetype found = codes.indexOf(saved[i], i);
        if (found > i) {
            // Example: codes [0,1,2], saved [2,0,1]: 2 moves to the front, giving [2,0,1]. A saved
            // code missing from `codes` gives -1 and moves nothing.
            codes.move(found, i);
        }
    }
    return codes;
}

} // namespace RuleOrder
