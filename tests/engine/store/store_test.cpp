// SPDX-License-Identifier: GPL-3.0-or-later
// The signature store on a real cache file: hits and misses, the shared write
// queue, the not-a-match pairs, exact names, mount roots, folder stamps.
#include "store_support.h"

#include "Threads/Exceptions.h"
#include "language/Text.h"

#include <cstring>

using Datastore::Getter;

namespace {

using StoreTest = CacheFixture;

// Compares the two structs byte for byte, so a cache hit counts as equal only when every stored
// byte matches what the loader produced.
bool sameMatrix(const MatrixData& a, const MatrixData& b) {
    return std::memcmp(&a, &b, sizeof(MatrixData)) == 0;
}

TEST_F(StoreTest, HitAfterWriteMissAfterSizeOrTimeChangeReplacesRow) {
    mount({{volumeA}});
    // One case changes only the modification time and the other changes the size as well; both
    // must turn a hit into a miss.
    const struct {
        const char* change;
        bool size;
    } cases[] = {{"time", false}, {"size", true}};
    int seed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const QString file = path(QStringLiteral("a/pics/%1.png").arg(c.change));
        makePicture(file, ++seed);
        // A fixed time makes the later stamp, 1'600'000'100, surely differ by 100 seconds from
        // this one, whatever the clock says.
        setModified(file, 1'600'000'000);
        TMatrix first = entryOf(file);
        {
            Getter getter(store->shared(), loader);
            loader.calls = 0;
            ASSERT_TRUE(getter.get(first));
            EXPECT_EQ(loader.calls, 1);
        }
        TMatrix again = entryOf(file);
        {
            Getter getter(store->shared(), loader);
            loader.calls = 0;
            ASSERT_TRUE(getter.get(again));
            EXPECT_EQ(loader.calls, 0) << "an unchanged file is a hit";
            EXPECT_EQ(again.valid, 1);
            EXPECT_NE(again.cacheId, 0);
            EXPECT_TRUE(sameMatrix(first.matrix, again.matrix));
        }
        if (c.size) {
            // Seed 100 + seed gives other pixels and so another PNG size; the time is still set
            // afterwards, so in this case both size and time differ.
            makePicture(file, 100 + seed); // other content, other size
        }
        setModified(file, 1'600'000'100);
        TMatrix changed = entryOf(file);
        {
            Getter getter(store->shared(), loader);
            loader.calls = 0;
            ASSERT_TRUE(getter.get(changed));
            EXPECT_EQ(loader.calls, 1) << "a changed file is a miss";
            // A cacheId of 0 shows the signature came from the loader and not from a stored row.
            EXPECT_EQ(changed.cacheId, 0);
        }
        // Rows are looked up by bare file name; a second step must fail, which proves the changed
        // signature replaced the row instead of adding one.
        SQLite::Stmt rows(*store, "SELECT size, time FROM m WHERE file = ?");
        rows.bind(1, QFileInfo(file).fileName());
        ASSERT_TRUE(rows.step());
        EXPECT_EQ(rows.column(0).asInt64(), changed.size);
        EXPECT_EQ(rows.column(1).asInt64(), changed.modified);
        EXPECT_FALSE(rows.step()) << "the new signature replaces the old row";
    }
}

TEST_F(StoreTest, QueueWritesOutAt51InOrderAndWhenGetterGoes) {
    mount({{volumeA}});
    std::vector<QString> files;
    for (int i = 0; i < 54; ++i) {
        files.push_back(path(QStringLiteral("a/q/%1.png").arg(i, 3, 10, QChar(u'0'))));
        makePicture(files.back(), i);
    }
    {
        Getter getter(store->shared(), loader);
        for (int i = 0; i < 50; ++i) {
            TMatrix entry = entryOf(files[i]);
            ASSERT_TRUE(getter.get(entry));
        }
        // The first 50 computed signatures only wait in the shared queue; none reaches table m
        // yet.
        EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM m"), 0) << "50 pending writes wait";
        TMatrix entry = entryOf(files[50]);
        // The 51st signature sets off the write-out, and all 51 rows land at once.
        ASSERT_TRUE(getter.get(entry));
        EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM m"), 51);
        for (int i = 51; i < 54; ++i) {
            TMatrix more = entryOf(files[i]);
            ASSERT_TRUE(getter.get(more));
        }
        // The next three wait in the queue again and are written only when the Getter is
        // destroyed.
        EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM m"), 51);
    }
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM m"), 54) << "destruction writes out";
    // Row ids follow the order of the get calls, so the stored names must come back as 000 to 053.
    SQLite::Stmt order(*store, "SELECT file FROM m ORDER BY id");
    for (int i = 0; i < 54; ++i) {
        ASSERT_TRUE(order.step());
        EXPECT_EQ(order.column(0).asString(), QFileInfo(files[i]).fileName());
    }
}

TEST_F(StoreTest, DatasetCacheOffStillFindsButNeverWrites) {
    mount({{volumeA}});
    const QString old = path("a/old.png"), fresh = path("a/new.png");
    makePicture(old, 1);
    makePicture(fresh, 2);
    {
        Getter getter(store->shared(), loader);
        TMatrix entry = entryOf(old);
        ASSERT_TRUE(getter.get(entry));
    }
    store->setUseDatasetCache(false);
    TMatrix found = entryOf(old), computed = entryOf(fresh);
    {
        Getter getter(store->shared(), loader);
        loader.calls = 0;
        // The old file is still read from its row, so the single loader call belongs to the new
        // file, and that result is never written.
        ASSERT_TRUE(getter.get(found));
        ASSERT_TRUE(getter.get(computed));
        EXPECT_EQ(loader.calls, 1);
    }
    EXPECT_NE(found.cacheId, 0);
    EXPECT_EQ(computed.cacheId, 0);
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM m"), 1);
    // An entry or partner without a row is left out instead of failing.
    EXPECT_FALSE(store->addNotMatches(computed, {&found}));
    EXPECT_FALSE(store->addNotMatches(found, {&computed}));
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM n"), 0);
}

TEST_F(StoreTest, NotAMatchBothWaysPendingPartnersAndFlagOff) {
    mount({{volumeA}});
    std::vector<TMatrix> e;
    for (int i = 0; i < 4; ++i) {
        const QString file = path(QStringLiteral("a/n/%1.png").arg(i));
        makePicture(file, i);
        e.push_back(entryOf(file));
    }
    // The writes stay queued: the store must write them out to record pairs.
    Getter getter(store->shared(), loader);
    for (TMatrix& entry : e) {
        ASSERT_TRUE(getter.get(entry));
        EXPECT_EQ(entry.cacheId, 0);
    }
    // A copy of e[3] with valid set to 0 is left out, so only the pair of e[0] and e[1] is
    // recorded.
    TMatrix invalid = e[3];
    invalid.valid = 0;
    ASSERT_TRUE(store->addNotMatches(e[0], {&e[1], &invalid}));
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM n"), 1);
    // Recording the pair wrote out the queue and filled in e[0]'s cacheId.
    EXPECT_NE(e[0].cacheId, 0);

    const struct {
        int entry;
        std::vector<int> partners;
        bool removed;
        std::vector<int> left;
    } cases[] = {
        {0, {1, 2}, true, {2}},       // as recorded
        {1, {2, 0, 3}, true, {2, 3}}, // the other way round, order kept
        {2, {0, 1}, false, {0, 1}},   // no pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        std::vector<TMatrix*> partners;
        for (int p : c.partners) {
            partners.push_back(&e[p]);
        }
        EXPECT_EQ(store->dropNotMatches(e[c.entry], partners), c.removed);
        std::vector<TMatrix*> left;
        for (int p : c.left) {
            left.push_back(&e[p]);
        }
        EXPECT_EQ(partners, left);
    }

    // With the flag off, dropping leaves the list as it is and adding records nothing, so n still
    // holds its single pair.
    store->setUseNotAMatch(false);
    std::vector<TMatrix*> partners{&e[1]};
    EXPECT_FALSE(store->dropNotMatches(e[0], partners));
    EXPECT_EQ(partners.size(), 1u);
    EXPECT_FALSE(store->addNotMatches(e[2], {&e[3]}));
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM n"), 1);
}

TEST_F(StoreTest, NamesDifferingOnlyInCaseKeepTwoRows) {
    mount({{volumeA}});
    const QString upper = path("a/Case/A.png"), lower = path("a/Case/a.png");
    // A/a differ only in case within one folder, while case/Case are two folders, so three rows
    // are expected in m and two in f.
    const QString otherFolder = path("a/case/a.png");
    makePicture(upper, 1);
    makePicture(lower, 2);
    makePicture(otherFolder, 3);
    TMatrix first[3] = {entryOf(upper), entryOf(lower), entryOf(otherFolder)};
    {
        Getter getter(store->shared(), loader);
        for (TMatrix& entry : first) {
            ASSERT_TRUE(getter.get(entry));
        }
    }
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM m"), 3);
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM f"), 2);
    Getter getter(store->shared(), loader);
    loader.calls = 0;
    // Each of the three names must come back as a hit with its own matrix, so no row answers for a
    // name that differs only in case.
    for (const TMatrix& stored : first) {
        TMatrix entry = entryOf(stored.path());
        ASSERT_TRUE(getter.get(entry));
        EXPECT_TRUE(sameMatrix(entry.matrix, stored.matrix)) << stored.path().toStdString();
    }
    EXPECT_EQ(loader.calls, 0);
}

TEST_F(StoreTest, RootFoldersOfTwoVolumesBothStored) {
    mount({{volumeA, volumeB}});
    const QString one = path("a/x.png"), two = path("b/x.png");
    makePicture(one, 1);
    makePicture(two, 2);
    {
        Getter getter(store->shared(), loader);
        TMatrix a = entryOf(one), b = entryOf(two);
        ASSERT_TRUE(getter.get(a));
        ASSERT_TRUE(getter.get(b));
    }
    // A file at a volume's root is stored under folder '' on that volume, so the two roots are two
    // rows with distinct did.
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM f WHERE folder = ''"), 2);
    EXPECT_EQ(countOf(*store, "SELECT COUNT(DISTINCT did) FROM f"), 2);
    Getter getter(store->shared(), loader);
    loader.calls = 0;
    TMatrix a = entryOf(one), b = entryOf(two);
    ASSERT_TRUE(getter.get(a));
    ASSERT_TRUE(getter.get(b));
    EXPECT_EQ(loader.calls, 0);
    // Different matrices show that neither root's row answered for the other.
    EXPECT_FALSE(sameMatrix(a.matrix, b.matrix));
}

TEST_F(StoreTest, VolumeMountedAfterStartIsCached) {
    // The first read of the mount table shows only a; the file on b is still cached once a later
    // read shows b, which leaves two rows in d.
    mount({{volumeA}, {volumeA, volumeB}});
    const QString late = path("b/late.png");
    makePicture(late, 4);
    {
        Getter getter(store->shared(), loader);
        TMatrix entry = entryOf(late);
        ASSERT_TRUE(getter.get(entry));
    }
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM d"), 2);
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM m"), 1);
}

TEST_F(StoreTest, FolderStampsThroughTheUpdaterThread) {
    mount({{volumeA}});
    const QStringList folders{path("a/s1"), path("a/s1/deeper"), path("a")};
    for (const QString& folder : folders) {
        QDir().mkpath(folder);
    }
    // An unstamped folder reads as 0, and asking for it creates its folder row.
    EXPECT_EQ(store->folderTime(folders[0]), 0);
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM f"), 1) << "folderTime creates the row";
    const std::int64_t before = Datastore::fileTimeNow();
    {
        Datastore::CacheUpdator updator(store->shared(), folders);
        EXPECT_EQ(updator.run(), 1);
    }
    const std::int64_t after = Datastore::fileTimeNow();
    // The path cache is cleared so each folderTime looks its folder up anew; every stamp must lie
    // between the clock readings taken around the run.
    store->clearPathCache();
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const std::int64_t stamp = store->folderTime(folder);
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
    }
    EXPECT_EQ(logLines(receiver),
              (QStringList{"Please wait for Cache update...", "Cache update finished..."}));

    // A folder on no known volume (searched all the same) is left out; the
    // others are stamped.
    const std::int64_t beforeSecond = Datastore::fileTimeNow();
    // The Machine puts elsewhere/x on device 8:0, which is no volume, yet run still gives 1, a/s2
    // is stamped, only the lookup of the outside folder throws, and no write is marked as failed.
    Datastore::CacheUpdator outside(store->shared(), {path("a/s2"), path("elsewhere/x")});
    EXPECT_EQ(outside.run(), 1);
    store->clearPathCache();
    EXPECT_GE(store->folderTime(path("a/s2")), beforeSecond);
    EXPECT_THROW(store->folderTime(path("elsewhere/x")), Datastore::EDriveNotFound);
    EXPECT_FALSE(store->writesFailed());
}

TEST_F(StoreTest, FilesOnNoKnownVolumeAreAnalysedButNotCached) {
    mount({{volumeA}});
    const QString inside = path("a/in.png");
    const QString outside = path("elsewhere/out.png");
    makePicture(inside, 1);
    makePicture(outside, 2);
    for (int run = 1; run <= 2; ++run) {
        Getter getter(store->shared(), loader);
        TMatrix in = entryOf(inside);
        TMatrix out = entryOf(outside);
        ASSERT_TRUE(getter.get(out)) << "run " << run;
        ASSERT_TRUE(getter.get(in)) << "run " << run;
        EXPECT_EQ(out.valid, 1);
    }
    // The outside file is analysed every time, the inside one once.
    EXPECT_EQ(loader.calls, 3);
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM m"), 1);
    EXPECT_FALSE(store->writesFailed());
}

TEST(FillIn, ReplacesPlaceholdersInOrderOnly) {
    // Each placeholder takes the next value in turn; a "%d" inside a value is not filled in again,
    // and a value with no placeholder left is dropped.
    EXPECT_EQ(fillIn("Purge: Volume %s moved to %s", {"a|x", "b|%d"}),
              "Purge: Volume a|x moved to b|%d");
    EXPECT_EQ(fillIn("Cleared %d items", {"708"}), "Cleared 708 items");
    EXPECT_EQ(fillIn("none", {"x"}), "none");
}

} // namespace
