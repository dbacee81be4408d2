// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/MatchFinder.h"

#include <dorvane/core.h>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Below this many entries a plain scan costs less than a tree.
constexpr std::size_t kTreeFrom = 64;

} // namespace

MatchFinder::MatchFinder(MatrixList& list, int searchType, std::uint32_t threshold,
                         std::int64_t newOnlyDate, bool prune)
    : list_(list), searchType_(searchType), threshold_(threshold), newOnlyDate_(newOnlyDate),
      routine_(routineFor(searchType)), bound_(threshold) {
    const std::size_t count = list_.count();
    pruned_ = prune && bound_.prunes() && count >= kTreeFrom && count < 0xFFFFFFFFu;
    if (!pruned_) {
        return;
    }
    scopeOf_.assign(count, -1);
    if (pairsSameKey(searchType_)) {
        // The routine stops at the first entry of another key: each run of
        // equal keys is its own world.
        std::size_t begin = 0;
        while (begin < count) {
            std::size_t end = begin + 1;
            while (end < count && list_.entry(end).dirKey == list_.entry(begin).dirKey) {
                ++end;
            }
            if (end - begin >= kTreeFrom) {
                addScopes(begin, end);
            }
            begin = end;
        }
        return;
    }
    if (pairsOtherKey(searchType_)) {
        // Walking down from the last entry, the routine stops at the last entry
        // of the first entry's key and movie word; everything beyond with the
        // same movie word has another key.
        lastOfKey_.resize(count);
        std::map<std::pair<std::uint16_t, std::uint32_t>, std::uint32_t> last;
        for (std::size_t i = count; i-- > 0;) {
            const TMatrix& entry = list_.entry(i);
            const auto [where, added] = last.try_emplace(std::make_pair(entry.movie, entry.dirKey),
                                                         static_cast<std::uint32_t>(i));
            lastOfKey_[i] = where->second;
        }
    }
    addScopes(0, count);
}

MatchFinder::~MatchFinder() = default;

void MatchFinder::addScopes(std::size_t begin, std::size_t end) {
    // One scope per movie word: pairs with different words are never
    // compared. Invalid entries are never compared either, so they stay out.
    std::map<std::uint16_t, std::vector<Pruning::SignatureTree::Item>> byMovie;
    for (std::size_t i = begin; i < end; ++i) {
        const TMatrix& entry = list_.entry(i);
        if (entry.valid != 0) {
            byMovie[entry.movie].push_back({static_cast<std::uint32_t>(i), &entry.matrix});
        }
    }
    for (auto& [movie, items] : byMovie) {
        const auto scope = static_cast<std::int32_t>(scopes_.size());
        for (const auto& item : items) {
            scopeOf_[item.id] = scope;
        }
        scopes_.push_back(std::make_unique<Pruning::SignatureTree>(items));
    }
}

TMResList MatchFinder::matchesOf(std::size_t index) const {
    if (!pruned_ || scopeOf_[index] < 0) {
        return routine_(list_, index, threshold_, newOnlyDate_);
    }
    TMResList matches;
    const TMatrix& first = list_.entry(index);
    if (first.valid == 0 || first.modified < newOnlyDate_) {
        return matches;
    }
    // The tree holds exactly the valid entries of the first entry's movie word
    // in the range the routine walks; `after` cuts off what it never reaches.
    const auto after =
        static_cast<std::uint32_t>(pairsOtherKey(searchType_) ? lastOfKey_[index] : index);
    std::vector<std::pair<std::uint32_t, std::int32_t>> found;
    const auto visit = [&](std::uint32_t id, const MatrixData& other) {
        const std::int32_t difference = coreMatrixCompare(&first.matrix, &other, threshold_);
        if (static_cast<std::uint32_t>(difference) <= threshold_) {
            found.emplace_back(id, difference);
        }
    };
    scopes_[static_cast<std::size_t>(scopeOf_[index])]->search(first.matrix, bound_, after, visit);
    // The routine's visiting order: ascending, or descending for other keys.
    if (pairsOtherKey(searchType_)) {
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    } else {
        std::sort(found.begin(), found.end());
    }
    matches.reserve(found.size());
    for (const auto& [id, difference] : found) {
        matches.push_back({&list_.entry(id), difference});
    }
    return matches;
}
