// SPDX-License-Identifier: GPL-3.0-or-later
// The compare window without a pointer: the key table answers whatever
// control has the focus, Tab reaches every candidate preview, and Space or
// Enter (or the press of an assistive technology) chooses one.
#include "compare/TFormCompareImages.h"
#include "compare_support.h"

#include "review/TFrmPreview.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <set>

namespace {

class CompareKeyboard : public CompareFolder {
protected:
    // Collects every TFrmPreview below the window at any depth and sorts them by their y position,
    // so index 0 is the topmost preview. std::sort is not stable, so previews with equal y come
    // back in no fixed order.
    static std::vector<TFrmPreview*> previews(const TFormCompareImages& window) {
        QList<TFrmPreview*> found = window.findChildren<TFrmPreview*>();
        std::vector<TFrmPreview*> shown(found.begin(), found.end());
        std::sort(shown.begin(), shown.end(),
                  [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
        return shown;
    }
};

// Each name gets a freshly built folder and window, because the N pressed in the previous pass has
// already ended that window's review.
TEST_F(CompareKeyboard, TheKeyTableAnswersWhateverHasTheFocus) {
    // "" stands for the first candidate preview.
    for (const char* name : {"ButtonDelete1", "ButtonSwap2", "ButtonFull", "ButtonNext",
                             "ButtonAbort", "ButtonFastStep", ""}) {
        SCOPED_TRACE(*name != 0 ? name : "a preview");
        // Removing and recreating the picture folder stops the files copied in the previous pass
        // from surviving into this one.
        QDir(pics_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pics_));
        TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
        TMatrix& b = picture("photo-garden.jpg", "b.jpg");
        TMatrix& c = picture("photo-lady-bird.jpg", "c.jpg");
        TFormCompareImages window(host_, {}, first, {{&b, 2}, {&c, 5}});
        window.open();
        // An empty name means the topmost preview from previews(). findChild is not used for it,
        // because an empty name would match the first child of the right type.
        QWidget* control = *name != 0 ? window.findChild<QWidget*>(name)
                                      : static_cast<QWidget*>(previews(window).at(0));
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isEnabled());
        // The control must accept Tab focus; otherwise setFocus would not show that the key table
        // answers a control a keyboard user can actually reach.
        ASSERT_NE(control->focusPolicy() & Qt::TabFocus, 0);
        control->setFocus();
        // N shows the next group; nothing the control does itself.
        QTest::keyClick(control, Qt::Key_N);
        // N must end the review as Next, hide the window and move nothing to the trash, whichever
        // control held the focus.
        EXPECT_EQ(window.result(), ReviewResult::Next);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(trashed().isEmpty());
    }
}

TEST_F(CompareKeyboard, TabReachesEveryPreviewAndSpaceOrEnterChoosesIt) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& b = picture("photo-garden.jpg", "b.jpg");
    TMatrix& c = picture("photo-lady-bird.jpg", "c.jpg");
    TMatrix& d = picture("photo-yellow-flower.jpg", "d.jpg");
    TFormCompareImages window(host_, {}, first, {{&b, 2}, {&c, 5}, {&d, 7}});
    window.open();
    // Key clicks and focus changes depend on the window being active, so the test waits until it
    // really is before tabbing.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const std::vector<TFrmPreview*> strip = previews(window);
    ASSERT_EQ(strip.size(), 3u);

    // Tab goes round every control of the window, the previews among them.
    // Each control it passes shows the focus.
    std::set<QWidget*> reached;
    QStringList focusUnseen;
    window.findChild<QPushButton*>("ButtonNext")->setFocus();
    // Each step tabs onto a control, grabs it, tabs away and grabs it again. Matching images mean
    // the focus left no visible mark. Backtab then returns to that control, so the next step's Tab
    // moves exactly one place on. Forty steps are assumed to be more than one full round of the
    // window's controls.
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        reached.insert(focus);
        const QImage focused = focus->grab().toImage();
        QTest::keyClick(focus, Qt::Key_Tab);
        if (focus->grab().toImage() == focused) {
            focusUnseen << focus->objectName();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    }
    // The round passes some controls more than once, so each name should be reported only once.
    focusUnseen.removeDuplicates();
    EXPECT_EQ(focusUnseen, QStringList()) << "controls that look the same with the focus";
    for (TFrmPreview* preview : strip) {
        EXPECT_TRUE(reached.count(preview)) << preview->path().toStdString();
    }

    // The focus shows on a preview, selected or not.
    for (TFrmPreview* preview : strip) {
        SCOPED_TRACE(preview->path().toStdString());
        // Waiting for the thumbnail keeps a picture that arrives between the two grabs from being
        // mistaken for the focus mark.
        ASSERT_TRUE(QTest::qWaitFor([preview] { return preview->isReady(); }, 60000));
        preview->setFocus();
        const QImage focused = preview->grab().toImage();
        window.findChild<QPushButton*>("ButtonNext")->setFocus();
        EXPECT_NE(preview->grab().toImage(), focused);
    }

    // The cases choose the previews in reverse order, and each uses a different key. Return and
    // the keypad Enter are distinct keys, so both are covered. Choosing a preview must leave the
    // window open.
    const struct {
        std::size_t preview;
        Qt::Key key;
    } cases[] = {{2, Qt::Key_Space}, {1, Qt::Key_Return}, {0, Qt::Key_Enter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preview);
        strip[c.preview]->setFocus();
        QTest::keyClick(strip[c.preview], c.key);
        EXPECT_EQ(window.currentCandidate(), std::optional<std::size_t>(c.preview));
        EXPECT_TRUE(strip[c.preview]->isSelected());
        EXPECT_TRUE(window.isVisible());
    }

    // A screen reader's press chooses a preview the same way.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(strip[2]);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->actionInterface(), nullptr);
    // The last case left preview 0 current. Getting 2 back therefore proves that the accessible
    // press itself changed the choice.
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window.currentCandidate(), std::optional<std::size_t>(2));
}

} // namespace
