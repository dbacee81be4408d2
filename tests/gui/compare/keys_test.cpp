// SPDX-License-Identifier: GPL-3.0-or-later
// The key table, and keys and buttons ending a review with their result.
#include "compare/CompareReview.h"
#include "compare/TFormCompareImages.h"
#include "compare_support.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// actionOfKey maps a key plus its modifiers to an action. Keypad and plain digits agree for 1 and
// 2. Keypad 6 and keypad period have their own actions, while plain 6 and plain period give None.
// Shift still gives N its action, but Ctrl, Alt or Ctrl+Shift turn a key into None.
TEST(CompareKeys, TheKeyTable) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        CompareAction action;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    const Case cases[] = {
        {Qt::Key_1, none, CompareAction::DeleteFirst},
        {Qt::Key_1, pad, CompareAction::DeleteFirst},
        {Qt::Key_2, none, CompareAction::DeleteCandidate},
        {Qt::Key_2, pad, CompareAction::DeleteCandidate},
        {Qt::Key_3, none, CompareAction::SwapOntoCandidate},
        {Qt::Key_4, pad, CompareAction::SwapOntoFirst},
        {Qt::Key_5, none, CompareAction::DeleteBoth},
        {Qt::Key_F, none, CompareAction::FastStep},
        {Qt::Key_6, pad, CompareAction::FastStep},
        {Qt::Key_6, none, CompareAction::None},
        {Qt::Key_N, none, CompareAction::Next},
        {Qt::Key_N, Qt::ShiftModifier, CompareAction::Next},
        {Qt::Key_Period, pad, CompareAction::Next},
        {Qt::Key_Period, none, CompareAction::None},
        {Qt::Key_P, none, CompareAction::Previous},
        {Qt::Key_F1, none, CompareAction::Previous},
        {Qt::Key_S, none, CompareAction::SemiAutomated},
        {Qt::Key_F4, none, CompareAction::SemiAutomated},
        {Qt::Key_1, Qt::ControlModifier, CompareAction::None},
        {Qt::Key_N, Qt::AltModifier, CompareAction::None},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, CompareAction::None},
        {Qt::Key_A, none, CompareAction::None},
        {Qt::Key_Escape, none, CompareAction::None},
    };
    for (const Case& c : cases) {
        // The trace names the key and gives the modifiers as their integer value, so a failing row
        // can be told apart from the others that share its key.
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + " modifiers " +
                     std::to_string(c.modifiers.toInt()));
        EXPECT_EQ(actionOfKey(c.key, c.modifiers), c.action);
    }
}

class CompareEnding : public CompareFolder {};

// Each key ends a shown review with its result, through the modal loop of
// the review.
TEST_F(CompareEnding, KeysEndTheModalReviewWithTheirResult) {
    struct Case {
        Qt::Key key;
        ReviewResult result;
    };
    const Case cases[] = {
        {Qt::Key_N, ReviewResult::Next},
        {Qt::Key_P, ReviewResult::Previous},
        {Qt::Key_F1, ReviewResult::Previous},
        // Different folders, so different series: FastStep acts as Next.
        {Qt::Key_F, ReviewResult::Next},
    };
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    // Putting the candidate in a subfolder puts the two files in different folders, which is what
    // makes F give Next in the last case.
    ASSERT_TRUE(QDir().mkpath(pics_ + "/other"));
    TMatrix& second = picture("photo-garden.jpg", "other/b.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        // A new review for each case means that results and counts from one key cannot carry over
        // into the next.
        CompareReview review(host_, CompareOptions{}, nullptr);
        review.onWindow = [&](TFormCompareImages& window) {
            // A zero-delay timer sends the keys from the event loop once it runs inside show(),
            // instead of before the window is up.
            QTimer::singleShot(0, &window, [&window, key = c.key] {
                // Keys that mean nothing here, or are held with Ctrl or Alt,
                // leave the window open.
                QTest::keyClick(&window, Qt::Key_Escape);
                QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
                QTest::keyClick(&window, Qt::Key_N, Qt::AltModifier);
                QTest::keyClick(&window, Qt::Key_S);
                EXPECT_TRUE(window.isVisible());
                // The last key goes to the Next button rather than to the window, which checks
                // that the key table also answers while a button holds the focus.
                QTest::keyClick(window.findChild<QPushButton*>("ButtonNext"), key);
            });
        };
        TMResList matches{{&second, 4}};
        EXPECT_EQ(review.show(first, matches, false), c.result);
        const ReviewCounts counts = review.finish();
        // None of these keys may delete, auto-delete or swap anything, so every count must stay at
        // zero.
        EXPECT_EQ(counts.deleted + counts.autoDeleted + counts.swapped, 0);
    }
    // After all four reviews both files must still exist and the trash must be empty.
    EXPECT_TRUE(QFile::exists(first.path()));
    EXPECT_TRUE(QFile::exists(second.path()));
    EXPECT_TRUE(trashed().isEmpty());
}

