// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/MatchOrder.h"

#include "defines/NaturalCompare.h"

namespace {

bool usable(const TMRes& match) {
    return match.other != nullptr && match.other->valid != 0;
}

} // namespace

int pathOrder(const TMatrix& a, const TMatrix& b) {
    if (&a == &b) {
        return 0;
    }
    const int natural = naturalCompare(a.path(), b.path(), false);
    if (natural != 0) {
        return natural;
    }
    // QByteArray compares unsigned bytes, whatever the platform's char.
    const int bytes = a.fileName.compare(b.fileName);
    return (bytes > 0) - (bytes < 0);
}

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
    return pathOrder(*a.other, *b.other) < 0;
}
