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
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

// Analyses with the core library; a test may act before each file.
class DirectLoader : public Datastore::ImageLoader {
public:
    // Every call is counted, failed ones too. The tests compare this count to show which files
    // were analysed and which came from the cache.
    bool load(TMatrix& entry) override {
        ++loads;
        // Tests use this hook to act during filling, for example to request an abort before the
        // first file.
        if (beforeLoad) {
            beforeLoad();
        }
        return coreMatrixLoad(entry.fileName.constData(), &entry.matrix) == 0;
    }
    std::function<void()> beforeLoad;
    // The count is atomic because loads may come from more than one filling thread (threadCount is
    // 2).
    std::atomic<int> loads{0};
};

// Answers every group with the same result and remembers what it saw.
class ScriptedReview : public Review {
public:
    bool autoDelete(TMatrix&, TMResList&) override { return true; }
    // The entry path is recorded first and then its matches in order. shownPairs relies on
    // group[0] being the entry.
    ReviewResult show(TMatrix& entry, TMResList& matches, bool) override {
        if (onShow) {
            onShow();
        }
        QStringList files{entry.path()};
        for (const TMRes& match : matches) {
            files.append(match.other->path());
        }
        shown.append(files);
        // Every group gets the same answer. The default Next is what makes the second search in
        // the search test skip the pair.
        return result;
    }
    ReviewCounts finish() override { return {}; }

    ReviewResult result = ReviewResult::Next;
    QList<QStringList> shown;
    std::function<void()> onShow; // runs before a group is recorded
};

// The main window's part: groups go to the review session.
class WindowReceiver : public RecordingReceiver {
public:
    explicit WindowReceiver(ReviewSession& session) : session_(session) {}
    // Groups go straight to the real ReviewSession, and its return value goes back to the sender.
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
        // Each panel is stored as "number:text", for example "0:" plus a log text or "1:100%",
        // which the tests search for.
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
    // Each object takes references to the ones built before it. The cache file is initialised
    // before Shared opens it, and the channel is installed before the driver is made.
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
    // The driver goes first, while the channel is still installed. abortRequested is reset so an
    // abort set in one test cannot carry over into the next.
    void TearDown() override {
        driver.reset();
        MessageChannel::uninstall();
        abortRequested = false;
    }

    void addPhoto(const char* name, const QString& as) {
        // QFile::copy fails if the target already exists, so each name may be used once per test.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(name),
                                photos + QLatin1Char('/') + as));
    }

    // The log lines without their time stamps, in order.
    QStringList log() const {
        // The anchored pattern strips one leading "[hh:mm:ss] " stamp, so the expected lines can
        // be compared exactly.
        static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
        QStringList lines;
        for (const auto& record : receiver->recordsOf(msgLogLine)) {
            lines.append(QString(record.text).remove(stamp));
        }
        return lines;
    }

    // temp is declared first, so it is destroyed last, after the store, the session and the driver
    // that use files inside it.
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
    // Pending events run before the checks, so anything queued for the receiver has arrived.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.started, 0);
    EXPECT_TRUE(receiver->records().empty());
}

TEST_F(Driver, FoldersWithoutAcceptedFilesReportNoProcessableFiles) {
    // The only file is a .txt, which the ".jpg.png" filter does not accept.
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
    // a.jpg and b.jpg are identical copies and the garden photo differs, so exactly one group of
    // two is expected.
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
    // Three loads means one analysis per file.
    EXPECT_EQ(loader.loads.load(), 3);
    // The bar ends full at the maximum it last had: after the comparison
    // that is the number of groups, not the number of files.
    const auto resets = receiver->recordsOf(msgProgressReset);
    const auto steps = receiver->recordsOf(msgProgressStep);
    ASSERT_FALSE(resets.empty());
    ASSERT_FALSE(steps.empty());
    // The last reset set the maximum to the one group, and the last progress message is a position
    // equal to it.
    EXPECT_EQ(resets.back().number, 1);
    EXPECT_FALSE(steps.back().flag) << "a position, not a step";
    EXPECT_EQ(steps.back().number, resets.back().number);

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
    // The abort is requested as the first file starts loading, so the search stops inside filling.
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
    // The driver must clear the flag itself after an aborted search.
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
    // drop must rethrow the stage's failure as a Threads::Exception. Reaching FAIL means nothing
    // was thrown.
    try {
        driver->drop(host.settings, {elsewhere + "/b.jpg"});
        FAIL() << "the failure must reach the caller";
    } catch (const Threads::Exception& failure) {
        EXPECT_TRUE(failure.innerMessage().contains(QStringLiteral("did not find")))
            << failure.innerMessage().toStdString();
        EXPECT_EQ(failure.where().file, "Form_Main");
    }
    QCoreApplication::processEvents();
    // Besides being thrown, the error stays stored in the driver after the search.
    ASSERT_NE(driver->pendingError(), nullptr);
    EXPECT_EQ(log().last(), logText(108));
    EXPECT_FALSE(log().contains(logText(507)));
    EXPECT_FALSE(abortRequested);
}

