// SPDX-License-Identifier: GPL-3.0-or-later
// The drive dialog of a purge answered with the mouse and the keyboard, and
// the window's answers to the cache questions.
#include "components/CacheDialogs.h"
#include "components/FormRechooseDrive.h"
#include "test_support.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Datastore::VolumeAnswer;
using Drive = Datastore::Drives::Drive;

// Three mounted volumes with ids 1, 2 and 5, listed in this order. The table's key counts rely on
// it: one Down press gives id 1, two give id 2 and three give id 5. The last volume's empty label
// is what the dialog shows as "No Label".
std::vector<Drive> mounted() {
    return {volume(1, "/", "root"), volume(2, "/media/u/Photos", "Photos", "vfat"),
            volume(5, "/mnt/backup", "")};
}

// Finds the named child of type T. If it is missing, a non-fatal failure naming the control is
// recorded and null is returned to the caller as is.
template <class T = QPushButton>
T* control(QWidget& dialog, const char* name) {
    auto* found = dialog.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// T defaults to QPushButton, so this finds a push button by name and left-clicks its centre.
void click(QWidget& dialog, const char* name) {
    QTest::mouseClick(control(dialog, name), Qt::LeftButton);
}

// Gives the drive box focus and presses Down `steps` times. The cases expect the first press to
// move from no selection to row 0.
void chooseWithKeys(QWidget& dialog, int steps) {
    auto* drives = control<QComboBox>(dialog, "Drives");
    drives->setFocus();
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(drives, Qt::Key_Down);
    }
}

// The missing volume's text appears unchanged in bold. Row 2 shows the empty label as "No Label",
// and two spaces separate the name from the root in parentheses. Nothing starts chosen, so OK is
// disabled and the answer before any action is Cancel.
TEST(FormRechooseDrive, ShowsTheMissingVolumeAndTheMountedOnes) {
    TFormRechooseDrive dialog("1a2b|old disk", mounted());
    EXPECT_EQ(control<QLabel>(dialog, "LabelName")->text(), "1a2b|old disk");
    EXPECT_TRUE(control<QLabel>(dialog, "LabelName")->font().bold());
    const auto* drives = control<QComboBox>(dialog, "Drives");
    ASSERT_EQ(drives->count(), 3);
    EXPECT_EQ(drives->itemText(1), "Photos  (/media/u/Photos)");
    EXPECT_EQ(drives->itemText(2), "No Label  (/mnt/backup)");
    EXPECT_EQ(drives->currentIndex(), -1);
    EXPECT_EQ(drives->view()->sizeHintForRow(0), TFormRechooseDrive::ItemHeight);
    EXPECT_FALSE(control(dialog, "ButtonOk")->isEnabled()) << "nothing chosen yet";
    EXPECT_EQ(dialog.answer(), VolumeAnswer::Cancel);
}

