// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-cli cache: info, purge (vanished files, volumes that are not
// mounted under each answer) and delete, on the cache a real search made.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs one statement or query on the cache file; the first column of the
// first row, or -1.
qint64 sql(const QString& cacheFile, const QString& statement) {
    // Opens the cache file directly, beside the program, so the test can read and change rows on
    // its own. sqlite3_open can hand back a connection even when it fails, so that connection is
    // closed before returning -1.
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(cacheFile).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    // Stays -1 when the statement yields no row. DELETE and INSERT never yield one, which is why
    // the test expects -1 from each of its writes.
    qint64 value = -1;
    sqlite3_stmt* query = nullptr;
    // A length of -1 reads the statement up to its terminating NUL. Only one step is taken: it
    // gives the first row of a query, or runs a write statement to its end.
    if (sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
        value = sqlite3_column_int64(query, 0);
    }
    // Finalizing a null statement does nothing, so this call also covers a prepare that failed.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return value;
}

// Works like sql, but returns the first column of the first row as text. It returns an empty
// string when the file does not open, the statement does not prepare, or there is no row. That is
// why the test asserts that the volume key is not empty.
QString text(const QString& cacheFile, const QString& statement) {
    sqlite3* db = nullptr;
    QString value;
    if (sqlite3_open(QFile::encodeName(cacheFile).constData(), &db) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &query, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW) {
            // The column text is UTF-8 and is only valid until the statement is finalized, so it
            // is copied into the QString here, before the finalize call below.
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        }
        sqlite3_finalize(query);
    }
    // Runs on both paths, so a connection from a failed open is closed as well.
    sqlite3_close(db);
    return value;
}

// photos/ holds two copies of one photograph and one other photograph.
class CliCache : public ::testing::Test {
protected:
    // Each test starts from a cache that a real search filled: three signatures (a.jpg, b.jpg,
    // garden.jpg) in one folder. A failed ASSERT here stops the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        photos = temp.filePath(QStringLiteral("photos"));
        dataDir = temp.filePath(QStringLiteral("data"));
        // The file the tests open with sqlite; the program is pointed at dataDir through
        // --data-dir.
        cacheFile = dataDir + QStringLiteral("/Cache.db");
        ASSERT_TRUE(QDir().mkpath(photos));
        for (const char* name : {"a.jpg", "b.jpg"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/photo-aqua.jpg"),
                                    photos + QLatin1Char('/') + QLatin1String(name)));
        }
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/photo-garden.jpg"),
                                photos + QStringLiteral("/garden.jpg")));
        // This search creates and fills the cache. If it fails, its stderr appears in the failure
        // message.
        const Outcome searched = search();
        ASSERT_EQ(searched.exitCode, 0) << searched.err.constData();
    }

    Outcome search() {
        return runCli({QStringLiteral("search"), QStringLiteral("--data-dir"), dataDir, photos});
    }
    // Builds "cache <action> <options> --data-dir <data>". For example, cache("delete", {"--yes"})
    // runs "cache delete --yes --data-dir <data>". options is taken by value, so prepending to it
    // leaves the caller's list as it was.
    Outcome cache(const QString& action, QStringList options = {}) {
        options.prepend(action);
        options.prepend(QStringLiteral("cache"));
        options << QStringLiteral("--data-dir") << dataDir;
        return runCli(options);
    }
    // The number that cache info gives for `what` ("signatures: 3").
    int infoCount(const char* what) {
        // Runs "cache info" anew on each call, so every count reflects the cache as it is right
        // now.
        const Outcome outcome = cache(QStringLiteral("info"));
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        // With MultilineOption, ^ and $ match at each line. "signatures: 3" therefore gives 3,
        // while "signatures: 3 x" would not match at all. A missing line is recorded as a failure,
        // and the test goes on with -1.
        const QRegularExpression line(QStringLiteral("^%1: (\\d+)$").arg(QLatin1String(what)),
                                      QRegularExpression::MultilineOption);
        const auto match = line.match(QString::fromUtf8(outcome.out));
        EXPECT_TRUE(match.hasMatch()) << what << " in " << outcome.out.constData();
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    QTemporaryDir temp;
    QString photos;
    QString dataDir;
    QString cacheFile;
};

} // namespace

