// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/ThreadsFillers.h"

#include "Threads/Abort.h"
#include "cache/Store.h"
#include "defines/ThreadCount.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "messages/Messages.h"
#include "messages/ProgressPace.h"
#include "model/PathBytes.h"
#include "search/MatrixList.h"
#include "search/TakeQueue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <sys/stat.h>

struct FillStage {
    FillStage(QStringList names, std::shared_ptr<Datastore::Shared> cache,
              Datastore::ImageLoader& imageLoader)
        : files(std::move(names)), store(std::move(cache)), loader(imageLoader) {}

    const QStringList files;
    const std::shared_ptr<Datastore::Shared> store;
    Datastore::ImageLoader& loader;
    // Indices into files, in list order.
    TakeQueue<std::int32_t> queue;
    // Files not yet taken by a worker.
    std::atomic<std::int32_t> remaining{0};
    // Workers whose loop has not ended.
    std::atomic<std::int32_t> working{0};
    // Signalled by the workers whenever they take or finish a file.
    Synchros::Event wakeUp;

    // The first failure that ended a worker.
    void noteFailure(std::exception_ptr failure) {
        std::lock_guard lock(failureLock);
        if (!firstFailure) {
            firstFailure = std::move(failure);
        }
    }
    std::exception_ptr failure() {
        std::lock_guard lock(failureLock);
        return firstFailure;
    }

private:
    std::mutex failureLock;
    std::exception_ptr firstFailure;
};

namespace {

// How long a worker waits for a file before it looks at its stop flag again.
constexpr std::chrono::milliseconds takeWait{200};
// The busy text changes a few times a second at most, however fast files go.
constexpr std::chrono::milliseconds busyEvery{250};
// The minutes the watchdog's question names.
constexpr int watchdogMinutes = 2;

// Where a failure was raised, when it says so.
SourcePosition positionOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Threads::Exception& known) {
        return known.where();
    } catch (const core_bad_alloc& memory) {
        return memory.where();
    } catch (...) {
        return {};
    }
}

QString messageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& known) {
        return QString::fromUtf8(known.what());
    } catch (...) {
        return {};
    }
}

// The entry of one file with its signature; none when the file is gone or
// cannot be analysed. Either way the file is named once with its reason:
// here when it cannot be looked at, by the loader when it cannot be analysed.
std::unique_ptr<TMatrix> fillEntry(const QString& path, Datastore::Getter& getter) {
    SkipReason why = SkipReason::Vanished;
    std::unique_ptr<TMatrix> entry = makeFileEntry(path, &why);
    if (!entry) {
        if (!abortRequested.load(std::memory_order_relaxed)) {
            postSkipped({path, why, {}});
        }
        return entry;
    }
    if (!getter.get(*entry)) {
        entry.reset();
    }
    return entry;
}

// The coordinator's workers. However the coordinator leaves, nothing more
// is handed out, every worker still held is asked to stop and released
// (given up after Threads::EndWaitMs if it does not end), and the loader
// drops its idle threads unless a worker given up may still be inside it.
struct Crew {
    Crew(FillStage& stage, Datastore::ImageLoader& loader) : stage(stage), loader(loader) {}
    ~Crew() {
        stage.queue.close();
        for (auto& worker : workers) {
            if (worker) {
                worker->requestStop();
            }
        }
        bool abandoned = false;
        for (auto& worker : workers) {
            if (worker && !worker->waitOrAbandon(Threads::EndWaitMs)) {
                abandoned = true;
            }
            worker.reset();
        }
        if (abandoned) {
            return;
        }
        try {
            loader.releaseIdle();
        } catch (const std::exception& failure) {
            postLogLine(QString::fromUtf8(failure.what()));
        }
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    FillStage& stage;
    Datastore::ImageLoader& loader;
    std::vector<Threads::Owned<FillMatrixThread>> workers;
};

} // namespace

std::unique_ptr<TMatrix> makeFileEntry(const QString& path, SkipReason* why) {
    struct stat status {};
    if (::stat(PathBytes::encode(path).constData(), &status) != 0) {
        if (why) {
            *why = reasonOfSystemError(errno);
        }
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        // Replaced by a folder or something else since it was listed.
        if (why) {
            *why = SkipReason::Vanished;
        }
        return nullptr;
    }
    auto entry = std::make_unique<TMatrix>();
    entry->setPath(path);
    entry->size = status.st_size;
    entry->modified = Datastore::fileTimeOf(status.st_mtim);
    return entry;
}

// ---- FillMatrixThread ----

FillMatrixThread::FillMatrixThread(std::shared_ptr<FillStage> stage, std::int32_t number,
                                   std::int32_t priority)
    : Thread(QStringLiteral("FillWorkerThread"), priority), stage_(std::move(stage)),
      number_(number) {}

