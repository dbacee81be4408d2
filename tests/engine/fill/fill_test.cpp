// SPDX-License-Identifier: GPL-3.0-or-later
// The filling stage over real JPEG files and a real cache file: order of
// arrival, files that give no entry, progress, the cache on a second search,
// abort, the watchdog's question and workers that fail.
#include "Threads/Abort.h"
#include "model/PathBytes.h"
#include "search/DirComparator.h"
#include "search/MatrixList.h"
#include "search/ThreadsFillers.h"
#include "store/store_support.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include <unistd.h>

namespace {

// Keys every entry 0 and notes the order in which finish asks: it asks from
// the last entry to the first, so prepending gives the order of arrival.
struct ArrivalOrder : DirComparator::Base {
    void assignKey(TMatrix& entry) override {
        entry.dirKey = 0;
        arrived.prepend(entry.path());
    }
    QStringList arrived;
};

// The core loader with a hook that runs before each load, on the worker.
class HookLoader : public CoreLoader {
public:
    bool load(TMatrix& entry) override {
        if (before) {
            before(entry);
        }
        return CoreLoader::load(entry);
    }
    void releaseIdle() override { ++released; }
    std::function<void(const TMatrix&)> before;
    std::atomic<int> released{0};
};

// The progress the steps add up to; every step advances the bar.
qsizetype stepsTaken(const std::vector<RecordingReceiver::Record>& steps) {
    qsizetype sum = 0;
    for (const auto& step : steps) {
        EXPECT_TRUE(step.flag);
        EXPECT_GE(step.number, 0);
        sum += step.number == 0 ? 1 : step.number;
    }
    return sum;
}

QStringList namesOf(const MatrixList& list) {
    QStringList names;
    for (std::size_t index = 0; index < list.count(); ++index) {
        names.append(list.entry(index).path());
    }
    return names;
}

class Fill : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        abortRequested = false;
        mount({{volumeA}});
    }
    void TearDown() override { abortRequested = false; }

    // A JPEG picture of its own at every relative path (below volume a).
    QStringList pictures(const QStringList& relative) {
        QStringList made;
        for (const QString& name : relative) {
            made.append(path("a/" + name));
            makePicture(made.back(), seed_++);
        }
        return made;
    }

    FillSetup setup(std::int32_t threads, Datastore::ImageLoader& with,
                    std::chrono::milliseconds watchdog = std::chrono::milliseconds(60000)) {
        return FillSetup{store->shared(), with, threads, watchdog};
    }

    // Messages posted by the workers, handled now.
    std::vector<RecordingReceiver::Record> handled(int message) {
        logLines(receiver);
        return receiver.recordsOf(message);
    }

private:
    int seed_ = 1;
};

TEST_F(Fill, OneWorkerDeliversEntriesInFileOrderWithoutVanishedOrBrokenFiles) {
    QStringList files = pictures({"z/2.jpg", "A/1.jpg", "a/10.jpg", "a/9.jpg", "z/1.jpg"});
    const QString gone = path("a/gone.jpg");
    const QString broken = path("a/broken.jpg");
    makePicture(gone, 99);
    ASSERT_TRUE(QFile::remove(gone)); // collected, then deleted before its turn
    {
        QFile out(broken);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\xff\xd8\xff not really a JPEG");
    }
    const QStringList good = files;
    files.insert(2, gone);
    files.insert(4, broken);

    ArrivalOrder keys;
    MatrixList list(keys);
    list.fill(files, setup(1, loader));

    EXPECT_EQ(keys.arrived, good);
    const QString base = path("a/");
    EXPECT_EQ(namesOf(list), (QStringList{base + "A/1.jpg", base + "a/9.jpg", base + "a/10.jpg",
                                          base + "z/1.jpg", base + "z/2.jpg"}));
    EXPECT_EQ(loader.calls.load(), 6); // the vanished file never reaches the loader
    for (std::size_t index = 0; index < list.count(); ++index) {
        const TMatrix& entry = list.entry(index);
        SCOPED_TRACE(entry.path().toStdString());
        const TMatrix facts = entryOf(entry.path());
        EXPECT_EQ(entry.valid, 1);
        EXPECT_EQ(entry.size, facts.size);
        EXPECT_EQ(entry.modified, facts.modified);
        EXPECT_EQ(entry.movie, 0);
        MatrixData direct{};
        ASSERT_EQ(coreMatrixLoad(entry.fileName.constData(), &direct), 0);
        EXPECT_EQ(std::memcmp(&entry.matrix, &direct, sizeof direct), 0);
    }
    // One step per file, whatever became of it.
    EXPECT_EQ(stepsTaken(handled(msgProgressStep)), files.size());
    // The stage names the vanished file; the broken one is the loader's to name.
    const std::vector<SkippedItem> skipped = receiver.skippedItems();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].path, gone);
    EXPECT_EQ(skipped[0].reason, SkipReason::Vanished);
}

