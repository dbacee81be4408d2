// SPDX-License-Identifier: GPL-3.0-or-later
// Whole searches through the driver: real photographs in a temporary folder,
// a real cache file, the filling and comparison threads, and a scripted
// review in place of the compare window.
#include "Threads/Abort.h"
#include "cache/DatastoreDB.h"
#include "cache/Drives.h"
#include "cache/Store.h"
#include "language/Text.h"
#include "messages/MessageChannel.h"
#include "messages/RecordingReceiver.h"
#include "search/ResultPresentation.h"
#include "search/SearchDriver.h"

#include <dorvane/core.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

// Analyses with the core library; a test may act before each file.
class DirectLoader : public Datastore::ImageLoader {
public:
    bool load(TMatrix& entry) override {
        ++loads;
        if (beforeLoad) {
            beforeLoad();
        }
        return coreMatrixLoad(entry.fileName.constData(), &entry.matrix) == 0;
    }
    std::function<void()> beforeLoad;
    std::atomic<int> loads{0};
};

// Answers every group with the same result and remembers what it saw.
class ScriptedReview : public Review {
public:
    bool autoDelete(TMatrix&, TMResList&) override { return true; }
    ReviewResult show(TMatrix& entry, TMResList& matches, bool) override {
        QStringList files{entry.path()};
        for (const TMRes& match : matches) {
            files.append(match.other->path());
        }
        shown.append(files);
        return result;
    }
    ReviewCounts finish() override { return {}; }

    ReviewResult result = ReviewResult::Next;
    QList<QStringList> shown;
};

// The main window's part: groups go to the review session.
class WindowReceiver : public RecordingReceiver {
public:
    explicit WindowReceiver(ReviewSession& session) : session_(session) {}
    std::int32_t showGroup(std::shared_ptr<TPerformInfo> group) override {
        return session_.showResultGroup(std::move(group));
    }

private:
    ReviewSession& session_;
};

class Host : public SearchHost {
public:
    void searchStarted() override { ++started; }
    void setStatusPanel(StatusPanel panel, const QString& text) override {
        panels.append(QStringLiteral("%1:%2").arg(static_cast<int>(panel)).arg(text));
    }
    void searchFinished(bool wasAborted, const QString& message) override {
        finished.append(message);
        aborted = wasAborted;
    }

    SearchSettings settings;
    int started = 0;
    QStringList panels;
    QStringList finished;
    bool aborted = false;
};

QString logText(std::int32_t id, const QStringList& values = {}) {
    return fillIn(languageText(id), values);
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        photos = temp.filePath(QStringLiteral("photos"));
        ASSERT_TRUE(QDir().mkpath(photos));
        cacheFile = temp.filePath(QStringLiteral("Cache.db"));
        Datastore::initializeCache(cacheFile);
        shared = std::make_shared<Datastore::Shared>(drives, cacheFile);
        store = std::make_unique<Datastore::Store>(shared);
        session = std::make_unique<ReviewSession>(*store, review);
        receiver = std::make_unique<WindowReceiver>(*session);
        MessageChannel::install(*receiver);
        driver = std::make_unique<SearchDriver>(host, *store, shared, loader, *session);
        host.settings.folders = {photos};
        host.settings.acceptFilter = QStringLiteral(".jpg.png");
        host.settings.threadCount = 2;
    }
    void TearDown() override {
        driver.reset();
        MessageChannel::uninstall();
        abortRequested = false;
    }

    void addPhoto(const char* name, const QString& as) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(name),
                                photos + QLatin1Char('/') + as));
    }

    // The log lines without their time stamps, in order.
    QStringList log() const {
        static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
        QStringList lines;
        for (const auto& record : receiver->recordsOf(msgLogLine)) {
            lines.append(QString(record.text).remove(stamp));
        }
        return lines;
    }

    QTemporaryDir temp;
    QString photos;
    QString cacheFile;
    Datastore::Drives drives;
    std::shared_ptr<Datastore::Shared> shared;
    std::unique_ptr<Datastore::Store> store;
    DirectLoader loader;
    ScriptedReview review;
    std::unique_ptr<ReviewSession> session;
    std::unique_ptr<WindowReceiver> receiver;
    Host host;
    std::unique_ptr<SearchDriver> driver;
};

} // namespace

TEST_F(Driver, AnEmptyFolderListDoesNothing) {
    host.settings.folders.clear();
    driver->perform(host.settings);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.started, 0);
    EXPECT_TRUE(receiver->records().empty());
}

