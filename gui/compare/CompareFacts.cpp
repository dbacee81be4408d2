// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompareFacts.h"

#include "language/Text.h"
#include "language/TextIds.h"
#include "review/DeletionRules.h"
#include "review/FileFacts.h"
#include "review/FileHash.h"

namespace {

Review::FileFacts factsOf(const ShownFacts& shown) {
    Review::FileFacts facts;
    facts.path = shown.path;
    facts.fileSize = shown.fileSize;
    facts.typeText = shown.typeText;
    facts.width = shown.width;
    facts.height = shown.height;
    facts.hashText = shown.hashText;
    facts.hashState = shown.hashKnown    ? Review::HashState::Done
                      : shown.hashFailed ? Review::HashState::Failed
                                         : Review::HashState::Pending;
    facts.modified = shown.modified;
    return facts;
}

FactTint tint(Review::FactColour colour) {
    switch (colour) {
    case Review::FactColour::Equal:
        return FactTint::Equal;
    case Review::FactColour::Larger:
        return FactTint::Larger;
    case Review::FactColour::Normal:
        break;
    }
    return FactTint::Normal;
}

} // namespace

std::array<SideTints, 2> tintsOf(const ShownFacts& first, const ShownFacts& candidate) {
    const Review::FactColours colours = Review::compareFacts(factsOf(first), factsOf(candidate));
    std::array<SideTints, 2> tints;
    tints[0] = {tint(colours.fileSize.first), tint(colours.dimensions.first),
                tint(colours.type.first), tint(colours.hash.first), tint(colours.modified.first)};
    tints[1] = {tint(colours.fileSize.candidate), tint(colours.dimensions.candidate),
                tint(colours.type.candidate), tint(colours.hash.candidate),
                tint(colours.modified.candidate)};
    return tints;
}

struct HashRequest::Job {
    Job(const QString& path, std::function<void(const QString&)> done)
        : job(path, [done = std::move(done)](const QString&, const QString& text) { done(text); }) {
    }
    Review::FileHashJob job;
};

HashRequest::HashRequest(const QString& path, std::function<void(const QString&)> done)
    : job_(std::make_unique<Job>(path, std::move(done))) {}

HashRequest::~HashRequest() = default;

RuleChoice chooseByRules(const QList<std::int32_t>& codes, const QStringList& texts,
                         const ShownFacts& first, const ShownFacts& candidate) {
    const Review::FileFacts firstFacts = factsOf(first);
    const Review::FileFacts candidateFacts = factsOf(candidate);
    const Review::SaoDecision decision = Review::evaluateRules(
        codes, firstFacts, candidateFacts, Review::identity(firstFacts, candidateFacts));
    RuleChoice choice;
    choice.target = static_cast<std::int32_t>(decision.target);
    choice.label = Review::saoLabelText(decision, texts, languageText(TextId::Identical));
    choice.waitingForHash = decision.waitingForHash;
    return choice;
}
