// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/ResultPresentation.h"

#include "Threads/Abort.h"
#include "cache/Store.h"
#include "search/MatchOrder.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

// A file that is still there as a file (deleted or replaced by a folder
// since the comparison otherwise).
bool onDisk(const TMatrix& entry) {
    // By the entry's own bytes: a name that is not UTF-8 has no other form.
    struct stat status {};
    return ::stat(entry.fileName.constData(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::int32_t count(std::size_t n) {
    return static_cast<std::int32_t>(n);
}

} // namespace

std::int32_t ReviewSession::showResultGroup(std::shared_ptr<TPerformInfo> group) {
    if (!group || group->entry == nullptr) {
        return ShowAnswer::nothing;
    }
    TMatrix& entry = *group->entry;
    TMResList& matches = group->matches;
    const bool backward = group->backward != 0;

    if (entry.valid == 0) {
        return ShowAnswer::nothing;
    }
    entry.valid = onDisk(entry) ? 1 : 0;
    if (entry.valid == 0) {
        return ShowAnswer::nothing;
    }
    // The other entries are left as they are: they may be first entries of
    // groups still to come, which check themselves.
    std::erase_if(matches, [](const TMRes& match) {
        return match.other == nullptr || match.other->valid == 0 || !onDisk(*match.other);
    });
    if (matches.empty()) {
        return ShowAnswer::nothing;
    }
    // A group shown again after Previous keeps its matches: the person
    // already decided about them on the way forward.
    if (!backward) {
        const std::size_t before = matches.size();
        store_.dropNotMatches(entry, matches);
        counters_.skippedByNotAMatch += count(before - matches.size());
        fastStep_.filterGroup(entry, matches, store_);
        if (matches.empty()) {
            return ShowAnswer::nothing;
        }
    }
    // Stable: matches the order leaves equal stay in the order found.
    std::stable_sort(matches.begin(), matches.end(), matchLess);

    ++counters_.pairsShown;
    bool show = true;
    if (!backward && autoDelete_) {
        show = review_.autoDelete(entry, matches);
    }
    std::int32_t answer = backward ? ShowAnswer::back : ShowAnswer::forward;
    ReviewResult result = ReviewResult::Closed;
    if (show) {
        result = review_.show(entry, matches, backward);
        answer = result == ReviewResult::Previous ? ShowAnswer::back : ShowAnswer::forward;
    }
    // Counted before anything else can fail, so files deleted in the review
    // are reported whatever happens to the records below.
    const ReviewCounts done = review_.finish();
    counters_.filesDeleted += done.deleted;
    counters_.filesAutoDeleted += done.autoDeleted;
    counters_.filesSwapped += done.swapped;

    if (show) {
        if (result == ReviewResult::Abort) {
            abortRequested = true;
        }
        if (result == ReviewResult::FastStep) {
            fastStep_.stepOver(entry);
        }
        if ((result == ReviewResult::Next || result == ReviewResult::FastStep) &&
            entry.valid != 0) {
            store_.addNotMatches(entry, matches);
        }
    }
    return answer;
}
