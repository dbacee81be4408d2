// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and buttons of the folder list, on the real box.
#include "folder_box_support.h"
#include "folders/FolderKeys.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

using Folders::KeyAction;

// One row of the key table: a key with its modifiers and the expected action.
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    KeyAction action;
};

// Delete removes the selection with or without Shift, while Ctrl+Delete and Clear, keypad or not,
// empty the list. Plus adds from the keypad or with Shift but not with Ctrl. Ctrl+A and
// Ctrl+keypad 1 select all. Alt added to any of these gives None.
TEST(FolderKeys, KeysMapToTheListActions) {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const KeyCase cases[] = {
        {Qt::Key_Delete, none, KeyAction::RemoveSelected},
        {Qt::Key_Delete, Qt::ShiftModifier, KeyAction::RemoveSelected},
        {Qt::Key_Delete, ctrl, KeyAction::ClearList},
        {Qt::Key_Clear, keypad, KeyAction::ClearList},
        {Qt::Key_Clear, none, KeyAction::ClearList},
        {Qt::Key_Plus, keypad, KeyAction::AddFolder},
        {Qt::Key_Plus, Qt::ShiftModifier, KeyAction::AddFolder},
        {Qt::Key_Plus, ctrl, KeyAction::None},
        {Qt::Key_A, ctrl, KeyAction::SelectAll},
        {Qt::Key_1, ctrl | keypad, KeyAction::SelectAll},
        {Qt::Key_1, ctrl, KeyAction::None},
        {Qt::Key_A, none, KeyAction::None},
        {Qt::Key_Minus, keypad, KeyAction::None},
        // With Alt held nothing happens.
        {Qt::Key_Delete, alt, KeyAction::None},
        {Qt::Key_Delete, ctrl | alt, KeyAction::None},
        {Qt::Key_Clear, keypad | alt, KeyAction::None},
        {Qt::Key_Plus, alt, KeyAction::None},
        {Qt::Key_A, ctrl | alt, KeyAction::None},
    };
    for (const KeyCase& c : cases) {
        // Key and modifiers are printed in hex to name the failing row.
        SCOPED_TRACE(testing::Message()
                     << "key 0x" << std::hex << c.key << " modifiers 0x" << c.modifiers.toInt());
        EXPECT_EQ(Folders::folderKeyAction(c.key, c.modifiers), c.action);
    }
}

class FolderBoxKeys : public FolderBoxTest {
protected:
    // Every test starts with real folders a, b, c in that order and the list focused for the key
    // clicks that follow.
    void SetUp() override {
        FolderBoxTest::SetUp();
        a = folder("a");
        b = folder("b");
        c = folder("c");
        box.addFolders({a, b, c});
        ASSERT_EQ(rows(), (QStringList{a, b, c}));
        list()->setFocus();
    }

    QString a, b, c;
};

TEST_F(FolderBoxKeys, DeleteRemovesTheSelectedFolders) {
    // Counts foldersChanged. Removing two selected folders emits once, and Delete with nothing
    // selected emits nothing.
    QSignalSpy changed(&box, &TFolderBox::foldersChanged);
    select({a, c});
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(rows(), QStringList{b});
    EXPECT_EQ(box.folders(), QStringList{b});
    EXPECT_EQ(changed.count(), 1);

    // Nothing selected: nothing removed, nothing changed.
    list()->clearSelection();
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(rows(), QStringList{b});
    EXPECT_EQ(changed.count(), 1);

    // A removed folder can come back.
    box.addFolders({a});
    EXPECT_EQ(rows(), (QStringList{a, b}));
}

TEST_F(FolderBoxKeys, CtrlDeleteAndKeypadClearEmptyTheList) {
    // Each pass adds a, b, c and selects only b, so the empty list shows that these keys ignore
    // the selection.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Delete, Qt::ControlModifier},
        {Qt::Key_Clear, Qt::KeypadModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(key);
        box.addFolders({a, b, c});
        select({b});
        QTest::keyClick(list(), key, modifiers);
        EXPECT_TRUE(rows().isEmpty());
        EXPECT_TRUE(box.folders().isEmpty());
    }
}

