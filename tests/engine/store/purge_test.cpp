// SPDX-License-Identifier: GPL-3.0-or-later
// The purge and Delete Cache on a real cache file: vanished folders and
// changed files, volumes that are not mounted (moved, deleted, skipped,
// cancelled), the 708 count and the log texts.
#include "store_support.h"

#include "Threads/Abort.h"
#include "cache/Purger.h"

#include <deque>

using Datastore::Getter;
using Datastore::VolumeAnswer;

namespace {

// Answers from a script; records what it was asked.
class ScriptedHost : public Datastore::CacheHost {
public:
    std::deque<std::pair<VolumeAnswer, QString>> answers; // answer, chosen volume's name
    QStringList asked;
    bool deleteAnswer = false;
    int confirmations = 0;

    VolumeAnswer chooseVolume(const QString& missingKey,
                              const std::vector<Datastore::Drives::Drive>& volumes,
                              Datastore::Drives::Drive& chosen) override {
        asked.append(missingKey);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question for " << missingKey.toStdString();
            return VolumeAnswer::Skip;
        }
        const auto [answer, root] = answers.front();
        answers.pop_front();
        for (const auto& volume : volumes) {
            if (volume.root.endsWith("/" + root)) {
                chosen = volume;
            }
        }
        return answer;
    }
    bool confirmDeleteCache(const QString& caption, const QString& text) override {
        ++confirmations;
        EXPECT_EQ(caption, "Confirm...");
        EXPECT_TRUE(text.startsWith("Would you like to delete the whole Cache?"));
        return deleteAnswer;
    }
};

class PurgeTest : public CacheFixture {
protected:
    // Caches every file, then records one pair between the first two.
    void cache(const QStringList& files) {
        std::vector<TMatrix> entries;
        {
            Getter getter(store->shared(), loader);
            int seed = 0;
            for (const QString& file : files) {
                if (!QFileInfo::exists(file)) {
                    makePicture(file, ++seed);
                }
                entries.push_back(entryOf(file));
                ASSERT_TRUE(getter.get(entries.back()));
            }
        }
        if (entries.size() >= 2) {
            ASSERT_TRUE(store->addNotMatches(entries[0], {&entries[1]}));
        }
    }
    // Remounts: the machine now shows `volumes`; the store is opened anew as
    // at the next start of the program.
    void restart(std::vector<Machine::Volume> volumes) {
        store.reset();
        mount({std::move(volumes)});
    }
    std::int64_t rows(const char* table) {
        return countOf(*store, (std::string("SELECT COUNT(*) FROM ") + table).c_str());
    }
};

TEST_F(PurgeTest, VanishedFoldersAndChangedFilesGoUnchangedStay) {
    mount({{volumeA}});
    const QStringList files{path("a/keep/1.png"), path("a/keep/2.png"), path("a/keep/3.png"),
                            path("a/keep/4.png"), path("a/gone/5.png"), path("a/gone/6.png")};
    cache(files);
    QDir(path("a/gone")).removeRecursively();
    setModified(files[1], 1'500'000'000); // time changed
    makePicture(files[2], 77);            // content and size changed
    QFile::remove(files[3]);              // file gone
    ScriptedHost host;
    receiver.clear();
    const auto result = Datastore::purge(*store, host);
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.purged, 4) << "one folder and three files; the folder's files not counted";
    EXPECT_TRUE(host.asked.isEmpty());
    EXPECT_EQ(rows("m"), 1);
    EXPECT_EQ(rows("f"), 1);
    EXPECT_EQ(rows("n"), 0) << "the pair named a purged file";
    EXPECT_EQ(
        logLines(receiver),
        (QStringList{"Purge: Enumerating Cache...", "Purge: Checking directories...",
                     "Purge: Checking files...", "Purge: Cleared 4 items in total... Done!"}));
    const auto resets = receiver.recordsOf(msgProgressReset);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].number, 2 + 6);
    // The kept file is still a hit.
    Getter getter(store->shared(), loader);
    TMatrix kept = entryOf(files[0]);
    loader.calls = 0;
    ASSERT_TRUE(getter.get(kept));
    EXPECT_EQ(loader.calls, 0);
}

