// SPDX-License-Identifier: GPL-3.0-or-later
// Several candidates in the compare window: the strip of previews, choosing
// one by its preview, and the deletion rules' pass before the window shows.
#include "compare/CompareReview.h"
#include "compare/TFormCompareImages.h"
#include "compare_support.h"

#include "review/TFrmPreview.h"

#include <QGroupBox>
#include <QScrollArea>
#include <QTest>

#include <algorithm>

namespace {

// Fixture whose helpers read the preview strip's state from outside the window.
class CompareCandidates : public CompareFolder {
protected:
    // The previews in the strip, top to bottom.
    static std::vector<TFrmPreview*> previews(const TFormCompareImages& window) {
        // findChildren does not return previews in layout order, so the hidden ones are dropped
        // and the rest are sorted by their y position.
        QList<TFrmPreview*> found = window.findChildren<TFrmPreview*>();
        std::vector<TFrmPreview*> shown;
        for (TFrmPreview* preview : found) {
            // Only previews visible within the window count. With a single candidate the strip is
            // hidden, so the result is empty.
            if (preview->isVisibleTo(&window)) {
                shown.push_back(preview);
            }
        }
        std::sort(shown.begin(), shown.end(),
                  [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
        return shown;
    }

    // The previews' y positions, top to bottom, used to check their spacing.
    static std::vector<int> tops(const TFormCompareImages& window) {
        std::vector<int> result;
        for (const TFrmPreview* preview : previews(window)) {
            result.push_back(preview->y());
        }
        return result;
    }

    // Returns an empty string when no visible preview is selected.
    static QString selectedName(const TFormCompareImages& window) {
        for (const TFrmPreview* preview : previews(window)) {
            if (preview->isSelected()) {
                return QFileInfo(preview->path()).fileName();
            }
        }
        return {};
    }
};

TEST_F(CompareCandidates, TheStripShowsEveryCandidateAndFollowsRemovals) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& b = picture("photo-garden.jpg", "b.jpg");
    TMatrix& c = picture("photo-lady-bird.jpg", "c.jpg");
    TMatrix& d = picture("photo-garden.jpg", "d.jpg");
    TFormCompareImages window(host_, {}, first, {{&b, 2}, {&c, 5}, {&d, 9}});
    window.open();

    auto* strip = window.findChild<QScrollArea*>("Scroller");
    ASSERT_TRUE(strip->isVisibleTo(&window));
    // Several candidates widen the window beyond ClientWidth to make room for the strip, and the
    // strip still ends inside the window.
    EXPECT_GT(window.width(), TFormCompareImages::ClientWidth);
    EXPECT_LE(strip->geometry().right(), window.width());
    // Three previews, 64 pixels apart, starting at 4: 4, 68 and 132.
    EXPECT_EQ(tops(window), (std::vector<int>{4, 68, 132}));
    EXPECT_EQ(selectedName(window), "b.jpg");

    // Deleting the first of them selects the next, and the strip closes up.
    QTest::keyClick(&window, Qt::Key_2);
    EXPECT_EQ(trashed(), QStringList{"b.jpg"});
    // Two previews remain, at 4 and 68, so the deleted one's place has closed up.
    EXPECT_EQ(tops(window), (std::vector<int>{4, 68}));
    EXPECT_EQ(selectedName(window), "c.jpg");
    // Index 1 counts in the order given, so it is c.jpg.
    EXPECT_EQ(window.currentCandidate(), std::optional<std::size_t>(1));

    // Deleting the last one goes back to the first one left; with one left
    // the strip goes and the window narrows.
    window.selectCandidate(2);
    // Index 2 is d.jpg, the last candidate given.
    EXPECT_EQ(selectedName(window), "d.jpg");
    QTest::keyClick(&window, Qt::Key_2);
    // After d.jpg is deleted, the current candidate is back at index 1, c.jpg, the only one left.
    EXPECT_EQ(window.currentCandidate(), std::optional<std::size_t>(1));
    EXPECT_EQ(window.findChild<QGroupBox*>("GroupFile2")->title(), "c.jpg");
    EXPECT_EQ(window.candidatesLeft(), 1u);
    EXPECT_FALSE(strip->isVisibleTo(&window));
    EXPECT_EQ(window.width(), TFormCompareImages::ClientWidth);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(CompareCandidates, OneCandidateKeepsTheWindowNarrow) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& b = picture("photo-garden.jpg", "b.jpg");
    TFormCompareImages window(host_, {}, first, {{&b, 2}});
    window.open();
    EXPECT_FALSE(window.findChild<QScrollArea*>("Scroller")->isVisibleTo(&window));
    EXPECT_EQ(window.width(), TFormCompareImages::ClientWidth);
    EXPECT_TRUE(previews(window).empty());
}

TEST_F(CompareCandidates, ClickingAPreviewShowsItsCandidate) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& b = picture("photo-garden.jpg", "b.jpg");
    TMatrix& c = picture("photo-lady-bird.jpg", "c.jpg");
    TFormCompareImages window(host_, {}, first, {{&b, 2}, {&c, 5}});
    window.open();
    ASSERT_EQ(previews(window).size(), 2u);
    // A click on the lower preview selects c.jpg and loads it into the right side.
    QTest::mouseClick(previews(window)[1], Qt::LeftButton);
    EXPECT_EQ(window.currentCandidate(), std::optional<std::size_t>(1));
    EXPECT_EQ(selectedName(window), "c.jpg");
    EXPECT_EQ(window.findChild<QGroupBox*>("GroupFile2")->title(), "c.jpg");
    EXPECT_TRUE(host_.informed.contains("Loading c.jpg"));
    // Keys still reach the window after a click into the strip.
    QTest::keyClick(previews(window)[0], Qt::Key_N);
    EXPECT_EQ(window.result(), ReviewResult::Next);
}

TEST_F(CompareCandidates, TheAutoDeletePassDeletesWhatTheRulesPickBelowTheLevel) {
    struct Case {
        const char* what;
        bool withOther;  // a second candidate above the level
        bool leftToShow; // what the pass answers
    };
    const Case cases[] = {
        {"only a copy: nothing is left to show", false, false},
        {"a copy and another picture: the other is shown", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(pics_).removeRecursively();
        QDir(dataHome_ + "/Trash").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pics_));
        TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
        TMatrix& copy = picture("photo-aqua.jpg", "copy.jpg");
        TMatrix& other = picture("photo-garden.jpg", "other.jpg");
        // The copy is paired with 0 and the other picture with 20. Only copy.jpg is expected in
        // the trash, so the pass acts on the 0 and leaves the 20.
        TMResList matches{{&copy, 0}};
        if (c.withOther) {
            matches.push_back({&other, 20});
        }
        CompareOptions options;
        // None on top: only "Identical" picks, and it picks the candidate.
        options.ruleCodes = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        // All nine texts are the same, since the pass is judged by what it deletes, not by its
        // wording.
        options.ruleTexts = QStringList(9, QStringLiteral("rule"));
        host_ = RecordingHost{};
        // CompareReview is driven directly, with no window.
        CompareReview review(host_, options, nullptr);
        // autoDelete answers whether any candidate is left to show once its deletions are done.
        EXPECT_EQ(review.autoDelete(first, matches), c.leftToShow);
        EXPECT_EQ(trashed(), QStringList{"copy.jpg"});
        EXPECT_EQ(copy.valid, 0);
        EXPECT_EQ(first.valid, 1);
        EXPECT_EQ(other.valid, 1);
        // finish() hands back the counts: automatic deletions are counted apart from ones made by
        // hand.
        const ReviewCounts counts = review.finish();
        EXPECT_EQ(counts.autoDeleted, 1);
        EXPECT_EQ(counts.deleted, 0);
        EXPECT_TRUE(host_.errors.isEmpty());
        // The pass shows nothing in the information panel while it selects.
        EXPECT_FALSE(host_.informed.contains("Loading copy.jpg"));
    }
}

} // namespace