TEST_F(FolderBoxKeys, CtrlASelectsAll) {
    // select({}) clears every selection first, so three selected items means Ctrl+A selected every
    // row.
    select({});
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list()->selectedItems().size(), 3);
}

TEST_F(FolderBoxKeys, NothingHappensWhileAltIsHeld) {
    select({a});
    QTest::keyClick(list(), Qt::Key_Delete, Qt::AltModifier);
    QTest::keyClick(list(), Qt::Key_Delete, Qt::AltModifier | Qt::ControlModifier);
    QTest::keyClick(list(), Qt::Key_Clear, Qt::AltModifier | Qt::KeypadModifier);
    // Counts chooser calls: Alt+Plus must not even ask for a folder.
    int asked = 0;
    box.setFolderChooser([&asked](QWidget*, const QString&, const QString&) {
        ++asked;
        return QString();
    });
    QTest::keyClick(list(), Qt::Key_Plus, Qt::AltModifier);
    EXPECT_EQ(rows(), (QStringList{a, b, c}));
    EXPECT_EQ(asked, 0);
}

TEST_F(FolderBoxKeys, PlusAsksForAFolderStartingAtTheLastNewOne) {
    const QString d = folder("d");
    const QString e = folder("e");
    QStringList captions;
    QStringList starts;
    QWidget* parent = nullptr;
    // Answers in turn: d, then an empty string (cancelled, nothing added), then e.
    QStringList answers{d, QString(), e};
    box.setFolderChooser([&](QWidget* p, const QString& caption, const QString& start) {
        parent = p;
        captions << caption;
        starts << start;
        return answers.takeFirst();
    });
    // Keypad Plus, Shift+Plus and ButtonAddFolder all ask the same chooser, with the box as parent
    // and the same caption.
    QTest::keyClick(list(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(rows(), (QStringList{a, b, c, d}));
    QTest::keyClick(list(), Qt::Key_Plus, Qt::ShiftModifier); // cancelled
    child<QToolButton>("ButtonAddFolder")->click();
    EXPECT_EQ(rows(), (QStringList{a, b, c, d, e}));
    EXPECT_EQ(parent, &box);
    EXPECT_EQ(captions, QStringList(3, "Add to folder list..."));
    // The first add (a, b, c) left a; then d became the start.
    EXPECT_EQ(starts, (QStringList{a, d, d}));
}

TEST_F(FolderBoxKeys, ButtonsRemoveClearAndPerform) {
    // ButtonClearItem removes only the selected b, ButtonPerform only emits performRequested once,
    // and ButtonClearList empties the list.
    QSignalSpy perform(&box, &TFolderBox::performRequested);
    select({b});
    child<QToolButton>("ButtonClearItem")->click();
    EXPECT_EQ(rows(), (QStringList{a, c}));
    child<QToolButton>("ButtonPerform")->click();
    EXPECT_EQ(perform.count(), 1);
    child<QToolButton>("ButtonClearList")->click();
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(FolderBoxKeys, PictureButtonsAreNamedByTheirHints) {
    // Each picture button is 32x32 with an icon and a tool tip. Its accessible name follows the
    // tip: changing the tip afterwards changes the name too.
    for (const char* name :
         {"ButtonPerform", "ButtonAddFolder", "ButtonClearItem", "ButtonClearList"}) {
        SCOPED_TRACE(name);
        auto* button = child<QToolButton>(name);
        EXPECT_EQ(button->size(), QSize(32, 32));
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_EQ(button->accessibleName(), button->toolTip());
        button->setToolTip(QStringLiteral("changed"));
        EXPECT_EQ(button->accessibleName(), QStringLiteral("changed"));
    }
}

} // namespace
