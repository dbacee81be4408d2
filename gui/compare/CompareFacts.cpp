// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompareFacts.h"

#include "language/Text.h"
#include "language/TextIds.h"
#include "review/DeletionRules.h"
#include "review/FileFacts.h"
#include "review/FileHash.h"

namespace {

// Copies the window's shown facts into the engine's record field by field; only the two hash flags
// are merged into one state.
Reviewing::FileFacts factsOf(const ShownFacts& shown) {
    Reviewing::FileFacts facts;
    facts.path = shown.path;
    facts.fileSize = shown.fileSize;
    facts.typeText = shown.typeText;
    facts.width = shown.width;
    facts.height = shown.height;
    facts.hashText = shown.hashText;
    // hashKnown wins when both flags are set; with neither set, the checksum still counts as being
    // made (Pending).
    facts.hashState = shown.hashKnown    ? Reviewing::HashState::Done
                      : shown.hashFailed ? Reviewing::HashState::Failed
                                         : Reviewing::HashState::Pending;
    facts.modified = shown.modified;
    return facts;
}

// Maps an engine colour to the window's tint; Normal, and any value the switch does not list,
// falls through to Normal.
FactTint tint(Reviewing::FactColour colour) {
    switch (colour) {
    case Reviewing::FactColour::Equal:
        return FactTint::Equal;
    case Reviewing::FactColour::Larger:
        return FactTint::Larger;
    case Reviewing::FactColour::Normal:
        break;
    }
    return FactTint::Normal;
}

} // namespace

// Both sides come from one compareFacts call. Index 0 takes each fact's first member and index 1
// its candidate member.
std::array<SideTints, 2> tintsOf(const ShownFacts& first, const ShownFacts& candidate) {
    const Reviewing::FactColours colours =
        Reviewing::compareFacts(factsOf(first), factsOf(candidate));
    std::array<SideTints, 2> tints;
    // The brace order must follow SideTints' field order: size, dimensions, type, hash, modified.
    tints[0] = {tint(colours.fileSize.first), tint(colours.dimensions.first),
                tint(colours.type.first), tint(colours.hash.first), tint(colours.modified.first)};
    tints[1] = {tint(colours.fileSize.candidate), tint(colours.dimensions.candidate),
                tint(colours.type.candidate), tint(colours.hash.candidate),
                tint(colours.modified.candidate)};
    return tints;
}

struct HashRequest::Job {
    // The engine job reports the path and the text; the wrapper drops the path, so done receives
    // only the checksum text.
    Job(const QString& path, std::function<void(const QString&)> done)
        : job(path, [done = std::move(done)](const QString&, const QString& text) { done(text); }) {
    }
    Reviewing::FileHashJob job;
};

HashRequest::HashRequest(const QString& path, std::function<void(const QString&)> done)
    : job_(std::make_unique<Job>(path, std::move(done))) {}

HashRequest::~HashRequest() = default;

RuleChoice chooseByRules(const QList<std::int32_t>& codes, const QStringList& texts,
                         const ShownFacts& first, const ShownFacts& candidate) {
    const Reviewing::FileFacts firstFacts = factsOf(first);
    const Reviewing::FileFacts candidateFacts = factsOf(candidate);
    // The pair's identity is worked out from the same two records and handed to the rules
    // alongside them.
    const Reviewing::SaoDecision decision = Reviewing::evaluateRules(
        codes, firstFacts, candidateFacts, Reviewing::identity(firstFacts, candidateFacts));
    RuleChoice choice;
    choice.target = static_cast<std::int32_t>(decision.target);
    // The label is built from the decision, the rules' item texts and the language's text for
    // identical files.
    choice.label = Reviewing::saoLabelText(decision, texts, languageText(TextId::Identical));
    choice.waitingForHash = decision.waitingForHash;
    return choice;
}
