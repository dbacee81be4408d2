// SPDX-License-Identifier: GPL-3.0-or-later
// A whole search from the Perform button, and the cache's commands, on real
// files with a real cache.
#include "LogBook.h"
#include "StatusBar.h"
#include "test_support.h"

#include "Threads/Abort.h"
#include "compare/CompareReview.h"
#include "folders/TFolderBox.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

namespace {

using MainTest::WindowTest;

// The same photograph copied twice gives the identical pair that each search here expects to find.
QString photo() {
    return QStringLiteral(DORVANE_TEST_DATA "/photo-aqua.jpg");
}

class WindowSearch : public WindowTest {
protected:
    // Joined with newlines so one contains() or count() covers every line logged so far, across
    // repeated searches.
    QString log() const { return window->logBook().lines().join(u'\n'); }

    // Each group's compare window is noted ("first | candidate") and closed
    // the way the desktop closes it, which declares nothing.
    void closeEachReview() {
        // Set after open(), since the hook belongs to the current window's review; a later call
        // replaces the earlier hook.
        window->compareReview().onWindow = [this](TFormCompareImages& review) {
            // Closing waits for the review's own modal loop, so it runs only once the review is
            // actually running modally.
            MainTest::whenModal(review, [this, &review] {
                // The two group box titles give the file names, e.g. "a.jpg | b.jpg".
                reviewed << review.findChild<QGroupBox*>("GroupFile1")->title() +
                                QStringLiteral(" | ") +
                                review.findChild<QGroupBox*>("GroupFile2")->title();
                // close() picks neither file, so the review records no decision and the pair is
                // still there for the next search.
                review.close();
            });
        };
    }

    QStringList reviewed;
};

TEST_F(WindowSearch, PerformFindsTwoCopiesOfAPhoto) {
    const QString pictures = folder(QStringLiteral("pictures"));
    ASSERT_TRUE(QFile::copy(photo(), pictures + QStringLiteral("/a.jpg")));
    ASSERT_TRUE(QFile::copy(photo(), pictures + QStringLiteral("/b.jpg")));
    // With autoload on, the pictures folder is in the folder list as soon as the window opens, as
    // the assertion below checks.
    writeSettings(
        QStringLiteral("[config]\nlistautoload=1\nlistautoloadlist=%1\n").arg(pictures).toUtf8());
    TFormMain& window = open();
    window.show();
    closeEachReview();
    ASSERT_EQ(window.folderBox().folders(), QStringList{pictures});

    // The click returns once the search has ended; the window stayed live.
    QTest::mouseClick(child<QWidget>("ButtonPerform"), Qt::LeftButton);
    // Delivers whatever the end of the search queued before the state is checked.
    QCoreApplication::processEvents();

    EXPECT_TRUE(dialogs.of(QStringLiteral("error")).isEmpty())
        << dialogs.of(QStringLiteral("error")).join(u'\n').toStdString();
    // Exactly one information box, recorded as caption|text with the window title as caption.
    EXPECT_EQ(dialogs.of(QStringLiteral("information")),
              QStringList{window.windowTitle() + QStringLiteral("|Comparision finished!")});
    const QString lines = log();
    EXPECT_TRUE(lines.contains(QStringLiteral("] Processing a list of 2 files.")))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("] 1 similar image pairs shown...")))
        << lines.toStdString();
    // The group came up in the compare window: one copy, then the other.
    ASSERT_EQ(reviewed.size(), 1);
    // Either order is accepted, since the test does not fix which copy comes first.
    EXPECT_TRUE(reviewed.front() == QStringLiteral("a.jpg | b.jpg") ||
                reviewed.front() == QStringLiteral("b.jpg | a.jpg"))
        << reviewed.front().toStdString();
    EXPECT_FALSE(window.busy());
    EXPECT_FALSE(child<QWidget>("ButtonAbort")->isVisible());
    EXPECT_EQ(child<TStatusBar>("Status")->panelText(0), QStringLiteral("Comparision finished!"));
    EXPECT_TRUE(child<QWidget>("ButtonPerform")->isEnabled());
    // The review recorded no decision: the same search shows the pair again.
    dialogs.shown.clear();
    QTest::mouseClick(child<QWidget>("ButtonPerform"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The log keeps both runs, so the line now appears twice, and the hook has seen a second
    // review.
    EXPECT_EQ(log().count(QStringLiteral("] 1 similar image pairs shown...")), 2);
    EXPECT_EQ(reviewed.size(), 2);
}

TEST_F(WindowSearch, FilesDroppedOnThePreferencesAreSearchedWhenIdle) {
    const QString pictures = folder(QStringLiteral("dropped"));
    ASSERT_TRUE(QFile::copy(photo(), pictures + QStringLiteral("/a.jpg")));
    ASSERT_TRUE(QFile::copy(photo(), pictures + QStringLiteral("/b.jpg")));
    TFormMain& window = open();
    window.show();
    closeEachReview();
    QWidget* prefs = child<QWidget>("Prefs");
    // Returns false without sending a drop when the enter event is refused, since the desktop
    // sends no drop then.
    auto drop = [prefs, &pictures] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(pictures + QStringLiteral("/a.jpg")),
                      QUrl::fromLocalFile(pictures + QStringLiteral("/b.jpg"))});
        // As the desktop does it: the drop goes where the drag was taken.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(prefs, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(prefs, &event);
        QCoreApplication::processEvents();
        // True only if the preferences widget took the files.
        return event.isAccepted();
    };

    // A non-empty busy text makes the window busy; a drop then must be refused and start no
    // search.
    window.setBusyText(QStringLiteral("Working"));
    EXPECT_FALSE(drop());
    EXPECT_FALSE(log().contains(QStringLiteral("Processing a list")));
    // An empty busy text makes the window idle again.
    window.setBusyText(QString());

    EXPECT_TRUE(drop());
    // Another round of events, for a search the drop may have queued.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log().contains(QStringLiteral("] Processing a list of 2 files.")));
    EXPECT_TRUE(log().contains(QStringLiteral("] 1 similar image pairs shown...")));
    EXPECT_EQ(reviewed.size(), 1);
    // The folder list had no part in it.
    EXPECT_TRUE(window.folderBox().folders().isEmpty());
}

