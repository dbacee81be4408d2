// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/CompareRoutines.h"

#include "Threads/Exceptions.h"

#include <dorvane/core.h>

#include <algorithm>

namespace {

// Compares candidate `other` with `first` and appends a match.
inline void tryPair(const TMatrix& first, TMatrix& other, std::uint32_t threshold,
                    TMResList& matches) {
    if (other.valid == 0 || other.movie != first.movie) {
        return;
    }
    const std::int32_t difference = coreMatrixCompare(&first.matrix, &other.matrix, threshold);
    // As unsigned: 101 and everything above the threshold is no match.
    if (static_cast<std::uint32_t>(difference) <= threshold) {
        matches.push_back({&other, difference});
    }
}

inline bool takesPart(const TMatrix& first, std::int64_t newOnlyDate) {
    return first.valid != 0 && first.modified >= newOnlyDate;
}

const TMRes* bestOf(const TResultGroup& group) {
    const auto best = std::min_element(group.matches.begin(), group.matches.end(), matchLess);
    return best == group.matches.end() ? nullptr : &*best;
}

} // namespace

TMResList compareNormal(MatrixList& list, std::size_t index, std::uint32_t threshold,
                        std::int64_t newOnlyDate) {
    TMResList matches;
    const TMatrix& first = list.entry(index);
    if (!takesPart(first, newOnlyDate)) {
        return matches;
    }
    for (std::size_t j = index + 1; j < list.count(); ++j) {
        tryPair(first, list.entry(j), threshold, matches);
    }
    return matches;
}

TMResList compareSameKey(MatrixList& list, std::size_t index, std::uint32_t threshold,
                         std::int64_t newOnlyDate) {
    TMResList matches;
    const TMatrix& first = list.entry(index);
    if (!takesPart(first, newOnlyDate)) {
        return matches;
    }
    for (std::size_t j = index + 1; j < list.count() && list.entry(j).dirKey == first.dirKey; ++j) {
        tryPair(first, list.entry(j), threshold, matches);
    }
    return matches;
}

TMResList compareOtherKey(MatrixList& list, std::size_t index, std::uint32_t threshold,
                          std::int64_t newOnlyDate) {
    TMResList matches;
    const TMatrix& first = list.entry(index);
    if (!takesPart(first, newOnlyDate)) {
        return matches;
    }
    // Entries of another movie word are never paired, and they take no part
    // in the stop either: videos sort after all still images, so a video in
    // the first entry's directory would otherwise end the walk before the
    // still images of the other directories were reached.
    for (std::size_t j = list.count(); j-- > index + 1;) {
        TMatrix& other = list.entry(j);
        if (other.movie != first.movie) {
            continue;
        }
        if (other.dirKey == first.dirKey) {
            break;
        }
        tryPair(first, other, threshold, matches);
    }
    return matches;
}

CompareRoutine routineFor(int searchType) {
    switch (searchType) {
    case 0:
        return compareNormal;
    case 1:
    case 3:
        return compareSameKey;
    case 2:
    case 4:
        return compareOtherKey;
    default:
        throw Threads::Exception(QStringLiteral("Unknown search type %1").arg(searchType),
                                 QString(), SourcePosition::here());
    }
}

bool pairsSameKey(int searchType) {
    return searchType == 1 || searchType == 3;
}

bool pairsOtherKey(int searchType) {
    return searchType == 2 || searchType == 4;
}

bool groupLess(const TResultGroup& g, const TResultGroup& h) {
    const TMRes* a = bestOf(g);
    const TMRes* b = bestOf(h);
    if (a == nullptr || b == nullptr) {
        return a != nullptr && b == nullptr;
    }
    if (matchLess(*a, *b)) {
        return true;
    }
    if (matchLess(*b, *a) || g.entry == nullptr || h.entry == nullptr) {
        return false;
    }
    // Two groups whose best match is the same file at the same difference:
    // their first files decide, never the worker that found them first.
    return pathOrder(*g.entry, *h.entry) < 0;
}
