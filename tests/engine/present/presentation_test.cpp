// SPDX-License-Identifier: GPL-3.0-or-later
// Presenting result groups: the disk check, the not-a-match and series
// filters, the order shown, the answers to the engine, what is recorded, and
// the counters of the search run.
#include "present_support.h"

#include "Threads/Abort.h"

namespace {

using Presentation = PresentFixture;

// Each of the three entries is tried as the first file of a group with one other match. deleted
// loses its file, folder gets a folder in place of its file, and invalid keeps its file but
// carries valid 0.
TEST_F(Presentation, VanishedFirstFileShowsNothingAndIsMarkedInvalid) {
    TMatrix& deleted = file("g/deleted.png");
    TMatrix& folder = file("g/folder.png");
    TMatrix& invalid = file("g/invalid.png");
    TMatrix& other = file("g/other.png");
    ASSERT_TRUE(QFile::remove(deleted.path()));
    ASSERT_TRUE(QFile::remove(folder.path()));
    // The path now names a folder, and that must count as a vanished file just as the deleted one
    // does.
    ASSERT_TRUE(QDir().mkdir(folder.path()));
    invalid.valid = 0; // not looked up: stays invalid though the file is there

    for (TMatrix* first : {&deleted, &folder, &invalid}) {
        SCOPED_TRACE(first->path().toStdString());
        // Each group is answered with nothing and its first entry is left with valid 0, so no
        // window opens for it.
        EXPECT_EQ(session->showResultGroup(group(*first, {&other})), ShowAnswer::nothing);
        EXPECT_EQ(first->valid, 0);
    }
    // A null group gets the same answer. None of these calls shows a window, finishes a review or
    // counts a pair.
    EXPECT_EQ(session->showResultGroup(nullptr), ShowAnswer::nothing);
    EXPECT_TRUE(review.shown.empty());
    EXPECT_EQ(review.finishes, 0);
    EXPECT_EQ(session->counters().pairsShown, 0);
    // The other match, whose file exists, keeps valid 1 through all four calls.
    EXPECT_EQ(other.valid, 1);
}

TEST_F(Presentation, VanishedMatchIsDroppedWithoutTouchingItsEntry) {
    TMatrix& first = file("g/first.png");
    TMatrix& gone = file("g/gone.png");
    TMatrix& kept = file("g/kept.png");
    TMatrix& invalid = file("g/invalid.png");
    ASSERT_TRUE(QFile::remove(gone.path()));
    invalid.valid = 0;

    // Closed ends the review with the forward answer and records no pairs, as the results table
    // below shows. Later groups of the same files are therefore not skipped.
    review.result = ReviewResult::Closed;
    EXPECT_EQ(session->showResultGroup(group(first, {&gone, &kept, &invalid})),
              ShowAnswer::forward);
    // Of the three matches only kept is shown: gone has no file, and invalid carries valid 0
    // though its file is on disk.
    ASSERT_EQ(review.shown.size(), 1u);
    EXPECT_EQ(review.shown[0].others, QStringList{"kept.png"});
    EXPECT_EQ(gone.valid, 1) << "the check of the other files updates nothing";
    EXPECT_EQ(first.valid, 1);

    ASSERT_TRUE(QFile::remove(kept.path()));
    // With kept's file removed as well, no match is left. The group answers nothing, the window is
    // not opened again, and pairsShown stays at the 1 from the first showing.
    EXPECT_EQ(session->showResultGroup(group(first, {&gone, &kept})), ShowAnswer::nothing);
    EXPECT_EQ(review.shown.size(), 1u);
    EXPECT_EQ(session->counters().pairsShown, 1);
}

TEST_F(Presentation, DeclaredPairsAreSkippedAndCounted) {
    TMatrix& first = file("g/first.png");
    TMatrix& a = file("g/a.png");
    TMatrix& b = file("g/b.png");
    TMatrix& c = file("g/c.png");
    // Both pairs, first-a and first-b, go into the not-a-match table before any group is shown.
    ASSERT_TRUE(store->addNotMatches(first, {&a, &b}));

    EXPECT_EQ(session->showResultGroup(group(first, {&a, &b})), ShowAnswer::nothing);
    EXPECT_TRUE(review.shown.empty());
    // The counter goes up once per skipped pair, here 2 for a and b.
    EXPECT_EQ(session->counters().skippedByNotAMatch, 2);
    EXPECT_EQ(session->counters().pairsShown, 0);

    review.result = ReviewResult::Closed;
    // In the second group a and b are skipped again, taking the counter from 2 to 4, and only c
    // reaches the window.
    EXPECT_EQ(session->showResultGroup(group(first, {&a, &c, &b})), ShowAnswer::forward);
    ASSERT_EQ(review.shown.size(), 1u);
    EXPECT_EQ(review.shown[0].others, QStringList{"c.png"});
    EXPECT_EQ(session->counters().skippedByNotAMatch, 4);

    // Shown again after Previous: the table is not consulted.
    EXPECT_EQ(session->showResultGroup(group(first, {&a, &b}, true)), ShowAnswer::forward);
    // The third argument of group marks it as shown again after Previous. So a and b are shown
    // though they are in the table, and the counter stays at 4.
    EXPECT_EQ(review.shown.back().others, (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(session->counters().skippedByNotAMatch, 4);

    // Without the not-a-match table nothing is skipped.
    store->setUseNotAMatch(false);
    // With the table switched off the same group is shown in full and nothing more is counted.
    EXPECT_EQ(session->showResultGroup(group(first, {&a, &b})), ShowAnswer::forward);
    EXPECT_EQ(review.shown.back().others, (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(session->counters().skippedByNotAMatch, 4);

    // resetCounters sets both counters back to zero.
    session->resetCounters();
    EXPECT_EQ(session->counters().skippedByNotAMatch, 0);
    EXPECT_EQ(session->counters().pairsShown, 0);
}

// Matches are sorted by difference, smaller first, then by name with numbers compared by value. z
// with 3 comes first, and of the two with 5, img9 comes before img10, though plain character order
// would put img10 first.
TEST_F(Presentation, MatchesAreShownMostSimilarFirstThenByName) {
    TMatrix& first = file("g/first.png");
    TMatrix& img10 = file("g/img10.png");
    TMatrix& img9 = file("g/img9.png");
    TMatrix& z = file("g/z.png");
    auto info = group(first, {});
    // The matches are set directly as entry and difference pairs, in an order that differs from
    // the one expected.
    info->matches = {{&img10, 5}, {&z, 3}, {&img9, 5}};
    session->showResultGroup(info);
    ASSERT_EQ(review.shown.size(), 1u);
    EXPECT_EQ(review.shown[0].others, (QStringList{"z.png", "img9.png", "img10.png"}));
}

// Every way a review can end, forward and after Previous: the answer to the
// engine, whether the remaining pairs are recorded, the abort request and the
// series remembered.
TEST_F(Presentation, ReviewResultsTable) {
    // One row per way a review can end: the answer showResultGroup must give, and whether first-a
    // and first-b end up in the not-a-match table.
    const struct {
        ReviewResult result;
        bool backward;
        std::int32_t answer;
        bool recorded;
    } cases[] = {
        {ReviewResult::Closed, false, ShowAnswer::forward, false},
        {ReviewResult::Next, false, ShowAnswer::forward, true},
        {ReviewResult::Abort, false, ShowAnswer::forward, false},
        {ReviewResult::Previous, false, ShowAnswer::back, false},
        {ReviewResult::FastStep, false, ShowAnswer::forward, true},
        // After Previous the engine steps back until a group answers 1, then
        // goes on from there.
        {ReviewResult::Closed, true, ShowAnswer::forward, false},
        {ReviewResult::Next, true, ShowAnswer::forward, true},
        {ReviewResult::Previous, true, ShowAnswer::back, false},
    };
    // n gives each row its own folder, so entries and pairs recorded by one row cannot make a
    // later row's group skipped.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.result) << " backward " << c.backward);
        const QString folder = QStringLiteral("case%1/").arg(n++);
        TMatrix& first = file(folder + "first.png");
        TMatrix& a = file(folder + "a.png");
        TMatrix& b = file(folder + "b.png");
        review.result = c.result;
        // Emptying the series set first lets the check at the end see only what this row added.
        session->fastStep().clear();

        EXPECT_EQ(session->showResultGroup(group(first, {&a, &b}, c.backward)), c.answer);
        ASSERT_FALSE(review.shown.empty());
        EXPECT_EQ(review.shown.back().backward, c.backward);
        const std::vector<TMatrix*> recorded =
            c.recorded ? std::vector<TMatrix*>{&a, &b} : std::vector<TMatrix*>{};
        // declared lists which of a and b are recorded as not-a-match with first; only Next and
        // FastStep record both.
        EXPECT_EQ(declared(first, {&a, &b}), recorded);
        EXPECT_EQ(abortRequested.load(), c.result == ReviewResult::Abort);
        // The abort flag is cleared so the next row sees only its own request.
        abortRequested = false;
        // Only FastStep remembers the series of the first file, keyed by seriesKey of its path.
        EXPECT_EQ(session->fastStep().contains(seriesKey(first.path())),
                  c.result == ReviewResult::FastStep);
    }
    // Every row shows its group once, so pairsShown and finishes both equal the 8 rows.
    EXPECT_EQ(session->counters().pairsShown, static_cast<std::int32_t>(std::size(cases)));
    EXPECT_EQ(review.finishes, static_cast<int>(std::size(cases)));
}

TEST_F(Presentation, NextForAFirstFileDeletedInTheWindowRecordsNothing) {
    TMatrix& first = file("g/first.png");
    TMatrix& a = file("g/a.png");
    // review.during runs while the window is open and here clears valid on the first entry; with
    // that, Next records no pair for it.
    review.during = [](TMatrix& entry, TMResList&) { entry.valid = 0; };
    EXPECT_EQ(session->showResultGroup(group(first, {&a})), ShowAnswer::forward);
    EXPECT_TRUE(declared(first, {&a}).empty());
}

TEST_F(Presentation, NextHidesThePairsInTheNextSearch) {
    TMatrix& first = file("g/first.png");
    TMatrix& a = file("g/a.png");
    TMatrix& b = file("g/b.png");
    // The person deletes b in the window: only a is still a valid pair.
    review.during = [](TMatrix&, TMResList& matches) {
        for (TMRes& match : matches) {
            if (match.other->path().endsWith("b.png")) {
                QFile::remove(match.other->path());
                match.other->valid = 0;
            }
        }
    };
    EXPECT_EQ(session->showResultGroup(group(first, {&a, &b})), ShowAnswer::forward);

    // The next search makes new entries for the same files.
    review.during = nullptr;
    // entryOf makes fresh entries for the same paths. Since the group is still skipped, the
    // recorded pair is not tied to the entry objects that were reviewed.
    TMatrix again = entryOf(first.path());
    TMatrix againA = entryOf(a.path());
    again.valid = againA.valid = 1;
    session->resetCounters();
    // The pair first-a was recorded by Next, so it is skipped and counted once, and no second
    // window opens.
    EXPECT_EQ(session->showResultGroup(group(again, {&againA})), ShowAnswer::nothing);
    EXPECT_EQ(session->counters().skippedByNotAMatch, 1);
    EXPECT_EQ(review.shown.size(), 1u);
}

TEST_F(Presentation, FastStepHidesTheSeriesInLaterGroupsButNotAfterPrevious) {
    TMatrix& first = file("trip/img_0001.png");
    TMatrix& second = file("trip/img_0002.png");
    TMatrix& third = file("trip/img_0003.png");
    TMatrix& fourth = file("trip/IMG-0004.jpg");
    TMatrix& beach = file("trip/beach.png");
    TMatrix& elsewhere = file("home/img_0005.png");

    // FastStep on the first group remembers the series of first's path.
    review.result = ReviewResult::FastStep;
    EXPECT_EQ(session->showResultGroup(group(first, {&second})), ShowAnswer::forward);

    review.result = ReviewResult::Closed;
    // In this later forward group fourth is hidden: IMG-0004.jpg, in the same folder, falls into
    // img_0001's series despite the other case, separator and extension. img_0005.png in home does
    // not, and beach is shown as well.
    EXPECT_EQ(session->showResultGroup(group(third, {&fourth, &beach, &elsewhere})),
              ShowAnswer::forward);
    ASSERT_EQ(review.shown.size(), 2u);
    EXPECT_EQ(review.shown[1].others, (QStringList{"beach.png", "img_0005.png"}));
    // The hidden pair third-fourth is recorded in the not-a-match table even though the review
    // ended with Closed, yet it is not counted as skipped by that table.
    EXPECT_EQ(declared(third, {&fourth, &beach, &elsewhere}), std::vector<TMatrix*>{&fourth});
    EXPECT_EQ(session->counters().skippedByNotAMatch, 0) << "the series is not the table's";

    // Shown again after Previous: neither filter runs, the recorded pairs
    // included.
    EXPECT_EQ(session->showResultGroup(group(first, {&second}, true)), ShowAnswer::forward);
    // Shown again after Previous, both groups come back whole: second in the first, and fourth in
    // the third.
    EXPECT_EQ(session->showResultGroup(group(third, {&fourth, &beach}, true)), ShowAnswer::forward);
    ASSERT_EQ(review.shown.size(), 4u);
    EXPECT_EQ(review.shown[2].others, QStringList{"img_0002.png"});
    EXPECT_EQ(review.shown[3].others, (QStringList{"IMG-0004.jpg", "beach.png"}));

    // Every series of the search is forgotten when the next one starts.
    session->fastStep().clear();
    // The series set is emptied and the table is switched off, since it now holds third-fourth, so
    // fourth is shown again.
    store->setUseNotAMatch(false);
    EXPECT_EQ(session->showResultGroup(group(third, {&fourth})), ShowAnswer::forward);
    EXPECT_EQ(review.shown.back().others, QStringList{"IMG-0004.jpg"});
}

TEST_F(Presentation, AutoDeleteRunsForwardOnlyAndItsCountersAlwaysCount) {
    TMatrix& first = file("g/first.png");
    TMatrix& a = file("g/a.png");
    // Each finished review adds these three numbers to filesDeleted, filesAutoDeleted and
    // filesSwapped in that order, as the totals at the end show.
    review.counts = {1, 2, 3};

    // Off: not run.
    EXPECT_EQ(session->showResultGroup(group(first, {&a})), ShowAnswer::forward);
    // Auto delete has not been switched on, so the rules do not run on this call.
    EXPECT_EQ(review.autoDeletes, 0);

    // On, and the rules empty the group: nothing shown, still counted.
    session->setAutoDelete(true);
    review.leftAfterAutoDelete = false;
    review.result = ReviewResult::Next;
    // Next records first-a, so the table is switched off to keep the following calls from skipping
    // that same pair.
    store->setUseNotAMatch(false);
    EXPECT_EQ(session->showResultGroup(group(first, {&a})), ShowAnswer::forward);
    EXPECT_EQ(review.autoDeletes, 1);
    // The rules left nothing, so the window count stays at 1, yet the answer is still forward.
    EXPECT_EQ(review.shown.size(), 1u);

    // On, something left: shown after the rules ran.
    review.leftAfterAutoDelete = true;
    EXPECT_EQ(session->showResultGroup(group(first, {&a})), ShowAnswer::forward);
    EXPECT_EQ(review.autoDeletes, 2);
    EXPECT_EQ(review.shown.size(), 2u);

    // Backward: not run.
    EXPECT_EQ(session->showResultGroup(group(first, {&a}, true)), ShowAnswer::forward);
    // A group shown after Previous is shown without running the rules.
    EXPECT_EQ(review.autoDeletes, 2);
    EXPECT_EQ(review.shown.size(), 3u);

    const SearchCounters& counters = session->counters();
    // Four reviews finished, the emptied one included. That gives counters of 4, 4 times 2 = 8 and
    // 4 times 3 = 12, and pairsShown counts the emptied group too.
    EXPECT_EQ(counters.pairsShown, 4);
    EXPECT_EQ(counters.filesDeleted, 4);
    EXPECT_EQ(counters.filesAutoDeleted, 8);
    EXPECT_EQ(counters.filesSwapped, 12);
    EXPECT_EQ(review.finishes, 4);
}

} // namespace
