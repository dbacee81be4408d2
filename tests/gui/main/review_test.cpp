// SPDX-License-Identifier: GPL-3.0-or-later
// The main window reviews the result groups of a real search in the compare
// window: each group's window is driven by its keys, and afterwards the
// folder, the trash, the cache's not-a-match table and the log book show what
// the person decided. Files go to a trash of the test's own.
#include "LogBook.h"
#include "home_environment.h"
#include "test_support.h"

#include "cache/DatastoreDB.h"
#include "cache/SQLite.h"
#include "compare/CompareReview.h"
#include "compare/TFormCompareImages.h"
#include "components/TaskbarList.h"
#include "folders/TFolderBox.h"

#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

using MainTest::WindowTest;

class ReviewInWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(home.isValid());
        dataHome = home.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(dataHome));
        homeEnvironment.emplace(home.path(), dataHome);
        pictures = folder(QStringLiteral("pictures"));
        // Only what the application object catches during this test counts.
        MainTest::reportedFailures().clear();
    }
    void TearDown() override {
        WindowTest::TearDown();
        homeEnvironment.reset();
    }

    // A copy of a picture of the test data.
    void copy(const char* source, const QString& name) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(DORVANE_TEST_DATA "/") + QLatin1String(source),
                                pictures + u'/' + name));
    }
    // The picture saved anew: scaled by `scale`, at JPEG quality `quality`.
    void variant(const char* source, const QString& name, double scale, int quality) {
        QImage image(QStringLiteral(DORVANE_TEST_DATA "/") + QLatin1String(source));
        ASSERT_FALSE(image.isNull());
        if (scale != 1.0) {
            image =
                image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        ASSERT_TRUE(image.save(pictures + u'/' + name, "JPEG", quality));
    }

    // The folder searched at start, one thread (one order of groups), and the
    // deletion rules "Smaller File" first, then "None".
    void settingsWith(const QString& config = QString(), const QString& tweaks = QString()) {
        writeSettings(QStringLiteral("[config]\nlistautoload=1\nlistautoloadlist=%1\n"
                                     "saoorder=1,0,2,3,4,5,6,7,8\n%2"
                                     "[tweaks]\nnumthreads=1\n%3")
                          .arg(pictures, config, tweaks)
                          .toUtf8());
    }

    // Each group's window is handed to `act` once its modal loop runs, with
    // the names of its two files. A window that act leaves open is closed, so
    // that a failing test does not hang.
    void reviewEachGroup(
        std::function<void(TFormCompareImages&, const QString& first, const QString& candidate)>
            act) {
        window->compareReview().onWindow = [this, act](TFormCompareImages& review) {
            MainTest::whenModal(review, [this, act, &review] {
                const QString first = review.findChild<QGroupBox*>("GroupFile1")->title();
                const QString candidate = review.findChild<QGroupBox*>("GroupFile2")->title();
                shown << first + QStringLiteral(" | ") + candidate;
                taskbarWhileShown << window->taskbar().state();
                act(review, first, candidate);
                if (review.isVisible()) {
                    ADD_FAILURE() << "still open: " << first.toStdString() << " | "
                                  << candidate.toStdString();
                    review.close();
                }
            });
        };
    }

    QStringList trashed() const {
        return QDir(dataHome + QStringLiteral("/Trash/files")).entryList(QDir::Files, QDir::Name);
    }
    QStringList remaining() const { return QDir(pictures).entryList(QDir::Files, QDir::Name); }
    QString log() const { return window->logBook().lines().join(u'\n'); }

    // The pairs of the cache's not-a-match table, each as "a + b" with the
    // names in order, sorted.
    QStringList notMatches() const {
        Datastore::DB db(data.filePath(Datastore::CacheFileName));
        SQLite::Stmt pairs(db, "SELECT a.file, b.file FROM n JOIN m AS a ON a.id = n.mid "
                               "JOIN m AS b ON b.id = n.nid");
        QStringList result;
        while (pairs.step()) {
            QStringList names{pairs.column(0).asString(), pairs.column(1).asString()};
            names.sort();
            result << names.join(QStringLiteral(" + "));
        }
        result.sort();
        return result;
    }

    static QString pair(const QString& first, const QString& candidate) {
        return first + QStringLiteral(" | ") + candidate;
    }

    QTemporaryDir home;
    QString dataHome;
    std::optional<HomeEnvironment> homeEnvironment;
    QString pictures;
    QStringList shown;
    QList<TaskbarList::State> taskbarWhileShown;
};

