// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandInReview.h"

// Returns true exactly when the group has at least one candidate; the entry and the list are left
// as they are, so nothing is deleted here.
TStandInReview::TStandInReview(Log log) : log_(std::move(log)) {}

bool TStandInReview::autoDelete(TMatrix&, TMResList& matches) {
    return !matches.empty();
}

ReviewResult TStandInReview::show(TMatrix& entry, TMResList& matches, bool) {
    // Counted before logging, so groupsShown() includes every call, even a group whose candidates
    // all lack a file.
    ++shown_;
    log_(QStringLiteral("Similar to %1:").arg(entry.path()));
    for (const TMRes& match : matches) {
        if (match.other != nullptr) {
            log_(QStringLiteral("    %1 (%2)").arg(match.other->path()).arg(match.difference));
        }
    }
    // Closed goes on like Next but leaves the not-a-match table alone.
    return ReviewResult::Closed;
}

ReviewCounts TStandInReview::finish() {
    // Nothing was deleted or decided, so every count keeps its default value.
    return {};
}
