// SPDX-License-Identifier: GPL-3.0-or-later
#include "Threads/Abort.h"
#include "Threads/Threads.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

using Synchros::WaitResult;
using Threads::State;

namespace {

// Prints only the low 32 bits as eight zero-padded hex digits, the form the failure message uses
// for Base and Data. Example: 0x1234abcd5678ef90 prints as "5678ef90".
std::string hex8(std::uintptr_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value & 0xFFFFFFFFu));
    return text;
}

std::string hex8(const void* pointer) {
    return hex8(reinterpret_cast<std::uintptr_t>(pointer));
}

// A gate in static storage: a body that waits on it touches nothing of its
// thread object, so it may outlive that object.
struct Gate {
    // Set by release(); the body waits until it turns true.
    std::atomic<bool> open{false};
    // Set on arrival in pass(), so the test knows the body is running.
    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};

    void reset() {
        open = false;
        entered = false;
        left = false;
    }
    // Announces arrival, blocks until release() opens the gate, then announces leaving. The atomic
    // wait(false) returns once the value is no longer false.
    void pass() {
        entered = true;
        entered.notify_all();
        open.wait(false);
        left = true;
        left.notify_all();
    }
    void release() {
        open = true;
        open.notify_all();
    }
};

// One gate for all tests, reset at the start of each user, so a body blocked in it touches only
// static storage.
Gate gate;

// Waits at the gate passed as parameter; uses nothing of the object.
class GateThread : public Threads::Thread {
public:
    GateThread() : Threads::Thread("Gatekeeper", 0) {}

protected:
    std::int32_t execute(void* parameter) override {
        static_cast<Gate*>(parameter)->pass();
        return 5;
    }
};

// Set by the destructor; ownedDestroyedOnOwner tells whether that ran on the thread that built the
// object.
std::atomic<bool> ownedDestroyed{false};
std::atomic<bool> ownedDestroyedOnOwner{false};

// Waits at its own member event: only safe because the body keeps the object.
class OwnedWaiter : public Threads::Thread {
public:
    OwnedWaiter() : Threads::Thread("OwnedWaiter", 0) {}
    ~OwnedWaiter() override {
        ownedDestroyedOnOwner = std::this_thread::get_id() == owner;
        ownedDestroyed = true;
        ownedDestroyed.notify_all();
    }
    Synchros::Event started;
    Synchros::Event go;
    // Captured on the constructing thread, for the destructor's comparison.
    const std::thread::id owner = std::this_thread::get_id();

protected:
    // Signals `started`, then blocks on its own member `go`, so the body needs the object alive
    // until it returns.
    std::int32_t execute(void*) override {
        started.signal();
        go.wait(Synchros::Infinite);
        return 0;
    }
};

} // namespace

// run() executes the body and hands back its exit code unchanged, including both ends of the int32
// range.
TEST(Threads, RunReturnsTheBodysExitCode) {
    for (const std::int32_t code : {7, 0, -1, std::numeric_limits<std::int32_t>::max(),
                                    std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(code);
        FunctionThread thread([code](void*) { return code; });
        EXPECT_EQ(thread.state(), State::Created);
        EXPECT_EQ(thread.run(), code);
        EXPECT_EQ(thread.state(), State::Finished);
        EXPECT_EQ(thread.exitCode(), code);
    }
}

TEST(Threads, RunHandsTheParameterToTheBody) {
    int value = 0;
    FunctionThread thread([](void* parameter) {
        *static_cast<int*>(parameter) = 42;
        return 1;
    });
    EXPECT_EQ(thread.run(&value), 1);
    EXPECT_EQ(value, 42);
}

// A body that throws makes run() raise a Threads::Exception naming the thread, its object address
// and its parameter. A std::exception or the framework's own exception gives the known kind with
// that text as inner message. Anything else gives the unknown kind with a fixed text.
TEST(Threads, AFailingBodyIsRaisedByRunWithTheThreadsIdentity) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        bool known;
        QString inner;
    };
    const Case cases[] = {
        {"std::exception", [] { throw std::runtime_error("disk on fire"); }, true, "disk on fire"},
        {"UTF-8 text", [] { throw std::runtime_error("Datei \xc3\xbc kaputt"); }, true,
         QString::fromUtf8("Datei \xc3\xbc kaputt")},
        {"the framework's exception",
         [] { throw Threads::Exception("outer words", "inner words"); }, true, "outer words"},
        {"not an exception", [] { throw 42; }, false,
         "Thread failed and throw an unhandled/unknown Exception."},
    };
    // The halves of this parameter differ, so the expected "0x5678ef90" proves that only the low
    // 32 bits are printed.
    void* const parameter = reinterpret_cast<void*>(std::uintptr_t{0x1234abcd5678ef90u});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FunctionThread thread(
            [&c](void*) -> std::int32_t {
                c.fail();
                return 9;
            },
            "FillWorkerThread");
        const std::string base = hex8(&thread);
        try {
            thread.run(parameter);
            ADD_FAILURE() << "run returned";
        } catch (const Threads::Exception& failure) {
            const std::string identity =
                "\nName:\tFillWorkerThread\nBase:\t0x" + base + "\nData:\t0x5678ef90";
            if (c.known) {
                EXPECT_NE(dynamic_cast<const EKnownThreadingException*>(&failure), nullptr);
                EXPECT_EQ(failure.message().toStdString(),
                          "Thread failed!" + identity + "\n\n" + c.inner.toStdString());
            } else {
                EXPECT_NE(dynamic_cast<const EUnknownThreadingException*>(&failure), nullptr);
                EXPECT_EQ(failure.message().toStdString(),
                          "Thread failed and throw an unhandled/unknown Exception." + identity);
            }
            EXPECT_EQ(failure.innerMessage(), c.inner);
            EXPECT_EQ(std::string(failure.what()), failure.message().toStdString());
            EXPECT_EQ(failure.where().file, "Threads");
            EXPECT_GT(failure.where().line, 0u);
        }
        // The body never reached `return 9`, and the failed thread reports exit code 0.
        EXPECT_EQ(thread.state(), State::Finished);
        EXPECT_EQ(thread.exitCode(), 0);
    }
}

