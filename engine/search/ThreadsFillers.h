// SPDX-License-Identifier: GPL-3.0-or-later
// The filling stage: turns the collected files into signature entries.
//
// FillerThread ("FillMainThread") hands the file names one at a time to
// FillMatrixThread workers ("FillWorkerThread") through a shared queue,
// watches them, and at the end moves their entries into the MatrixList in
// worker order and finishes the list. Each worker looks every file up in the
// cache through a getter of its own and has the loader compute the signature
// on a miss.
//
// Threading contract
// - MatrixList::fill runs the coordinator with Threads::Thread::run, so the
//   main thread keeps dispatching events while the stage runs; a failure of
//   the coordinator is raised there.
// - Workers post progress steps and log lines; only the coordinator sends
//   (priority query, busy text, the watchdog's question), and the main thread
//   answers while it waits in run.
// - Progress: one step per file taken, whatever became of it, summed and
//   posted a few times a second per worker, the rest when the worker ends;
//   the busy text ("Processed File (n of total)") changes a few times a
//   second at most.
// - Each worker owns its entries; the coordinator reads them only after that
//   worker has ended, and alone touches the MatrixList.
// - Abort (abortRequested): the coordinator stops handing out files; each
//   worker ends after its current file; the list is not finished.
// - Watchdog: when no worker has been heard of for the watchdog period, the
//   coordinator asks the person (Yes waits on). No ends the stage with
//   "Thread (likely) crashed": the coordinator then waits at most
//   Threads::EndWaitMs for each worker and gives up on those that still run.
//   Such a worker keeps the stage's shared state alive until it returns.
// - However the stage ends, the loader's idle threads are released
//   (ImageLoader::releaseIdle) once the workers have ended; not when a worker
//   was given up, as it may still be loading.
// - A file that gives no entry is left out with one reason (msgSkipped): the
//   stage names files gone or out of reach before they are looked up, the
//   loader those it could not analyse.
// - A failure inside a worker ends that worker only; it logs "Thread died to
//   too soon (file:line)" and the others take the remaining files. When every
//   worker has failed while files were left, the stage ends with the first
//   worker's failure instead of waiting for ever.
#pragma once

#include "Threads/Threads.h"
#include "defines/core_allocator.h"
#include "model/SkipReason.h"
#include "model/TMatrix.h"
#include "search/FillSetup.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

class MatrixList;
struct FillStage; // what the coordinator and its workers share

// The entry the stage makes for a file before looking it up: name, size and
// modification time from the file system, nothing else known yet. None when
// the file is gone or is not a regular file (seen through symbolic links);
// then why (vanished, unreadable, path too long) goes to *why when given.
std::unique_ptr<TMatrix> makeFileEntry(const QString& path, SkipReason* why = nullptr);

class FillMatrixThread : public Threads::Thread {
public:
    using Results = std::deque<std::unique_ptr<TMatrix>, core_allocator<std::unique_ptr<TMatrix>>>;

    // number: 0 ... threadCount - 1; priority as sendQueryPriority answered.
    FillMatrixThread(std::shared_ptr<FillStage> stage, std::int32_t number, std::int32_t priority);

    // Asks the worker to end after its current file (any thread).
    void requestStop() noexcept { stop_.fetch_add(1); }

    // The valid entries made, in the order made. Read only once the thread
    // has ended.
    Results& results() noexcept { return results_; }
    std::int32_t number() const noexcept { return number_; }

protected:
    // 0 after a stop request, 1 when a failure ended the worker.
    std::int32_t execute(void* parameter) override;

private:
    std::shared_ptr<FillStage> stage_;
    const std::int32_t number_;
    std::atomic<std::int32_t> stop_{0};
    Results results_;
};

class FillerThread : public Threads::Thread {
public:
    // list must outlive the thread's body; it is written only by the body.
    FillerThread(QStringList files, MatrixList& list, FillSetup setup);

protected:
    // 0 for an empty file list, else 1.
    std::int32_t execute(void* parameter) override;

private:
    const QStringList files_;
    MatrixList& list_;
    const FillSetup setup_;
};