TEST_F(PurgeTest, UnmountedVolumesOkDeleteSkip) {
    mount({{volumeA, volumeB, volumeC}});
    cache({path("a/p/1.png"), path("a/p/2.png")});
    cache({path("b/q/1.png"), path("b/q/2.png")});
    // The disk of c moves to a second mount of its own folder "d".
    const Machine::Volume volumeD{"d", 3, volumeC.uuid, ""};
    cache({path("c/r/1.png"), path("c/r/2.png")});
    copyFile(path("c/r/1.png"), path("d/r/1.png"));
    // Only a "new" disk e shows up; a, b and the disk of c are gone.
    const Machine::Volume volumeE{"e", 5, "eeee0005-0000-0000-0000-000000000000", "Echo"};
    restart({volumeE, volumeD});
    // d is the disk of c again (same key), so c's rows are not missing.
    ScriptedHost host;
    host.answers = {{VolumeAnswer::Ok, "e"}, {VolumeAnswer::Delete, ""}};
    // a holds /p, which e does not: moved. b: deleted.
    copyFile(path("a/p/1.png"), path("e/p/1.png"));
    receiver.clear();
    const auto result = Datastore::purge(*store, host);
    EXPECT_EQ(host.asked, (QStringList{"aaaa0001|alpha", "bbbb0002|beta"}));
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.purged, 2) << "a/p/2.png and c/r/2.png";
    const QStringList lines = logLines(receiver);
    EXPECT_TRUE(lines.contains("Purge: Volume aaaa0001|alpha moved to eeee0005|echo"));
    EXPECT_TRUE(lines.contains("Purge: Deleted Volume bbbb0002|beta"));
    EXPECT_EQ(rows("d"), 2);
    EXPECT_EQ(rows("m"), 2);
    EXPECT_EQ(rows("n"), 0);
    Getter getter(store->shared(), loader);
    loader.calls = 0;
    TMatrix moved = entryOf(path("e/p/1.png")), remounted = entryOf(path("d/r/1.png"));
    EXPECT_TRUE(getter.get(moved));
    EXPECT_TRUE(getter.get(remounted));
    EXPECT_EQ(loader.calls, 0) << "moved and re-mounted rows are hits";

    // Skip leaves a volume as it is.
    restart({volumeA});
    host.answers = {{VolumeAnswer::Skip, ""}, {VolumeAnswer::Skip, ""}};
    host.asked.clear();
    const std::int64_t before = rows("m");
    Datastore::purge(*store, host);
    EXPECT_EQ(host.asked.size(), 2);
    EXPECT_EQ(rows("m"), before);
}

TEST_F(PurgeTest, MovingOntoAVolumeHoldingTheSameFolderMergesAndKeepsPairs) {
    mount({{volumeA, volumeB}});
    cache({path("a/same/1.png"), path("a/same/2.png")});
    cache({path("b/same/3.png")});
    copyFile(path("a/same/1.png"), path("b/same/1.png"));
    copyFile(path("a/same/2.png"), path("b/same/2.png"));
    restart({volumeB});
    ScriptedHost host;
    host.answers = {{VolumeAnswer::Ok, "b"}};
    const auto result = Datastore::purge(*store, host);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(rows("f"), 1);
    EXPECT_EQ(rows("m"), 3);
    EXPECT_EQ(rows("n"), 1) << "the person's decision moved with its files";
}

TEST_F(PurgeTest, CancelStopsBeforeAnythingIsChecked) {
    mount({{volumeA, volumeB}});
    cache({path("a/p/1.png"), path("a/p/2.png")});
    cache({path("b/q/1.png")});
    QFile::remove(path("a/p/1.png")); // would be purged if files were checked
    restart({volumeC});
    // An unmounted volume without folders goes without a question.
    store->exec("INSERT INTO d (drive) VALUES('ffff|empty')");
    ScriptedHost host;
    host.answers = {{VolumeAnswer::Cancel, ""}};
    receiver.clear();
    const auto result = Datastore::purge(*store, host);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(host.asked.size(), 1);
    EXPECT_EQ(rows("m"), 3);
    EXPECT_EQ(rows("n"), 1);
    EXPECT_EQ(countOf(*store, "SELECT COUNT(*) FROM d WHERE drive = 'ffff|empty'"), 0);
    EXPECT_EQ(logLines(receiver),
              (QStringList{"Purge: Enumerating Cache...", "Purge: Stopped after user input!"}));
}

TEST_F(PurgeTest, AbortStopsAfterTheFolderPhase) {
    mount({{volumeA}});
    cache({path("a/p/1.png"), path("a/p/2.png")});
    QFile::remove(path("a/p/1.png"));
    ScriptedHost host;
    abortRequested = true;
    receiver.clear();
    const auto result = Datastore::purge(*store, host);
    abortRequested = false;
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(rows("m"), 2);
    EXPECT_TRUE(logLines(receiver).contains("Purge: Stopped after user input!"));
}

TEST_F(PurgeTest, DeleteCacheAsksThenStartsEmpty) {
    mount({{volumeA}});
    cache({path("a/p/1.png"), path("a/p/2.png")});
    store->setUseNotAMatch(false);
    ScriptedHost host;
    EXPECT_FALSE(Datastore::deleteCache(store, host));
    EXPECT_EQ(rows("m"), 2);

    host.deleteAnswer = true;
    receiver.clear();
    std::vector<QString> removed;
    ASSERT_TRUE(Datastore::deleteCache(store, host, [&](const QString& file) {
        removed.push_back(file);
        ASSERT_TRUE(QFile::remove(file));
    }));
    ASSERT_TRUE(store);
    EXPECT_EQ(removed.front(), cacheFile);
    EXPECT_EQ(rows("m"), 0);
    EXPECT_EQ(rows("d"), 1);
    EXPECT_EQ(countOf(*store, "PRAGMA user_version"), Datastore::CacheVersion);
    EXPECT_FALSE(store->useNotAMatch()) << "the flags stay as the person set them";
    EXPECT_TRUE(logLines(receiver).contains("Cache deleted!"));

    // A file that cannot be deleted is never reported deleted.
    cache({path("a/p/1.png")});
    receiver.clear();
    EXPECT_THROW(Datastore::deleteCache(store, host,
                                        [](const QString&) { throw std::runtime_error("busy"); }),
                 std::runtime_error);
    ASSERT_TRUE(store);
    EXPECT_EQ(rows("m"), 1);
    EXPECT_FALSE(logLines(receiver).contains("Cache deleted!"));
}

} // namespace