// Started without run(), a failing body only ends the thread: nothing is raised and the exit code
// is 0.
TEST(Threads, AThreadThatIsOnlyStartedNeverRaisesItsFailure) {
    FunctionThread thread([](void*) -> std::int32_t { throw std::runtime_error("quiet"); });
    thread.start();
    EXPECT_EQ(thread.wait(Synchros::Infinite), WaitResult::Signalled);
    EXPECT_EQ(thread.exitCode(), 0);
}

// After one run, a second start() is refused with "Cannot start thread", and the message names the
// default "Worker".
TEST(Threads, AThreadObjectStartsOnlyOnce) {
    FunctionThread thread([](void*) { return 3; });
    EXPECT_EQ(thread.run(), 3);
    try {
        thread.start();
        ADD_FAILURE() << "second start accepted";
    } catch (const EKnownThreadingException& failure) {
        EXPECT_EQ(failure.innerMessage(), "Cannot start thread");
        EXPECT_TRUE(failure.message().startsWith("Thread failed!\nName:\tWorker\n"));
    }
}

// wait() is Failed before any start, TimeOut with a zero limit while the body is blocked, and
// Signalled once it has ended, and it stays Signalled on every later call.
TEST(Threads, WaitReportsEachOutcome) {
    Synchros::Event go;
    FunctionThread thread(
        [&go](void*) { return go.wait(Synchros::Infinite) == WaitResult::Signalled ? 1 : 0; });
    EXPECT_EQ(thread.wait(0), WaitResult::Failed) << "never started";
    thread.start();
    EXPECT_EQ(thread.wait(0), WaitResult::TimeOut);
    EXPECT_EQ(thread.state(), State::Started);
    go.signal();
    EXPECT_EQ(thread.wait(Synchros::Infinite), WaitResult::Signalled);
    EXPECT_EQ(thread.wait(0), WaitResult::Signalled) << "stays signalled";
    EXPECT_EQ(thread.state(), State::Finished);
    EXPECT_EQ(thread.exitCode(), 1);
    EXPECT_FALSE(thread.abandon()) << "an ended thread cannot be abandoned";
}

// run() called from a plain std::thread, which has no Qt event loop, still returns the body's
// result.
TEST(Threads, RunOnAThreadWithoutEventLoopJustWaits) {
    std::int32_t result = 0;
    std::thread other([&result] {
        FunctionThread inner([](void*) { return 11; });
        result = inner.run();
    });
    other.join();
    EXPECT_EQ(result, 11);
}

// The body blocks in the static gate, so destroying its object can only wait its bounded time and
// abandon it. `left` being false proves the body outlived the object. Releasing the gate at the
// end lets the body finish before the next test.
TEST(Threads, DestroyingAThreadWhoseBodyNeverEndsReturns) {
    gate.reset();
    {
        auto thread = std::make_unique<GateThread>();
        thread->start(&gate);
        gate.entered.wait(false);
        thread.reset(); // waits its bounded time, then abandons
    }
    EXPECT_FALSE(gate.left) << "the body still runs after its object is gone";
    gate.release();
    gate.left.wait(false);
}

