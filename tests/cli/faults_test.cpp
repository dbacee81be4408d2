// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-cli under faults that must cost nothing found: a data directory
// whose disk is full or where no cache can be made, two searches creating
// the cache at once, a damaged cache, and a program killed while its media
// loaders run.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QStringList searchArguments(const QString& dataDir, const QString& folder) {
    return {QStringLiteral("search"),
            QStringLiteral("--format"),
            QStringLiteral("json"),
            QStringLiteral("--data-dir"),
            dataDir,
            folder};
}

Outcome search(const QString& dataDir, const QString& folder) {
    QProcess process;
    process.start(QStringLiteral(DORVANE_CLI), searchArguments(dataDir, folder));
    return finish(process);
}

// copies of each test photograph in folder: three groups of `copies` files.
void fillWithPhotos(const QString& folder, int copies) {
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int copy = 0; copy < copies; ++copy) {
        for (const char* name : {"photo-aqua.jpg", "photo-garden.jpg", "photo-lady-bird.jpg"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(name),
                                    QStringLiteral("%1/%2-%3").arg(folder).arg(copy).arg(name)));
        }
    }
}

// The found groups of a JSON report (its statistics differ from run to run).
QJsonValue groupsOf(const Outcome& outcome) {
    return QJsonDocument::fromJson(outcome.out).object().value(QStringLiteral("groups"));
}

qint64 sizeOf(const QString& path) {
    return QFileInfo(path).size(); // 0 when missing
}

