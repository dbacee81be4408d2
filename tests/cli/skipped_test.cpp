// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-cli names every file it leaves out, once, with its reason, and
// counts them: a folder of real photographs with bad files of every kind
// beside them, and the good pair still found.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <climits>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A GIF of a few bytes whose screen and only frame claim 65535 x 65535.
QByteArray gifBomb() {
    QByteArray gif("GIF89a\xff\xff\xff\xff\x00\x00\x00", 13);
    gif += QByteArray(",\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02\x02\x44\x01\x00;", 16);
    return gif;
}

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

// One expected line on stderr: "dorvane-cli: <what> (<reason>): <path>".
struct Expected {
    QByteArray path;  // the system's bytes
    const char* line; // "skipped (broken)", "folder not read (permission denied)"
    const char* key;  // the statistics' reason
};

class SkippedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        photos = QFile::encodeName(temp.filePath(QStringLiteral("photos")));
        dataDir = temp.filePath(QStringLiteral("data"));
        ASSERT_EQ(::mkdir(photos.constData(), 0755), 0);
        aqua = readAll(QStringLiteral(TEST_DATA_DIR "/photo-aqua.jpg"));
        ASSERT_FALSE(aqua.isEmpty());
        write("photo-aqua.jpg", aqua);
        write("photo-garden.jpg", readAll(QStringLiteral(TEST_DATA_DIR "/photo-garden.jpg")));
    }
    void TearDown() override {
        // Closed folders and files must not stop the temporary folder's removal.
        for (const QByteArray& closed : closedPaths) {
            ::chmod(closed.constData(), 0755);
        }
        // Qt cannot remove what lies beyond PATH_MAX or is not UTF-8.
        temp.setAutoRemove(false);
        removeTree(AT_FDCWD, QFile::encodeName(temp.path()).constData());
    }

    void write(const QByteArray& relative, const QByteArray& bytes) const {
        const QByteArray file = photos + '/' + relative;
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << file.constData();
        ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
        ::close(fd);
    }

    // Folders of long names, each made from the one above, until the path
    // is longer than limit (the one above it is not); returns the deepest folder's open descriptor
    // and its path.
    int chain(const char* top, qsizetype limit, QByteArray& path) {
        path = photos + '/' + top;
        EXPECT_EQ(::mkdir(path.constData(), 0755), 0);
        int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
        const std::string name(200, 'n');
        while (fd >= 0 && path.size() <= limit) {
            ::mkdirat(fd, name.c_str(), 0755);
            const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            path += '/' + QByteArray::fromStdString(name);
        }
        return fd;
    }

    Outcome search(const char* format) {
        return runCli({QStringLiteral("search"), QStringLiteral("--format"),
                       QString::fromLatin1(format), QStringLiteral("--data-dir"), dataDir,
                       QFile::decodeName(photos)});
    }

    QTemporaryDir temp;
    QByteArray photos;
    QString dataDir;
    QByteArray aqua;
    QList<QByteArray> closedPaths;
};

