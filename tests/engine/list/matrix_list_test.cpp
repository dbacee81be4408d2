// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/MessageChannel.h"
#include "messages/Messages.h"
#include "messages/RecordingReceiver.h"
#include "search/DirComparator.h"
#include "search/MatrixList.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The plain comparator: every entry in one group.
struct ZeroKeys : DirComparator::Base {
    // Key 0 for each entry, so the ordering tests that use it depend on the paths alone.
    void assignKey(TMatrix& entry) override { entry.dirKey = 0; }
};

// Numbers the entries in the order it is asked about them.
struct CallOrder : DirComparator::Base {
    // Hands out 0, 1, 2, … in the order assignKey is called and records each path, so a test can
    // see which entries were asked about and in what order.
    void assignKey(TMatrix& entry) override {
        entry.dirKey = next++;
        asked.append(entry.path());
    }
    std::uint32_t next = 0;
    QStringList asked;
};

// One key per exact directory, numbered as met (like the directory modes).
struct DirectoryKeys : DirComparator::Base {
    // The directory is everything before the last slash; for a name with no slash, lastIndexOf
    // gives -1, max turns that into 0 and left(0) is empty. try_emplace inserts only an unseen
    // directory and next advances only then, so "/a/1.jpg" and "/a/2.jpg" share one key. The map
    // compares exactly, so "/a" and "/A" get different keys.
    void assignKey(TMatrix& entry) override {
        const QString path = entry.path();
        const QString directory = path.left(std::max<qsizetype>(path.lastIndexOf(u'/'), 0));
        const auto [where, added] = keys.try_emplace(directory, next);
        next += added ? 1 : 0;
        entry.dirKey = where->second;
    }
    std::map<QString, std::uint32_t> keys;
    std::uint32_t next = 0;
};

struct Throwing : DirComparator::Base {
    // assignKey always throws, to show what finish leaves behind when key assignment fails.
    void assignKey(TMatrix&) override { throw std::runtime_error("did not find /x"); }
};

// Builds an entry on the heap with the path and the valid and movie flags stored as 1 or 0; add
// takes ownership of it.
std::unique_ptr<TMatrix> entryOf(const QString& path, bool valid = true, bool movie = false) {
    auto entry = std::make_unique<TMatrix>();
    entry->setPath(path);
    entry->valid = valid ? 1 : 0;
    entry->movie = movie ? 1 : 0;
    return entry;
}

// "v:" in front of a name marks a video.
void addAll(MatrixList& list, const QStringList& names) {
    for (const QString& name : names) {
        const bool movie = name.startsWith(QStringLiteral("v:"));
        // mid(2) strips the "v:" marker so the stored path is the real one.
        list.add(entryOf(movie ? name.mid(2) : name, true, movie));
    }
}

// Reads the entries by index, so the result is the list's current order.
QStringList namesOf(const MatrixList& list) {
    QStringList names;
    for (std::size_t index = 0; index < list.count(); ++index) {
        names.append(list.entry(index).path());
    }
    return names;
}

struct OrderCase {
    const char* what;
    QStringList given;
    QStringList expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OrderCase& example, std::ostream* out) {
    *out << example.what;
}

class ListOrder : public ::testing::TestWithParam<OrderCase> {};

} // namespace

// Round 0 adds the names in the written order; each later round uses a fresh list after a shuffle
// from the fixed seed 7, so any failure repeats on every run.
TEST_P(ListOrder, FinishSortsFilesForPeopleAndKeepsDirectoriesTogether) {
    const OrderCase& example = GetParam();
    // Every order of arrival gives the same result.
    QStringList given = example.given;
    std::mt19937 shuffle(7);
    for (int round = 0; round < 6; ++round) {
        ZeroKeys keys;
        MatrixList list(keys);
        addAll(list, given);
        list.finish();
        EXPECT_EQ(namesOf(list), example.expected) << example.what << " round " << round;
        std::shuffle(given.begin(), given.end(), shuffle);
    }
}

