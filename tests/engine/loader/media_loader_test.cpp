// SPDX-License-Identifier: GPL-3.0-or-later
// Videos through the media loader program: the real framefetch beside the
// test program, stand-ins that answer badly, hang or are missing, and the
// limit of two media loaders at a time.
#include "loader_support.h"

#include "model/SkipReason.h"

#include "Threads/Abort.h"

#include <QDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>
#include <vector>

namespace {

using VideoLoad = LoaderFixture;

// Copies the sample clip under three names that differ in the case of the extension, one with a
// space. Each must load with valid 1, movie 1 and the record referenceOf gives. No media loader
// program is set, so the manager's default is used, and a loader-thread count of 0 shows that
// videos never go through the thread pool.
TEST_F(VideoLoad, GoesThroughFramefetchWhateverTheCaseOfItsExtension) {
    ASSERT_FALSE(sampleVideo().isEmpty());
    const MatrixData expected = referenceOf(sampleVideo());
    // Without movie == 1 in the reference, matching records would not show that the video route
    // was taken.
    ASSERT_EQ(expected.movie, 1);
    for (const char* name : {"clip.mkv", "clip.MKV", "two words.Mkv"}) {
        SCOPED_TRACE(name);
        const QString file = path(name);
        ASSERT_TRUE(QFile::copy(sampleVideo(), file));
        TMatrix entry = entryOf(file);
        EXPECT_TRUE(load(entry));
        EXPECT_EQ(entry.valid, 1);
        EXPECT_EQ(entry.movie, 1);
        EXPECT_TRUE(sameRecord(entry.matrix, expected));
    }
    EXPECT_EQ(logLines(), QStringList());
    EXPECT_EQ(brokenFiles(), QStringList());
    EXPECT_EQ(manager.loadersCreated(), 0u); // no loader thread took part
}

// Three programs that cannot be run: a path inside a missing folder, a directory, and a file
// without execute permission. Each must end as analyse failure code 1 with the entry's record
// untouched, and never as a broken file.
TEST_F(VideoLoad, MediaLoaderThatCannotStartFailsWithCodeOne) {
    ASSERT_TRUE(QDir().mkdir(path("folder")));
    // writeBytes sets no execute bit, so only the missing permission stops this script, which has
    // a valid shebang.
    ASSERT_TRUE(writeBytes(path("not-executable"), "#!/bin/sh\nexit 0\n"));
    const QString video = path("clip.mkv");
    ASSERT_TRUE(QFile::copy(sampleVideo(), video));
    for (const char* program : {"missing/framefetch", "folder", "not-executable"}) {
        SCOPED_TRACE(program);
        receiver.clear();
        manager.setMediaLoaderProgram(path(program));
        TMatrix entry = entryOf(video);
        EXPECT_FALSE(load(entry));
        EXPECT_EQ(entry.valid, 0);
        EXPECT_TRUE(sameRecord(entry.matrix, markedRecord()));
        EXPECT_EQ(logLines(), QStringList{analyseFailed(video, 1)});
        EXPECT_EQ(brokenFiles(), QStringList());
    }
}

TEST_F(VideoLoad, AnswersOfTheMediaLoaderAndWhatTheyReport) {
    const QString video = path("clip.avi");
    ASSERT_TRUE(writeBytes(video, "not looked at"));
    const struct {
        const char* name;
        const char* script; // the stand-in media loader's body
        int code;
        bool broken;
    } cases[] = {
        {"short record", R"(printf '\000\000abcdef')", 2, true},
        {"a code", R"(printf '\007\000')", 7, true},
        {"code 5", R"(printf '\005\000')", 5, false},
        {"code 50", R"(printf '\062\000')", 50, false},
        {"negative code", R"(printf '\377\377')", -1, true},
        {"half a code", R"(printf '\000')", 255, true},
        {"nothing", "exit 3", 255, true},
        // Noise on standard error never reaches the answer.
        {"chatter", R"(echo chatter >&2; printf '\002\000')", 2, true},
        // The argument arrives as one word, spaces and quotes included.
        {"argument", R"([ "$#" = 1 ] && [ -f "$1" ] && printf '\006\000')", 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        receiver.clear();
        // The program's own path contains a space and the case name, so that path must also reach
        // the process in one piece.
        const QString program = path(QStringLiteral("stand-in %1").arg(c.name));
        ASSERT_TRUE(writeScript(program, QString::fromUtf8(c.script)));
        manager.setMediaLoaderProgram(program);
        // Only the "argument" case uses a file name with a space and both kinds of quote. Its
        // script answers 6 only for exactly one argument that names an existing file; otherwise it
        // prints nothing, which would give 255.
        const QString file = std::strcmp(c.name, "argument") == 0 ? path("a \"b\" 'c'.avi") : video;
        if (file != video) {
            // The copy has to exist, or the script's -f test would fail.
            ASSERT_TRUE(QFile::copy(video, file));
        }
        TMatrix entry = entryOf(file);
        EXPECT_FALSE(load(entry));
        // The record stays untouched in every case, including the zero-code answer with a short
        // record.
        EXPECT_TRUE(sameRecord(entry.matrix, markedRecord()));
        EXPECT_EQ(logLines(), QStringList{analyseFailed(file, c.code)});
        EXPECT_EQ(brokenFiles(), c.broken ? QStringList{file} : QStringList());
    }
}

TEST_F(VideoLoad, HangingMediaLoaderIsKilledAndReaped) {
    const QString video = path("clip.mp4");
    ASSERT_TRUE(writeBytes(video, "not looked at"));
    const QString pidFile = path("pid");
    // exec: the process that hangs is the one that was started.
    for (const QString& body :
         {QStringLiteral("echo $$ > '%1'; exec sleep 30").arg(pidFile),
          QStringLiteral("echo $$ > '%1'; printf '\\000\\000abc'; exec sleep 30").arg(pidFile)}) {
        SCOPED_TRACE(body.toStdString());
        receiver.clear();
        // Removing the old file means the pid read below can only come from this iteration's
        // process.
        QFile::remove(pidFile);
        const QString program = path("hanging");
        QFile::remove(program);
        ASSERT_TRUE(writeScript(program, body));
        manager.setMediaLoaderProgram(program);
        // A fresh Timing changes only the media time-out; every other field keeps its default.
        GFL::LoaderManager::Timing timing;
        timing.mediaTimeOutMs = 300;
        manager.setTiming(timing);

        TMatrix entry = entryOf(video);
        EXPECT_FALSE(load(entry));
        EXPECT_EQ(logLines(), QStringList{analyseFailed(video, 1)});
        EXPECT_EQ(brokenFiles(), QStringList());
        const std::vector<SkippedItem> skipped = receiver.skippedItems();
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_EQ(skipped[0].reason, SkipReason::TimeOut) << "not a video failure";

        QFile pid(pidFile);
        ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
        // toInt gives 0 for text it cannot parse, so the ASSERT_GT below also catches an empty or
        // garbled pid file.
        const pid_t child = pid.readAll().trimmed().toInt();
        ASSERT_GT(child, 0);
        // Reaped, not only killed: a zombie would still answer.
        errno = 0;
        EXPECT_EQ(::kill(child, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

TEST_F(VideoLoad, AtMostTwoMediaLoadersRunAtOnce) {
    // The stand-in registers itself while it runs; the first two wait for
    // each other (a bounded while) so that the limit, not luck, keeps the
    // third out. Each records how many were running at its start and end.
    const QString runs = path("runs");
    ASSERT_TRUE(QDir().mkdir(runs));
    const QString program = path("counting");
    // Each run makes a run.<pid> folder and appends the current count. It then waits up to 200 ×
    // 0.05 s = 10 s for a second run and marks "paired". After that it runs the real program on
    // its argument, appends the count again, removes its folder and passes on the exit status.
    const QString script = QStringLiteral(R"sh(d='%1'
mkdir "$d/run.$$"
count() { ls -d "$d"/run.* | wc -l; }
count >> "$d/counts"
i=0
while [ ! -e "$d/paired" ] && [ $i -lt 200 ]; do
  [ "$(count)" -ge 2 ] && touch "$d/paired"
  sleep 0.05; i=$((i+1))
done
"%2" "$1"
status=$?
count >> "$d/counts"
rmdir "$d/run.$$"
exit $status)sh");
    ASSERT_TRUE(writeScript(program, script.arg(runs, QStringLiteral(DORVANE_FRAMEFETCH))));
    manager.setMediaLoaderProgram(program);
    const MatrixData expected = referenceOf(sampleVideo());

    // The vector is filled before any thread starts, so the references the threads take stay
    // valid.
    std::vector<TMatrix> entries;
    for (const char* name : {"one.mkv", "two.mkv", "three.mkv"}) {
        ASSERT_TRUE(QFile::copy(sampleVideo(), path(name)));
        entries.push_back(entryOf(path(name)));
    }
    // Three std::threads call load concurrently on the worker while this thread serves their
    // messages.
    onWorker([&] {
        std::vector<std::thread> loads;
        for (TMatrix& entry : entries) {
            loads.emplace_back([&] { manager.load(entry); });
        }
        for (std::thread& load : loads) {
            load.join();
        }
    });
    for (const TMatrix& entry : entries) {
        EXPECT_EQ(entry.valid, 1);
        EXPECT_TRUE(sameRecord(entry.matrix, expected));
    }
    EXPECT_TRUE(QFile::exists(runs + "/paired"));
    QFile counts(runs + "/counts");
    ASSERT_TRUE(counts.open(QIODevice::ReadOnly));
    std::vector<int> seen;
    for (const QByteArray& line : counts.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            seen.push_back(line.trimmed().toInt());
        }
    }
    // One line at the start and one at the end of each run, so six lines mean each of the three
    // ran exactly once.
    EXPECT_EQ(seen.size(), 6u);
    // A maximum of 2 means the third never ran beside the other two, while "paired" shows that two
    // did run together.
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 2);
    EXPECT_EQ(logLines(), QStringList());
}

// Ctrl+C during a video: the running media loader (a stand-in that hangs)
// is killed and reaped at once instead of after its time-out, no other one
// starts while the abort stands, and neither file is called broken.
TEST_F(VideoLoad, AnAbortStopsTheRunningMediaLoaderAndStartsNoOther) {
    // The destructor clears the global abort flag even when an ASSERT leaves early, so later tests
    // do not start aborted.
    struct AbortReset {
        ~AbortReset() { abortRequested.store(false); }
    } reset;
    const QString started = path("started");
    const QString program = path("hanging");
    ASSERT_TRUE(
        writeScript(program, QStringLiteral("echo $$ >> '%1'; exec sleep 60").arg(started)));
    manager.setMediaLoaderProgram(program);
    const QString first = path("first.mkv");
    const QString second = path("second.mkv");
    ASSERT_TRUE(writeBytes(first, "not looked at"));
    ASSERT_TRUE(writeBytes(second, "not looked at"));
    const auto startedPids = [&] {
        QFile file(started);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().split('\n')
                                              : QList<QByteArray>{};
    };

    TMatrix running = entryOf(first);
    TMatrix next = entryOf(second);
    // Both flags start true, so a false result proves that load itself returned false.
    bool firstLoaded = true;
    bool secondLoaded = true;
    onWorker([&] {
        std::thread load([&] { firstLoaded = manager.load(running); });
        while (startedPids().isEmpty()) {
            QThread::msleep(5);
        }
        abortRequested.store(true);
        load.join();
        // This load starts while the abort is still set and must not start a process.
        secondLoaded = manager.load(next);
    });
    EXPECT_FALSE(firstLoaded);
    EXPECT_FALSE(secondLoaded);
    EXPECT_EQ(running.valid, 0);
    EXPECT_EQ(next.valid, 0);
    const QList<QByteArray> pids = startedPids();
    ASSERT_EQ(pids.size(), 1) << "a media loader started after the abort";
    errno = 0;
    EXPECT_EQ(::kill(static_cast<pid_t>(pids[0].toInt()), 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(logLines(), QStringList());
    EXPECT_EQ(brokenFiles(), QStringList());
}

} // namespace
