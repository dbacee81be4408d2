// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/DeletionRules.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Reviewing;

namespace {

// Builds facts for the rule tests. The type text is the same for every file, so only size, pixels
// and time can tell two apart.
FileFacts facts(std::uint64_t size, std::int32_t width, std::int32_t height,
                std::int64_t modified) {
    FileFacts f;
    f.fileSize = size;
    f.width = width;
    f.height = height;
    f.modified = modified;
    f.typeText = QStringLiteral("JPEG");
    return f;
}

// Rule codes as applyRule and evaluateRules take them; the tests also pass 9, -1 and 42, which
// pick nothing.
constexpr std::int32_t None = 0, Smaller = 1, Bigger = 2, LowerRes = 3, HigherRes = 4, Newer = 5,
                       Older = 6, Left = 7, Right = 8;
constexpr auto Nothing = SaoTarget::Nothing;
constexpr auto First = SaoTarget::First;
constexpr auto Cand = SaoTarget::Candidate;

} // namespace

// Every rule on a pair that differs in everything, both ways round, and on a
// pair with equal values, where only Left and Right File decide.
TEST(DeletionRules, EachRulePicksByItsFact) {
    // first: smaller, fewer pixels, older
    const FileFacts small = facts(100, 10, 10, 1000);
    // same equals small in every field, so only Left and Right can pick on that pair.
    const FileFacts large = facts(200, 20, 20, 2000);
    const FileFacts same = facts(100, 10, 10, 1000);
    struct Case {
        std::int32_t code;
        SaoTarget firstSmaller; // first = small, candidate = large
        SaoTarget firstLarger;  // first = large, candidate = small
        SaoTarget equal;
    };
    // Each row holds the pick with the first smaller, with the first larger, and with equal facts.
    // A rule picks the file its name describes, ties pick nothing, Left and Right always pick
    // their side, and codes outside the list pick nothing.
    const std::vector<Case> cases = {
        {None, Nothing, Nothing, Nothing}, {Smaller, First, Cand, Nothing},
        {Bigger, Cand, First, Nothing},    {LowerRes, First, Cand, Nothing},
        {HigherRes, Cand, First, Nothing}, {Newer, Cand, First, Nothing},
        {Older, First, Cand, Nothing},     {Left, First, First, First},
        {Right, Cand, Cand, Cand},         {9, Nothing, Nothing, Nothing},
        {-1, Nothing, Nothing, Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(applyRule(c.code, small, large), c.firstSmaller);
        EXPECT_EQ(applyRule(c.code, large, small), c.firstLarger);
        EXPECT_EQ(applyRule(c.code, small, same), c.equal);
    }
}

// Resolution is the pixel count, not a side: 40 x 10 beats 15 x 20.
TEST(DeletionRules, ResolutionComparesPixelCounts) {
    const FileFacts wide = facts(1, 40, 10, 0);
    const FileFacts tall = facts(1, 15, 20, 0);
    // wide has 40 x 10 = 400 pixels and tall has 15 x 20 = 300, so HigherRes picks wide although
    // tall has the longer side.
    EXPECT_EQ(applyRule(HigherRes, wide, tall), First);
    EXPECT_EQ(applyRule(LowerRes, wide, tall), Cand);
    // 64-bit products: 70000 x 70000 does not wrap around.
    const FileFacts huge = facts(1, 70000, 70000, 0);
    const FileFacts tiny = facts(1, 1, 1, 0);
    // 70000 x 70000 = 4 900 000 000 is more than a 32-bit integer holds, so the product must be
    // worked out in 64 bits for huge to beat tiny.
    EXPECT_EQ(applyRule(HigherRes, huge, tiny), First);
}

// evaluateRules walks the codes in order. The first rule that picks decides and its position
// becomes labelIndex, a None code ends the walk, and unknown codes are passed over.
TEST(DeletionRules, EvaluationWalksTheListInOrder) {
    const FileFacts a = facts(100, 10, 10, 1000);
    const FileFacts equalToA = facts(100, 10, 10, 1000);
    const FileFacts bigger = facts(200, 10, 10, 1000);
    struct Case {
        const char* name;
        QList<std::int32_t> codes;
        const FileFacts* candidate;
        Identity identical;
        SaoTarget target;
        std::int32_t labelIndex;
        bool identicalLabel;
        bool waiting;
    };
    // When no rule picks, labelIndex is 0 for a non-empty list. An identical pair then picks the
    // candidate with labelIndex -1 and the identical label, and a pending checksum sets
    // waitingForHash instead.
    const std::vector<Case> cases = {
        {"default order, not identical",
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         &bigger,
         Identity::Different,
         Nothing,
         0,
         false,
         false},
        {"default order, identical",
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         &equalToA,
         Identity::Identical,
         Cand,
         -1,
         true,
         false},
        {"None stops before Left File",
         {Smaller, None, Left},
         &equalToA,
         Identity::Different,
         Nothing,
         0,
         false,
         false},
        {"None stops, identical picks the candidate",
         {Smaller, None, Left},
         &equalToA,
         Identity::Identical,
         Cand,
         -1,
         true,
         false},
        {"equal times: Bigger File decides",
         {Newer, Bigger},
         &bigger,
         Identity::Different,
         Cand,
         1,
         false,
         false},
        {"a rule that picks wins over identical",
         {Left},
         &equalToA,
         Identity::Identical,
         First,
         0,
         false,
         false},
        {"checksum still coming",
         {Smaller, None},
         &equalToA,
         Identity::Pending,
         Nothing,
         0,
         false,
         true},
        {"empty list", {}, &equalToA, Identity::Different, Nothing, -1, false, false},
        {"unknown code is passed over",
         {42, Right},
         &bigger,
         Identity::Different,
         Cand,
         1,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaoDecision d = evaluateRules(c.codes, a, *c.candidate, c.identical);
        EXPECT_EQ(d.target, c.target);
        EXPECT_EQ(d.labelIndex, c.labelIndex);
        EXPECT_EQ(d.identicalLabel, c.identicalLabel);
        EXPECT_EQ(d.waitingForHash, c.waiting);
        // Both markers and the button follow the target alone.
        EXPECT_EQ(d.firstMarkerVisible(), c.target == First);
        EXPECT_EQ(d.candidateMarkerVisible(), c.target == Cand);
        EXPECT_EQ(d.buttonEnabled(), c.target != Nothing);
    }
}

TEST(DeletionRules, LabelShowsPickingRuleFirstItemOrIdentical) {
    // texts runs parallel to the codes: the label is the text at labelIndex, or the identical text
    // when identicalLabel is set.
    const QStringList texts = {QStringLiteral("Smaller File"), QStringLiteral("None"),
                               QStringLiteral("Left File")};
    const QString identical = QStringLiteral("Identical");
    const FileFacts a = facts(100, 10, 10, 1000);
    const FileFacts b = facts(100, 10, 10, 1000);
    const QList<std::int32_t> codes = {Smaller, None, Left};

    // With equal facts and a different identity nothing picks, so the first item's text is shown
    // though Smaller File did not pick.
    EXPECT_EQ(saoLabelText(evaluateRules(codes, a, b, Identity::Different), texts, identical),
              QStringLiteral("Smaller File"));
    EXPECT_EQ(saoLabelText(evaluateRules(codes, a, b, Identity::Identical), texts, identical),
              identical);
    const QList<std::int32_t> leftFirst = {Left, Smaller, None};
    const QStringList leftTexts = {QStringLiteral("Left File"), QStringLiteral("Smaller File"),
                                   QStringLiteral("None")};
    // Left at the head picks the first file before the identical pair can pick the candidate. Its
    // own text wins and the hint number is 1.
    const SaoDecision left = evaluateRules(leftFirst, a, b, Identity::Identical);
    EXPECT_EQ(saoLabelText(left, leftTexts, identical), QStringLiteral("Left File"));
    EXPECT_EQ(left.hintFileNumber(), 1);
    // A default decision gives an empty label.
    EXPECT_EQ(saoLabelText(SaoDecision{}, leftTexts, identical), QString());
}

// saoAction turns a target into an action only while the second argument, whether the first file
// is still valid, is true.
TEST(DeletionRules, SemiAutomatedDeleteNeedsAValidFirstFile) {
    EXPECT_EQ(saoAction(First, true), SaoAction::DeleteFirst);
    EXPECT_EQ(saoAction(Cand, true), SaoAction::DeleteCandidate);
    EXPECT_EQ(saoAction(Nothing, true), SaoAction::Nothing);
    EXPECT_EQ(saoAction(First, false), SaoAction::Nothing);
    EXPECT_EQ(saoAction(Cand, false), SaoAction::Nothing);
}
