// SPDX-License-Identifier: GPL-3.0-or-later
#include "Threads/Threads.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

// The category under which the destructor warns about a thread it abandons.
Q_LOGGING_CATEGORY(lcThreads, "dorvane.threads")

namespace Threads {

// What the body and the owner share. It outlives the Thread object when the
// body is still running, so the body never writes into freed memory.
struct Thread::Shared {
    Shared(const QString& threadName, std::int32_t threadPriority)
        : name(threadName), priority(threadPriority) {}

    // Copied out of the Thread object so that the body can still read name and priority after that
    // object is gone.
    const QString name;
    const std::int32_t priority;

    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;  // the body has returned
    bool abandoned = false; // given up; its result no longer counts
    std::int32_t exitCode = 0;
    // Moved in by the body under mutex; run clones it out rather than taking it.
    std::unique_ptr<Exception> error;
    // The event dispatcher run() waits in; woken when the thread ends.
    QAbstractEventDispatcher* waker = nullptr;
};

namespace {

constexpr const char* kUnknownFailure = "Thread failed and throw an unhandled/unknown Exception.";

// Object addresses and parameters are shown by their low 32 bits, as the
// message format holds eight hexadecimal digits.
unsigned int low32(const void* pointer) {
    // For example, an address of 0x7ffd12345678 is shown as 0x12345678.
    return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(pointer) & 0xFFFFFFFFu);
}

QString knownFailureText(const QString& name, const void* self, const void* parameter,
                         const QString& message) {
    return QString::asprintf("Thread failed!\nName:\t%s\nBase:\t0x%.8x\nData:\t0x%.8x\n\n%s",
                             name.toUtf8().constData(), low32(self), low32(parameter),
                             message.toUtf8().constData());
}

QString unknownFailureText(const QString& name, const void* self, const void* parameter) {
    return QString::asprintf(
        "Thread failed and throw an unhandled/unknown Exception.\nName:\t%s\nBase:\t0x%.8x\nData:"
        "\t0x%.8x",
        name.toUtf8().constData(), low32(self), low32(parameter));
}

// The system shows at most 15 bytes of a thread's name.
void nameThisThread(const QString& name) {
    // pthread_setname_np takes at most 16 bytes including the terminating zero, so the name is cut
    // to 15 bytes first.
    const QByteArray shortName = name.toUtf8().left(15);
    pthread_setname_np(pthread_self(), shortName.constData());
}

void applyPriority(std::int32_t priority) {
    // Zero keeps the scheduling and nice value inherited from the creating thread.
    if (priority == 0) {
        return;
    }
    // Checked before the nice-value path, where -15 would otherwise only clamp to a delta of +40.
    if (priority == IdlePriority) {
        sched_param param{};
        param.sched_priority = 0;
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
        return;
    }
    // Linux keeps a nice value per thread.
    const pid_t self = gettid();
    // getpriority can return -1 as a real nice value, so only a set errno marks a failure.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    if (current == -1 && errno != 0) {
        return;
    }
    // Example: priority 2 with a current nice value of 0 gives a delta of -10 and a wanted value
    // of -10; priority -1 on a nice value of 15 gives 20, clamped to 19.
    const long delta = std::clamp(-5L * priority, -40L, 40L);
    const int wanted = static_cast<int>(std::clamp(current + delta, -20L, 19L));
    setpriority(PRIO_PROCESS, static_cast<id_t>(self), wanted);
}

} // namespace

Thread::Thread(QString name, std::int32_t priority)
    : name_(std::move(name)), priority_(priority),
      shared_(std::make_shared<Shared>(name_, priority_)) {}

Thread::~Thread() {
    // Not joinable when the thread was never started or when run has already joined it.
    if (!thread_.joinable()) {
        return;
    }
    // Joining from the thread itself would fail with a deadlock error, so that thread is detached
    // instead.
    if (thread_.get_id() == std::this_thread::get_id()) {
        // The body dropped the last reference on its way out.
        thread_.detach();
        return;
    }
    // True when the body has returned, so the join below does not block for long.
    if (waitOrAbandon(EndWaitMs)) {
        thread_.join();
        return;
    }
    qCWarning(lcThreads, "Thread \"%s\" did not end within %u ms and is abandoned",
              qUtf8Printable(name_), EndWaitMs);
    // The detached body keeps only its own reference to Shared, so it can still record its end.
    thread_.detach();
}

void Thread::start(void* parameter) {
    const QString cannotStart = QStringLiteral("Cannot start thread");
    State expected = State::Created;
    // Only one caller can move the state from Created to Started, even when start is called from
    // two threads at once.
    if (!started_.compare_exchange_strong(expected, State::Started)) {
        throw EKnownThreadingException(knownFailureText(name_, this, parameter, cannotStart),
                                       cannotStart);
    }
    try {
        // shared_ is passed by value, so the body holds its own reference to it.
        // weak_from_this().lock() is empty when the object is not owned by a shared_ptr; in that
        // case the body does not keep the object alive.
        thread_ = std::thread(&Thread::body, shared_, weak_from_this().lock(), this, parameter);
    } catch (const std::system_error&) {
        // The system thread was not created, so the state goes back to Created and a later start
        // may try again.
        started_ = State::Created;
        throw EKnownThreadingException(knownFailureText(name_, this, parameter, cannotStart),
                                       cannotStart);
    }
}