// Fills the file system of folder to the last block.
void fillDisk(const QString& folder) {
    QFile filler(folder + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

// A small tmpfs at path for the test's lifetime, when this process may mount
// one (root, and a sandbox that allows it).
class SmallDisk {
public:
    SmallDisk(const QString& path, const char* size) : path_(QFile::encodeName(path)) {
        QDir().mkpath(path);
        const std::string options = std::string("size=") + size;
        mounted_ = ::geteuid() == 0 &&
                   ::mount("tmpfs", path_.constData(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(path_.constData(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const noexcept { return mounted_; }

private:
    QByteArray path_;
    bool mounted_ = false;
};

class Faults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    QString path(const char* name) const { return temp.filePath(QLatin1String(name)); }

    QTemporaryDir temp;
};

// The disk fills during the write-out of the new signatures: the search
// warns, shows the same groups as with a working cache, and leaves no log
// behind that would fill the disk for the next run, which works too. Without
// a tmpfs to fill (not root, or no mount allowed in the sandbox) every write
// of the program fails instead, through a file size limit of one byte.
TEST_F(Faults, AFullDiskCostsTheCacheNotTheResults) {
    const QString photos = path("photos");
    fillWithPhotos(photos, 25); // 75 files: more than one write-out batch
    const Outcome reference = search(path("reference-data"), photos);
    ASSERT_EQ(reference.exitCode, 0) << reference.err.constData();
    ASSERT_FALSE(reference.out.isEmpty());

    const QString data = path("data");
    const SmallDisk disk(data, "1m");
    std::function<void()> limitFiles;
    if (disk.mounted()) {
        // The cache exists and is current; then the disk fills up.
        ASSERT_TRUE(QDir().mkpath(path("no-photos")));
        const Outcome created = search(data, path("no-photos"));
        ASSERT_EQ(created.exitCode, 0) << created.err.constData();
        fillDisk(data);
    } else {
        std::fprintf(stderr, "no tmpfs: every file write fails through RLIMIT_FSIZE instead\n");
        ASSERT_TRUE(QDir().mkpath(path("no-photos")));
        const Outcome created = search(data, path("no-photos"));
        ASSERT_EQ(created.exitCode, 0) << created.err.constData();
        limitFiles = [] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1, 1};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
    }

    for (const int run : {1, 2}) {
        SCOPED_TRACE(run);
        QProcess process;
        if (limitFiles) {
            process.setChildProcessModifier(limitFiles);
        }
        process.start(QStringLiteral(DORVANE_CLI), searchArguments(data, photos));
        const Outcome outcome = finish(process);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        EXPECT_EQ(groupsOf(outcome), groupsOf(reference));
        EXPECT_TRUE(outcome.err.contains("Warning: the cache " + QFile::encodeName(data) +
                                         "/Cache.db cannot be written"))
            << outcome.err.constData();
        EXPECT_EQ(sizeOf(data + QStringLiteral("/Cache.db-wal")), 0);
    }
}

// Each try starts two searches on an empty data directory at the same moment;
// both make or find the cache and finish with the same groups.
TEST_F(Faults, TwoSearchesCreatingTheCacheAtOnceBothSucceed) {
    const QString photos = path("photos");
    fillWithPhotos(photos, 2);
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        const QString data = path("data-") + QString::number(attempt);
        QProcess first;
        QProcess second;
        first.start(QStringLiteral(DORVANE_CLI), searchArguments(data, photos));
        second.start(QStringLiteral(DORVANE_CLI), searchArguments(data, photos));
        const Outcome one = finish(first);
        const Outcome two = finish(second);
        EXPECT_EQ(one.exitCode, 0) << one.err.constData();
        EXPECT_EQ(two.exitCode, 0) << two.err.constData();
        EXPECT_EQ(groupsOf(one), groupsOf(two));
        // Neither may fall back to a search without the cache.
        EXPECT_FALSE(one.err.contains("Warning")) << one.err.constData();
        EXPECT_FALSE(two.err.contains("Warning")) << two.err.constData();
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/Cache.db.bak")));
    }
}

// A damaged cache is kept under a name of its own each time, and stderr says
// where.
TEST_F(Faults, EachDamagedCacheIsKeptAsideAndNamed) {
    const QString photos = path("photos");
    fillWithPhotos(photos, 1);
    const QString data = path("data");
    ASSERT_TRUE(QDir().mkpath(data));
    const QStringList kept = {data + QStringLiteral("/Cache.db.bak"),
                              data + QStringLiteral("/Cache.db.bak.1")};
    for (qsizetype damage = 0; damage < kept.size(); ++damage) {
        SCOPED_TRACE(damage);
        QFile cache(data + QStringLiteral("/Cache.db"));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cache.write("not a database, damage " + QByteArray::number(damage));
        cache.close();
        const Outcome outcome = search(data, photos);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        EXPECT_TRUE(outcome.err.contains("it was kept as " + QFile::encodeName(kept[damage])))
            << outcome.err.constData();
    }
    for (qsizetype damage = 0; damage < kept.size(); ++damage) {
        QFile backup(kept[damage]);
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(backup.readAll(), "not a database, damage " + QByteArray::number(damage));
    }
}

// A data directory where no cache can be made costs the cache, not the
// search: the groups are those of a working cache, stderr says why, and the
// stand-in cache leaves nothing in the temporary folder. A profile, which
// lives in the data directory, still cannot be read from there.
TEST_F(Faults, ADataDirectoryWithoutRoomForACacheCostsTheCacheNotTheResults) {
    const QString photos = path("photos");
    fillWithPhotos(photos, 1);
    const Outcome reference = search(path("reference-data"), photos);
    ASSERT_EQ(reference.exitCode, 0) << reference.err.constData();

    QFile blocker(path("a-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString readOnly = path("read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    struct Case {
        const char* what;
        QString dataDir;
        QByteArray reason;
    };
    std::vector<Case> cases = {
        {"below a file", path("a-file/data"), "Cannot create/change to Data Folder"}};
    if (::geteuid() != 0) { // root writes into a read-only folder
        cases.push_back({"read-only", readOnly, "cannot use the cache"});
    }
    const QString tempRoot = path("tmp");
    ASSERT_TRUE(QDir().mkpath(tempRoot));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), tempRoot);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(DORVANE_CLI), searchArguments(test.dataDir, photos));
        const Outcome outcome = finish(process);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        EXPECT_EQ(groupsOf(outcome), groupsOf(reference));
        EXPECT_TRUE(outcome.err.contains("Warning: " + test.reason)) << outcome.err.constData();
        EXPECT_TRUE(outcome.err.contains("this search runs without the cache"))
            << outcome.err.constData();
        EXPECT_EQ(QDir(tempRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    const Outcome profiled =
        runCli({QStringLiteral("search"), QStringLiteral("--profile"), QStringLiteral("daily"),
                QStringLiteral("--data-dir"), path("a-file/data"), photos});
    EXPECT_EQ(profiled.exitCode, 1);
    EXPECT_TRUE(profiled.err.contains("Cannot create/change to Data Folder"))
        << profiled.err.constData();
}

// ---- media loaders ----

struct ProcessState {
    pid_t parent = 0;
    char state = '?';
    QByteArray name;
};

// From /proc/<pid>/stat; nothing when the process is gone.
std::optional<ProcessState> stateOf(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray line = file.readAll();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < 0 || close + 4 > line.size()) {
        return std::nullopt;
    }
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (rest.size() < 2) {
        return std::nullopt;
    }
    return ProcessState{static_cast<pid_t>(rest[1].toInt()), rest[0].at(0),
                        line.mid(open + 1, close - open - 1)};
}

// True when pid has a descriptor open on a file inside folder: the media
// loader is past its start and reads the video.
bool readsFrom(pid_t pid, const QString& folder) {
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd :
         descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(descriptors.filePath(fd)).symLinkTarget().startsWith(folder + u'/')) {
            return true;
        }
    }
    return false;
}

// A media loader of parent that has opened its video, frozen with SIGSTOP so
// that it stands for a decoder stuck on a file; 0 when none came.
pid_t freezeAMediaLoader(pid_t parent, const QString& videos) {
    for (std::optional<ProcessState> program = stateOf(parent); program && program->state != 'Z';
         program = stateOf(parent)) {
        const QDir proc(QStringLiteral("/proc"));
        for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
            if (!number) {
                continue;
            }
            const std::optional<ProcessState> state = stateOf(pid);
            if (!state || state->parent != parent || state->name != "framefetch" ||
                !readsFrom(pid, videos)) {
                continue;
            }
            ::kill(pid, SIGSTOP);
            const std::optional<ProcessState> frozen = stateOf(pid);
            if (frozen && frozen->parent == parent && frozen->state != 'Z') {
                return pid;
            }
        }
        QThread::usleep(500);
    }
    return 0;
}

// Short clips of different content, made with ffmpeg.
bool makeVideos(const QString& folder, int count) {
    if (!QDir().mkpath(folder)) {
        return false;
    }
    for (int index = 0; index < count; ++index) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=size=320x240:rate=25:duration=2"),
                      QStringLiteral("-vf"), QStringLiteral("hue=h=%1").arg(index * 37),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                      QStringLiteral("%1/clip%2.mp4").arg(folder).arg(index)});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
            return false;
        }
    }
    return true;
}

