// SPDX-License-Identifier: GPL-3.0-or-later
#include "home_environment.h"

#include "Files/FileOps.h"
#include "cache/Uninstall.h"
#include <optional>

#include "test_support.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using FileOps::EFileOperation;
using FileOps::Syscalls;

namespace {

// Folders of one test; also the home of a trash of its own, so that no test
// ever touches the person's trash: HOME and XDG_DATA_HOME point inside.
class FileOpsTest : public ::testing::Test {
protected:
    // Tests FileOps on real files in a temporary tree: removal to the trash or for good,
    // moveFileOver's replace-by-rename and its copy fallback across file systems, runFileOp's
    // free-name move and copy, and the uninstall clean-up. Each test runs under a HOME and XDG
    // data folder inside its own temporary directory. HomeEnvironment sets them in SetUp and
    // TearDown undoes them, so the trash the code finds is the test's own. Failures are provoked
    // through Syscalls, the table of system calls the FileOps functions accept: a test replaces
    // rename, fsync or moveToTrash so that one step fails, then checks the thrown EFileOperation
    // and that no file or hidden temporary was changed or left. Tests that need a second real file
    // system mount a tmpfs and skip when they cannot.
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        root_ = temp_.path();
        home_ = root_ + "/home";
        pics_ = home_ + "/pics";
        dataHome_ = home_ + "/.local/share";
        ASSERT_TRUE(QDir().mkpath(pics_));
        ASSERT_TRUE(QDir().mkpath(dataHome_));
        // Set only after the folders exist. The optional lets TearDown restore the environment
        // before the temporary tree is removed.
        homeEnvironment_.emplace(home_, dataHome_);
        // Refuse to go on unless the trash Qt would use is ours.
        ASSERT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                        .startsWith(root_));
        ASSERT_TRUE(QDir::homePath().startsWith(root_));
    }

    void TearDown() override { homeEnvironment_.reset(); }

    // The freedesktop trash layout: files holds the removed files, and info holds one .trashinfo
    // file for each.
    QString trashFiles() const { return dataHome_ + "/Trash/files"; }
    QString trashInfo() const { return dataHome_ + "/Trash/info"; }

    // The hidden temporary names a cross-device move leaves behind, if any.
    static QStringList leftovers(const QString& folder) {
        QStringList found;
        for (const QString& name : entriesOf(folder)) {
            // Temporary copies carry this marker in their hidden names, so any match means a copy
            // was left behind.
            if (name.contains(".dorvane-")) {
                found.append(name);
            }
        }
        return found;
    }

    QTemporaryDir temp_;
    QString root_;
    QString home_;
    QString pics_;
    QString dataHome_;
    std::optional<HomeEnvironment> homeEnvironment_;
};

// The system calls, with a rename that fails with EXDEV for paths moved from
// source, as when source and target lie on different file systems.
Syscalls crossDevice(const QString& source) {
    // Starts from the real calls, so only rename behaves differently.
    Syscalls calls = Syscalls::system();
    const QByteArray from = QFile::encodeName(source);
    calls.rename = [from](const char* a, const char* b) {
        // Compared byte for byte with the encoded source path, so only renames from that exact
        // path fail. The later rename of the temporary copy into place still goes through.
        if (from == a) {
            errno = EXDEV;
            return -1;
        }
        return ::rename(a, b);
    };
    return calls;
}