TEST_F(ReviewInWindow, EachGroupIsDecidedByKeysAndTheDecisionsLast) {
    // A series of two shots, a resized copy, a byte-identical copy, and a
    // picture saved anew at another quality.
    copy("photo-aqua.jpg", QStringLiteral("IMG_0001.jpg"));
    variant("photo-aqua.jpg", QStringLiteral("IMG_0002.jpg"), 1.0, 60);
    copy("photo-garden.jpg", QStringLiteral("garden.jpg"));
    variant("photo-garden.jpg", QStringLiteral("garden-small.jpg"), 0.5, 90);
    copy("photo-yellow-flower.jpg", QStringLiteral("flower.jpg"));
    copy("photo-yellow-flower.jpg", QStringLiteral("flower-copy.jpg"));
    copy("photo-lady-bird.jpg", QStringLiteral("ladybird.jpg"));
    variant("photo-lady-bird.jpg", QStringLiteral("ladybird-saved.jpg"), 1.0, 70);
    settingsWith();
    TFormMain& form = open();
    form.show();
    ASSERT_EQ(form.folderBox().folders(), QStringList{pictures});

    QString flowerDeleted;
    reviewEachGroup(
        [&](TFormCompareImages& review, const QString& first, const QString& candidate) {
            const auto has = [&](const char* name) {
                return first == QLatin1String(name) || candidate == QLatin1String(name);
            };
            if (has("IMG_0001.jpg")) {
                // The candidate is of the first file's series: step over it.
                QTest::keyClick(&review, Qt::Key_F);
                EXPECT_EQ(review.result(), ReviewResult::FastStep);
            } else if (has("garden.jpg")) {
                // The rule "Smaller File" picks the resized copy.
                auto* sao = review.findChild<QPushButton*>("ButtonSAO");
                ASSERT_NE(sao, nullptr);
                EXPECT_TRUE(QTest::qWaitFor([sao] { return sao->isEnabled(); }));
                QTest::keyClick(&review, Qt::Key_S);
            } else if (has("flower.jpg")) {
                flowerDeleted = candidate;
                QTest::keyClick(&review, Qt::Key_2);
            } else if (has("ladybird.jpg")) {
                QTest::keyClick(&review, Qt::Key_N);
            } else {
                ADD_FAILURE() << "unexpected group " << first.toStdString() << " | "
                              << candidate.toStdString();
                QTest::keyClick(&review, Qt::Key_N);
            }
        });
    form.performSearch();
    QCoreApplication::processEvents();

    EXPECT_TRUE(dialogs.of(QStringLiteral("error")).isEmpty())
        << dialogs.of(QStringLiteral("error")).join(u'\n').toStdString();
    EXPECT_TRUE(MainTest::reportedFailures().isEmpty())
        << MainTest::reportedFailures().join(u'\n').toStdString();
    ASSERT_EQ(shown.size(), 4) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(flowerDeleted == QStringLiteral("flower.jpg") ||
                flowerDeleted == QStringLiteral("flower-copy.jpg"));
    // The task bar shows the search as paused while a window is up, and the
    // search's own state after.
    EXPECT_EQ(taskbarWhileShown, QList<TaskbarList::State>(4, TaskbarList::State::Paused));
    EXPECT_EQ(form.taskbar().state(), TaskbarList::State::NoProgress);

    QStringList deleted{QStringLiteral("garden-small.jpg"), flowerDeleted};
    deleted.sort();
    EXPECT_EQ(trashed(), deleted);
    QStringList kept{QStringLiteral("IMG_0001.jpg"),      QStringLiteral("IMG_0002.jpg"),
                     QStringLiteral("garden.jpg"),        QStringLiteral("flower.jpg"),
                     QStringLiteral("flower-copy.jpg"),   QStringLiteral("ladybird.jpg"),
                     QStringLiteral("ladybird-saved.jpg")};
    kept.removeAll(flowerDeleted);
    kept.sort();
    EXPECT_EQ(remaining(), kept);

    // Passed with N, and stepped over with F: never similar again.
    EXPECT_EQ(notMatches(), (QStringList{QStringLiteral("IMG_0001.jpg + IMG_0002.jpg"),
                                         QStringLiteral("ladybird-saved.jpg + ladybird.jpg")}));

    const QString lines = log();
    for (const QString& name : deleted) {
        EXPECT_TRUE(lines.contains(QStringLiteral("] Deleted File \"%1/%2\"").arg(pictures, name)))
            << name.toStdString() << '\n'
            << lines.toStdString();
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("] 4 similar image pairs shown...")))
        << lines.toStdString();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("] 2 files deleted, 0 files auto-deleted, 0 files swapped.")))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("] 0 files skipped because of Not-A-Match database")))
        << lines.toStdString();

    // The same search again: the declared pairs are skipped, the rest is gone.
    shown.clear();
    window->logBook().clear();
    form.performSearch();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("] 0 similar image pairs shown...")))
        << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("] 2 files skipped because of Not-A-Match database")))
        << log().toStdString();
    EXPECT_EQ(remaining(), kept);
}

