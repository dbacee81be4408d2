// SPDX-License-Identifier: GPL-3.0-or-later
// Which folders stay in the list: nesting by whole path components, exact
// comparison, a parent replacing the folders below it.
#include "folders/FolderList.h"
#include "folders/FolderNesting.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using Folders::TFolderList;

struct InsideCase {
    const char* folder;
    const char* parent;
    bool inside;
};

TEST(FolderNesting, InsideIsByWholePathComponents) {
    const InsideCase cases[] = {
        {"/pics/2009", "/pics", true},
        {"/pics/a/b", "/pics", true},
        {"/pics2", "/pics", false},    // a longer name, not a subfolder
        {"/pics 2/x", "/pics", false}, // sorts between /pics and /pics/...
        {"/pic", "/pics", false},
        {"/pics", "/pics", false},       // the same folder
        {"/pics/", "/pics", false},      // the same folder with a trailing '/'
        {"/pics/2009/", "/pics/", true}, // trailing '/' on either side
        {"/pics/2009", "/pics/", true},
        {"/pics", "/pics/2009", false}, // the parent is not inside its child
        {"/Pics/2009", "/pics", false}, // names differ in case: two folders
        {"/pics/2009", "/Pics", false},
        {"/pics", "/", true}, // everything lies below the root
        {"/", "/", false},
        {"/pics", "", false},
        {"", "/pics", false},
    };
    for (const InsideCase& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " in " + c.parent);
        EXPECT_EQ(Folders::isInsideFolder(QString::fromUtf8(c.folder), QString::fromUtf8(c.parent)),
                  c.inside);
    }
}

// One step of a table case: folders to add, or with remove set, one folder to
// remove.
struct Step {
    QStringList folders;
    bool remove = false;
};

struct ListCase {
    const char* name;
    std::vector<Step> steps;
    QStringList listed;  // afterwards, in display order
    QString firstNew;    // of the last add
    QStringList added;   // by the last add
    QStringList removed; // by the last add
};