TEST_F(Driver, FoldersWithoutAcceptedFilesReportNoProcessableFiles) {
    QFile notes(photos + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    driver->perform(host.settings);
    QCoreApplication::processEvents();
    EXPECT_EQ(log(), QStringList{logText(110)});
    EXPECT_EQ(host.panels, (QStringList{"0:" + logText(110), "0:" + logText(107)}));
    EXPECT_EQ(host.finished, QStringList{logText(107)});
    EXPECT_FALSE(host.aborted);
}

TEST_F(Driver, ASearchShowsItsGroupRemembersNextAndUpdatesTheCache) {
    addPhoto("photo-aqua.jpg", QStringLiteral("a.jpg"));
    addPhoto("photo-aqua.jpg", QStringLiteral("b.jpg"));
    addPhoto("photo-garden.jpg", QStringLiteral("garden.jpg"));
    driver->perform(host.settings);
    QCoreApplication::processEvents();

    ASSERT_EQ(review.shown.size(), 1);
    EXPECT_EQ(review.shown[0], (QStringList{photos + "/a.jpg", photos + "/b.jpg"}));
    EXPECT_EQ(log(), (QStringList{
                         logText(100, {"3"}),
                         logText(103),
                         logText(104) + " 0",
                         logText(115, {"1"}),
                         logText(106, {"1"}),
                         logText(113, {"0", "0", "0"}),
                         logText(117, {"0"}),
                         logText(507),
                         logText(508),
                     }));
    EXPECT_EQ(driver->statistics().filesFound, 3);
    EXPECT_EQ(driver->statistics().pairsShown, 1);
    EXPECT_TRUE(host.panels.contains("1:100%"));
    EXPECT_EQ(loader.loads.load(), 3);

    // Next recorded the pair as not similar: the next search finds it again
    // but shows nothing, and reads every signature from the cache.
    receiver->clear();
    driver->perform(host.settings);
    QCoreApplication::processEvents();
    EXPECT_EQ(review.shown.size(), 1);
    EXPECT_EQ(driver->statistics().pairsShown, 0);
    EXPECT_EQ(driver->statistics().skippedByNotAMatch, 1);
    EXPECT_TRUE(log().contains(logText(117, {"1"})));
    EXPECT_EQ(loader.loads.load(), 3);
}

TEST_F(Driver, AbortDuringFillingSkipsComparisonAndCacheUpdate) {
    addPhoto("photo-aqua.jpg", QStringLiteral("a.jpg"));
    addPhoto("photo-aqua.jpg", QStringLiteral("b.jpg"));
    loader.beforeLoad = [] { abortRequested = true; };
    driver->perform(host.settings);
    QCoreApplication::processEvents();

    EXPECT_TRUE(review.shown.isEmpty());
    EXPECT_EQ(log(), (QStringList{
                         logText(100, {"2"}),
                         logText(103),
                         logText(106, {"0"}),
                         logText(113, {"0", "0", "0"}),
                         logText(117, {"0"}),
                         logText(108),
                     }));
    EXPECT_TRUE(host.aborted);
    EXPECT_TRUE(driver->statistics().aborted);
    EXPECT_FALSE(abortRequested) << "the next search starts afresh";
}

TEST_F(Driver, AFailedStageEndsTheSearchAndIsRaisedAtTheEnd) {
    // In a list mode every file must lie below a listed folder; a dropped
    // file elsewhere ends the filling stage.
    addPhoto("photo-aqua.jpg", QStringLiteral("a.jpg"));
    const QString elsewhere = temp.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::copy(photos + "/a.jpg", elsewhere + "/b.jpg"));
    host.settings.mode = SearchMode::ListInclusive;
    try {
        driver->drop(host.settings, {elsewhere + "/b.jpg"});
        FAIL() << "the failure must reach the caller";
    } catch (const Threads::Exception& failure) {
        EXPECT_TRUE(failure.innerMessage().contains(QStringLiteral("did not find")))
            << failure.innerMessage().toStdString();
        EXPECT_EQ(failure.where().file, "Form_Main");
    }
    QCoreApplication::processEvents();
    ASSERT_NE(driver->pendingError(), nullptr);
    EXPECT_EQ(log().last(), logText(108));
    EXPECT_FALSE(log().contains(logText(507)));
    EXPECT_FALSE(abortRequested);
}
