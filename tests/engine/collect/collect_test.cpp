// SPDX-License-Identifier: GPL-3.0-or-later
// File collection over real folders: classification, walking, limits,
// de-duplication, skipped input folders and abort.
#include "Threads/Abort.h"
#include "search/FileDropHandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

struct Result {
    bool dropped = false; // OnDropFiles raised
    int finished = 0;     // OnDropFinish raised
    QStringList files;
    QStringList raw;
    QStringList directories;
    QStringList recursed; // OnRecurseDirectory, in order
};

QStringList sorted(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}

class Collect : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        root_ = temp_.path();
        abortRequested = false;
    }
    void TearDown() override { abortRequested = false; }

    QString path(const QString& relative) const { return root_ + u'/' + relative; }
    void file(const QString& relative) const {
        QFile out(path(relative));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
    }
    void folder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    void link(const QString& target, const QString& relative) const {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(path(relative)).constData()),
                  0);
    }

    // tree/: a.jpg A.jpg b.JPG .hidden.jpg notes.txt, a link to a.jpg, a dangling
    // link, a fifo, links to sub and to tree itself, sub/c.jpg, sub/deeper/d.jpg.
    void makeTree() {
        folder("tree/sub/deeper");
        for (const char* name : {"tree/a.jpg", "tree/A.jpg", "tree/b.JPG", "tree/.hidden.jpg",
                                 "tree/notes.txt", "tree/sub/c.jpg", "tree/sub/deeper/d.jpg"}) {
            file(QString::fromUtf8(name));
        }
        link(path("tree/a.jpg"), "tree/filelink.jpg");
        link(path("nowhere.jpg"), "tree/dangling.jpg");
        ASSERT_EQ(::mkfifo(QFile::encodeName(path("tree/fifo.jpg")).constData(), 0600), 0);
        link(path("tree/sub"), "tree/sublink");
        link(path("tree"), "tree/sub/loop");
    }

    Result collect(TFileDropHandler& handler, const QStringList& inputs) {
        Result result;
        handler.OnDropFiles = [&result](TFileDropHandler&, const QStringList& files,
                                        const QStringList& raw, const QStringList& directories) {
            result.dropped = true;
            result.files = files;
            result.raw = raw;
            result.directories = directories;
        };
        handler.OnDropFinish = [&result](TFileDropHandler&) { ++result.finished; };
        auto previous = handler.OnRecurseDirectory;
        handler.OnRecurseDirectory = [&result, previous](TFileDropHandler& sender,
                                                         const QString& directory, bool& abort) {
            result.recursed.append(directory);
            if (previous) {
                previous(sender, directory, abort);
            }
        };
        handler.ManuallyProcess(inputs);
        handler.OnRecurseDirectory = previous;
        return result;
    }

    QTemporaryDir temp_;
    QString root_;
};

TEST(CollectFilter, ExtensionsIgnoreCaseAndOnlyTheNameCounts) {
    const std::set<QString> set = FileCollection::extensionSet(QStringLiteral(".jpg..PNG"));
    EXPECT_EQ(set, (std::set<QString>{QStringLiteral("jpg"), QStringLiteral("png")}));
    const struct {
        const char* path;
        bool accepted;
    } cases[] = {
        {"/p/a.JPG", true},      {"/p/a.jpeg", false},
        {"/p/README", false},    {"/my.photos/file", false},
        {"/my.jpg/file", false}, {"/my.photos/b.Png", true},
        {"/p/a.", false},        {"/p/.jpg", true},
        {"/p/a.tar.jpg", true},  {"/p/archive.jpg.bak", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileCollection::accepted(QString::fromUtf8(c.path), set), c.accepted) << c.path;
    }
    EXPECT_TRUE(FileCollection::accepted(QStringLiteral("/p/README"), {}));
}

TEST(CollectFilter, KillDupesIsExactAndSortsIgnoringCase) {
    const QStringList in{"/p/b", "/p/A", "/p/a", "/p/b", "/p/C", "/p/a"};
    EXPECT_EQ(FileCollection::killDupes(in), (QStringList{"/p/A", "/p/a", "/p/b", "/p/C"}));
}