// The program is killed (SIGKILL, no chance to clean up) while a media
// loader of it hangs: the loader ends with it instead of living on.
TEST_F(Faults, AKilledProgramLeavesNoMediaLoaderBehind) {
    const QString videos = path("videos");
    ASSERT_TRUE(makeVideos(videos, 16));
    QProcess program;
    program.start(QStringLiteral(DORVANE_CLI), searchArguments(path("data"), videos));
    ASSERT_TRUE(program.waitForStarted());
    const pid_t parent = static_cast<pid_t>(program.processId());
    const pid_t loader = freezeAMediaLoader(parent, videos);
    ASSERT_NE(loader, 0) << "no media loader was seen running";

    ::kill(parent, SIGKILL);
    program.waitForFinished();
    // Gone or a zombie waiting for its new parent; a stopped loader would
    // stay stopped for ever.
    std::optional<ProcessState> state = stateOf(loader);
    for (int wait = 0; wait < 2000 && state && state->state != 'Z'; ++wait) {
        QThread::msleep(5);
        state = stateOf(loader);
    }
    const bool ended = !state || state->state == 'Z';
    if (!ended) {
        ::kill(loader, SIGKILL); // not left behind by the test either
    }
    EXPECT_TRUE(ended) << "media loader " << loader << " is still there in state " << state->state;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