// Reset while the body still blocks: the object is marked Abandoned and not destroyed, because the
// body holds it. Once `go` is signalled the body returns, releases the last reference on the
// worker thread, and the destructor runs there.
TEST(Threads, ReleasingAnOwnedThreadThatNeverEndsLeavesTheObjectToItsBody) {
    ownedDestroyed = false;
    auto owned = Threads::Owned<OwnedWaiter>::make();
    owned->start();
    ASSERT_EQ(owned->started.wait(Synchros::Infinite), WaitResult::Signalled);
    OwnedWaiter* const object = owned.get();
    owned.reset(); // returns after its bounded wait; the body keeps the object
    EXPECT_FALSE(ownedDestroyed);
    EXPECT_EQ(object->state(), State::Abandoned);
    EXPECT_EQ(object->wait(0), WaitResult::Abandoned);
    object->go.signal(); // the object is still alive for its body
    ownedDestroyed.wait(false);
    EXPECT_FALSE(ownedDestroyedOnOwner) << "the body released the last reference";
}

// The watchdog abandons the thread while run() is still waiting on it, and run() then raises
// "Thread abandoned!". Signalling `go` afterwards lets the body end so the object is destroyed
// before the test finishes.
TEST(Threads, AThreadAbandonedWhileRunWaitsRaisesThreadAbandoned) {
    ownedDestroyed = false;
    auto owned = Threads::Owned<OwnedWaiter>::make();
    OwnedWaiter* const object = owned.get();
    std::thread watchdog([object] {
        object->started.wait(Synchros::Infinite);
        object->abandon();
    });
    try {
        owned->run(nullptr);
        ADD_FAILURE() << "run returned";
    } catch (const EKnownThreadingException& failure) {
        EXPECT_EQ(failure.innerMessage(), "Thread abandoned!");
        EXPECT_TRUE(failure.message().startsWith("Thread failed!\nName:\tOwnedWaiter\n"));
        EXPECT_TRUE(failure.message().endsWith("\n\nThread abandoned!"));
    }
    watchdog.join();
    EXPECT_EQ(owned->state(), State::Abandoned);
    object->go.signal();
    owned.reset();
    ownedDestroyed.wait(false);
}

// When the body ends within the bounded wait, reset() returns only after the object is destroyed.
TEST(Threads, OwnedWaitsForAThreadThatEndsInTime) {
    ownedDestroyed = false;
    auto owned = Threads::Owned<OwnedWaiter>::make();
    owned->start();
    owned->started.wait(Synchros::Infinite);
    owned->go.signal();
    owned.reset();
    EXPECT_TRUE(ownedDestroyed) << "the object is gone when reset returns";
}

// Priority 0 keeps the normal policy and the caller's nice value, IdlePriority selects SCHED_IDLE,
// and -1 and -2 add 5 and 10 to nice, capped at 19. Example: from nice 12, -2 gives min(22, 19) =
// 19.
TEST(Threads, PriorityIsAppliedToTheNewThread) {
    errno = 0;
    // On Linux, getpriority with a thread id reads that thread's own nice value, which the new
    // thread's value is compared against.
    const int ownNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    struct Case {
        std::int32_t priority;
        int policy;
        int nice;
    };
    const Case cases[] = {
        {0, SCHED_OTHER, ownNice},
        {Threads::IdlePriority, SCHED_IDLE, ownNice},
        {-1, SCHED_OTHER, std::min(ownNice + 5, 19)},
        {-2, SCHED_OTHER, std::min(ownNice + 10, 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        int policy = -1;
        int nice = -100;
        FunctionThread thread(
            [&](void*) {
                policy = sched_getscheduler(0);
                nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
                return 0;
            },
            "Prioritised", c.priority);
        thread.run();
        EXPECT_EQ(policy, c.policy);
        EXPECT_EQ(nice, c.nice);
    }
}

// Linux keeps 15 bytes of a thread name, so "FileDropHandler::QueryFiles" reads back as
// "FileDropHandler".
TEST(Threads, TheSystemThreadCarriesTheName) {
    char name[32] = {};
    FunctionThread thread(
        [&name](void*) { return pthread_getname_np(pthread_self(), name, sizeof name); },
        "FileDropHandler::QueryFiles");
    EXPECT_EQ(thread.run(), 0);
    EXPECT_STREQ(name, "FileDropHandler") << "the first 15 bytes";
}

// `polled` makes sure the body is already looping before the flag is set. The global flag is
// cleared again at the end so later tests start without an abort request.
TEST(Threads, AbortRequestIsSeenByWorkers) {
    abortRequested = false;
    Synchros::Event polled;
    FunctionThread thread([&polled](void*) {
        polled.signal();
        while (!abortRequested.load(std::memory_order_relaxed)) {
            std::this_thread::yield();
        }
        return 1;
    });
    thread.start();
    polled.wait(Synchros::Infinite);
    abortRequested = true;
    EXPECT_EQ(thread.wait(Synchros::Infinite), WaitResult::Signalled);
    EXPECT_EQ(thread.exitCode(), 1);
    abortRequested = false;
}
