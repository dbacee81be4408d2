// SPDX-License-Identifier: GPL-3.0-or-later
// The new-files-only date: offered from the stamp of the only listed folder
// in a real cache, chosen with the calendar, ticked through its label.
#include "folder_box_support.h"

#include "cache/DatastoreDB.h"
#include "cache/Drives.h"
#include "cache/Store.h"
#include "defines/FileTime.h"
#include "folders/NewOnlyDate.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The label's prompt while no date is offered, in English.
const QString chooseDateFirst = QStringLiteral("Choose Date first... -->");

// "Only new files\n(since <short date>)" written out here, not through the
// code under test.
QString sinceText(QDate date) {
    // Uses the system locale's short date, so the expectation follows the machine the test runs
    // on.
    return QStringLiteral("Only new files\n(since %1)")
        .arg(QLocale::system().toString(date, QLocale::ShortFormat));
}

std::int64_t localMidnight(QDate date) {
    // Takes the local midnight of a day through Unix milliseconds into a file time; this is what
    // the box should report for a chosen day.
    return fileTimeOfUnixMs(QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch());
}

class NewOnly : public FolderBoxTest {
protected:
    void SetUp() override {
        FolderBoxTest::SetUp();
        // Each test gets a fresh cache file in the fixture's temporary directory, with a store
        // opened on it.
        const QString cacheFile = temp.path() + "/cache.db";
        ASSERT_NO_THROW(Datastore::initializeCache(cacheFile));
        store = std::make_unique<Datastore::Store>(drives, cacheFile);
        searched = folder("searched");
        fresh = folder("fresh");
        // Only searched is stamped; fresh stays unstamped, which gives the tests a folder with
        // nothing to offer.
        Datastore::Updator(store->shared()).stampFolders({searched});
        store->clearPathCache();
        stamp = store->folderTime(searched);
        // A zero stamp would leave the tests below with no date to offer.
        ASSERT_NE(stamp, 0);
        box.setStore(store.get());
    }

    QCheckBox* check() { return child<QCheckBox>("CheckNewOnly"); }
    QLabel* label() { return child<QLabel>("LabelNewOnly"); }
    QCalendarWidget* calendar() { return child<QCalendarWidget>("Calendar"); }
    QToolButton* dateButton() { return child<QToolButton>("ButtonNewOnlyDate"); }

    // The reset state: check box disabled and unticked, prompt text shown, and a new-only date of
    // 0.
    void expectReset() {
        EXPECT_FALSE(check()->isEnabled());
        EXPECT_FALSE(check()->isChecked());
        EXPECT_EQ(label()->text(), chooseDateFirst);
        EXPECT_EQ(box.newOnlyDate(), 0);
    }

    Datastore::Drives drives;
    std::unique_ptr<Datastore::Store> store;
    QString searched;
    QString fresh;
    std::int64_t stamp = 0;
};

TEST_F(NewOnly, TheOnlyFolderOffersItsStamp) {
    expectReset();
    box.addFolders({searched});
    EXPECT_TRUE(check()->isEnabled());
    EXPECT_FALSE(check()->isChecked());
    EXPECT_EQ(label()->text(), sinceText(Folders::localDateOfFileTime(stamp)));
    EXPECT_EQ(box.newOnlyDate(), 0) << "offered, not yet ticked";

    // A click on the label toggles the enabled check box; once ticked, the reported date is the
    // folder's stamp itself, not its local midnight.
    QTest::mouseClick(label(), Qt::LeftButton);
    EXPECT_TRUE(check()->isChecked());
    EXPECT_EQ(box.newOnlyDate(), stamp);
    QTest::mouseClick(label(), Qt::LeftButton);
    EXPECT_FALSE(check()->isChecked());

    // A second folder: no single stamp to offer.
    check()->setChecked(true);
    // The box was ticked before the second folder arrived, so the reset is seen to untick it as
    // well.
    box.addFolders({fresh});
    expectReset();

    // Back to the searched folder alone.
    select({fresh});
    // Delete removes the selected folder fresh, leaving searched alone, so its stamp is offered
    // again.
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_TRUE(check()->isEnabled());

    // Removing the only folder resets.
    select({searched});
    QTest::keyClick(list(), Qt::Key_Delete);
    expectReset();
}

// A folder without a stamp and a stamped folder with no store set both leave nothing to offer.
TEST_F(NewOnly, AFolderNeverSearchedOrNoStoreLeavesItReset) {
    box.addFolders({fresh});
    expectReset();
    QTest::mouseClick(label(), Qt::LeftButton);
    EXPECT_FALSE(check()->isChecked()) << "the label toggles only an enabled box";

    box.clearFolders();
    box.setStore(nullptr);
    box.addFolders({searched});
    expectReset();
}

// The button opens the calendar, limited to today; a second click closes it and takes the selected
// day, which starts at today.
TEST_F(NewOnly, TheDateButtonTwiceTakesToday) {
    EXPECT_TRUE(calendar()->isHidden());
    dateButton()->click();
    EXPECT_TRUE(calendar()->isVisible());
    EXPECT_EQ(calendar()->maximumDate(), QDate::currentDate());
    const QDate today = calendar()->selectedDate();
    dateButton()->click();
    EXPECT_TRUE(calendar()->isHidden());
    EXPECT_EQ(today, QDate::currentDate());
    EXPECT_TRUE(check()->isEnabled());
    EXPECT_EQ(label()->text(), sinceText(today));
    check()->setChecked(true);
    // A chosen day counts from its local midnight, unlike a stamp offered by a folder.
    EXPECT_EQ(box.newOnlyDate(), localMidnight(today));
}

TEST_F(NewOnly, TheChosenDayCountsFromItsLocalMidnight) {
    const QDate day(2020, 3, 15);
    dateButton()->click();
    calendar()->setSelectedDate(day);
    // closeCalendar takes the selected day, just as a second button click does.
    box.closeCalendar();
    EXPECT_TRUE(calendar()->isHidden());
    check()->setChecked(true);
    EXPECT_EQ(box.newOnlyDate(), localMidnight(day));
    EXPECT_EQ(label()->text(), sinceText(day));

    // Closed already: nothing changes.
    box.closeCalendar();
    EXPECT_EQ(box.newOnlyDate(), localMidnight(day));

    box.resetNewOnly();
    expectReset();
}

} // namespace
