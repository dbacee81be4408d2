// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison engine: finds every pair of entries of a finished list whose
// signatures differ by at most the threshold, under the pair rule of the
// search type, and hands the pairs to the main window one group at a time.
//
// Threading contract
// - The driver constructs TThreadPrefetcher on the main thread (it asks the
//   main window for the thread priority) and runs it with run(); execute()
//   returns 1. Failures come back from run() as EKnownThreadingException.
// - Prefetch phase: the prefetcher starts up to threadCount
//   TThreadPrefetchWorker threads. Workers take chunks of 300 consecutive
//   entry indices under the hand-out lock, compare them, post progress steps
//   and keep their groups to themselves. The list is only read meanwhile.
// - The prefetcher watches: a worker that ends releases the done count, a
//   worker that takes a further chunk sets the circle signal. When neither
//   happens for the watch period (two minutes), the person is asked whether to
//   wait on; No ends the search with "Threads did not circle for 2 minutes!".
// - A worker's failure (out of memory, say) ends the search with that failure
//   once all workers have stopped, instead of showing a partial result.
// - Display phase: the merged groups are sorted by groupLess and sent one by
//   one (sendShowGroup, blocking until the compare window closes); the
//   answer 2 (Previous) walks back to the nearest earlier group that can still
//   be shown. Only the main thread clears valid flags meanwhile.
// - abortRequested: workers stop before their next entry, no further work is
//   handed out, the display stops before its next group.
// - Workers share the hand-out state with the prefetcher (shared ownership),
//   so a worker that outlives it never touches freed memory of the engine.
#pragma once

#include "Threads/Threads.h"
#include "model/Results.h"
#include "search/MatrixList.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace Prefetch {
struct State;
}

class TThreadPrefetchWorker;

class TThreadPrefetcher : public Threads::Thread {
public:
    // Entries handed out per request.
    static constexpr std::uint32_t chunkSize = 300;

    // list: finished (MatrixList::finish) and alive, unchanged but for valid
    // flags during display, until the prefetcher is destroyed. searchType
    // 0..4 (else Threads::Exception); threshold: a pair matches when
    // coreMatrixCompare answers at most this; newOnlyDate: 0, or the file time
    // before which an entry takes no part as the first of a pair.
    // threadCount 0: defaultThreadCount(). Thread name "Prefetcher", priority
    // from sendQueryPriority().
    TThreadPrefetcher(MatrixList& list, int searchType, std::uint32_t threshold,
                      std::int64_t newOnlyDate, std::int32_t threadCount = 0);
    ~TThreadPrefetcher() override;

    // Moves up to chunkSize further indices to the back of worker's queue.
    // False when abort was requested or the worker's queue is still empty.
    bool requestWork(TThreadPrefetchWorker& worker);

    // How long the watch waits for a sign of life before it asks (two
    // minutes). Set before run(); tests shorten it.
    void setWatchPeriod(std::chrono::milliseconds period);
    // false: compare every admitted pair instead of skipping the pairs that
    // provably differ too much (same results; for measurements). Before run().
    void setPruning(bool prune);
    // Called on a worker before each entry it compares, with the entry's
    // index. Tests use it to hold a worker; before run().
    void setEntryHook(std::function<void(std::size_t)> hook);

    // The number of groups found (text 115), once the prefetch phase is over.
    std::size_t groupCount() const noexcept { return groupCount_.load(); }
    // The maximum this engine last gave the progress bar: the comparison's
    // steps, then the number of groups; -1 before the first reset.
    std::int64_t lastProgressMaximum() const noexcept { return progressMaximum_.load(); }

protected:
    std::int32_t execute(void* parameter) override;

private:
    void display(std::vector<TResultGroup>& groups);
    void resetProgress(std::int64_t maximum);

    std::shared_ptr<Prefetch::State> state_;
    const std::int32_t threadCount_;
    std::chrono::milliseconds watchPeriod_{std::chrono::minutes(2)};
    std::atomic<std::size_t> groupCount_{0};
    std::atomic<std::int64_t> progressMaximum_{-1};
};

class TThreadPrefetchWorker : public Threads::Thread {
public:
    // Thread name "PrefetchWorker".
    TThreadPrefetchWorker(std::shared_ptr<Prefetch::State> state, std::int32_t priority);
    ~TThreadPrefetchWorker() override;

    // Entry indices still to compare; touched by requestWork only while the
    // worker itself asks for work, or before it starts.
    std::deque<std::uint32_t> workQueue;
    // The groups found; read by the prefetcher once the worker has ended.
    std::vector<TResultGroup> results;
    // What ended the worker early, if anything; read once it has ended.
    std::exception_ptr failure;

protected:
    std::int32_t execute(void* parameter) override;

private:
    std::shared_ptr<Prefetch::State> state_;
};