void Thread::body(std::shared_ptr<Shared> shared, std::shared_ptr<Thread> keepAlive, Thread* self,
                  void* parameter) {
    nameThisThread(shared->name);
    applyPriority(shared->priority);
    std::int32_t code = 0;
    std::unique_ptr<Exception> error;
    try {
        code = self->execute(parameter);
    } catch (const Exception& failure) {
        // Both framework and standard failures become EKnownThreadingException with the thread's
        // name and pointers in the text, and the inner message kept apart.
        error = std::make_unique<EKnownThreadingException>(
            knownFailureText(shared->name, self, parameter, failure.message()), failure.message());
    } catch (const std::exception& failure) {
        const QString message = QString::fromUtf8(failure.what());
        error = std::make_unique<EKnownThreadingException>(
            knownFailureText(shared->name, self, parameter, message), message);
    } catch (...) {
        error = std::make_unique<EUnknownThreadingException>(
            unknownFailureText(shared->name, self, parameter),
            QString::fromLatin1(kUnknownFailure));
    }
    // Let go of the object before reporting the end: an owner that sees the
    // end and drops its reference then destroys the object itself. When the
    // owner has let go already, the object is destroyed here, on this thread;
    // nothing of it is touched after.
    keepAlive.reset();
    {
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
        // A failed body always reports 0, whatever code held.
        shared->exitCode = error ? 0 : code;
        shared->error = std::move(error);
        // Woken under the lock: waitDispatchingEvents clears waker under the same lock, so the
        // dispatcher is only woken while run is still waiting on it.
        if (shared->waker != nullptr) {
            shared->waker->wakeUp();
        }
    }
    // Notifying after the lock is released is fine here, because the body's own reference keeps
    // Shared alive.
    shared->changed.notify_all();
}

std::int32_t Thread::run(void* parameter) {
    start(parameter);
    waitDispatchingEvents();
    bool abandoned = false;
    std::unique_ptr<Exception> error;
    {
        std::lock_guard lock(shared_->mutex);
        // Abandoned is read before the error, so the error of an abandoned body is never raised.
        abandoned = shared_->abandoned;
        if (!abandoned && shared_->error) {
            error = shared_->error->clone();
        }
    }
    // An abandoned body may still be running, so join would block; the exception is thrown
    // instead, and the destructor deals with the system thread later.
    if (abandoned) {
        const QString text = QStringLiteral("Thread abandoned!");
        throw EKnownThreadingException(knownFailureText(name_, this, parameter, text), text);
    }
    // The body has returned; its system thread ends right after.
    thread_.join();
    // The clone is raised only after join, so the system thread has ended by the time the
    // exception leaves run.
    if (error) {
        error->setWhere(SourcePosition::here());
        error->raise();
    }
    return exitCode();
}

void Thread::waitDispatchingEvents() {
    QCoreApplication* application = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Qt events can only be dispatched on the application's own thread; any other caller simply
    // blocks in wait.
    if (application == nullptr || dispatcher == nullptr ||
        QThread::currentThread() != application->thread()) {
        wait(Synchros::Infinite);
        return;
    }
    {
        // The waker is set before the first check of finished. An end that comes between that
        // check and processEvents then still wakes the loop, instead of leaving it asleep.
        std::lock_guard lock(shared_->mutex);
        shared_->waker = dispatcher;
    }
    QEventLoop loop;
    for (;;) {
        {
            std::lock_guard lock(shared_->mutex);
            // Abandoning the thread also ends the loop, with the body possibly still running.
            if (shared_->finished || shared_->abandoned) {
                shared_->waker = nullptr;
                return;
            }
        }
        // Returns after handling events, or when the end of the thread wakes it.
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

Synchros::WaitResult Thread::wait(std::uint32_t milliseconds) {
    // A thread that was never started has no end to wait for.
    if (started_.load() == State::Created) {
        return Synchros::WaitResult::Failed;
    }
    std::unique_lock lock(shared_->mutex);
    const auto ended = [this] { return shared_->finished || shared_->abandoned; };
    if (milliseconds == Synchros::Infinite) {
        shared_->changed.wait(lock, ended);
    } else if (!shared_->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ended)) {
        return Synchros::WaitResult::TimeOut;
    }
    // Abandoned wins over finished: a body that returns after abandon still reports Abandoned.
    return shared_->abandoned ? Synchros::WaitResult::Abandoned : Synchros::WaitResult::Signalled;
}

bool Thread::abandon() {
    if (started_.load() == State::Created) {
        return false;
    }
    {
        std::lock_guard lock(shared_->mutex);
        // Refuses only a body that has returned normally; an abandoned thread can be abandoned
        // again, and each such call returns true.
        if (shared_->finished && !shared_->abandoned) {
            return false;
        }
        shared_->abandoned = true;
        if (shared_->waker != nullptr) {
            shared_->waker->wakeUp();
        }
    }
    shared_->changed.notify_all();
    return true;
}

bool Thread::waitOrAbandon(std::uint32_t milliseconds) {
    switch (wait(milliseconds)) {
    case Synchros::WaitResult::Signalled:
    // A never-started thread counts as ended, so the destructor and Owned do not abandon it.
    case Synchros::WaitResult::Failed:
        return true;
    case Synchros::WaitResult::Abandoned:
        return false;
    case Synchros::WaitResult::TimeOut:
        break;
    }
    // When abandon returns false, the body returned between the timeout and the abandon call, so
    // the thread counts as ended.
    return !abandon();
}

State Thread::state() const {
    const State started = started_.load();
    if (started == State::Created) {
        return started;
    }
    std::lock_guard lock(shared_->mutex);
    // Checked first, as abandoned and finished can both be true.
    if (shared_->abandoned) {
        return State::Abandoned;
    }
    return shared_->finished ? State::Finished : State::Started;
}

std::int32_t Thread::exitCode() const {
    std::lock_guard lock(shared_->mutex);
    // Returns 0 while the body runs, after a failure and after an abandon.
    return shared_->finished && !shared_->abandoned ? shared_->exitCode : 0;
}

} // namespace Threads