std::int32_t FillMatrixThread::execute(void*) {
    FillStage& stage = *stage_;
    // One step per file taken, whatever became of it; posted in batches.
    ProgressBatch progress;
    try {
        Datastore::Getter getter(stage.store, stage.loader);
        // After an abort no further file is taken, whether or not the
        // coordinator has closed the queue yet.
        while (stop_.load() == 0 && !abortRequested.load(std::memory_order_relaxed)) {
            const std::optional<std::int32_t> index = stage.queue.take(takeWait);
            if (!index) {
                continue;
            }
            stage.remaining.fetch_sub(1);
            stage.wakeUp.signal();
            if (std::unique_ptr<TMatrix> entry = fillEntry(stage.files.at(*index), getter)) {
                results_.push_back(std::move(entry));
            }
            stage.wakeUp.signal();
            progress.add(1);
        }
    } catch (...) {
        progress.flush();
        const std::exception_ptr failure = std::current_exception();
        const SourcePosition where = positionOf(failure);
        postLogLine(QString::asprintf("Thread died to too soon (%.*s:%u)",
                                      static_cast<int>(where.file.size()), where.file.data(),
                                      where.line));
        // The line above names only the place; this one says what happened.
        const QString message = messageOf(failure);
        if (!message.isEmpty()) {
            postLogLine(message);
        }
        stage.noteFailure(failure);
        stage.working.fetch_sub(1);
        stage.wakeUp.signal();
        return 1;
    }
    progress.flush();
    stage.working.fetch_sub(1);
    stage.wakeUp.signal();
    return 0;
}

// ---- FillerThread ----

FillerThread::FillerThread(QStringList files, MatrixList& list, FillSetup setup)
    : Thread(QStringLiteral("FillMainThread"), 0), files_(std::move(files)), list_(list),
      setup_(std::move(setup)) {}

std::int32_t FillerThread::execute(void*) {
    if (files_.isEmpty()) {
        return 0;
    }
    const std::int32_t total = static_cast<std::int32_t>(files_.size());
    const std::int32_t threads = setup_.threadCount > 0 ? setup_.threadCount : defaultThreadCount();
    const QString progress = languageText(TextId::ProcessedFile);

    const auto stage = std::make_shared<FillStage>(files_, setup_.store, setup_.loader);
    Crew crew(*stage, setup_.loader);
    for (std::int32_t number = 0; number < threads; ++number) {
        crew.workers.push_back(
            Threads::Owned<FillMatrixThread>::make(stage, number, sendQueryPriority()));
        stage->working.fetch_add(1);
        try {
            crew.workers.back()->start();
        } catch (...) {
            stage->working.fetch_sub(1);
            throw;
        }
    }

    stage->remaining.store(total);
    for (std::int32_t index = 0; index < total; ++index) {
        stage->queue.push(index);
    }

    bool timedOut = false;
    UpdatePace busy(busyEvery);
    while (stage->remaining.load() > 0) {
        if (timedOut && !sendQuestion(languageText(TextId::WarningCaption),
                                      fillIn(languageText(TextId::ThreadsDidNotCircle),
                                             {QString::number(watchdogMinutes)}))) {
            throw Threads::Exception(QStringLiteral("Thread (likely) crashed"), QString());
        }
        if (abortRequested.load(std::memory_order_relaxed) || stage->working.load() == 0) {
            break;
        }
        if (busy.due()) {
            const std::int32_t taken = std::clamp(total - stage->remaining.load(), 0, total);
            sendStatusText(fillIn(progress, {QString::number(taken), QString::number(total),
                                             files_.at(std::min(taken, total - 1))}));
        }
        const auto waited = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(setup_.watchdog.count(), 1, Synchros::Infinite - 1));
        timedOut = stage->wakeUp.wait(waited) == Synchros::WaitResult::TimeOut;
    }

    // The queue is empty unless the stage was aborted; either way nothing
    // more is handed out, and each worker ends after its current file.
    stage->queue.close();
    for (Threads::Owned<FillMatrixThread>& worker : crew.workers) {
        worker->requestStop();
        worker->wait(Synchros::Infinite);
        for (std::unique_ptr<TMatrix>& entry : worker->results()) {
            list_.add(std::move(entry));
        }
        worker.reset();
    }

    const bool aborted = abortRequested.load(std::memory_order_relaxed);
    if (!aborted && stage->remaining.load() > 0) {
        // Every worker failed with files left: say why instead of finishing
        // a list that lacks them.
        if (const std::exception_ptr failure = stage->failure()) {
            std::rethrow_exception(failure);
        }
    }
    if (!aborted) {
        list_.finish();
    }
    return 1;
}