TEST_F(Fill, SeveralWorkersFillEveryFileOnceAndTheNextSearchIsAnsweredByTheCache) {
    QStringList relative;
    for (int file = 0; file < 30; ++file) {
        relative.append(QStringLiteral("d%1/%2.jpg").arg(file % 3).arg(file));
    }
    const QStringList files = pictures(relative);

    ArrivalOrder firstKeys;
    MatrixList first(firstKeys);
    first.fill(files, setup(3, loader));
    ASSERT_EQ(first.count(), static_cast<std::size_t>(files.size()));
    const QStringList names = namesOf(first);
    EXPECT_EQ(std::set<QString>(names.begin(), names.end()),
              std::set<QString>(files.begin(), files.end()));
    for (std::size_t index = 1; index < first.count(); ++index) {
        EXPECT_FALSE(MatrixList::before(first.entry(index), first.entry(index - 1))) << index;
    }
    EXPECT_EQ(loader.calls.load(), files.size());

    // Every busy text of the stage names its progress and the next file.
    const QRegularExpression progress(
        QStringLiteral("^Processed File \\((\\d+) of 30\\):\r\n(.+)$"));
    for (const auto& text : handled(msgStatusText)) {
        if (text.text == QStringLiteral("Preparing analysis results")) {
            continue;
        }
        const auto match = progress.match(text.text);
        ASSERT_TRUE(match.hasMatch()) << text.text.toStdString();
        EXPECT_LE(match.captured(1).toInt(), 30);
        EXPECT_TRUE(files.contains(match.captured(2))) << text.text.toStdString();
    }

    // The workers' getters wrote every signature when they ended.
    ArrivalOrder secondKeys;
    MatrixList second(secondKeys);
    second.fill(files, setup(2, loader));
    EXPECT_EQ(loader.calls.load(), files.size());
    ASSERT_EQ(namesOf(second), names);
    for (std::size_t index = 0; index < second.count(); ++index) {
        EXPECT_NE(second.entry(index).cacheId, 0);
        EXPECT_EQ(std::memcmp(&second.entry(index).matrix, &first.entry(index).matrix,
                              sizeof(MatrixData)),
                  0);
    }
}

TEST_F(Fill, ManyQuickFilesAddUpToTheirCountInFewMessages) {
    // Files gone before their turn are the quickest a worker can get; a
    // message per file would be one per few microseconds.
    QStringList files;
    for (int file = 0; file < 20000; ++file) {
        files.append(path(QStringLiteral("a/gone/%1.jpg").arg(file)));
    }
    ArrivalOrder keys;
    MatrixList list(keys);
    list.fill(files, setup(2, loader));
    EXPECT_EQ(list.count(), 0u);

    const auto steps = handled(msgProgressStep);
    EXPECT_EQ(stepsTaken(steps), files.size());
    // A few messages a second: even a machine that needs many seconds for
    // these files stays far below one message per file.
    EXPECT_LT(steps.size(), static_cast<std::size_t>(files.size() / 20));
    EXPECT_LT(handled(msgStatusText).size(), static_cast<std::size_t>(files.size() / 20));
}

