// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/CompCube.h"

#include "Threads/Abort.h"
#include "Threads/Exceptions.h"
#include "Threads/Locks.h"
#include "defines/NaturalCompare.h"
#include "defines/ThreadCount.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "messages/Messages.h"
#include "messages/ProgressPace.h"
#include "search/CompareRoutines.h"
#include "search/MatchFinder.h"
#include "search/MatchOrder.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace Prefetch {

// What workers tell the watching prefetcher: "a worker ended" (counted, like
// a semaphore; at most twice the thread count) and "a worker took more work"
// (auto-reset, like an event). The prefetcher waits for either; an ended
// worker is reported before a circle, as both may be pending.
class WorkerSignals {
public:
    enum class Wake { Done, Circled, TimeOut };

    explicit WorkerSignals(std::int32_t maximumDone) : maximumDone_(maximumDone) {}

    // doneSemaphore: once by every worker as it ends.
    void releaseDone() {
        {
            std::lock_guard lock(mutex_);
            done_ = std::min(done_ + 1, maximumDone_);
        }
        changed_.notify_all();
    }

    // circleEvent: each time a worker obtained a further chunk.
    void setCircle() {
        {
            std::lock_guard lock(mutex_);
            circled_ = true;
        }
        changed_.notify_all();
    }

    Wake wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [this] { return done_ > 0 || circled_; })) {
            return Wake::TimeOut;
        }
        if (done_ > 0) {
            --done_;
            return Wake::Done;
        }
        circled_ = false;
        return Wake::Circled;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int32_t done_ = 0;
    const std::int32_t maximumDone_;
    bool circled_ = false;
};

// Shared by the prefetcher and its workers.
struct State {
    State(MatrixList& entries, int type, std::uint32_t limit, std::int64_t date,
          std::int32_t threads)
        : list(entries), searchType(type), threshold(limit), newOnlyDate(date),
          heartbeat(2 * threads) {}

    MatrixList& list;
    const int searchType;
    const std::uint32_t threshold;
    const std::int64_t newOnlyDate;
    bool prune = true;
    std::function<void(std::size_t)> entryHook;
    // Built by the prefetcher before the first worker starts.
    std::unique_ptr<MatchFinder> finder;

    // The hand-out lock and what it guards.
    Locks::Section lock;
    std::uint32_t nextIndex = 0;

    WorkerSignals heartbeat;
    // Set when the prefetcher leaves early: workers stop at their next entry.
    std::atomic<bool> stop{false};

    bool requestWork(std::deque<std::uint32_t>& queue) {
        Locks::Locker locked(lock);
        if (abortRequested.load(std::memory_order_relaxed) || stop.load() || !finder) {
            return false;
        }
        const auto count = static_cast<std::uint32_t>(list.count());
        for (std::uint32_t taken = 0; taken < TThreadPrefetcher::chunkSize && nextIndex < count;
             ++taken) {
            queue.push_back(nextIndex++);
        }
        return !queue.empty();
    }
};

} // namespace Prefetch

namespace {

// Replaces the first "%d" only: a '%' elsewhere in a translation stays.
QString withNumber(QString text, long long number) {
    const qsizetype at = text.indexOf(QStringLiteral("%d"));
    if (at >= 0) {
        text.replace(at, 2, QString::number(number));
    }
    return text;
}

// The progress maximum of the comparison: the worker steps add up to about
// 500 x (N - 1); the factor is kept at its historical extended-precision value.
std::int64_t progressMaximum(std::size_t count) {
    if (count == 0) {
        return 0;
    }
    const long double steps = static_cast<long double>(count - 1) * 499.99997625127547L;
    return static_cast<std::int64_t>(std::ceil(steps));
}

// The sort key of a group: its best match (matchLess), with the other file's
// name converted once, and its first file for ties (groupLess).
struct GroupKey {
    bool valid = false;
    std::int32_t difference = 0;
    QString name;
    const TMatrix* other = nullptr;
    const TMatrix* entry = nullptr;
    std::size_t index = 0;
};

bool keyLess(const GroupKey& a, const GroupKey& b) {
    if (a.valid != b.valid) {
        return a.valid;
    }
    if (a.difference != b.difference) {
        return a.difference < b.difference;
    }
    if (a.other != b.other) {
        const int natural = naturalCompare(a.name, b.name, false);
        if (natural != 0) {
            return natural < 0;
        }
        const int bytes = pathOrder(*a.other, *b.other);
        if (bytes != 0) {
            return bytes < 0;
        }
    }
    return pathOrder(*a.entry, *b.entry) < 0;
}

// Sorts by groupLess; every group has at least one match. The order depends
// on nothing but the groups, so every thread count gives the same.
void sortGroups(std::vector<TResultGroup>& groups) {
    std::vector<GroupKey> keys;
    keys.reserve(groups.size());
    for (std::size_t index = 0; index < groups.size(); ++index) {
        const TMResList& matches = groups[index].matches;
        const TMRes& best = *std::min_element(matches.begin(), matches.end(), matchLess);
        keys.push_back({best.other->valid != 0, best.difference, best.other->path(), best.other,
                        groups[index].entry, index});
    }
    std::sort(keys.begin(), keys.end(), keyLess);
    std::vector<TResultGroup> sorted;
    sorted.reserve(groups.size());
    for (const GroupKey& key : keys) {
        sorted.push_back(std::move(groups[key.index]));
    }
    groups.swap(sorted);
}

[[noreturn]] void raise(const char* message, SourcePosition where = SourcePosition::here()) {
    throw Threads::Exception(QString::fromUtf8(message), QString(), where);
}

} // namespace