// Worked example from the "own files" case: "/a/c.jpg" and "/a/z.jpg" come first as files of /a
// itself. "/a/B/d.jpg" precedes "/a/b/c.jpg" because the B and b directories differ only in case,
// and exact order puts the upper case first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListOrder,
    ::testing::Values(OrderCase{"digit runs by value, case ignored, videos last",
                                {"/b/1.jpg", "/a/10.jpg", "/a/9.jpg", "v:/A/x.avi"},
                                {"/a/9.jpg", "/a/10.jpg", "/b/1.jpg", "/A/x.avi"}},
                      OrderCase{"directories differing only in case do not interleave",
                                {"/p/a/2.jpg", "/p/A/1.jpg", "/p/a/4.jpg", "/p/A/3.jpg"},
                                {"/p/A/1.jpg", "/p/A/3.jpg", "/p/a/2.jpg", "/p/a/4.jpg"}},
                      OrderCase{"names differing only in case: exact order breaks the tie",
                                {"/x/a.jpg", "/x/B.jpg", "/x/A.jpg", "/x/b.jpg"},
                                {"/x/A.jpg", "/x/a.jpg", "/x/B.jpg", "/x/b.jpg"}},
                      OrderCase{"directories equal for people apart from white space stay apart",
                                {"/ab/1.jpg", "/a b/2.jpg", "/ab/3.jpg", "/a b/4.jpg"},
                                {"/a b/2.jpg", "/a b/4.jpg", "/ab/1.jpg", "/ab/3.jpg"}},
                      OrderCase{"a directory's own files before its subdirectory's",
                                {"/a/b/c.jpg", "/a/z.jpg", "/a/B/d.jpg", "/a/c.jpg"},
                                {"/a/c.jpg", "/a/z.jpg", "/a/B/d.jpg", "/a/b/c.jpg"}},
                      OrderCase{"the root's files first, a name without directory compares whole",
                                {"/r/1.jpg", "/x.jpg", "free.jpg"},
                                {"/x.jpg", "/r/1.jpg", "free.jpg"}},
                      OrderCase{
                          "videos among themselves in the same order",
                          {"v:/m/B/2.mkv", "v:/m/b/1.mkv", "/m/z.jpg", "v:/m/10.avi", "v:/m/9.avi"},
                          {"/m/z.jpg", "/m/9.avi", "/m/10.avi", "/m/B/2.mkv", "/m/b/1.mkv"}},
                      OrderCase{"siblings whose names continue the folder's stay outside its "
                                "subtree",
                                {"/p/a/sub/z.jpg", "/p/a-b/y.jpg", "/p/a/x.jpg", "/p/a.bak/w.jpg",
                                 "/p/a (2)/v.jpg", "/p/A/sub/u.jpg", "/p/A/t.jpg"},
                                {"/p/A/t.jpg", "/p/A/sub/u.jpg", "/p/a/x.jpg", "/p/a/sub/z.jpg",
                                 "/p/a (2)/v.jpg", "/p/a-b/y.jpg", "/p/a.bak/w.jpg"}},
                      OrderCase{"dated folders: a month beside its year comes after the year's "
                                "subtree",
                                {"/photos/2019-06/1.jpg", "/photos/2019/jan/2.jpg",
                                 "/photos/2019/3.jpg", "/photos/2019 b/4.jpg"},
                                {"/photos/2019/3.jpg", "/photos/2019/jan/2.jpg",
                                 "/photos/2019-06/1.jpg", "/photos/2019 b/4.jpg"}},
                      OrderCase{"names that are not ASCII",
                                {"/f/Émile.jpg", "/f/été.jpg", "/f/2.jpg"},
                                {"/f/2.jpg", "/f/Émile.jpg", "/f/été.jpg"}}));

TEST(List, EqualEntriesAreNotBeforeEachOther) {
    const auto a = entryOf("/same/1.jpg");
    const auto b = entryOf("/same/1.jpg");
    // before must be a strict ordering: for equal paths it is false both ways, and paths equal
    // apart from case are ordered with upper case first.
    EXPECT_FALSE(MatrixList::before(*a, *b));
    EXPECT_FALSE(MatrixList::before(*b, *a));
    const auto upper = entryOf("/same/A.jpg");
    const auto lower = entryOf("/same/a.jpg");
    EXPECT_TRUE(MatrixList::before(*upper, *lower));
    EXPECT_FALSE(MatrixList::before(*lower, *upper));
}

