// SPDX-License-Identifier: GPL-3.0-or-later
// The worker thread framework.
//
// Threading contract
// - One owner thread creates a Thread, starts or runs it, and releases it.
//   start, run and destruction belong to that owner; wait, abandon, state and
//   exitCode may be called from any thread.
// - run(parameter) starts the thread and waits for its end. On the thread of
//   the QCoreApplication it keeps dispatching Qt events meanwhile, so that the
//   worker's sent messages to the main window are served (messages/); on any
//   other thread it simply blocks.
// - A failure that escapes execute() never leaves the worker: it is captured
//   and raised again by run() in the owner's thread (EKnownThreadingException
//   for a std::exception, EUnknownThreadingException for anything else).
//   Threads that are only started never raise it.
// - Ending takes at most 2000 ms: a thread that has not ended by then is
//   abandoned, never stopped by force. An abandoned thread keeps running until
//   its body returns, is never reused, and reports Abandoned to every wait.
//   Releasing through Threads::Owned keeps the whole object alive for the body
//   until it returns, so nothing the body can touch is freed under it. A Thread
//   destroyed directly (on the stack, through unique_ptr) while its body runs
//   waits in the base destructor, after the derived members are gone: destroy
//   such an object only once its body has returned (run, or wait), and use
//   Owned for every thread that may still run when its owner lets go.
// - The body holds no lock of the framework while execute() runs; the owner
//   must not hold a lock the body needs while it waits.
#pragma once

#include "Threads/Exceptions.h"
#include "Threads/Synchros.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

namespace Threads {

// Lifecycle of a thread object; the numbers are fixed.
enum class State : std::int32_t { Created = 0, Started = 1, Finished = 3, Abandoned = 4 };

// The thread priority for background work: the thread runs only when the
// processor is otherwise idle (SCHED_IDLE).
inline constexpr std::int32_t IdlePriority = -15;

// How long releasing a running thread waits before it abandons it.
inline constexpr std::uint32_t EndWaitMs = 2000;

class Thread : public Synchros::Waitable, public std::enable_shared_from_this<Thread> {
public:
    // name: shown in failure messages and as the system's thread name.
    // priority: 0 leaves the priority as inherited; IdlePriority (-15) selects
    // SCHED_IDLE; other values move the nice value inherited from the creating
    // thread by -5 per step (-1 -> +5, -2 -> +10, 1 -> -5, 2 -> -10), within
    // -20..19. A change the system refuses (raising needs privileges) is
    // ignored: priority is a hint.
    Thread(QString name, std::int32_t priority);
    ~Thread() override;

    // Starts the body with parameter. A thread object starts once; starting it
    // again, or a failure to create the system thread, raises
    // EKnownThreadingException with the inner message "Cannot start thread".
    void start(void* parameter = nullptr);

    // start, then wait for the end (dispatching events on the main thread).
    // Returns execute's result. Raises the captured failure of the body, or
    // EKnownThreadingException "Thread abandoned!" when the thread was
    // abandoned while run waited.
    std::int32_t run(void* parameter = nullptr);

    // Signalled once the body has returned; Abandoned once the thread was
    // abandoned; Failed when it was never started.
    Synchros::WaitResult wait(std::uint32_t milliseconds) override;

    // Gives the thread up unless it has already ended: waiters wake with
    // Abandoned, its result is ignored. True when it was abandoned.
    bool abandon();

    // wait(milliseconds), then abandon when the thread has not ended. True
    // when it ended (or was never started).
    bool waitOrAbandon(std::uint32_t milliseconds = EndWaitMs);

    State state() const;
    // execute's result once the body has returned without failing, else 0.
    std::int32_t exitCode() const;
    const QString& name() const noexcept { return name_; }
    std::int32_t priority() const noexcept { return priority_; }

protected:
    // The body, on the new thread. Its result becomes the exit code.
    virtual std::int32_t execute(void* parameter) = 0;

private:
    struct Shared;
    static void body(std::shared_ptr<Shared> shared, std::shared_ptr<Thread> keepAlive,
                     Thread* self, void* parameter);
    void waitDispatchingEvents();

    const QString name_;
    const std::int32_t priority_;
    std::atomic<State> started_{State::Created};
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

// Owns a Thread and ends it within EndWaitMs when released: waits for it,
// abandons it if it has not ended, and leaves the object to the body when it
// still runs. Move-only.
template <class T>
class Owned {
public:
    Owned() = default;
    explicit Owned(std::shared_ptr<T> thread) : thread_(std::move(thread)) {}
    Owned(Owned&&) noexcept = default;
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset();
            thread_ = std::move(other.thread_);
        }
        return *this;
    }
    ~Owned() { reset(); }

    template <class... Args>
    static Owned make(Args&&... args) {
        return Owned(std::make_shared<T>(std::forward<Args>(args)...));
    }

    // Waits up to EndWaitMs, abandons the thread if needed, drops the object.
    void reset() noexcept {
        if (thread_) {
            thread_->waitOrAbandon(EndWaitMs);
            thread_.reset();
        }
    }

    T* get() const noexcept { return thread_.get(); }
    T* operator->() const noexcept { return thread_.get(); }
    T& operator*() const noexcept { return *thread_; }
    explicit operator bool() const noexcept { return thread_ != nullptr; }

private:
    std::shared_ptr<T> thread_;
};

} // namespace Threads
