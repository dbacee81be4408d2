// SPDX-License-Identifier: GPL-3.0-or-later
// The semi-automated deletion rules: which file of a pair a rule list picks,
// and what the compare window shows for that choice. Pure functions.
//
// A rule's code is its place in the language's list "SAO.Items", whatever
// order the person chose (the order itself is kept by the main window).
#pragma once

#include "review/FileFacts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Reviewing {

enum class Rule : std::int32_t {
    None = 0,
    SmallerFile = 1,
    BiggerFile = 2,
    LowerResolution = 3,
    HigherResolution = 4,
    NewerFile = 5,
    OlderFile = 6,
    LeftFile = 7,
    RightFile = 8,
};
inline constexpr std::int32_t RuleCount = 9;

// `saoTarget`: the file a rule list picked.
enum class SaoTarget : std::int32_t { Nothing = -1, First = 0, Candidate = 1 };

// The file one rule picks; Nothing when its two values are equal, for None
// and for a code that is no rule.
SaoTarget applyRule(std::int32_t code, const FileFacts& first, const FileFacts& candidate);

// The outcome of one evaluation and what the window shows for it.
struct SaoDecision {
    SaoTarget target = SaoTarget::Nothing;
    // Place in the rule list whose text LabelSAO shows: the rule that picked,
    // or the list's first item when nothing was picked; -1 for an empty list
    // or when identicalLabel is set.
    std::int32_t labelIndex = -1;
    bool identicalLabel = false; // LabelSAO shows text 308 ("Identical")
    // Nothing was picked and the checksums are still being computed: the
    // pair may yet turn out identical, so evaluate again once they are in.
    bool waitingForHash = false;

    bool firstMarkerVisible() const noexcept { return target == SaoTarget::First; }
    bool candidateMarkerVisible() const noexcept { return target == SaoTarget::Candidate; }
    bool buttonEnabled() const noexcept { return target != SaoTarget::Nothing; }
    // The number in the button's hint (text 307).
    std::int32_t hintFileNumber() const noexcept { return static_cast<std::int32_t>(target) + 1; }
};

// Tries the rules `codes` (list order) until one picks a file; None ends the
// walk. When nothing was picked, an identical pair picks the candidate.
SaoDecision evaluateRules(const QList<std::int32_t>& codes, const FileFacts& first,
                          const FileFacts& candidate, Identity identical);

// LabelSAO's text. itemTexts: the rule list's texts in list order;
// identicalText: text 308.
QString saoLabelText(const SaoDecision& decision, const QStringList& itemTexts,
                     const QString& identicalText);

// What the semi-automated delete (button S) does.
enum class SaoAction : std::int32_t { Nothing = 0, DeleteFirst = 1, DeleteCandidate = 2 };
SaoAction saoAction(SaoTarget target, bool firstValid) noexcept;

} // namespace Reviewing