void setModified(const QString& path, time_t seconds, long nanoseconds) {
    // Sets the same time, with nanoseconds, for both access and modification, so the copy's
    // timestamp can be checked exactly.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// The uninstall clean-up end to end: the data directory, the list that names
// it and the files beside the program all end up in the trash, restorable.
TEST_F(FileOpsTest, UninstallMovesTheDataDirectoriesToTheTrash) {
    // Each data location points inside the test's tree, so the uninstall touches nothing outside
    // it.
    DataDirectory::Environment environment;
    environment.executableDir = root_ + "/bin";
    environment.localAppData = dataHome_;
    environment.roamingAppData = home_ + "/.config";
    environment.commonAppData = root_ + "/var-lib"; // holds the machine-wide list
    ASSERT_TRUE(QDir().mkpath(environment.executableDir));
    ASSERT_TRUE(QDir().mkpath(environment.commonAppData));
    // The current folder is saved and restored around these calls, so a change made by them cannot
    // leak into later tests.
    const QString previous = QDir::currentPath();
    const DataDirectory::Choice choice = DataDirectory::selectDataDirectory(environment);
    // The chosen folder is created under the program's own folder name, and two files are put in
    // it so the trash must take a non-empty folder.
    ASSERT_TRUE(choice.directory.endsWith("/Dorvane"));
    ASSERT_TRUE(writeAll(choice.directory + "/Cache.db", "cache"));
    ASSERT_TRUE(writeAll(choice.directory + "/dorvane.ini", "[config]"));

    FileOps::uninstall(environment, choice.directory);
    QDir::setCurrent(previous);

    EXPECT_FALSE(exists(choice.directory));
    // Restorable means the folder sits in the trash's files folder under its own name with its
    // contents intact. On failure, the message lists what the trash holds.
    EXPECT_EQ(readAll(trashFiles() + "/Dorvane/Cache.db"), QByteArray("cache"))
        << entriesOf(trashFiles()).join(' ').toStdString();
    ASSERT_FALSE(choice.listFile.isEmpty());
    // The list file that named the data folder must be gone as well.
    EXPECT_FALSE(exists(choice.listFile));
}

} // namespace

TEST_F(FileOpsTest, RemoveFileWithTheBinMovesTheFileIntoTheTrash) {
    const QString photo = pics_ + "/holiday 1.jpg";
    ASSERT_TRUE(writeAll(photo, "pixels"));

    // true selects the trash.
    EXPECT_TRUE(FileOps::removeFile(photo, true));

    EXPECT_FALSE(exists(photo));
    const QStringList trashed = entriesOf(trashFiles());
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_EQ(readAll(trashFiles() + "/" + trashed.front()), "pixels");
    // The trash can give it back: its information file names where it was.
    const QStringList infos = entriesOf(trashInfo());
    ASSERT_EQ(infos.size(), 1);
    // The info file carries the trashed name plus .trashinfo, which is how the trash pairs the
    // two.
    EXPECT_EQ(infos.front(), trashed.front() + ".trashinfo");
    // The path is URL-escaped as the trash format wants it (Qt 6.4 leaves it
    // plain; readers accept both).
    QString original;
    // Path= is read with percent-decoding, so the space in the name compares equal whether or not
    // it was escaped.
    for (const QByteArray& line : readAll(trashInfo() + "/" + infos.front()).split('\n')) {
        if (line.startsWith("Path=")) {
            original = QUrl::fromPercentEncoding(line.mid(5));
        }
    }
    EXPECT_EQ(original, photo);
}

TEST_F(FileOpsTest, RemoveFileWithoutTheBinRemovesForGood) {
    const QString photo = pics_ + "/a.jpg";
    ASSERT_TRUE(writeAll(photo, "pixels"));

    EXPECT_TRUE(FileOps::removeFile(photo, false));

    EXPECT_FALSE(exists(photo));
    EXPECT_TRUE(entriesOf(trashFiles()).isEmpty());
}

TEST_F(FileOpsTest, RemoveFileFailuresAreReportedAndChangeNothing) {
    const QString folder = pics_ + "/2009";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeAll(folder + "/inside.jpg", "x"));
    struct Case {
        QString path;
        bool useRecycleBin;
        int errorCode;
    };
    const Case cases[] = {
        {pics_ + "/missing.jpg", true, ENOENT},
        {pics_ + "/missing.jpg", false, ENOENT},
        // Folders are never removed for good.
        {folder, false, EISDIR},
    };
    // Each case must report its errno, name the path in the inner message, and leave the folder's
    // file and the trash untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + (c.useRecycleBin ? " to the trash" : " for good"));
        try {
            FileOps::removeFile(c.path, c.useRecycleBin);
            ADD_FAILURE() << "no failure reported";
        } catch (const EFileOperation& failure) {
            EXPECT_EQ(failure.message(), "Failed to operate");
            EXPECT_EQ(failure.errorCode(), c.errorCode);
            EXPECT_TRUE(failure.innerMessage().contains(c.path));
            EXPECT_EQ(failure.where().file, "FileOps");
        }
    }
    EXPECT_EQ(readAll(folder + "/inside.jpg"), "x");
    EXPECT_TRUE(entriesOf(trashFiles()).isEmpty());
}