// Six directories that differ only in case, blanks or a digit suffix get 20 files each, shuffled
// with a fixed seed. Walking the finished list, each change of directory must insert a name not
// seen before; a failed insert means a directory came back after another one.
TEST(List, ManyDirectoriesDifferingInCaseEachStayTogether) {
    const QStringList directories = {"/p/Img",  "/p/img",  "/p/IMG",
                                     "/p/i mg", "/p/img2", "/p/Img10"};
    QStringList given;
    for (int file = 0; file < 20; ++file) {
        for (const QString& directory : directories) {
            given.append(directory + QStringLiteral("/%1.jpg").arg(file));
        }
    }
    std::mt19937 shuffle(11);
    std::shuffle(given.begin(), given.end(), shuffle);
    ZeroKeys keys;
    MatrixList list(keys);
    addAll(list, given);
    list.finish();
    ASSERT_EQ(list.count(), static_cast<std::size_t>(given.size()));
    std::set<QString> finished;
    QString current;
    for (const QString& name : namesOf(list)) {
        // All given paths contain a slash, so this is everything before the file name.
        const QString directory = name.left(name.lastIndexOf(u'/'));
        if (directory != current) {
            EXPECT_TRUE(finished.insert(directory).second)
                << directory.toStdString() << " comes back";
            current = directory;
        }
    }
    // Six distinct runs, one per directory, were found.
    EXPECT_EQ(finished.size(), static_cast<std::size_t>(directories.size()));
}

// Random paths one to three levels below /r are built from folder names that sort close to each
// other, in 20 rounds with a fixed seed. The set keeps any repeated path out of the given list.
TEST(List, EveryFolderKeepsItsWholeSubtreeTogether) {
    // Folder names people use beside each other: copies, backups, dates,
    // numbers, case variants, blanks; nested up to three deep.
    const QStringList names = {"a",   "A",   "a-b", "a.bak", "a (2)",   "a1",
                               "a10", "a 1", "a_",  "2019",  "2019-06", "B"};
    std::mt19937 random(23);
    std::uniform_int_distribution<qsizetype> pick(0, names.size() - 1);
    std::uniform_int_distribution<int> depth(1, 3);
    for (int round = 0; round < 20; ++round) {
        QStringList given;
        std::set<QString> unique;
        for (int file = 0; file < 120; ++file) {
            QString path = QStringLiteral("/r");
            for (int level = depth(random); level > 0; --level) {
                path += QLatin1Char('/') + names[pick(random)];
            }
            path += QStringLiteral("/%1.jpg").arg(file);
            if (unique.insert(path).second) {
                given.append(path);
            }
        }
        ZeroKeys keys;
        MatrixList list(keys);
        addAll(list, given);
        list.finish();
        // For every folder, its files (those below it at any depth) form one
        // run of the list.
        const QStringList finished = namesOf(list);
        // For every folder above each finished name, the first and last index and the file count
        // are recorded. The files form one unbroken run exactly when last minus first plus 1
        // equals the count. For example, files at 4, 5 and 7 span 4 but count only 3.
        std::map<QString, std::pair<qsizetype, qsizetype>> runs; // first, last index
        std::map<QString, qsizetype> counts;
        for (qsizetype index = 0; index < finished.size(); ++index) {
            const QString& name = finished[index];
            // Searching from index 1 skips the leading slash, so the prefixes are "/r", "/r/a", …
            // and never include the file name itself.
            for (qsizetype slash = name.indexOf(u'/', 1); slash > 0;
                 slash = name.indexOf(u'/', slash + 1)) {
                const QString folder = name.left(slash);
                // try_emplace sets the first index only when the folder is first seen; the last
                // index is updated on every hit.
                const auto [where, added] = runs.try_emplace(folder, index, index);
                where->second.second = index;
                ++counts[folder];
            }
        }
        for (const auto& [folder, run] : runs) {
            EXPECT_EQ(run.second - run.first + 1, counts[folder])
                << "round " << round << ": the files below " << folder.toStdString()
                << " are split";
        }
    }
}

namespace {

struct InvalidCase {
    const char* what;
    std::vector<std::pair<const char*, bool>> given; // name, valid
    QStringList kept;                                // in order of arrival
};

void PrintTo(const InvalidCase& example, std::ostream* out) {
    *out << example.what;
}

class ListInvalid : public ::testing::TestWithParam<InvalidCase> {};

} // namespace