// After SetUp the cache holds a.jpg, b.jpg and garden.jpg, all in the one photos folder, and
// nobody has marked any pair yet.
TEST_F(CliCache, InfoCountsPurgeRemovesWhatIsGoneDeleteStartsAgain) {
    const Outcome info = cache(QStringLiteral("info"));
    ASSERT_EQ(info.exitCode, 0) << info.err.constData();
    EXPECT_TRUE(info.out.contains("data directory: " + QFile::encodeName(dataDir)))
        << info.out.constData();
    EXPECT_TRUE(info.out.contains(QFile::encodeName(cacheFile) + " (")) << info.out.constData();
    EXPECT_EQ(infoCount("signatures"), 3);
    EXPECT_EQ(infoCount("folders"), 1);
    EXPECT_EQ(infoCount("not-a-match pairs"), 0);
    EXPECT_GE(infoCount("volumes"), 1);

    // A file deleted since the search goes, the others stay.
    ASSERT_TRUE(QFile::remove(photos + QStringLiteral("/b.jpg")));
    Outcome outcome = cache(QStringLiteral("purge"));
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    // The trailing space keeps "purged: 10" or larger counts from passing. The count of signatures
    // falls from 3 to 2.
    EXPECT_TRUE(outcome.out.contains("purged: 1 ")) << outcome.out.constData();
    EXPECT_EQ(infoCount("signatures"), 2);

    // Not on a terminal, delete needs --yes and touches nothing without it.
    outcome = cache(QStringLiteral("delete"));
    // Exit 2 with stdin not a terminal. The unchanged count of 2 shows that nothing was deleted.
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.contains("--yes")) << outcome.err.constData();
    EXPECT_EQ(infoCount("signatures"), 2);

    outcome = cache(QStringLiteral("delete"), {QStringLiteral("--yes")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_TRUE(outcome.out.contains("cache deleted")) << outcome.out.constData();
    EXPECT_EQ(infoCount("signatures"), 0);
    EXPECT_EQ(infoCount("folders"), 0);
    // The next search starts from an empty cache and fills it again.
    ASSERT_EQ(search().exitCode, 0);
    // Two rather than three, because b.jpg was removed before the purge.
    EXPECT_EQ(infoCount("signatures"), 2);
}

// Adds a folder under a volume key that no mounted volume has, then checks what each purge option
// does with it.
TEST_F(CliCache, AVolumeThatIsNotMountedIsKeptSkippedDeletedOrMoved) {
    // The searched folder's volume and folder text, as the cache has them.
    const QString key = text(cacheFile, QStringLiteral("SELECT d.drive FROM f JOIN d ON d.id = "
                                                       "f.did LIMIT 1"));
    const QString photosText = text(cacheFile, QStringLiteral("SELECT folder FROM f LIMIT 1"));
    ASSERT_FALSE(key.isEmpty());
    ASSERT_TRUE(photosText.endsWith(QStringLiteral("/photos"))) << photosText.toStdString();
    // The volume line gives the mount point of the searched folder's volume; the "moved" case maps
    // the missing volume onto it. The key is escaped in case it holds regex characters.
    const Outcome info = cache(QStringLiteral("info"));
    const QRegularExpression mountedAt(
        QStringLiteral("^volume %1: mounted at (.*), ").arg(QRegularExpression::escape(key)),
        QRegularExpression::MultilineOption);
    const auto mount = mountedAt.match(QString::fromUtf8(info.out));
    ASSERT_TRUE(mount.hasMatch()) << info.out.constData();

    // A folder beside photos/ that exists but was never searched.
    ASSERT_TRUE(QDir().mkpath(temp.filePath(QStringLiteral("other"))));
    // Keeps the cache's own form of folder text: chopping the six letters of "photos" and adding
    // "other" turns ".../photos" into ".../other".
    QString otherText = photosText;
    otherText.chop(6);
    otherText += QStringLiteral("other");

    const QString gone = QStringLiteral("deadbeef|gone");
    const struct {
        const char* what;
        QStringList options;
        bool volumeStays;
        bool folderStays; // under whichever volume
    } cases[] = {
        {"keep by default", {}, true, true},
        {"keep", {"--missing", "keep"}, true, true},
        {"skip", {"--missing", "skip"}, true, true},
        {"delete", {"--missing", "delete"}, false, false},
        {"moved onto the mounted volume, where the folder exists",
         {"--map", gone + "=" + mount.captured(1)},
         false,
         true},
    };
    // Each case first removes whatever the previous case left and then adds the rows again, so
    // every case starts from one missing volume holding one folder with one signature.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The missing volume with one folder holding one signature.
        ASSERT_EQ(sql(cacheFile, QStringLiteral("DELETE FROM d WHERE drive = '%1'").arg(gone)), -1);
        ASSERT_EQ(
            sql(cacheFile, QStringLiteral("DELETE FROM f WHERE folder = '%1'").arg(otherText)), -1);
        ASSERT_EQ(sql(cacheFile, QStringLiteral("INSERT INTO d (drive) VALUES('%1')").arg(gone)),
                  -1);
        // INSERT ... SELECT takes the id of the volume row just added, and the next statement
        // takes this folder's id. The three inserts must therefore run in this order.
        ASSERT_EQ(sql(cacheFile, QStringLiteral("INSERT INTO f (did, folder) SELECT id, '%1' FROM "
                                                "d WHERE drive = '%2'")
                                     .arg(otherText, gone)),
                  -1);
        ASSERT_EQ(sql(cacheFile, QStringLiteral("INSERT INTO m (fid, file, size, time, flags, "
                                                "data) SELECT id, 'x.jpg', 1, 1, 0, "
                                                "zeroblob(84) FROM f WHERE folder = '%1'")
                                     .arg(otherText)),
                  -1);

        // Whatever the option, the purge output has to name the missing volume.
        const Outcome outcome = cache(QStringLiteral("purge"), c.options);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        EXPECT_TRUE(outcome.out.contains(gone.toUtf8())) << outcome.out.constData();
        EXPECT_EQ(
            sql(cacheFile, QStringLiteral("SELECT COUNT(*) FROM d WHERE drive = '%1'").arg(gone)),
            c.volumeStays ? 1 : 0);
        // Counted by folder text alone: in the "moved" case the folder row survives but now hangs
        // under the mounted volume.
        EXPECT_EQ(sql(cacheFile,
                      QStringLiteral("SELECT COUNT(*) FROM f WHERE folder = '%1'").arg(otherText)),
                  c.folderStays ? 1 : 0);
        // The search's own rows are never touched.
        EXPECT_EQ(sql(cacheFile, QStringLiteral("SELECT COUNT(*) FROM m JOIN f ON f.id = m.fid "
                                                "WHERE f.folder = '%1'")
                                     .arg(photosText)),
                  3);
    }
    // A mount point no volume has is refused before anything is done.
    const Outcome refused =
        cache(QStringLiteral("purge"),
              {QStringLiteral("--map"), gone + QStringLiteral("=") + temp.filePath("nowhere")});
    // Exit 1, unlike the exit 2 that usage errors give.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("no volume is mounted")) << refused.err.constData();
}