TEST_F(FileOpsTest, AFileTheTrashCannotTakeStaysWhereItWas) {
    // A plain file where the trash folder belongs: no trash can be set up.
    // (Qt 6.4 then moves the file into a "files" folder of the current
    // directory and reports success.)
    ASSERT_TRUE(writeAll(dataHome_ + "/Trash", "not a folder"));
    const QString work = root_ + "/work";
    ASSERT_TRUE(QDir().mkpath(work));
    const QString photo = pics_ + "/a.jpg";
    ASSERT_TRUE(writeAll(photo, "pixels"));
    const QString saved = QDir::currentPath();
    // The current folder is set to an empty work folder, so any files folder created relative to
    // the current folder would show up in work.
    ASSERT_TRUE(QDir::setCurrent(work));

    bool reported = false;
    QString reason;
    try {
        FileOps::removeFile(photo, true);
    } catch (const EFileOperation& failure) {
        reported = failure.message() == "Failed to operate";
        reason = failure.innerMessage();
    }
    QDir::setCurrent(saved);

    EXPECT_TRUE(reported);
    EXPECT_TRUE(reason.contains("stays where it was")) << reason.toStdString();
    EXPECT_EQ(readAll(photo), "pixels");
    EXPECT_TRUE(entriesOf(work).isEmpty()) << entriesOf(work).join(", ").toStdString();
}