// Checks that only valid entries stay and that assignKey is called only for them, from the last
// added to the first. Each remaining entry must hold valid 1 and the key equal to its place in
// that reversed order.
TEST_P(ListInvalid, InvalidEntriesNeverStayAndKeysGoFromLastToFirst) {
    const InvalidCase& example = GetParam();
    CallOrder keys;
    MatrixList list(keys);
    for (const auto& [name, valid] : example.given) {
        list.add(entryOf(name, valid));
    }
    list.finish();
    // Reversing the arrival order gives the order in which CallOrder is asked, so an entry's index
    // here is the key it received.
    QStringList lastToFirst = example.kept;
    std::reverse(lastToFirst.begin(), lastToFirst.end());
    EXPECT_EQ(keys.asked, lastToFirst) << example.what;
    EXPECT_EQ(list.count(), static_cast<std::size_t>(example.kept.size())) << example.what;
    for (std::size_t index = 0; index < list.count(); ++index) {
        const TMatrix& entry = list.entry(index);
        EXPECT_EQ(entry.valid, 1);
        // The last entry that arrived got the first key.
        EXPECT_EQ(entry.dirKey, static_cast<std::uint32_t>(lastToFirst.indexOf(entry.path())));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListInvalid,
    ::testing::Values(InvalidCase{"nothing", {}, {}},
                      InvalidCase{"all valid",
                                  {{"/c/3.jpg", true}, {"/a/1.jpg", true}, {"/b/2.jpg", true}},
                                  {"/c/3.jpg", "/a/1.jpg", "/b/2.jpg"}},
                      InvalidCase{"all invalid", {{"/a/1.jpg", false}, {"/a/2.jpg", false}}, {}},
                      InvalidCase{"mixed",
                                  {{"/z/1.jpg", false},
                                   {"/c/1.jpg", true},
                                   {"/a/1.jpg", false},
                                   {"/b/1.jpg", true},
                                   {"/a/2.jpg", true},
                                   {"/y/1.jpg", false}},
                                  {"/c/1.jpg", "/b/1.jpg", "/a/2.jpg"}}));

// entry returns a modifiable reference, so clearing valid after add is what finish sees, and it
// removes that entry.
TEST(List, EntriesMadeInvalidAfterAddAreRemovedByFinish) {
    // finish looks at the flag as it is then, not as it was on arrival.
    ZeroKeys keys;
    MatrixList list(keys);
    addAll(list, {"/a/1.jpg", "/a/2.jpg", "/a/3.jpg"});
    list.entry(1).valid = 0;
    list.finish();
    EXPECT_EQ(namesOf(list), (QStringList{"/a/1.jpg", "/a/3.jpg"}));
}

// finish asks from the last entry back, so "/A/1.jpg" opens key 0 and "/a/2.jpg" opens key 1.
// "/a/1.jpg" then reuses 1, and "/b/1.jpg" gets 2.
TEST(List, DirectoryKeysAreNumberedFromTheLastEntry) {
    DirectoryKeys keys;
    MatrixList list(keys);
    addAll(list, {"/a/1.jpg", "/b/1.jpg", "/a/2.jpg", "/A/1.jpg"});
    list.finish();
    std::map<QString, std::uint32_t> keyOf;
    for (std::size_t index = 0; index < list.count(); ++index) {
        keyOf[list.entry(index).path()] = list.entry(index).dirKey;
    }
    EXPECT_EQ(keyOf["/A/1.jpg"], 0u);
    EXPECT_EQ(keyOf["/a/2.jpg"], 1u);
    EXPECT_EQ(keyOf["/a/1.jpg"], 1u);
    EXPECT_EQ(keyOf["/b/1.jpg"], 2u);
}

// Every field is set, including a dirKey of 9, and a copy is taken before the move. The kept entry
// must match field by field and byte by byte, so add leaves the key and all data as given.
TEST(List, AddKeepsEveryFieldOfAValidEntry) {
    ZeroKeys keys;
    MatrixList list(keys);
    auto entry = entryOf("/pics/ünï 1.jpg");
    entry->cacheId = 42;
    entry->size = 1234567;
    entry->modified = 133'000'000'000'000'000;
    entry->movie = 1;
    entry->dirKey = 9;
    // byte * 3 wraps modulo 256 when cast, and neighbouring bytes always differ by 3, so a shifted
    // or partial copy shows up in memcmp.
    for (std::size_t byte = 0; byte < sizeof entry->matrix; ++byte) {
        reinterpret_cast<unsigned char*>(&entry->matrix)[byte] =
            static_cast<unsigned char>(byte * 3);
    }
    const TMatrix copy = *entry;
    list.add(std::move(entry));
    ASSERT_EQ(list.count(), 1u);
    const TMatrix& kept = list.entry(0);
    EXPECT_EQ(kept.path(), QStringLiteral("/pics/ünï 1.jpg"));
    EXPECT_EQ(kept.fileName, copy.fileName);
    EXPECT_EQ(kept.cacheId, 42);
    EXPECT_EQ(kept.size, 1234567);
    EXPECT_EQ(kept.modified, copy.modified);
    EXPECT_EQ(kept.movie, 1);
    EXPECT_EQ(kept.dirKey, 9u);
    EXPECT_EQ(kept.valid, 1);
    EXPECT_EQ(std::memcmp(&kept.matrix, &copy.matrix, sizeof copy.matrix), 0);
}

TEST(List, AddIgnoresANullEntryAndDropsInvalidOnes) {
    ZeroKeys keys;
    MatrixList list(keys);
    // A null entry is ignored and an invalid one is dropped on arrival, so the count stays 0 until
    // a valid entry comes.
    list.add(nullptr);
    list.add(entryOf("/a/broken.jpg", false));
    EXPECT_EQ(list.count(), 0u);
    list.add(entryOf("/a/fine.jpg"));
    EXPECT_EQ(list.count(), 1u);
}

// Four threads each add 2000 entries to one list, and reserve(16) forces the storage to grow while
// they add. Files whose number is a multiple of 3 are invalid, so 667 of each 2000 drop out.
TEST(List, AddFromSeveralThreadsAtOnceLosesNothing) {
    constexpr int threads = 4;
    constexpr int perThread = 2000;
    ZeroKeys keys;
    MatrixList list(keys);
    list.reserve(16); // too small on purpose: the array grows while threads add
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread) {
        workers.emplace_back([&list, thread] {
            for (int file = 0; file < perThread; ++file) {
                // Every third file of a thread failed its analysis.
                list.add(
                    entryOf(QStringLiteral("/t%1/%2.jpg").arg(thread).arg(file), file % 3 != 0));
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::set<QString> names;
    for (const QString& name : namesOf(list)) {
        EXPECT_TRUE(names.insert(name).second) << name.toStdString();
    }
    // Counts the valid files of one thread: 2000 minus 667 multiples of 3 gives 1333, so 5332 for
    // all four threads.
    std::size_t expected = 0;
    for (int file = 0; file < perThread; ++file) {
        expected += file % 3 != 0 ? 1 : 0;
    }
    EXPECT_EQ(list.count(), expected * threads);
    EXPECT_EQ(names.size(), expected * threads);

    list.finish();
    EXPECT_EQ(list.count(), expected * threads);
    // File 0 of each thread is invalid, so "/t0/1.jpg" comes first. 1999 is not a multiple of 3,
    // so "/t3/1999.jpg" is valid and, with digit runs compared by value, comes last.
    EXPECT_EQ(list.entry(0).path(), QStringLiteral("/t0/1.jpg"));
    EXPECT_EQ(list.entry(list.count() - 1).path(), QStringLiteral("/t3/%1.jpg").arg(perThread - 1));
}

TEST(List, ClearEmptiesTheListForTheNextSearch) {
    ZeroKeys keys;
    MatrixList list(keys);
    list.reserve(100);
    addAll(list, {"/a/1.jpg", "/a/2.jpg"});
    list.clear();
    EXPECT_EQ(list.count(), 0u);
    // A second clear on an empty list is allowed, and the list then takes new entries as usual.
    list.clear();
    addAll(list, {"/b/1.jpg"});
    list.finish();
    EXPECT_EQ(namesOf(list), QStringList{"/b/1.jpg"});
}

TEST(List, FinishShowsItsBusyText) {
    RecordingReceiver recorder;
    // The installation routes messages to the recorder for the rest of the test, so the status
    // texts finish sends can be counted.
    MessageChannel::Installation installed(recorder);
    ZeroKeys keys;
    MatrixList list(keys);
    addAll(list, {"/a/1.jpg"});
    list.finish();
    const auto texts = recorder.recordsOf(msgStatusText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Preparing analysis results"));
}

TEST(List, AFailingComparatorLeavesTheValidEntries) {
    Throwing keys;
    MatrixList list(keys);
    list.add(entryOf("/a/1.jpg"));
    list.add(entryOf("/a/2.jpg", false));
    list.add(entryOf("/a/0.jpg"));
    // The throw comes from assignKey during finish. By then the invalid entry is gone, and the two
    // valid entries stay in arrival order ("1" before "0"), not in sorted order. clear still works
    // afterwards.
    EXPECT_THROW(list.finish(), std::runtime_error);
    EXPECT_EQ(namesOf(list), (QStringList{"/a/1.jpg", "/a/0.jpg"}));
    list.clear();
    EXPECT_EQ(list.count(), 0u);
}
