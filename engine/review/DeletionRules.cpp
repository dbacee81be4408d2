// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/DeletionRules.h"

namespace Reviewing {

namespace {

// The side whose value is smaller; Nothing when equal.
template <class T>
SaoTarget smaller(T first, T candidate) {
    // Equal values pick neither side, which lets evaluateRules go on to the next rule. Otherwise
    // the side with the lower value is returned: sizes 100 and 200 give First.
    if (first == candidate) {
        return SaoTarget::Nothing;
    }
    return first < candidate ? SaoTarget::First : SaoTarget::Candidate;
}

// This mirrors smaller. NewerFile uses it because a larger file time is a later write.
template <class T>
SaoTarget larger(T first, T candidate) {
    if (first == candidate) {
        return SaoTarget::Nothing;
    }
    return first > candidate ? SaoTarget::First : SaoTarget::Candidate;
}

} // namespace

// The side returned is the one saoAction deletes. A code outside the enum's values matches no case
// and, like None, ends at Nothing.
SaoTarget applyRule(std::int32_t code, const FileFacts& first, const FileFacts& candidate) {
    switch (static_cast<Rule>(code)) {
    case Rule::SmallerFile:
        return smaller(first.fileSize, candidate.fileSize);
    case Rule::BiggerFile:
        return larger(first.fileSize, candidate.fileSize);
    // Resolution compares width times height, so 100x400 and 200x200 count as equal and this rule
    // picks nothing.
    case Rule::LowerResolution:
        return smaller(first.pixelCount(), candidate.pixelCount());
    case Rule::HigherResolution:
        return larger(first.pixelCount(), candidate.pixelCount());
    case Rule::NewerFile:
        return larger(first.modified, candidate.modified);
    case Rule::OlderFile:
        return smaller(first.modified, candidate.modified);
    // LeftFile and RightFile pick a side whatever the facts are, so any rule after them in the
    // list is never reached.
    case Rule::LeftFile:
        return SaoTarget::First;
    case Rule::RightFile:
        return SaoTarget::Candidate;
    case Rule::None:
        break;
    }
    return SaoTarget::Nothing;
}

SaoDecision evaluateRules(const QList<std::int32_t>& codes, const FileFacts& first,
                          const FileFacts& candidate, Identity identical) {
    SaoDecision decision;
    // Rules are tried in list order and the first one that picks wins. None stops the walk, so
    // codes after it are ignored.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (codes[i] == static_cast<std::int32_t>(Rule::None)) {
            break;
        }
        const SaoTarget picked = applyRule(codes[i], first, candidate);
        if (picked != SaoTarget::Nothing) {
            decision.target = picked;
            decision.labelIndex = static_cast<std::int32_t>(i);
            return decision;
        }
    }
    // When nothing was picked, the label still names the list's first rule. For example, codes {1,
    // 0} with equal sizes give labelIndex 0 and target Nothing.
    decision.labelIndex = codes.isEmpty() ? -1 : 0;
    // An identical pair is decided even when every rule was silent: the candidate is picked and
    // the label switches to the identical text.
    if (identical == Identity::Identical) {
        decision.target = SaoTarget::Candidate;
        decision.labelIndex = -1;
        decision.identicalLabel = true;
    } else if (identical == Identity::Pending) {
        decision.waitingForHash = true;
    }
    return decision;
}

QString saoLabelText(const SaoDecision& decision, const QStringList& itemTexts,
                     const QString& identicalText) {
    if (decision.identicalLabel) {
        return identicalText;
    }
    // An index outside the texts given yields an empty label instead of reading past the list.
    if (decision.labelIndex < 0 || decision.labelIndex >= itemTexts.size()) {
        return {};
    }
    return itemTexts[decision.labelIndex];
}

SaoAction saoAction(SaoTarget target, bool firstValid) noexcept {
    // When the first file is not valid, nothing is deleted, whichever side the rules picked.
    if (!firstValid) {
        return SaoAction::Nothing;
    }
    switch (target) {
    case SaoTarget::First:
        return SaoAction::DeleteFirst;
    case SaoTarget::Candidate:
        return SaoAction::DeleteCandidate;
    case SaoTarget::Nothing:
        break;
    }
    return SaoAction::Nothing;
}

} // namespace Reviewing