TEST_F(FileOpsTest, ATrashThatClaimsSuccessIsChecked) {
    const QString photo = pics_ + "/a.jpg";
    struct Case {
        const char* name;
        std::function<bool(const QString&, QString*, QString*)> trash;
        bool fileStays;
    };
    const QString elsewhere = root_ + "/elsewhere.jpg";
    // moveToTrash receives the path and two out-parameters. removeFile must not take its true at
    // face value: it throws when the file is still there, and also when the named place in the
    // trash does not hold the file.
    const Case cases[] = {
        // Says yes, does nothing.
        {"does nothing", [](const QString&, QString*, QString*) { return true; }, true},
        // Says yes, names a place in the trash, but the file went elsewhere.
        {"puts it elsewhere",
         [elsewhere, this](const QString& path, QString* inTrash, QString*) {
             *inTrash = trashFiles() + "/a.jpg";
             return QFile::rename(path, elsewhere);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeAll(photo, "pixels"));
        Syscalls calls = Syscalls::system();
        calls.moveToTrash = c.trash;
        EXPECT_THROW(FileOps::removeFile(photo, true, calls), EFileOperation);
        EXPECT_EQ(exists(photo), c.fileStays);
        // Removes whatever remains, so the next case starts with only the freshly written photo.
        QFile::remove(photo);
    }
}

TEST_F(FileOpsTest, MoveFileOverReplacesTheTargetByRenaming) {
    const QString left = pics_ + "/left.jpg";
    const QString right = pics_ + "/right.jpg";
    ASSERT_TRUE(writeAll(left, "left pixels"));
    ASSERT_TRUE(writeAll(right, "right pixels"));
    // The inode is kept to prove the target is the same file renamed.
    const ino_t inode = statOf(left).st_ino;

    FileOps::moveFileOver(left, right);

    EXPECT_FALSE(exists(left));
    EXPECT_EQ(readAll(right), "left pixels");
    EXPECT_EQ(statOf(right).st_ino, inode); // renamed, not copied
    // No temporary or backup name is left beside the target.
    EXPECT_EQ(entriesOf(pics_), QStringList{"right.jpg"});
}

TEST_F(FileOpsTest, MoveFileOverToANewNameMovesTheFile) {
    ASSERT_TRUE(QDir().mkpath(pics_ + "/sorted"));
    ASSERT_TRUE(writeAll(pics_ + "/a.jpg", "a"));

    FileOps::moveFileOver(pics_ + "/a.jpg", pics_ + "/sorted/b.jpg");

    EXPECT_FALSE(exists(pics_ + "/a.jpg"));
    EXPECT_EQ(readAll(pics_ + "/sorted/b.jpg"), "a");
}

TEST_F(FileOpsTest, MoveFileOverFailuresLeaveBothFiles) {
    const QString left = pics_ + "/left.jpg";
    const QString right = pics_ + "/right.jpg";
    const QString folder = pics_ + "/folder";
    ASSERT_TRUE(writeAll(left, "left"));
    ASSERT_TRUE(writeAll(right, "right"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        const char* name;
        QString source;
        QString target;
        int errorCode;
    };
    // Each case must throw the errno shown and leave both files and the folder unchanged. A target
    // that reaches the source through another spelling counts as the same file and gives EINVAL.
    const Case cases[] = {
        {"missing source", pics_ + "/missing.jpg", right, ENOENT},
        {"target is a folder", left, folder, EISDIR},
        {"source is a folder", folder, right, EISDIR},
        {"onto itself", left, left, EINVAL},
        {"onto itself, spelled differently", left, pics_ + "/./left.jpg", EINVAL},
        {"into a missing folder", left, pics_ + "/missing/right.jpg", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            FileOps::moveFileOver(c.source, c.target);
            ADD_FAILURE() << "no failure reported";
        } catch (const EFileOperation& failure) {
            EXPECT_EQ(failure.message(), "Failed to operate");
            EXPECT_EQ(failure.errorCode(), c.errorCode);
        }
        EXPECT_EQ(readAll(left), "left");
        EXPECT_EQ(readAll(right), "right");
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
}

TEST_F(FileOpsTest, MoveFileOverBetweenTwoNamesOfOneFileKeepsTheTarget) {
    const QString left = pics_ + "/left.jpg";
    const QString right = pics_ + "/right.jpg";
    ASSERT_TRUE(writeAll(left, "shared"));
    ASSERT_EQ(::link(QFile::encodeName(left).constData(), QFile::encodeName(right).constData()), 0);

    // rename(2) does nothing when both names are links to one file, yet afterwards only the target
    // name may remain.
    FileOps::moveFileOver(left, right);

    EXPECT_FALSE(exists(left));
    EXPECT_EQ(readAll(right), "shared");
}

TEST_F(FileOpsTest, MoveFileOverBetweenALinkAndItsFileKeepsTheContents) {
    const QString real = pics_ + "/real.jpg";
    const QString link = pics_ + "/link.jpg";
    struct Case {
        const char* name;
        QString source;
        QString target;
    };
    // Either way round, the contents end at the target's name.
    const Case cases[] = {
        {"link onto its file", link, real},
        {"file onto a link to it", real, link},
    };
    // Either way round, source and target lead to one file, so the contents must end up under the
    // target's name rather than be lost.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeAll(real, "contents"));
        // The link target is relative, so it resolves beside the link in the same folder.
        ASSERT_EQ(::symlink("real.jpg", QFile::encodeName(link).constData()), 0);

        FileOps::moveFileOver(c.source, c.target);

        EXPECT_FALSE(exists(c.source));
        EXPECT_EQ(readAll(c.target), "contents");
        QFile::remove(real);
        QFile::remove(link);
    }
}

TEST_F(FileOpsTest, RelativePathsAreTakenFromTheCurrentFolder) {
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pics_));
    ASSERT_TRUE(writeAll(pics_ + "/a.jpg", "a"));
    ASSERT_TRUE(writeAll(pics_ + "/b.jpg", "b"));

    // Both names resolve against pics_, the current folder at this point.
    FileOps::moveFileOver("a.jpg", "b.jpg");
    // Moved and removed while the current folder is still pics_.
    const bool moved = !exists(pics_ + "/a.jpg") && readAll(pics_ + "/b.jpg") == "a";
    FileOps::removeFile("b.jpg", false);
    QDir::setCurrent(saved);

    EXPECT_TRUE(moved);
    EXPECT_FALSE(exists(pics_ + "/b.jpg"));
}

