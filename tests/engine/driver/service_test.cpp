// SPDX-License-Identifier: GPL-3.0-or-later
// A search through the one door the front ends use: the service wires the
// store, the image loader service, the result presentation and the driver
// itself, over a real cache file, real photographs and a real broken file.
#include "Threads/Abort.h"
#include "cache/DatastoreDB.h"
#include "messages/RecordingReceiver.h"
#include "search/ResultPresentation.h"
#include "search/SearchService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs whole searches through SearchService the way a front end would, over a temporary photo
// folder and a fresh cache file, and checks what reaches the review, the message receiver and the
// statistics. SetUp builds the folder and the cache. Each test copies photos in, builds the
// service from the receiver, the ListingReview and the cache setup, calls perform, then drains the
// Qt event queue so queued results arrive before the checks. ListingReview records each group it
// is shown as the entry's path followed by its matches' paths, and counts auto-delete calls, so
// groups and auto-deletion can be compared as plain lists.
class ListingReview : public Review {
public:
    bool autoDelete(TMatrix&, TMResList&) override {
        ++autoDeletes;
        return true;
    }
    // Closes each group at once, so the search never waits for an answer; the recorded list of
    // paths is what the assertions compare.
    ReviewResult show(TMatrix& entry, TMResList& matches, bool) override {
        QStringList files{entry.path()};
        for (const TMRes& match : matches) {
            files.append(match.other->path());
        }
        shown.append(files);
        return ReviewResult::Closed;
    }
    ReviewCounts finish() override { return {}; }

    int autoDeletes = 0;
    QList<QStringList> shown;
};

class Service : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        photos = temp.filePath(QStringLiteral("photos"));
        ASSERT_TRUE(QDir().mkpath(photos));
        cacheFile = temp.filePath(QStringLiteral("Cache.db"));
        Datastore::initializeCache(cacheFile);
        settings.folders = {photos};
        settings.acceptFilter = QStringLiteral(".jpg");
        settings.threadCount = 2;
    }
    // abortRequested lives outside the fixture, so it is cleared here; otherwise a stop requested
    // in one test would abort the searches of the next.
    void TearDown() override { abortRequested = false; }

    void addPhoto(const char* name, const QString& as) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(name),
                                photos + QLatin1Char('/') + as));
    }
    SearchService::Setup setup() const {
        SearchService::Setup made;
        made.cacheFile = cacheFile;
        return made;
    }

    QTemporaryDir temp;
    QString photos;
    QString cacheFile;
    SearchSettings settings;
    RecordingReceiver receiver;
    ListingReview review;
};

} // namespace

TEST_F(Service, FindsTheGroupNamesTheBrokenFileAndComputesEachSignatureOnce) {
    addPhoto("photo-aqua.jpg", QStringLiteral("a.jpg"));
    addPhoto("photo-aqua.jpg", QStringLiteral("b.jpg"));
    addPhoto("photo-garden.jpg", QStringLiteral("garden.jpg"));
    QFile broken(photos + QStringLiteral("/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xff\xd8\xff\xe0 not really a picture");
    broken.close();

    SearchService service(receiver, review, nullptr, setup());
    settings.autoDelete = true;
    service.perform(settings);
    // Results come through the event loop, so the queue is drained before anything is checked.
    QCoreApplication::processEvents();

    ASSERT_EQ(review.shown.size(), 1);
    EXPECT_EQ(review.shown[0], (QStringList{photos + "/a.jpg", photos + "/b.jpg"}));
    EXPECT_EQ(review.autoDeletes, 1) << "the settings' auto-delete reaches the presentation";
    EXPECT_EQ(service.statistics().filesFound, 4);
    EXPECT_EQ(service.statistics().filesAnalysed, 3);
    // Four signatures on the first run: the two copies of one photo, the garden photo and one
    // attempt at the broken file. The broken file yields no signature, so only three files count
    // as analysed.
    EXPECT_EQ(service.signaturesComputed(), 4);
    ASSERT_EQ(receiver.recordsOf(msgBrokenFile).size(), 1u);
    EXPECT_EQ(receiver.recordsOf(msgBrokenFile)[0].text, photos + "/broken.jpg");
    EXPECT_TRUE(receiver.recordsOf(msgShowGroup).empty())
        << "groups are answered by the presentation, not the front end's receiver";

    // The second search reads the good files from the cache.
    review.shown.clear();
    // Three of the four files now have stored signatures, so the same group must come back while
    // only one signature is computed.
    service.perform(settings);
    QCoreApplication::processEvents();
    EXPECT_EQ(review.shown.size(), 1);
    EXPECT_EQ(service.signaturesComputed(), 1) << "only the broken file is tried again";
}

TEST_F(Service, AStopRequestEndsTheSearchAndTheNextOneStartsAfresh) {
    addPhoto("photo-aqua.jpg", QStringLiteral("a.jpg"));
    addPhoto("photo-aqua.jpg", QStringLiteral("b.jpg"));
    SearchService service(receiver, review, nullptr, setup());
    // The stop is requested before the search begins. The checks below require it still to abort
    // that search, and require the next perform to run unhindered.
    service.stop();
    service.perform(settings);
    QCoreApplication::processEvents();
    EXPECT_TRUE(service.statistics().aborted);
    EXPECT_TRUE(review.shown.isEmpty());

    service.perform(settings);
    QCoreApplication::processEvents();
    EXPECT_FALSE(service.statistics().aborted);
    EXPECT_EQ(review.shown.size(), 1);
}
