// SPDX-License-Identifier: GPL-3.0-or-later
// Directory keys of the search modes, with exact paths and '/' folders.
#include "Threads/Exceptions.h"
#include "search/DirComparator.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace {

// Presets the key to a nonzero value, so a key of 0 read back can only have come from assignKey.
// The same comparator is used on every call, so keying a path may also register its directory for
// later calls.
std::uint32_t keyOf(DirComparator::Base& comparator, const char* path) {
    TMatrix entry;
    entry.setPath(QString::fromUtf8(path));
    entry.dirKey = 0xDEAD;
    comparator.assignKey(entry);
    return entry.dirKey;
}

// Files that must share a key, and files that must not.
struct KeyCase {
    const char* a;
    const char* b;
    bool same;
};

// Each case keys both paths through one comparator. For InEx, calling this can number new
// directories, so tests that check exact numbers do so before calling it.
void expectKeys(DirComparator::Base& comparator, const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(keyOf(comparator, c.a) == keyOf(comparator, c.b), c.same);
    }
}

TEST(DirComparator, NormalGivesEveryEntryKeyZero) {
    DirComparator::Normal normal;
    for (const char* path : {"/a/x.jpg", "/b/c/y.jpg", "z.jpg"}) {
        EXPECT_EQ(keyOf(normal, path), 0u) << path;
    }
}

// Keys follow the exact directory string: "/a" met first gets 0 and "/a/sub" gets 1. Neither a
// shared prefix nor nesting joins two directories, and files at the root share the empty
// directory.
TEST(DirComparator, InExKeysEachExactDirectoryInTheOrderMet) {
    DirComparator::InEx inex;
    EXPECT_EQ(keyOf(inex, "/a/1.jpg"), 0u);
    EXPECT_EQ(keyOf(inex, "/a/sub/2.jpg"), 1u);
    expectKeys(inex, {
                         {"/a/x.jpg", "/a/y.jpg", true},
                         {"/a/x.jpg", "/a/sub/z.jpg", false},
                         // Case counts: two folders on Linux.
                         {"/A/x.jpg", "/a/y.jpg", false},
                         {"/pics/x.jpg", "/pics2/x.jpg", false},
                         {"/root.jpg", "/other.jpg", true},
                     });
}

// A folder holds a directory when it equals it or is followed by a '/' inside it. A trailing '/'
// on the folder is accepted, and "/" holds even the empty directory of a root file. Matching is
// case-sensitive, so "/pics" does not hold "/pics2" or "/Pics/2009".
TEST(DirComparator, ListContainmentFollowsWholeFolderNames) {
    struct Case {
        const char* folder;
        const char* directory;
        bool contains;
    };
    const Case cases[] = {
        {"/pics", "/pics", true},
        {"/pics", "/pics/2009", true},
        {"/pics", "/pics2", false},
        {"/pics/", "/pics/2009", true},
        {"/pics/", "/pics", true},
        {"/pics", "/Pics/2009", false},
        {"/", "", true},
        {"/", "/home/me", true},
        {"/pics/2009", "/pics", false},
        {"/pics", "/pic", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " holds " + c.directory);
        EXPECT_EQ(DirComparator::List::contains(QString::fromUtf8(c.folder),
                                                QString::fromUtf8(c.directory)),
                  c.contains);
    }
}

// Keys are the folders' positions in order of adding: /pics2 0, /pics 1, /a 2, /a/b 3, /c/ 4. The
// earliest folder that holds the file decides, so "/a/b/x.jpg" gets 2, the key of /a. Adding
// /pics2 a sixth time gives it 5.
TEST(DirComparator, ListKeysByTheFirstHoldingFolder) {
    DirComparator::List list;
    for (const char* folder : {"/pics2", "/pics", "/a", "/a/b", "/c/"}) {
        list.addFolder(QString::fromUtf8(folder));
    }
    expectKeys(list, {
                         {"/a/x.jpg", "/a/sub/deep/y.jpg", true},
                         // Nested input folders: the outer one wins.
                         {"/a/b/x.jpg", "/a/y.jpg", true},
                         {"/pics/x.jpg", "/pics2/x.jpg", false},
                         {"/pics/2009/x.jpg", "/pics/y.jpg", true},
                         {"/c/x.jpg", "/c/d/y.jpg", true},
                         {"/c/x.jpg", "/a/x.jpg", false},
                     });
    EXPECT_EQ(keyOf(list, "/pics2/x.jpg"), 0u); // numbered as added
    EXPECT_EQ(keyOf(list, "/pics/x.jpg"), 1u);

    // A folder given twice keeps its later number.
    list.addFolder(QStringLiteral("/pics2"));
    EXPECT_EQ(keyOf(list, "/pics2/x.jpg"), 5u);
}

// "/" is added first and holds every directory, so "/home" is never the first holding folder.
TEST(DirComparator, ListRootHoldsEveryFile) {
    DirComparator::List list;
    list.addFolder(QStringLiteral("/"));
    list.addFolder(QStringLiteral("/home"));
    expectKeys(list, {{"/x.jpg", "/home/me/y.jpg", true}, {"/x.jpg", "/usr/z.jpg", true}});
}

// The message is "did not find", the file's directory, a newline and then the full path. An empty
// folder list fails in the same way.
TEST(DirComparator, ListFileOutsideEveryFolderFailsWithItsNames) {
    DirComparator::List list;
    list.addFolder(QStringLiteral("/pics"));
    TMatrix entry;
    entry.setPath(QStringLiteral("/pics2/x.jpg"));
    try {
        list.assignKey(entry);
        FAIL() << "no failure";
    } catch (const Threads::Exception& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("did not find /pics2\n/pics2/x.jpg"));
        EXPECT_EQ(failure.where().file, "DirComparator");
        EXPECT_TRUE(failure.where().known());
    }

    DirComparator::List empty;
    entry.setPath(QStringLiteral("/x.jpg"));
    EXPECT_THROW(empty.assignKey(entry), Threads::Exception);
}

} // namespace