TEST_F(SkippedFiles, EveryBadFileIsNamedOnceWithItsReasonAndCounted) {
    write("aqua copy.jpg", aqua);
    QList<Expected> expected;
    write("broken.jpg", QByteArray(4096, '\x5a'));
    expected.append({photos + "/broken.jpg", "skipped (broken)", "broken"});
    write("bomb.gif", gifBomb());
    expected.append({photos + "/bomb.gif", "skipped (too large)", "too-large"});
    write("clip.mp4", QByteArray(8192, '\x33'));
    expected.append({photos + "/clip.mp4", "skipped (video failure)", "video-failure"});

    // A folder nobody could open by its path, and a file whose own path is
    // too long in a folder that can still be listed.
    QByteArray deep;
    const int deepFd = chain("deep", PATH_MAX - 1, deep);
    ASSERT_GE(deepFd, 0);
    ::close(deepFd);
    expected.append({deep, "folder not read (path too long)", "folder-not-read"});
    QByteArray near;
    const int nearFd = chain("near", PATH_MAX - 240, near);
    ASSERT_GE(nearFd, 0);
    const std::string longName = std::string(240, 'f') + ".jpg";
    const int longFile = ::openat(nearFd, longName.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(longFile, 0);
    ASSERT_EQ(::write(longFile, aqua.constData(), static_cast<size_t>(aqua.size())), aqua.size());
    ::close(longFile);
    ::close(nearFd);
    const QByteArray longPath = near + '/' + QByteArray::fromStdString(longName);
    ASSERT_GT(longPath.size(), PATH_MAX);
    expected.append({longPath, "skipped (path too long)", "path-too-long"});

    if (::geteuid() != 0) {
        write("closed.jpg", aqua);
        closedPaths.append(photos + "/closed.jpg");
        ASSERT_EQ(::chmod((photos + "/closed.jpg").constData(), 0), 0);
        expected.append({photos + "/closed.jpg", "skipped (unreadable)", "unreadable"});
        ASSERT_EQ(::mkdir((photos + "/shut").constData(), 0755), 0);
        write("shut/inside.jpg", aqua);
        closedPaths.append(photos + "/shut");
        ASSERT_EQ(::chmod((photos + "/shut").constData(), 0), 0);
        expected.append(
            {photos + "/shut", "folder not read (permission denied)", "folder-not-read"});
        // A folder that may be listed but not entered: its files and links
        // are seen by name only.
        ASSERT_EQ(::mkdir((photos + "/listed").constData(), 0755), 0);
        write("listed/inside.jpg", aqua);
        ASSERT_EQ(::symlink("../photo-aqua.jpg", (photos + "/listed/link.jpg").constData()), 0);
        closedPaths.append(photos + "/listed");
        ASSERT_EQ(::chmod((photos + "/listed").constData(), 0444), 0);
        expected.append({photos + "/listed/inside.jpg", "skipped (unreadable)", "unreadable"});
        expected.append({photos + "/listed/link.jpg", "skipped (unreadable)", "unreadable"});
    }

    const Outcome outcome = search("json");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    for (const Expected& e : expected) {
        const QByteArray line = "dorvane-cli: " + QByteArray(e.line) + ": " + e.path + '\n';
        EXPECT_EQ(outcome.err.count(line), 1) << line.constData() << "\n"
                                              << outcome.err.constData();
    }
    EXPECT_EQ(outcome.err.count("dorvane-cli: skipped (") +
                  outcome.err.count("dorvane-cli: folder not read ("),
              expected.size())
        << "nothing else is named: " << outcome.err.constData();

    const QJsonObject report = QJsonDocument::fromJson(outcome.out).object();
    const QJsonObject skipped =
        report[QStringLiteral("statistics")][QStringLiteral("skipped")].toObject();
    for (const char* key : {"unreadable", "broken", "too-large", "time-out", "video-failure",
                            "path-too-long", "vanished", "folder-not-read"}) {
        qsizetype count = 0;
        for (const Expected& e : expected) {
            count += QByteArray(e.key) == key ? 1 : 0;
        }
        EXPECT_EQ(skipped[QLatin1String(key)].toInteger(-1), count) << key;
    }

    // The good pair is still found.
    const QJsonArray groups = report[QStringLiteral("groups")].toArray();
    ASSERT_EQ(groups.size(), 1) << outcome.out.constData();
    const QString folder = QFile::decodeName(photos);
    EXPECT_EQ(groups[0][QStringLiteral("file")].toString(),
              folder + QStringLiteral("/aqua copy.jpg"));
    EXPECT_EQ(groups[0][QStringLiteral("matches")][0][QStringLiteral("file")].toString(),
              folder + QStringLiteral("/photo-aqua.jpg"));
}

TEST_F(SkippedFiles, ANameThatIsNotUtf8IsAnalysedAndFound) {
    write("bad\xff.jpg", aqua);
    const Outcome text = search("text");
    ASSERT_EQ(text.exitCode, 0) << text.err.constData();
    EXPECT_FALSE(text.err.contains("skipped")) << text.err.constData();
    // The text output quotes the name the way bash reads it back.
    EXPECT_TRUE(text.out.contains("bad\\377.jpg")) << text.out.constData();
    EXPECT_TRUE(text.out.contains(photos + "/photo-aqua.jpg")) << text.out.constData();

    const Outcome csv = search("csv");
    ASSERT_EQ(csv.exitCode, 0) << csv.err.constData();
    EXPECT_TRUE(csv.out.contains(photos + "/bad\xff.jpg")) << "csv keeps the bytes";

    const Outcome json = search("json");
    const QJsonObject report = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(report[QStringLiteral("statistics")][QStringLiteral("analysed")].toInt(), 3);
    EXPECT_EQ(report[QStringLiteral("groups")].toArray().size(), 1);
}

TEST_F(SkippedFiles, NothingLeftOutMeansNoLineAndZeroCounts) {
    const Outcome outcome = search("json");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_FALSE(outcome.err.contains("skipped")) << outcome.err.constData();
    const QJsonObject skipped =
        QJsonDocument::fromJson(outcome.out)
            .object()[QStringLiteral("statistics")][QStringLiteral("skipped")]
            .toObject();
    EXPECT_EQ(skipped.size(), 8);
    for (const QJsonValue& count : skipped) {
        EXPECT_EQ(count.toInteger(-1), 0);
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