// The search's "auto-delete" box and the setting "saolevel" reach the
// window: a pair of copies (difference 0) goes before any window shows only
// when the box is ticked and the level lies above 0.
TEST_F(ReviewInWindow, TheAutoDeletePassFollowsTheBoxAndTheLevel) {
    struct Case {
        const char* folder;
        bool autoDelete;
        int level;
        bool deleted;
    };
    const Case cases[] = {
        {"ticked", true, 6, true},
        {"level0", true, 0, false},
        {"unticked", false, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        close(); // it saves its settings, which would overwrite these
        pictures = folder(QLatin1String(c.folder));
        copy("photo-yellow-flower.jpg", QStringLiteral("flower.jpg"));
        copy("photo-yellow-flower.jpg", QStringLiteral("flower-copy.jpg"));
        const QStringList trashBefore = trashed();
        settingsWith(QStringLiteral("autonulldelete=%1\n").arg(c.autoDelete ? 1 : 0),
                     QStringLiteral("saolevel=%1\n").arg(c.level));
        TFormMain& form = open();
        form.show();
        shown.clear();
        reviewEachGroup([](TFormCompareImages& review, const QString&, const QString&) {
            QTest::keyClick(&review, Qt::Key_N);
        });
        form.performSearch();
        QCoreApplication::processEvents();

        EXPECT_TRUE(dialogs.of(QStringLiteral("error")).isEmpty())
            << dialogs.of(QStringLiteral("error")).join(u'\n').toStdString();
        EXPECT_EQ(shown.size(), c.deleted ? 0 : 1);
        EXPECT_EQ(remaining().size(), c.deleted ? 1 : 2);
        EXPECT_EQ(trashed().size(), trashBefore.size() + (c.deleted ? 1 : 0));
        const QString counters =
            c.deleted ? QStringLiteral("] 0 files deleted, 1 files auto-deleted, 0 files swapped.")
                      : QStringLiteral("] 0 files deleted, 0 files auto-deleted, 0 files swapped.");
        EXPECT_TRUE(log().contains(counters)) << log().toStdString();
    }
}

TEST_F(ReviewInWindow, AFailedDeleteReachesTheErrorBoxAndLosesNothing) {
    copy("photo-yellow-flower.jpg", QStringLiteral("flower.jpg"));
    copy("photo-yellow-flower.jpg", QStringLiteral("flower-copy.jpg"));
    // No trash can be made where a file stands in its way.
    writeFile(dataHome + QStringLiteral("/Trash"), "not a folder");
    settingsWith();
    TFormMain& form = open();
    form.show();

    bool stayedOpen = false;
    reviewEachGroup([&](TFormCompareImages& review, const QString&, const QString&) {
        QTest::keyClick(&review, Qt::Key_2);
        stayedOpen = review.isVisible();
        QTest::keyClick(&review, Qt::Key_N);
    });
    form.performSearch();
    QCoreApplication::processEvents();

    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(stayedOpen);
    const QStringList errors = dialogs.of(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors.front().contains(QStringLiteral("Failed to operate")))
        << errors.front().toStdString();
    EXPECT_TRUE(MainTest::reportedFailures().isEmpty());
    EXPECT_EQ(remaining(),
              (QStringList{QStringLiteral("flower-copy.jpg"), QStringLiteral("flower.jpg")}));
    const QString lines = log();
    EXPECT_FALSE(lines.contains(QStringLiteral("] Deleted File \""))) << lines.toStdString();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("] 0 files deleted, 0 files auto-deleted, 0 files swapped.")))
        << lines.toStdString();
}

} // namespace