TEST(FolderList, AddingKeepsNoFolderInsideAnother) {
    const std::vector<ListCase> cases = {
        {"a subfolder of a listed folder is dropped again",
         {{{"/pics"}}, {{"/pics/2009"}}},
         {"/pics"},
         "/pics/2009",
         {},
         {}},
        {"a parent added after its children replaces them",
         {{{"/pics/2009", "/pics/2010"}}, {{"/pics"}}},
         {"/pics"},
         "/pics",
         {"/pics"},
         {"/pics/2009", "/pics/2010"}},
        {"a longer name is no subfolder",
         {{{"/pics"}}, {{"/pics2"}}},
         {"/pics", "/pics2"},
         "/pics2",
         {"/pics2"},
         {}},
        {"a shorter name is no parent",
         {{{"/pics"}}, {{"/pic"}}},
         {"/pic", "/pics"},
         "/pic",
         {"/pic"},
         {}},
        {"the same folder twice adds nothing", {{{"/pics"}}, {{"/pics"}}}, {"/pics"}, "", {}, {}},
        {"names differing in case are two folders",
         {{{"/pics"}}, {{"/Pics", "/Pics/2009"}}},
         {"/Pics", "/pics"},
         "/Pics",
         {"/Pics"},
         {}},
        {"a subfolder in another case stays",
         {{{"/pics"}}, {{"/PICS/2009"}}},
         {"/pics", "/PICS/2009"},
         "/PICS/2009",
         {"/PICS/2009"},
         {}},
        {"parent and children in one add, children first",
         {{{"/a/b/c", "/a", "/a/b", "/ab"}}},
         {"/a", "/ab"},
         "/a/b/c",
         {"/a", "/ab"},
         {}},
        {"a grandchild of a listed folder is dropped",
         {{{"/pics"}}, {{"/pics/a/b"}}},
         {"/pics"},
         "/pics/a/b",
         {},
         {}},
        {"the root holds every folder",
         {{{"/pics", "/x/y"}}, {{"/"}}},
         {"/"},
         "/",
         {"/"},
         {"/pics", "/x/y"}},
        {"display order ignores case, exact order breaks ties",
         {{{"/b", "/a", "/C", "/A"}}},
         {"/A", "/a", "/b", "/C"},
         "/b",
         {"/A", "/a", "/b", "/C"},
         {}},
        {"a dropped subfolder left the set: it can come back",
         {{{"/pics"}}, {{"/pics/2009"}}, {{"/pics"}, true}, {{"/pics/2009"}}},
         {"/pics/2009"},
         "/pics/2009",
         {"/pics/2009"},
         {}},
        {"a removed folder can be added again",
         {{{"/pics", "/x"}}, {{"/x"}, true}, {{"/x"}}},
         {"/pics", "/x"},
         "/x",
         {"/x"},
         {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFolderList list;
        TFolderList::Change last;
        for (const Step& step : c.steps) {
            if (step.remove) {
                EXPECT_TRUE(list.remove(step.folders.front()));
            } else {
                last = list.add(step.folders);
            }
        }
        EXPECT_EQ(list.folders(), c.listed);
        EXPECT_EQ(last.firstNew, c.firstNew);
        EXPECT_EQ(last.added, c.added);
        EXPECT_EQ(last.removed, c.removed);
        for (const QString& folder : c.listed) {
            EXPECT_TRUE(list.contains(folder)) << folder.toStdString();
        }
    }
}

TEST(FolderList, RemoveAndClearForgetTheFolders) {
    TFolderList list;
    list.add({"/a", "/b"});
    EXPECT_FALSE(list.remove("/c"));
    EXPECT_FALSE(list.remove("/A"));
    EXPECT_TRUE(list.remove("/a"));
    EXPECT_FALSE(list.contains("/a"));
    EXPECT_EQ(list.folders(), QStringList{"/b"});
    list.clear();
    EXPECT_TRUE(list.folders().isEmpty());
    EXPECT_EQ(list.add({"/b"}).added, QStringList{"/b"});
}

// The nesting step as first written for the list control: after sorting,
// every item whose text starts with an earlier item's text plus the separator
// is removed, from the last item down.
QStringList referenceNesting(QStringList items) {
    std::sort(items.begin(), items.end(), Folders::displayLess);
    for (qsizetype i = items.size() - 1; i >= 1; --i) {
        for (qsizetype j = i - 1; j >= 0; --j) {
            const QString prefix = items.at(j) + QLatin1Char('/');
            if (prefix.size() < items.at(i).size() && items.at(i).startsWith(prefix)) {
                items.removeAt(i);
                break;
            }
        }
    }
    return items;
}

TEST(FolderList, AgreesWithTheItemByItemRemovalOverManyAdds) {
    // Names that sort between a parent and its children ("a b", "a-", "A")
    // and nest a few levels deep.
    const QStringList names{"a", "A", "a b", "a-", "b", "ab"};
    QRandomGenerator random(20090101);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        TFolderList list;
        QStringList reference;
        for (int add = 0; add < 4; ++add) {
            QStringList batch;
            const int count = random.bounded(1, 5);
            for (int k = 0; k < count; ++k) {
                QString path;
                const int depth = random.bounded(1, 4);
                for (int level = 0; level < depth; ++level) {
                    path += QLatin1Char('/') + names.at(random.bounded(names.size()));
                }
                batch << path;
            }
            list.add(batch);
            for (const QString& path : batch) {
                if (!reference.contains(path)) {
                    reference << path;
                }
            }
            reference = referenceNesting(reference);
            ASSERT_EQ(list.folders(), reference) << batch.join(' ').toStdString();
        }
    }
}

TEST(FolderNesting, FoldersInsideOthersKeepsTheListOrder) {
    EXPECT_EQ(Folders::foldersInsideOthers({"/a/b", "/x", "/a", "/a/b/c", "/a", "/ab/c"}),
              (QStringList{"/a/b", "/a/b/c"}));
    EXPECT_TRUE(Folders::foldersInsideOthers({"/a/", "/a"}).isEmpty());
}

} // namespace