TEST_F(Collect, WalkIncludesHiddenKeepsCaseAndFollowsNoDirectoryLink) {
    makeTree();
    TFileDropHandler handler;
    handler.AcceptFilter = QStringLiteral(".jpg");
    handler.RecurseDirectories = true;
    const Result result = collect(handler, {path("tree")});
    ASSERT_TRUE(result.dropped);
    EXPECT_EQ(result.finished, 1);
    EXPECT_EQ(result.raw, QStringList{path("tree")});
    // The fifo, the dangling link, the links to folders and the loop are left out.
    EXPECT_EQ(sorted(result.files),
              sorted({path("tree/.hidden.jpg"), path("tree/A.jpg"), path("tree/a.jpg"),
                      path("tree/b.JPG"), path("tree/filelink.jpg"), path("tree/sub/c.jpg"),
                      path("tree/sub/deeper/d.jpg")}));
    EXPECT_EQ(result.files, FileCollection::killDupes(result.files));
    EXPECT_EQ(sorted(result.directories),
              sorted({path("tree"), path("tree/sub"), path("tree/sub/deeper")}));
    EXPECT_EQ(sorted(result.recursed),
              sorted({path("tree/"), path("tree/sub/"), path("tree/sub/deeper/")}));
}

TEST_F(Collect, RecursionLimits) {
    makeTree();
    const struct {
        bool recurse;
        int max;
        QStringList files;
        QStringList directories;
    } cases[] = {
        {false, 0, {}, {"tree"}},
        {true, 1, {}, {"tree", "tree/sub"}},
        {true, 2, {"tree/sub/c.jpg"}, {"tree", "tree/sub", "tree/sub/deeper"}},
        {true,
         0,
         {"tree/sub/c.jpg", "tree/sub/deeper/d.jpg"},
         {"tree", "tree/sub", "tree/sub/deeper"}},
    };
    const QStringList top{"tree/.hidden.jpg", "tree/A.jpg", "tree/a.jpg", "tree/b.JPG",
                          "tree/filelink.jpg"};
    for (const auto& c : cases) {
        TFileDropHandler handler;
        handler.AcceptFilter = QStringLiteral(".jpg");
        handler.RecurseDirectories = c.recurse;
        handler.RecurseMax = c.max;
        // A file given directly is collected whether or not folders are read.
        const Result result = collect(handler, {path("tree"), path("tree/a.jpg")});
        QStringList files = c.recurse ? top + c.files : QStringList{"tree/a.jpg"};
        QStringList directories = c.directories;
        for (QString& f : files) {
            f = path(f);
        }
        for (QString& d : directories) {
            d = path(d);
        }
        EXPECT_EQ(sorted(result.files), sorted(files)) << c.recurse << " " << c.max;
        EXPECT_EQ(sorted(result.directories), sorted(directories)) << c.recurse << " " << c.max;
    }
}

TEST_F(Collect, SameAndNestedInputsListEverythingOnce) {
    makeTree();
    TFileDropHandler handler;
    handler.AcceptFilter = QStringLiteral(".JPG");
    handler.RecurseDirectories = true;
    const QStringList inputs{path("tree"), path("tree/sub"), root_ + "//tree/",
                             path("tree/sub/c.jpg"), path("missing")};
    const Result result = collect(handler, inputs);
    EXPECT_EQ(result.raw, inputs);
    EXPECT_EQ(result.files.size(), 7);
    EXPECT_EQ(result.files, FileCollection::killDupes(result.files));
    EXPECT_EQ(sorted(result.directories),
              sorted({path("tree"), path("tree/sub"), path("tree/sub/deeper")}));
}

TEST_F(Collect, InputLinkToFolderIsFollowed) {
    makeTree();
    TFileDropHandler handler;
    handler.RecurseDirectories = true;
    handler.AcceptFilter = QStringLiteral(".jpg");
    const Result result = collect(handler, {path("tree/sublink")});
    EXPECT_EQ(sorted(result.files),
              sorted({path("tree/sublink/c.jpg"), path("tree/sublink/deeper/d.jpg")}));
}

TEST_F(Collect, RunsThatRaiseNoResult) {
    makeTree();
    {
        TFileDropHandler handler; // nothing exists: no files, but the run finishes
        const Result result = collect(handler, {path("missing"), path("gone/x.jpg")});
        EXPECT_FALSE(result.dropped);
        EXPECT_EQ(result.finished, 1);
    }
    {
        TFileDropHandler handler; // an empty list does nothing at all
        const Result result = collect(handler, {});
        EXPECT_FALSE(result.dropped);
        EXPECT_EQ(result.finished, 0);
    }
    {
        TFileDropHandler handler; // cancelled before processing
        QStringList seen;
        handler.OnDropInit = [&seen](TFileDropHandler&, const QStringList& raw, bool& abort) {
            seen = raw;
            abort = true;
        };
        const Result result = collect(handler, {path("tree")});
        EXPECT_EQ(seen, QStringList{path("tree")});
        EXPECT_FALSE(result.dropped);
        EXPECT_EQ(result.finished, 0);
    }
    {
        TFileDropHandler handler; // without a result handler nothing is processed
        int finished = 0;
        handler.OnDropFinish = [&finished](TFileDropHandler&) { ++finished; };
        handler.ManuallyProcess(path("tree"));
        EXPECT_EQ(finished, 0);
    }
}