// ---- TThreadPrefetcher ----

TThreadPrefetcher::TThreadPrefetcher(MatrixList& list, int searchType, std::uint32_t threshold,
                                     std::int64_t newOnlyDate, std::int32_t threadCount)
    : Threads::Thread(QStringLiteral("Prefetcher"), sendQueryPriority()),
      threadCount_(threadCount > 0 ? threadCount : defaultThreadCount()) {
    routineFor(searchType); // an unknown type fails here, on the driver's thread
    state_ =
        std::make_shared<Prefetch::State>(list, searchType, threshold, newOnlyDate, threadCount_);
}

TThreadPrefetcher::~TThreadPrefetcher() = default;

bool TThreadPrefetcher::requestWork(TThreadPrefetchWorker& worker) {
    return state_->requestWork(worker.workQueue);
}

void TThreadPrefetcher::setWatchPeriod(std::chrono::milliseconds period) {
    watchPeriod_ = period;
}

void TThreadPrefetcher::setPruning(bool prune) {
    state_->prune = prune;
}

void TThreadPrefetcher::setEntryHook(std::function<void(std::size_t)> hook) {
    state_->entryHook = std::move(hook);
}

std::int32_t TThreadPrefetcher::execute(void*) {
    Prefetch::State& state = *state_;
    const std::size_t count = state.list.count();

    resetProgress(progressMaximum(count));
    sendStatusText(languageText(TextId::PrefetchSearching));
    if (!abortRequested.load(std::memory_order_relaxed)) {
        state.finder = std::make_unique<MatchFinder>(state.list, state.searchType, state.threshold,
                                                     state.newOnlyDate, state.prune);
    }

    std::vector<Threads::Owned<TThreadPrefetchWorker>> workers;
    // Whatever ends this body early stops the workers at their next entry,
    // before `workers` waits for them.
    struct StopOnExit {
        Prefetch::State& state;
        ~StopOnExit() { state.stop = true; }
    } stopOnExit{state};

    for (std::int32_t j = 0; j < threadCount_; ++j) {
        auto worker = Threads::Owned<TThreadPrefetchWorker>::make(state_, sendQueryPriority());
        if (!requestWork(*worker)) {
            break; // never started; released here
        }
        worker->start();
        workers.push_back(std::move(worker));
    }

    // Watch until every started worker has reported its end.
    using Wake = Prefetch::WorkerSignals::Wake;
    std::optional<Wake> status;
    std::size_t finished = 0;
    for (;;) {
        for (const auto& worker : workers) {
            if (worker->wait(0) == Synchros::WaitResult::Failed) {
                raise("A Thread crashed!");
            }
        }
        if (status == Wake::TimeOut) {
            const QString question = withNumber(languageText(TextId::ThreadsDidNotCircle), 2);
            if (!sendQuestion(languageText(TextId::WarningCaption), question)) {
                raise("Threads did not circle for 2 minutes!");
            }
        }
        if (status == Wake::Done) {
            ++finished;
        }
        if (finished >= workers.size()) {
            break;
        }
        status = state.heartbeat.wait(watchPeriod_);
    }

    // Every worker has signalled its end; give them 20 s in all to return.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool allEnded = true;
    for (const auto& worker : workers) {
        const auto left = std::max(std::chrono::milliseconds(0),
                                   std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now()));
        allEnded = worker->wait(static_cast<std::uint32_t>(left.count())) ==
                       Synchros::WaitResult::Signalled &&
                   allEnded;
    }
    if (!allEnded) {
        // Reading a running worker's groups would race with it.
        raise("A Thread crashed!");
    }

    std::vector<TResultGroup> groups;
    std::exception_ptr failure;
    for (auto& worker : workers) {
        if (worker->failure && !failure) {
            failure = worker->failure;
        }
        std::move(worker->results.begin(), worker->results.end(), std::back_inserter(groups));
        worker.reset();
    }
    workers.clear();
    if (failure) {
        std::rethrow_exception(failure);
    }

    sortGroups(groups);
    groupCount_ = groups.size();
    postLogLine(withNumber(languageText(TextId::PrefetchingComplete),
                           static_cast<long long>(groups.size())));
    resetProgress(static_cast<std::int64_t>(groups.size()));
    sendStatusText(languageText(TextId::PrefetchDisplaying));
    display(groups);
    return 1;
}