TEST_F(Fill, AbortDuringFillingLeavesTheRestOutAndDoesNotFinish) {
    const QStringList files =
        pictures({"f/1.jpg", "e/2.jpg", "d/3.jpg", "c/4.jpg", "b/5.jpg", "a/6.jpg"});
    HookLoader aborting;
    int calls = 0;
    aborting.before = [&calls](const TMatrix&) {
        if (++calls == 3) {
            abortRequested = true;
        }
    };
    ArrivalOrder keys;
    MatrixList list(keys);
    list.fill(files, setup(1, aborting));

    // The file being analysed is finished; no other is taken.
    EXPECT_EQ(namesOf(list), files.mid(0, 3)); // order of arrival, not sorted
    EXPECT_TRUE(keys.arrived.isEmpty());
    EXPECT_EQ(aborting.released.load(), 1);
    for (const auto& text : handled(msgStatusText)) {
        EXPECT_NE(text.text, QStringLiteral("Preparing analysis results"));
    }
}

class Watchdog : public Fill, public ::testing::WithParamInterface<bool> {};

TEST_P(Watchdog, AStalledWorkerMakesTheStageAskAndNoEndsIt) {
    const bool goOn = GetParam();
    receiver.setQuestionReply(goOn);
    const QStringList files = pictures({"1.jpg", "2.jpg", "3.jpg"});
    HookLoader stalling;
    stalling.before = [this, &files](const TMatrix& entry) {
        if (entry.path() != files[1]) {
            return;
        }
        // Hangs until the person has been asked (bounded, so that a missing
        // question fails the test instead of hanging it).
        for (int wait = 0; wait < 3000 && receiver.recordsOf(msgQuestion).empty(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    ArrivalOrder keys;
    MatrixList list(keys);
    const auto quick = std::chrono::milliseconds(150);
    if (goOn) {
        list.fill(files, setup(1, stalling, quick));
        EXPECT_EQ(keys.arrived, files);
    } else {
        try {
            list.fill(files, setup(1, stalling, quick));
            ADD_FAILURE() << "the stage went on";
        } catch (const EKnownThreadingException& failure) {
            EXPECT_EQ(failure.innerMessage(), QStringLiteral("Thread (likely) crashed"));
            EXPECT_TRUE(failure.message().contains(QStringLiteral("FillMainThread")));
        }
        EXPECT_EQ(list.count(), 0u);
        EXPECT_TRUE(keys.arrived.isEmpty());
    }
    const auto questions = receiver.recordsOf(msgQuestion);
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(
        questions[0].text,
        QStringLiteral("Warning...\nThreads (sub-programs) didn't circle for 2 minutes!\nThis "
                       "might indiciate that the program partly crashed.\n\nContinue "
                       "processing anyway?"));
}

INSTANTIATE_TEST_SUITE_P(Answers, Watchdog, ::testing::Values(true, false),
                         [](const auto& answer) { return answer.param ? "Yes" : "No"; });

struct FailureCase {
    const char* what;
    std::int32_t threads;
    bool stageFails;
};

void PrintTo(const FailureCase& example, std::ostream* out) {
    *out << example.what;
}

class WorkerFailure : public Fill, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WorkerFailure, AFailingWorkerLogsWhereAndTheOthersTakeTheRest) {
    const FailureCase& example = GetParam();
    const QStringList files = pictures({"1.jpg", "2.jpg", "bad.jpg", "4.jpg", "5.jpg", "6.jpg"});
    HookLoader failing;
    failing.before = [](const TMatrix& entry) {
        if (entry.path().endsWith(QStringLiteral("/bad.jpg"))) {
            throw Threads::Exception(QStringLiteral("decoder gave up"), QString(),
                                     SourcePosition{"Decoder", 77});
        }
    };
    ArrivalOrder keys;
    MatrixList list(keys);
    if (example.stageFails) {
        try {
            list.fill(files, setup(example.threads, failing));
            ADD_FAILURE() << "the stage went on without workers";
        } catch (const EKnownThreadingException& failure) {
            EXPECT_EQ(failure.innerMessage(), QStringLiteral("decoder gave up"));
        }
        EXPECT_TRUE(keys.arrived.isEmpty());
    } else {
        list.fill(files, setup(example.threads, failing));
        // The entries the failed worker made before still count.
        QStringList expected = files;
        expected.removeAt(2);
        EXPECT_EQ(namesOf(list), expected);
    }
    EXPECT_EQ(failing.released.load(), 1);
    const QStringList lines = logLines(receiver);
    EXPECT_EQ(lines.count(QStringLiteral("Thread died to too soon (Decoder:77)")), 1)
        << lines.join('|').toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("decoder gave up")), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerFailure,
                         ::testing::Values(FailureCase{"one of two workers fails", 2, false},
                                           FailureCase{"the only worker fails with files left", 1,
                                                       true}));

TEST_F(Fill, AnEmptyListStartsNothingAndStaysEmpty) {
    ArrivalOrder keys;
    MatrixList list(keys);
    list.fill({}, setup(2, loader));
    EXPECT_EQ(list.count(), 0u);
    EXPECT_TRUE(keys.arrived.isEmpty());
    EXPECT_EQ(loader.calls.load(), 0);
    // No worker asked for its priority, no busy text was shown.
    logLines(receiver);
    EXPECT_TRUE(receiver.records().empty());
}

TEST_F(Fill, AFileEntryHoldsTheFileSystemsFactsOfRegularFilesOnly) {
    const QString picture = pictures({"p.jpg"}).front();
    setModified(picture, 1'300'000'000);
    const auto entry = makeFileEntry(picture);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->path(), picture);
    EXPECT_EQ(entry->size, QFileInfo(picture).size());
    // 1601-01-01 to 1970-01-01 is 11 644 473 600 s.
    EXPECT_EQ(entry->modified, (1'300'000'000LL + 11'644'473'600LL) * 10'000'000LL);
    EXPECT_EQ(entry->valid, 0);
    EXPECT_EQ(entry->cacheId, 0);

    const QString fifo = path("a/fifo.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& none : {path("a/missing.jpg"), path("a"), fifo}) {
        EXPECT_EQ(makeFileEntry(none), nullptr) << none.toStdString();
    }
}

TEST_F(Fill, AFileWithoutEntryGetsItsReason) {
    const QString folder = path("a/folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString tooLong = path("a/") + QString(5000, u'x') + QStringLiteral(".jpg");
    struct Case {
        QString path;
        SkipReason reason;
    };
    const Case cases[] = {
        {path("a/missing.jpg"), SkipReason::Vanished},
        {folder, SkipReason::Vanished}, // replaced by a folder since it was listed
        {tooLong, SkipReason::PathTooLong},
    };
    for (const Case& c : cases) {
        SkipReason why = SkipReason::Broken;
        EXPECT_EQ(makeFileEntry(c.path, &why), nullptr);
        EXPECT_EQ(skipReasonKey(why), skipReasonKey(c.reason)) << c.path.left(80).toStdString();
    }

    // A name that is not UTF-8 keeps its bytes, and the file is analysed.
    const QByteArray bytes = QFile::encodeName(path("a/")) + "bad\xff.jpg";
    const QString picture = pictures({"p.jpg"}).front();
    ASSERT_EQ(::rename(QFile::encodeName(picture).constData(), bytes.constData()), 0);
    const auto entry = makeFileEntry(PathBytes::decode(bytes));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fileName, bytes);
    ArrivalOrder keys;
    MatrixList list(keys);
    list.fill({PathBytes::decode(bytes)}, setup(1, loader));
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list.entry(0).fileName, bytes);
    EXPECT_EQ(list.entry(0).valid, 1);
    EXPECT_TRUE(receiver.skippedItems().empty());
    // Qt could not remove it with the temporary folder.
    EXPECT_EQ(::unlink(bytes.constData()), 0);
}

} // namespace