TEST_F(FileOpsTest, EmptyPathsAreRefused) {
    try {
        // Only empty names give the specific message; an empty list gives the general one.
        FileOps::runFileOp({"", ""}, {}, FileOps::Kind::Delete, false);
        ADD_FAILURE() << "no failure reported";
    } catch (const EFileOperation& failure) {
        EXPECT_EQ(failure.message(), "All file names empty!");
        EXPECT_EQ(failure.where().file, "FileOps");
    }
    try {
        FileOps::runFileOp({}, {}, FileOps::Kind::Delete, false);
        ADD_FAILURE() << "no failure reported";
    } catch (const EFileOperation& failure) {
        EXPECT_EQ(failure.message(), "Failed to operate");
    }
    EXPECT_THROW(FileOps::moveFileOver("", pics_ + "/b.jpg"), EFileOperation);
}

TEST_F(FileOpsTest, TheOperationRunsOnItsOwnThread) {
    const QString left = pics_ + "/left.jpg";
    ASSERT_TRUE(writeAll(left, "left"));
    std::mutex mutex;
    QString threadName;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    Syscalls calls = Syscalls::system();
    calls.rename = [&](const char* a, const char* b) {
        char name[32] = {};
        // Linux limits thread names to 16 bytes including the terminator, so 32 bytes is enough.
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard lock(mutex);
        threadName = name;
        elsewhere = std::this_thread::get_id() != caller;
        return ::rename(a, b);
    };

    FileOps::moveFileOver(left, pics_ + "/right.jpg", calls);

    std::lock_guard lock(mutex);
    // The rename ran on a thread named FileOperation, not the caller's, and it had finished by the
    // time moveFileOver returned, since these checks follow directly.
    EXPECT_EQ(threadName, "FileOperation");
    EXPECT_TRUE(elsewhere);
}

TEST_F(FileOpsTest, MoveWithoutConfirmationTakesAFreeName) {
    struct Case {
        QString name;
        QStringList present;
        QString expected;
    };
    // The counter goes before the last dot, so b.jpg becomes b (2).jpg and archive.tar.gz becomes
    // archive.tar (2).gz. A name with no dot, or whose only dot is its first character, gets the
    // counter at the end. The lowest free number is taken, and existing files are never
    // overwritten.
    const Case cases[] = {
        {"b.jpg", {}, "b.jpg"},
        {"b.jpg", {"b.jpg"}, "b (2).jpg"},
        {"b.jpg", {"b.jpg", "b (2).jpg"}, "b (3).jpg"},
        {"notes", {"notes"}, "notes (2)"},
        {".hidden", {".hidden"}, ".hidden (2)"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (2).gz"},
    };
    // Gives each case its own folder, so names left by earlier cases do not count as present.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString folder = pics_ + QStringLiteral("/case%1").arg(++n);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : c.present) {
            ASSERT_TRUE(writeAll(folder + "/" + name, "old"));
        }
        ASSERT_TRUE(writeAll(pics_ + "/source", "new"));

        // false means no confirmation, so a taken name is replaced by a free one rather than
        // overwritten.
        FileOps::runFileOp({pics_ + "/source"}, {folder + "/" + c.name}, FileOps::Kind::Move,
                           false);

        EXPECT_EQ(readAll(folder + "/" + c.expected), "new");
        for (const QString& name : c.present) {
            EXPECT_EQ(readAll(folder + "/" + name), "old") << name.toStdString();
        }
        EXPECT_FALSE(exists(pics_ + "/source"));
    }
}