TEST_F(Driver, ACacheUpdateThatFailsIsAWarningAndTheSearchStillCompletes) {
    addPhoto("photo-aqua.jpg", QStringLiteral("a.jpg"));
    addPhoto("photo-aqua.jpg", QStringLiteral("b.jpg"));
    host.settings.useNotAMatch = false;
    // While the group is reviewed, the cache file is replaced by a folder:
    // the update after the review cannot open it.
    review.onShow = [this] {
        // The database goes together with its "-wal" and "-shm" side files. Then a folder is
        // created at the database path.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(cacheFile + QLatin1String(suffix));
        }
        ASSERT_TRUE(QDir().mkpath(cacheFile));
    };
    EXPECT_NO_THROW(driver->perform(host.settings));
    QCoreApplication::processEvents();

    ASSERT_EQ(review.shown.size(), 1);
    EXPECT_FALSE(host.aborted);
    EXPECT_FALSE(driver->statistics().aborted);
    EXPECT_EQ(driver->pendingError(), nullptr);
    EXPECT_EQ(host.finished, QStringList{logText(107)});
    const QStringList lines = log();
    EXPECT_FALSE(lines.contains(logText(108))) << lines.join('\n').toStdString();
    const auto warning = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("Warning: the cache could not be updated ("));
    });
    EXPECT_NE(warning, lines.end()) << lines.join('\n').toStdString();
    EXPECT_FALSE(abortRequested);
}

TEST_F(Driver, AFolderOnNoVolumeIsSearchedAndNotStamped) {
    // sysfs is never a volume of the table; its folders hold no pictures.
    const QString pseudo = QStringLiteral("/sys/kernel/mm");
    if (!QFileInfo(pseudo).isDir()) {
        GTEST_SKIP() << "no " << pseudo.toStdString() << " here";
    }
    addPhoto("photo-aqua.jpg", QStringLiteral("a.jpg"));
    addPhoto("photo-aqua.jpg", QStringLiteral("b.jpg"));
    host.settings.folders = {photos, pseudo};
    host.settings.recurse = false;
    EXPECT_NO_THROW(driver->perform(host.settings));
    QCoreApplication::processEvents();

    ASSERT_EQ(review.shown.size(), 1);
    EXPECT_FALSE(host.aborted);
    EXPECT_EQ(driver->pendingError(), nullptr);
    const QStringList lines = log();
    EXPECT_EQ(lines.last(), logText(508)) << lines.join('\n').toStdString();
    // Only the folder on a volume is expected to carry a stored folder time.
    EXPECT_GT(store->folderTime(photos), 0) << "the folder on a volume is stamped";
}

namespace {

// Two input folders side by side, the second one's name continuing the
// first one's ("a-b" beside "a") or differing only in case ("A"), each with
// copies of one photograph in itself and in a subfolder. Every mode must
// find exactly the pairs its rule admits.
class ModesOverSiblingFolders : public Driver, public ::testing::WithParamInterface<const char*> {
protected:
    // A file with the folder holding it and the input folder it was placed under. For "sub/z.jpg"
    // these are first/sub and first.
    struct File {
        QString path;
        QString directory;
        QString inputFolder;
    };

