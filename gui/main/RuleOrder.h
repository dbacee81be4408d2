// SPDX-License-Identifier: GPL-3.0-or-later
// The order of the deletion rules in the list SAO. Each rule keeps its code
// (its place in the language's list, "None" 0 ... "Right File" 8) whatever
// order the person chose. A pure function.
#pragma once

#include <QList>

namespace RuleOrder {

// `codes` rearranged by the stored order `saved` (the setting "saoorder"):
// only when `saved` has exactly as many entries as `codes`, for each place i
// the item with code saved[i] found at place i or after is moved to place i.
// Otherwise `codes` is returned as it is.
QList<int> apply(QList<int> codes, const QList<int>& saved);

} // namespace RuleOrder