TEST_F(FileOpsTest, CopyKeepsTheSource) {
    ASSERT_TRUE(writeAll(pics_ + "/a.jpg", "a"));
    ASSERT_TRUE(writeAll(pics_ + "/b.jpg", "b"));
    setModified(pics_ + "/a.jpg", 1234567890, 5000);

    FileOps::runFileOp({pics_ + "/a.jpg"}, {pics_ + "/b.jpg"}, FileOps::Kind::Copy, true);

    EXPECT_EQ(readAll(pics_ + "/a.jpg"), "a");
    EXPECT_EQ(readAll(pics_ + "/b.jpg"), "a");
    // The copy takes the source's modification time and leaves no hidden temporary.
    EXPECT_EQ(statOf(pics_ + "/b.jpg").st_mtim.tv_sec, 1234567890);
    EXPECT_TRUE(leftovers(pics_).isEmpty());
}

// Across file systems, simulated: rename answers EXDEV, so the move copies.
TEST_F(FileOpsTest, MoveAcrossFileSystemsCopiesFlushesAndThenRemovesTheSource) {
    const QString left = pics_ + "/left.jpg";
    const QString right = pics_ + "/right.jpg";
    const QByteArray contents(3 * 1024 * 1024 + 17, 'p'); // more than one copy buffer
    ASSERT_TRUE(writeAll(left, contents));
    ASSERT_TRUE(writeAll(right, "right"));
    // An unusual mode and a nanosecond time, so the check can show that both carry over to the
    // copy.
    ASSERT_EQ(::chmod(QFile::encodeName(left).constData(), 0640), 0);
    setModified(left, 1234567890, 123456789);
    const ino_t inode = statOf(left).st_ino;

    int flushes = 0;
    Syscalls calls = crossDevice(left);
    calls.fsync = [&flushes](int fd) {
        ++flushes;
        return ::fsync(fd);
    };
    FileOps::moveFileOver(left, right, calls);

    EXPECT_FALSE(exists(left));
    EXPECT_EQ(readAll(right), contents);
    const struct stat status = statOf(right);
    EXPECT_NE(status.st_ino, inode); // a copy
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(status.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(flushes, 2); // the file, then its folder
    EXPECT_TRUE(leftovers(pics_).isEmpty());
}

TEST_F(FileOpsTest, AFailedCopyAcrossFileSystemsLeavesBothFilesAndNoTemporary) {
    const QString left = pics_ + "/left.jpg";
    const QString right = pics_ + "/right.jpg";
    struct Case {
        const char* name;
        int failingFsync; // which fsync fails (1 the file, 2 the folder), 0 none
        bool failPlacing; // the rename of the temporary name into place fails
        bool targetReplaced;
        int errorCode;
    };
    const Case cases[] = {
        {"flushing the copy fails", 1, false, false, EIO},
        {"putting the copy in place fails", 0, true, false, EACCES},
        // The target is in place, but not known to be safe: the source stays.
        {"flushing the folder fails", 2, false, true, EIO},
    };
    // Each case starts from fresh files. Whichever step fails, the call must throw that step's
    // errno, keep the source and remove the hidden temporary.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeAll(left, "left"));
        ASSERT_TRUE(writeAll(right, "right"));
        Syscalls calls = crossDevice(left);
        int flushes = 0;
        calls.fsync = [&flushes, c](int fd) {
            // flushes counts every fsync; the one whose number equals failingFsync fails with EIO,
            // and 0 matches none.
            if (++flushes == c.failingFsync) {
                errno = EIO;
                return -1;
            }
            return ::fsync(fd);
        };
        if (c.failPlacing) {
            // The first rename reports another file system, the next refuses.
            const QByteArray from = QFile::encodeName(left);
            // Replaces the whole rename: EXDEV for the source sends the move to copying, and
            // EACCES refuses every other rename, including placing the temporary.
            calls.rename = [from](const char* a, const char*) {
                errno = from == a ? EXDEV : EACCES;
                return -1;
            };
        }
        try {
            FileOps::moveFileOver(left, right, calls);
            ADD_FAILURE() << "no failure reported";
        } catch (const EFileOperation& failure) {
            EXPECT_EQ(failure.message(), "Failed to operate");
            EXPECT_EQ(failure.errorCode(), c.errorCode);
        }
        EXPECT_EQ(readAll(left), "left");
        // Only when the folder flush fails is the target already the source's copy, yet even then
        // the source is kept.
        EXPECT_EQ(readAll(right), c.targetReplaced ? "left" : "right");
        EXPECT_TRUE(leftovers(pics_).isEmpty()) << leftovers(pics_).join(", ").toStdString();
    }
}