    // A pair as "first + second", the names below photos/ in code-unit
    // order, which reads well in a failure.
    std::string pairText(const QString& a, const QString& b) const {
        const QDir base(photos);
        QString first = base.relativeFilePath(a);
        QString second = base.relativeFilePath(b);
        // Ordering the two names makes the text the same whichever file comes first.
        if (second < first) {
            first.swap(second);
        }
        return (first + QStringLiteral(" + ") + second).toStdString();
    }

    // The pairs the mode's rule admits, found by looking at every pair.
    std::set<std::string> admitted(SearchMode mode, const std::vector<File>& files) const {
        std::set<std::string> pairs;
        for (std::size_t i = 0; i < files.size(); ++i) {
            for (std::size_t j = i + 1; j < files.size(); ++j) {
                const bool sameDirectory = files[i].directory == files[j].directory;
                const bool sameFolder = files[i].inputFolder == files[j].inputFolder;
                // Each mode's rule, applied to every pair. With the five files (ten pairs), Normal
                // admits 10, Inclusive only y+v (1), Exclusive 9, ListInclusive 1 + 3 = 4 and
                // ListExclusive 2 × 3 = 6.
                const bool admits = mode == SearchMode::Normal ||
                                    (mode == SearchMode::Inclusive && sameDirectory) ||
                                    (mode == SearchMode::Exclusive && !sameDirectory) ||
                                    (mode == SearchMode::ListInclusive && sameFolder) ||
                                    (mode == SearchMode::ListExclusive && !sameFolder);
                if (admits) {
                    pairs.insert(pairText(files[i].path, files[j].path));
                }
            }
        }
        return pairs;
    }

    // The pairs the reviewed groups held: each group's first file with each
    // of its matches.
    std::set<std::string> shownPairs() const {
        std::set<std::string> pairs;
        for (const QStringList& group : review.shown) {
            // Index 0 is the group's entry, and each later file is one of its matches.
            for (qsizetype match = 1; match < group.size(); ++match) {
                pairs.insert(pairText(group[0], group[match]));
            }
        }
        return pairs;
    }
};

} // namespace

TEST_P(ModesOverSiblingFolders, EveryModeFindsExactlyThePairsItsRuleAdmits) {
    const QString first = photos + QStringLiteral("/a");
    const QString second = photos + QLatin1Char('/') + QString::fromUtf8(GetParam());
    std::vector<File> files;
    for (const auto& [folder, relative] :
         {std::pair{first, "x.jpg"}, std::pair{first, "sub/z.jpg"}, std::pair{second, "y.jpg"},
          std::pair{second, "v.jpg"}, std::pair{second, "sub/w.jpg"}}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/photo-aqua.jpg"), path));
        files.push_back({path, QFileInfo(path).path(), folder});
    }
    host.settings.folders = {first, second};
    // Every search shows the same pairs afresh; none is remembered.
    host.settings.useNotAMatch = false;
    for (const SearchMode mode : {SearchMode::Normal, SearchMode::Inclusive, SearchMode::Exclusive,
                                  SearchMode::ListInclusive, SearchMode::ListExclusive}) {
        review.shown.clear();
        host.settings.mode = mode;
        driver->perform(host.settings);
        QCoreApplication::processEvents();
        EXPECT_EQ(shownPairs(), admitted(mode, files))
            << "mode " << searchModeCode(mode) << " beside \"" << GetParam() << "\"";
        EXPECT_FALSE(host.aborted);
    }
    // Five loads in total across five searches means only the first search analysed the files.
    EXPECT_EQ(loader.loads.load(), 5) << "the later searches read the cache";
}

namespace {

std::string siblingCaseName(const ::testing::TestParamInfo<const char*>& info) {
    // These names follow the order of the values in the instantiation below and must stay in step
    // with them.
    static const char* const names[] = {"Dash", "Dot", "Blank", "Case"};
    return names[info.index];
}

} // namespace

// Each sibling either continues the first folder's name ("a-b", "a.bak", "a (2)") or differs from
// it only in case ("A").
INSTANTIATE_TEST_SUITE_P(Siblings, ModesOverSiblingFolders,
                         ::testing::Values("a-b", "a.bak", "a (2)", "A"), siblingCaseName);
