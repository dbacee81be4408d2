// SPDX-License-Identifier: GPL-3.0-or-later
// The matches of one entry, exactly as the search type's plain routine
// (CompareRoutines.h) finds them - same pairs, same differences, same order -
// but comparing only candidates that can lie within the threshold.
//
// Built once over a finished list, before the comparison starts; then
// matchesOf may be called from any number of threads. The list's entries must
// not change while the finder is used (valid flags included).
#pragma once

#include "search/CompareRoutines.h"
#include "search/MatrixList.h"
#include "model/Results.h"
#include "search/SignatureTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class MatchFinder {
public:
    // prune false: the plain routine for every entry (for measurements).
    MatchFinder(MatrixList& list, int searchType, std::uint32_t threshold, std::int64_t newOnlyDate,
                bool prune = true);
    ~MatchFinder();
    MatchFinder(const MatchFinder&) = delete;
    MatchFinder& operator=(const MatchFinder&) = delete;

    // Same as routineFor(searchType)(list, index, threshold, newOnlyDate).
    TMResList matchesOf(std::size_t index) const;

    // Whether any candidates are skipped at all (false for tiny lists, or
    // when the threshold is too large for any pair to be ruled out).
    bool prunes() const noexcept { return pruned_; }

private:
    void addScopes(std::size_t begin, std::size_t end);

    MatrixList& list_;
    const int searchType_;
    const std::uint32_t threshold_;
    const std::int64_t newOnlyDate_;
    const CompareRoutine routine_;
    const Pruning::CostBound bound_;
    bool pruned_ = false;
    // One tree per movie word within a range of the list (the whole list, or
    // one run of equal keys for the inclusive modes).
    std::vector<std::unique_ptr<Pruning::SignatureTree>> scopes_;
    // For each entry: its scope in scopes_, or -1 (scanned plainly).
    std::vector<std::int32_t> scopeOf_;
    // compareOtherKey: the last index holding the entry's key (candidates lie
    // beyond it).
    std::vector<std::uint32_t> lastOfKey_;
};