TEST_F(Collect, OnlyDirectoriesDropsEveryFile) {
    makeTree();
    TFileDropHandler handler;
    handler.OnlyDirectories = true;
    handler.RecurseDirectories = true;
    const Result result =
        collect(handler, {path("tree/a.jpg"), path("tree/sub"), path("tree/notes.txt")});
    EXPECT_TRUE(result.files.isEmpty());
    EXPECT_EQ(result.directories, (QStringList{path("tree/sub"), path("tree/sub/deeper")}));
}

TEST_F(Collect, AbortDiscardsTheWholeResult) {
    makeTree();
    for (const bool throughFlag : {false, true}) {
        abortRequested = false;
        TFileDropHandler handler;
        handler.RecurseDirectories = true;
        const QString stopAt = path("tree/sub/");
        handler.OnRecurseDirectory = [&](TFileDropHandler&, const QString& dir, bool& abort) {
            if (dir == stopAt) {
                if (throughFlag) {
                    abortRequested = true;
                } else {
                    abort = true;
                }
            }
        };
        const Result result = collect(handler, {path("tree"), path("tree/sub/deeper")});
        EXPECT_FALSE(result.dropped) << throughFlag;
        EXPECT_EQ(result.finished, 1) << throughFlag;
        // Nothing is read after the abort: not deeper, not the second input.
        EXPECT_FALSE(result.recursed.contains(path("tree/sub/deeper/"))) << throughFlag;
    }
}

TEST_F(Collect, TrashAndLostFoundInputFoldersAreSkipped) {
    folder("data/Trash/files");
    folder("other/Trash");
    folder("lost+found");
    folder("mnt");
    file("data/Trash/files/x.jpg");
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
    TFileDropHandler handler;
    handler.RecurseDirectories = true;
    // Not a mount root, so this lost+found is an ordinary folder.
    Result result = collect(handler, {path("data/Trash"), root_ + "/data//Trash/",
                                      path("other/Trash"), path("lost+found")});
    EXPECT_EQ(sorted(result.directories), sorted({path("other/Trash"), path("lost+found")}));
    // Below the trash is not the trash itself.
    result = collect(handler, {path("data/Trash/files")});
    EXPECT_EQ(result.files, QStringList{path("data/Trash/files/x.jpg")});

    const int mounted =
        ::mount("tmpfs", QFile::encodeName(path("mnt")).constData(), "tmpfs", 0, "size=1m");
    if (mounted == 0) {
        for (const char* name :
             {"mnt/lost+found", "mnt/.Trash", "mnt/.Trash-1000", "mnt/photos", "mnt/.Trash-x"}) {
            folder(QString::fromUtf8(name));
        }
        result =
            collect(handler, {path("mnt/lost+found"), path("mnt/.Trash"), path("mnt/.Trash-1000"),
                              path("mnt/photos"), path("mnt/.Trash-x")});
        EXPECT_EQ(result.directories, (QStringList{path("mnt/.Trash-x"), path("mnt/photos")}));
        ::umount2(QFile::encodeName(path("mnt")).constData(), MNT_DETACH);
    }
    if (previous.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", previous);
    }
    if (mounted != 0) {
        GTEST_SKIP() << "mount roots not tested: cannot mount a tmpfs here";
    }
}

TEST_F(Collect, BindMountLoopEnds) {
    makeTree();
    folder("tree/sub/bind");
    const QByteArray target = QFile::encodeName(path("tree/sub/bind"));
    if (::mount(QFile::encodeName(path("tree")).constData(), target.constData(), nullptr, MS_BIND,
                nullptr) != 0) {
        GTEST_SKIP() << "cannot bind-mount here";
    }
    TFileDropHandler handler;
    handler.RecurseDirectories = true;
    handler.AcceptFilter = QStringLiteral(".jpg");
    const Result result = collect(handler, {path("tree")});
    ::umount2(target.constData(), MNT_DETACH);
    EXPECT_TRUE(result.directories.contains(path("tree/sub/bind")));
    EXPECT_EQ(result.files.size(), 7);
    EXPECT_FALSE(result.recursed.contains(path("tree/sub/bind/sub/")));
}

} // namespace