void TThreadPrefetcher::resetProgress(std::int64_t maximum) {
    progressMaximum_ = maximum;
    sendProgressReset(maximum);
}

void TThreadPrefetcher::display(std::vector<TResultGroup>& groups) {
    const auto show = [](const TResultGroup& group, std::int32_t backward) {
        auto info = std::make_shared<TPerformInfo>();
        info->entry = group.entry;
        info->matches = group.matches;
        info->backward = backward;
        return sendShowGroup(std::move(info));
    };
    const auto showable = [](const TResultGroup& group) {
        return group.entry->valid != 0 && !group.matches.empty();
    };
    const auto aborted = [] { return abortRequested.load(std::memory_order_relaxed); };

    // The cursor doubles as the progress position.
    const auto count = static_cast<std::int64_t>(groups.size());
    std::int64_t cursor = 0;
    while (cursor < count && !aborted()) {
        postProgressStep(0, true);
        if (showable(groups[cursor]) && show(groups[cursor], 0) == 2) {
            // Previous: back to the nearest earlier group that shows again;
            // before the first one, the first one comes again.
            --cursor;
            while (cursor >= 0 && !aborted()) {
                postProgressStep(cursor, false);
                if (showable(groups[cursor]) && show(groups[cursor], 1) == 1) {
                    break;
                }
                --cursor;
            }
        }
        ++cursor;
    }
}

// ---- TThreadPrefetchWorker ----

TThreadPrefetchWorker::TThreadPrefetchWorker(std::shared_ptr<Prefetch::State> state,
                                             std::int32_t priority)
    : Threads::Thread(QStringLiteral("PrefetchWorker"), priority), state_(std::move(state)) {}

TThreadPrefetchWorker::~TThreadPrefetchWorker() = default;

std::int32_t TThreadPrefetchWorker::execute(void*) {
    Prefetch::State& state = *state_;
    // Reported on every way out, so the prefetcher never waits in vain.
    struct DoneOnExit {
        Prefetch::State& state;
        ~DoneOnExit() { state.heartbeat.releaseDone(); }
    } doneOnExit{state};

    try {
        const auto count = static_cast<double>(state.list.count());
        const double top = count - 1;
        const double scale = count * 0.001;
        ProgressBatch progress;
        while (!workQueue.empty()) {
            if (abortRequested.load(std::memory_order_relaxed) || state.stop.load()) {
                break;
            }
            const std::uint32_t index = workQueue.front();
            progress.add(std::llround((top - index) / scale));
            if (state.entryHook) {
                state.entryHook(index);
            }
            TMResList matches = state.finder->matchesOf(index);
            workQueue.pop_front();
            if (!matches.empty()) {
                // Kept until the display ends: no spare capacity, so a match
                // costs its 16 bytes however large the group.
                matches.shrink_to_fit();
                results.push_back({&state.list.entry(index), std::move(matches)});
            }
            if (workQueue.empty()) {
                progress.flush();
                if (!state.requestWork(workQueue)) {
                    break;
                }
                state.heartbeat.setCircle();
            }
        }
        progress.flush();
    } catch (...) {
        failure = std::current_exception();
    }
    return 1;
}
