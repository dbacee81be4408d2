// SPDX-License-Identifier: GPL-3.0-or-later
// What the walk cannot hide: names that are not UTF-8 are kept byte for byte
// (files and folders alike), and folders it cannot open are named with the
// system's reason instead of being passed over.
#include "messages/MessageChannel.h"
#include "messages/RecordingReceiver.h"
#include "model/PathBytes.h"
#include "search/FileDropHandler.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes name below the folder fd, however deep: by descriptors, as paths
// beyond PATH_MAX cannot be named.
void removeTree(int parentFd, const char* name) {
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) {
        ::unlinkat(parentFd, name, 0);
        return;
    }
    if (DIR* listing = ::fdopendir(::dup(fd))) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string entryName = entry->d_name;
            if (entryName != "." && entryName != "..") {
                names.push_back(entryName);
            }
        }
        ::closedir(listing);
        for (const std::string& entryName : names) {
            removeTree(fd, entryName.c_str());
        }
    }
    ::close(fd);
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

struct Bytes {
    const char* name;
    QByteArray bytes;
};

TEST(PathBytes, EveryByteSequenceComesBackUnchanged) {
    const Bytes cases[] = {
        {"ascii", "/p/a.jpg"},
        {"utf-8", "/p/\xc3\xa9t\xc3\xa9/\xe6\x97\xa5.jpg"},
        {"four-byte character", "/p/\xf0\x9f\x98\x80.jpg"},
        {"latin-1 byte", "/p/bad\xff.jpg"},
        {"stray continuation", "/p/\x80x"},
        {"overlong slash", "/p/\xc0\xaf.jpg"},
        {"encoded surrogate", "/p/\xed\xa0\x80.jpg"},
        {"beyond U+10FFFF", "/p/\xf4\x90\x80\x80"},
        {"cut short at the end", "/p/x\xe6\x97"},
        {"valid after invalid", "\xfe\xc3\xa9\xff"},
    };
    for (const Bytes& c : cases) {
        const QString decoded = PathBytes::decode(c.bytes);
        EXPECT_EQ(PathBytes::encode(decoded), c.bytes) << c.name;
        const bool valid = QString::fromUtf8(c.bytes).toUtf8() == c.bytes;
        EXPECT_EQ(PathBytes::isValidUtf8(c.bytes), valid) << c.name;
        if (valid) {
            EXPECT_EQ(decoded, QString::fromUtf8(c.bytes)) << c.name;
        }
    }
    // A real character outside the basic plane is a surrogate pair and stays one.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    EXPECT_EQ(PathBytes::encode(emoji), QByteArray("\xf0\x9f\x98\x80"));
}

class SkippedWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        root = QFile::encodeName(temp.path());
    }
    void TearDown() override {
        // Qt cannot remove what lies beyond PATH_MAX or is not UTF-8.
        temp.setAutoRemove(false);
        removeTree(AT_FDCWD, root.constData());
    }

    void makeFile(const QByteArray& relative) const {
        const int fd = ::open((root + '/' + relative).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << relative.constData();
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
    }
    void makeFolder(const QByteArray& relative) const {
        ASSERT_EQ(::mkdir((root + '/' + relative).constData(), 0755), 0) << relative.constData();
    }

    // The files collected below root, as the system's bytes, and the files
    // and folders named as left out.
    QList<QByteArray> collect() {
        TFileDropHandler handler;
        handler.RecurseDirectories = true;
        QList<QByteArray> files;
        handler.OnDropFiles = [&files](TFileDropHandler&, const QStringList& found,
                                       const QStringList&, const QStringList&) {
            for (const QString& file : found) {
                files.append(PathBytes::encode(file));
            }
        };
        handler.ManuallyProcess(temp.path());
        QCoreApplication::sendPostedEvents();
        return files;
    }

    QTemporaryDir temp;
    QByteArray root;
    RecordingReceiver receiver;
    MessageChannel::Installation installation{receiver};
};

TEST_F(SkippedWalk, NamesThatAreNotUtf8AreCollectedWithTheirBytes) {
    makeFile("bad\xff.jpg");
    makeFolder("sub\xfe");
    makeFile("sub\xfe/inner\xe9.jpg");
    makeFile("good.jpg");
    const QList<QByteArray> files = collect();
    ASSERT_EQ(files.size(), 3) << "a folder whose name is not UTF-8 is walked too";
    for (const QByteArray& file : files) {
        struct stat status {};
        EXPECT_EQ(::stat(file.constData(), &status), 0)
            << "reachable by its bytes: " << file.constData();
    }
    EXPECT_TRUE(files.contains(root + "/bad\xff.jpg"));
    EXPECT_TRUE(files.contains(root + "/sub\xfe/inner\xe9.jpg"));
    EXPECT_TRUE(receiver.skippedItems().empty());
}

TEST_F(SkippedWalk, FoldersBeyondThePathLimitAreNamed) {
    // Long names, each entered from the one above, until the path passes
    // PATH_MAX; the last folder holds a picture nobody could open by name.
    std::string name = "d";
    int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    QByteArray deepest = root;
    while (deepest.size() < PATH_MAX) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        deepest += '/' + QByteArray::fromStdString(name);
        name = std::string(200, 'd');
    }
    const int file = ::openat(fd, "deep.jpg", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);
    makeFile("near.jpg");

    const QList<QByteArray> files = collect();
    EXPECT_EQ(files, QList<QByteArray>{root + "/near.jpg"});
    const std::vector<SkippedItem> skipped = receiver.skippedItems();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].reason, SkipReason::FolderNotRead);
    EXPECT_EQ(skipped[0].detail, QStringLiteral("path too long"));
    EXPECT_GT(PathBytes::encode(skipped[0].path).size(), PATH_MAX - 1);
    EXPECT_TRUE(deepest.startsWith(PathBytes::encode(skipped[0].path)));
    EXPECT_EQ(skippedLine(skipped[0]),
              QStringLiteral("folder not read (path too long): ") + skipped[0].path);
}

TEST_F(SkippedWalk, AFolderThatMayNotBeReadIsNamed) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    makeFolder("closed");
    makeFile("closed/hidden.jpg");
    makeFile("open.jpg");
    ASSERT_EQ(::chmod((root + "/closed").constData(), 0), 0);
    const QList<QByteArray> files = collect();
    ::chmod((root + "/closed").constData(), 0755);
    EXPECT_EQ(files, QList<QByteArray>{root + "/open.jpg"});
    const std::vector<SkippedItem> skipped = receiver.skippedItems();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].path, temp.path() + QStringLiteral("/closed"));
    EXPECT_EQ(skippedLine(skipped[0]),
              QStringLiteral("folder not read (permission denied): ") + skipped[0].path);
}

} // namespace