TEST_F(CompareEnding, FastStepWithinASeriesAndTheButtons) {
    // Both files sit in one folder, with names that differ in case, separator, number and
    // extension. Here the FastStep button returns FastStep itself, unlike the different-folder
    // cases, which return Next.
    TMatrix& first = picture("photo-aqua.jpg", "img_0012.jpg");
    TMatrix& second = picture("photo-garden.jpg", "IMG-0099.png");
    struct Case {
        const char* button;
        ReviewResult result;
    };
    const Case cases[] = {
        {"ButtonFastStep", ReviewResult::FastStep},
        {"ButtonNext", ReviewResult::Next},
        {"ButtonPrevious", ReviewResult::Previous},
        {"ButtonAbort", ReviewResult::Abort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        TFormCompareImages window(host_, {}, first, {{&second, 2}});
        // The signal is compared against Closed, a value none of the cases expect, so a
        // reviewEnded signal that never arrives fails the check.
        ReviewResult signalled = ReviewResult::Closed;
        QObject::connect(&window, &TFormCompareImages::reviewEnded,
                         [&](ReviewResult result) { signalled = result; });
        window.open();
        QTest::mouseClick(window.findChild<QPushButton*>(c.button), Qt::LeftButton);
        EXPECT_EQ(window.result(), c.result);
        EXPECT_EQ(signalled, c.result);
        EXPECT_FALSE(window.isVisible());
    }
}

// These are the same keys as in the modal test, but sent straight to a window opened without a
// CompareReview, so only the window's own handling is involved.
TEST_F(CompareEnding, KeysEndAnOpenWindowWithTheirResult) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    ASSERT_TRUE(QDir().mkpath(pics_ + "/other"));
    TMatrix& second = picture("photo-garden.jpg", "other/b.jpg");
    struct Case {
        Qt::Key key;
        ReviewResult result;
    };
    const Case cases[] = {
        {Qt::Key_N, ReviewResult::Next},
        {Qt::Key_P, ReviewResult::Previous},
        {Qt::Key_F1, ReviewResult::Previous},
        // Different folders, so different series: FastStep acts as Next.
        {Qt::Key_F, ReviewResult::Next},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        TFormCompareImages window(host_, {}, first, {{&second, 2}});
        window.open();
        QTest::keyClick(&window, c.key);
        EXPECT_EQ(window.result(), c.result);
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(CompareEnding, AMissingFirstFileEndsWithNextAtOnce) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& second = picture("photo-garden.jpg", "b.jpg");
    // The first file is deleted before the review starts. show() must then return Next at once,
    // even though no onWindow hook is set to send any keys.
    ASSERT_TRUE(QFile::remove(first.path()));
    CompareReview review(host_, CompareOptions{}, nullptr);
    TMResList matches{{&second, 1}};
    EXPECT_EQ(review.show(first, matches, false), ReviewResult::Next);
    review.finish();
    // The candidate must not be touched when the review ends this way.
    EXPECT_TRUE(QFile::exists(second.path()));
}

} // namespace