// Across real file systems: a tmpfs of the test's own.
TEST_F(FileOpsTest, MoveOntoAnotherFileSystem) {
    const QString disk = root_ + "/disk";
    ASSERT_TRUE(QDir().mkpath(disk));
    const Tmpfs tmpfs(disk, "size=4m");
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tmpfs.error();
    }
    const QString left = pics_ + "/left.jpg";
    const QString right = disk + "/right.jpg";
    ASSERT_TRUE(writeAll(left, QByteArray(100000, 'l')));
    ASSERT_TRUE(writeAll(right, "right"));
    // Confirms the tmpfs really gives a different device, so rename must fail with EXDEV.
    ASSERT_NE(statOf(left).st_dev, statOf(right).st_dev);
    setModified(left, 1000000000, 0);

    FileOps::moveFileOver(left, right);

    EXPECT_FALSE(exists(left));
    EXPECT_EQ(readAll(right), QByteArray(100000, 'l'));
    EXPECT_EQ(statOf(right).st_mtim.tv_sec, 1000000000);
    EXPECT_TRUE(leftovers(disk).isEmpty());
}

TEST_F(FileOpsTest, MoveOntoAFullFileSystemLeavesBothFiles) {
    const QString disk = root_ + "/small disk";
    ASSERT_TRUE(QDir().mkpath(disk));
    const Tmpfs tmpfs(disk, "size=1m");
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tmpfs.error();
    }
    const QString left = pics_ + "/left.jpg";
    const QString right = disk + "/right.jpg";
    // 2 MiB does not fit into the 1 MiB tmpfs, so writing the copy must run out of space.
    ASSERT_TRUE(writeAll(left, QByteArray(2 * 1024 * 1024, 'l'))); // more than fits
    ASSERT_TRUE(writeAll(right, "right"));

    try {
        FileOps::moveFileOver(left, right);
        ADD_FAILURE() << "no failure reported";
    } catch (const EFileOperation& failure) {
        EXPECT_EQ(failure.errorCode(), ENOSPC);
    }

    EXPECT_EQ(readAll(left), QByteArray(2 * 1024 * 1024, 'l'));
    EXPECT_EQ(readAll(right), "right");
    // The partly written temporary must be removed from the full disk.
    EXPECT_TRUE(leftovers(disk).isEmpty());
}

TEST_F(FileOpsTest, TrashOnAnotherFileSystemUsesThatFileSystemsTrash) {
    const QString disk = root_ + "/usb";
    ASSERT_TRUE(QDir().mkpath(disk));
    const Tmpfs tmpfs(disk, "size=1m");
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tmpfs.error();
    }
    const QString photo = disk + "/a.jpg";
    ASSERT_TRUE(writeAll(photo, "pixels"));

    FileOps::removeFile(photo, true);

    EXPECT_FALSE(exists(photo));
    // A file on another file system goes to that file system's .Trash-uid folder at its top, per
    // the freedesktop layout, while the home trash stays empty.
    const QString trash = disk + QStringLiteral("/.Trash-%1/files").arg(::getuid());
    const QStringList trashed = entriesOf(trash);
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_EQ(readAll(trash + "/" + trashed.front()), "pixels");
    EXPECT_TRUE(entriesOf(trashFiles()).isEmpty());
}
