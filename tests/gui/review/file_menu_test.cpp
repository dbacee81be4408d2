// SPDX-License-Identifier: GPL-3.0-or-later
// The file menu of our own: its entries, and moving to the trash that asks
// first, takes exactly the chosen file and reports what the trash refuses.
#include "home_environment.h"

#include "review/FilePopupMenu.h"
#include <optional>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers the menu's questions and writes down what it was told.
class RecordingHost : public FileMenuHost {
public:
    // This is what confirmTrash returns. A test sets it to false to play a person who says no.
    bool answer = true;
    // The paths the menu asked about, in order.
    QStringList asked;
    QStringList failed;
    // These stay in step with failed, one reason for each reported path.
    QStringList reasons;

    bool confirmTrash(const QString& path) override {
        asked.append(path);
        return answer;
    }
    void reportFailure(const QString& path, const QString& reason) override {
        failed.append(path);
        reasons.append(reason);
    }
};

// A home with a trash of its own, so that no test touches the person's trash.
class FileMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        // The home, its data folder and the pictures all lie inside the temporary folder, so they
        // are removed with it.
        home_ = temp_.path() + "/home";
        dataHome_ = home_ + "/.local/share";
        pics_ = home_ + "/pics";
        ASSERT_TRUE(QDir().mkpath(dataHome_));
        ASSERT_TRUE(QDir().mkpath(pics_));
        homeEnvironment_.emplace(home_, dataHome_);
        // If the environment change did not reach Qt's data location, the trash would be outside
        // the temporary folder. The fixture stops here before any test moves a file.
        ASSERT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                        .startsWith(temp_.path()));
    }

    // The environment is ended here, before the fixture's members are destroyed, and so before
    // temp_ removes the folders.
    void TearDown() override { homeEnvironment_.reset(); }

    QString makeFile(const QString& name) const {
        const QString path = pics_ + "/" + name;
        QFile file(path);
        // EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions returning void.
        // The QFile closes when it goes out of scope, before the path is used.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // A file with some content, so the trash has real data to move.
        file.write("picture");
        return path;
    }

    QStringList trashed() const {
        // These are the names in the trash's files folder under the test's data home, as the
        // freedesktop trash lays it out.
        return QDir(dataHome_ + "/Trash/files").entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // The entry is looked up by object name among the menu's children, and is null if the menu has
    // no such entry.
    static QAction* entry(const QMenu& menu, const char* name) {
        return menu.findChild<QAction*>(QString::fromLatin1(name));
    }

    QTemporaryDir temp_;
    QString home_;
    QString dataHome_;
    QString pics_;
    std::optional<HomeEnvironment> homeEnvironment_;
};

} // namespace

TEST_F(FileMenuTest, TheEntriesInOrderWithOpenWithOnlyWhenAProgramIsSet) {
    RecordingHost host;
    TFilePopupMenu files(host);
    const QString path = makeFile("a.jpg");
    const auto names = [](const QMenu& menu) {
        QStringList result;
        for (const QAction* action : menu.actions()) {
            result.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
        }
        return result;
    };
    {
        QMenu menu;
        files.populate(menu, {path});
        EXPECT_EQ(names(menu), QStringList({"FileOpen", "FileOpenFolder", "-", "FileCopyPath", "-",
                                            "FileTrash"}));
    }
    {
        // Once a program is set, the menu gains an entry right after FileOpen whose caption names
        // the program.
        files.setAlternateProgram("/usr/bin/gimp");
        QMenu menu;
        files.populate(menu, {path});
        EXPECT_EQ(names(menu), QStringList({"FileOpen", "FileOpenWith", "FileOpenFolder", "-",
                                            "FileCopyPath", "-", "FileTrash"}));
        EXPECT_TRUE(entry(menu, "FileOpenWith")->text().contains("gimp"));
    }
    {
        QMenu menu;
        // An empty path gives an empty menu, not entries that act on nothing.
        files.populate(menu, {QString()});
        EXPECT_TRUE(menu.isEmpty());
    }
}

TEST_F(FileMenuTest, CopyPathPutsTheAbsolutePathOnTheClipboard) {
    RecordingHost host;
    TFilePopupMenu files(host);
    // Quotes and a non-ASCII letter must reach the clipboard unchanged.
    const QString path = makeFile("holiday \"2009\" ü.jpg");
    QMenu menu;
    files.populate(menu, {path});
    entry(menu, "FileCopyPath")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
}

TEST_F(FileMenuTest, MoveToTrashTakesExactlyThatFileAfterAsking) {
    RecordingHost host;
    TFilePopupMenu files(host);
    QSignalSpy gone(&files, &TFilePopupMenu::fileTrashed);
    const QString chosen = makeFile("holiday 1.jpg");
    // A neighbour with a similar name, to show that only the chosen file moves.
    const QString other = makeFile("holiday 2.jpg");

    QMenu menu;
    files.populate(menu, {chosen});
    entry(menu, "FileTrash")->trigger();

    // The person is asked exactly once, about the chosen file only.
    EXPECT_EQ(host.asked, QStringList{chosen});
    // On failure the message prints the reasons the trash gave.
    EXPECT_TRUE(host.failed.isEmpty()) << host.reasons.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_TRUE(QFile::exists(other));
    // The file keeps its own name inside the trash.
    EXPECT_EQ(trashed(), QStringList{"holiday 1.jpg"});
    ASSERT_EQ(gone.count(), 1);
    EXPECT_EQ(gone.at(0).at(0).toString(), chosen);
}

TEST_F(FileMenuTest, ANoLeavesTheFileAndATrashRefusalIsReported) {
    RecordingHost host;
    TFilePopupMenu files(host);
    QSignalSpy gone(&files, &TFilePopupMenu::fileTrashed);

    // The person says no: nothing moves, nothing is reported.
    const QString kept = makeFile("keep.jpg");
    host.answer = false;
    // After a no, moveToTrash returns false and neither moves nor reports anything.
    EXPECT_FALSE(files.moveToTrash(kept));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(host.failed.isEmpty());

    // The trash refuses a file that is not there: the refusal is reported.
    host.answer = true;
    const QString missing = pics_ + "/missing.jpg";
    // A missing file is asked about and then reported once, with a reason that is not empty. The
    // signal does not fire and the trash stays empty.
    EXPECT_FALSE(files.moveToTrash(missing));
    EXPECT_EQ(host.failed, QStringList{missing});
    ASSERT_EQ(host.reasons.size(), 1);
    EXPECT_FALSE(host.reasons.first().isEmpty());
    EXPECT_EQ(gone.count(), 0);
    EXPECT_TRUE(trashed().isEmpty());
}
