// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/MatchOrder.h"

#include "defines/NaturalCompare.h"

namespace {

bool usable(const TMRes& match) {
    return match.other != nullptr && match.other->valid != 0;
}

} // namespace

bool matchLess(const TMRes& a, const TMRes& b) {
    // Invalid partners go last both ways round; judging only one direction
    // would make the order inconsistent, which the standard sorts punish by
    // reading outside the range.
    if (usable(a) != usable(b)) {
        return usable(a);
    }
    if (a.difference != b.difference) {
        return a.difference < b.difference;
    }
    if (a.other == nullptr || b.other == nullptr) {
        return a.other != nullptr;
    }
    return naturalCompare(a.other->path(), b.other->path(), false) < 0;
}