// Each case gets a fresh dialog and checks three things: the answer, the chosen drive's id and
// whether the dialog closed.
TEST(FormRechooseDrive, FourAnswers) {
    const struct {
        const char* name;
        std::function<void(QWidget&)> act;
        VolumeAnswer answer;
        std::int64_t chosenId; // -1: none
        // Only the disabled-OK case leaves the dialog open; every other case expects it to close.
        bool closes = true;
    } cases[] = {
        {"choose with keys, OK with the mouse",
         [](QWidget& d) {
             // Two Down presses land on row 1, the volume with id 2.
             chooseWithKeys(d, 2);
             click(d, "ButtonOk");
         },
         VolumeAnswer::Ok, 2},
        {"choose with keys, Enter",
         [](QWidget& d) {
             // Three presses land on row 2 (id 5), and Return in the combo box accepts the dialog
             // as OK.
             chooseWithKeys(d, 3);
             QTest::keyClick(control<QComboBox>(d, "Drives"), Qt::Key_Return);
         },
         VolumeAnswer::Ok, 5},
        {"OK disabled without a choice", [](QWidget& d) { click(d, "ButtonOk"); },
         VolumeAnswer::Cancel, -1, false},
        {"Delete", [](QWidget& d) { click(d, "ButtonDelete"); }, VolumeAnswer::Delete, -1},
        {"Skip after choosing",
         [](QWidget& d) {
             // Choosing a row and then pressing Skip still reports no drive: chosen() is empty for
             // every answer but Ok.
             chooseWithKeys(d, 1);
             click(d, "ButtonSkip");
         },
         VolumeAnswer::Skip, -1},
        {"Cancel", [](QWidget& d) { click(d, "ButtonCancel"); }, VolumeAnswer::Cancel, -1},
        {"Escape", [](QWidget& d) { QTest::keyClick(&d, Qt::Key_Escape); }, VolumeAnswer::Cancel,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormRechooseDrive dialog("1a2b|old disk", mounted());
        // open() shows the dialog without blocking, so the case can act on it; exec() would wait
        // for a person.
        dialog.open();
        dialog.activateWindow();
        // Escape and Return need the dialog to be the active window. A failure here ends the whole
        // test, not only this case.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << "keys go to the active window";
        c.act(dialog);
        EXPECT_EQ(dialog.answer(), c.answer);
        const std::optional<Drive> chosen = dialog.chosen();
        // -1 stands for an empty chosen(), matching the table's chosenId column.
        EXPECT_EQ(chosen ? chosen->id : -1, c.chosenId);
        EXPECT_EQ(dialog.isVisible(), !c.closes);
    }
}

// OK follows the current index even on a dialog never shown: index 0 enables it, -1 disables it
// again.
TEST(FormRechooseDrive, OkFollowsTheSelection) {
    TFormRechooseDrive dialog("k", mounted());
    auto* drives = control<QComboBox>(dialog, "Drives");
    drives->setCurrentIndex(0);
    EXPECT_TRUE(control(dialog, "ButtonOk")->isEnabled());
    drives->setCurrentIndex(-1);
    EXPECT_FALSE(control(dialog, "ButtonOk")->isEnabled());
}

// Runs a dialog without waiting for a person: opens it and acts on it.
Components::DialogRunner acting(std::function<void(QDialog&)> act) {
    // Stands in for waiting on a person: it opens the dialog, lets `act` click or type, then
    // returns the dialog's result code.
    return [act = std::move(act)](QDialog& dialog) {
        dialog.open();
        act(dialog);
        return dialog.result();
    };
}

// The prepare callback runs before the runner acts and records the title. Row 1 is id 2 at
// /media/u/Photos, which Ok copies into `chosen`.
TEST(DialogCacheHost, ChooseVolumeAnswersFromTheDialog) {
    QWidget window;
    QStringList prepared;
    DialogCacheHost host(
        &window, [&](TFormRechooseDrive& dialog) { prepared << dialog.windowTitle(); },
        acting([](QDialog& dialog) {
            control<QComboBox>(dialog, "Drives")->setCurrentIndex(1);
            click(dialog, "ButtonOk");
        }));
    Drive chosen;
    EXPECT_EQ(host.chooseVolume("1a2b|old disk", mounted(), chosen), VolumeAnswer::Ok);
    EXPECT_EQ(chosen.id, 2);
    EXPECT_EQ(chosen.root, "/media/u/Photos");
    EXPECT_EQ(prepared, QStringList({"Choose Drive for Volume"}));
    // After chooseVolume returns, no TFormRechooseDrive remains among the window's children.
    EXPECT_TRUE(window.findChildren<TFormRechooseDrive*>().isEmpty()) << "the dialog is gone";

    // {} as the prepare callback: the host asks without any preparation.
    DialogCacheHost skipping(&window, {},
                             acting([](QDialog& dialog) { click(dialog, "ButtonSkip"); }));
    // On Skip the out parameter keeps what it held, so id 9 survives.
    Drive untouched = volume(9, "/x", "x");
    EXPECT_EQ(skipping.chooseVolume("k", mounted(), untouched), VolumeAnswer::Skip);
    EXPECT_EQ(untouched.id, 9);
}

// Each case records the box's title and text and checks that No is the default before answering.
// Only an explicit Yes gives true; Enter takes the default No.
TEST(DialogCacheHost, DeleteCacheQuestionDefaultsToNo) {
    const struct {
        const char* name;
        std::function<void(QDialog&)> act;
        bool yes;
    } cases[] = {
        {"Yes",
         [](QDialog& d) {
             // confirmDeleteCache hands the runner a QMessageBox, which the downcast takes as
             // given.
             auto& box = static_cast<QMessageBox&>(d);
             QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
         },
         true},
        {"No",
         [](QDialog& d) {
             auto& box = static_cast<QMessageBox&>(d);
             QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
         },
         false},
        {"Enter takes the default", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, false},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"closed unanswered", [](QDialog& d) { d.close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        // With a null window the question is asked without a parent widget.
        DialogCacheHost host(nullptr, {}, acting([&](QDialog& d) {
                                 auto& box = static_cast<QMessageBox&>(d);
                                 shown = box.windowTitle() + "|" + box.text();
                                 EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
                                 c.act(d);
                             }));
        // Title and text reach the box unchanged; they are joined with "|" only for this
        // comparison.
        EXPECT_EQ(host.confirmDeleteCache("Confirm...", "Delete?"), c.yes);
        EXPECT_EQ(shown, "Confirm...|Delete?");
    }
}

} // namespace