TEST_F(WindowSearch, ClosingAsksARunningSearchToStop) {
    TFormMain& window = open();
    window.show();
    // Cleared first so only the close can set it.
    abortRequested = false;
    window.close();
    EXPECT_TRUE(abortRequested);
}

TEST_F(WindowSearch, DeleteCacheAsksFirstAndStartsAgain) {
    open();
    // The cache file exists as soon as the window is open.
    const QString cache = data.filePath(QStringLiteral("Cache.db"));
    ASSERT_TRUE(QFileInfo::exists(cache));

    // The queue answers No to the first question; with an empty queue the scripted dialogs answer
    // Yes.
    dialogs.answers = {false};
    child<QAction>("MIDeleteCache")->trigger();
    EXPECT_EQ(dialogs.of(QStringLiteral("question")).size(), 1);
    EXPECT_TRUE(
        dialogs.of(QStringLiteral("question"))
            .front()
            .startsWith(QStringLiteral("Confirm...|Would you like to delete the whole Cache?")));
    // The trailing |No records that the question was asked with No as its default.
    EXPECT_TRUE(dialogs.of(QStringLiteral("question")).front().endsWith(QStringLiteral("|No")));
    EXPECT_FALSE(log().contains(QStringLiteral("Cache deleted!")));

    dialogs.answers = {true};
    child<QAction>("MIDeleteCache")->trigger();
    EXPECT_TRUE(dialogs.of(QStringLiteral("error")).isEmpty())
        << dialogs.of(QStringLiteral("error")).join(u'\n').toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("] Cache deleted!")));
    // The file exists again after the delete, so a new cache was made for the next search.
    EXPECT_TRUE(QFileInfo::exists(cache));

    // The window searches on the new cache.
    const QString pictures = folder(QStringLiteral("again"));
    ASSERT_TRUE(QFile::copy(photo(), pictures + QStringLiteral("/a.jpg")));
    // Called directly instead of through the button and the folder dialog.
    window->addFolders({pictures});
    window->performSearch();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log().contains(QStringLiteral("] Processing a list of 1 files.")));
}

TEST_F(WindowSearch, PurgeRunsBusyAndEndsIdle) {
    open();
    child<QAction>("MIPurge")->trigger();
    EXPECT_TRUE(dialogs.of(QStringLiteral("error")).isEmpty())
        << dialogs.of(QStringLiteral("error")).join(u'\n').toStdString();
    // Events are processed before the log is read, for lines the purge queued.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log().contains(QStringLiteral("] Purge: Enumerating Cache...")));
    EXPECT_TRUE(log().contains(QStringLiteral("items in total... Done!")));
    EXPECT_FALSE(window->busy());
    EXPECT_FALSE(child<QWidget>("ButtonAbort")->isVisible());
}

} // namespace
