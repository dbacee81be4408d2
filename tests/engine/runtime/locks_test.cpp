// SPDX-License-Identifier: GPL-3.0-or-later
#include "Threads/Locks.h"
#include "Threads/Synchros.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using Synchros::WaitResult;

namespace {

// Tries the lock from a fresh thread and joins it before reading `taken`. A lock that was taken is
// given back, so the caller's lock state is unchanged.
bool tryLockElsewhere(Locks::Lock& lock) {
    bool taken = false;
    std::thread([&] {
        taken = lock.tryLock();
        if (taken) {
            lock.unlock();
        }
    }).join();
    return taken;
}

struct LockKind {
    const char* name;
    std::function<std::unique_ptr<Locks::Lock>()> make;
};

// Every kind is run through the same loops below. Multi with one slot is expected to act as an
// exclusive lock.
const LockKind kLockKinds[] = {
    {"Section", [] { return std::make_unique<Locks::Section>(); }},
    {"Fast", [] { return std::make_unique<Locks::Fast>(); }},
    {"Multi(1)", [] { return std::make_unique<Locks::Multi>(1); }},
};

} // namespace

TEST(Locks, TryLockOnAHeldFastLockFails) {
    Locks::Fast lock;
    lock.lock();
    EXPECT_FALSE(lock.tryLock()) << "not re-entrant";
    EXPECT_FALSE(tryLockElsewhere(lock));
    lock.unlock();
    EXPECT_TRUE(tryLockElsewhere(lock));
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();
}

// Slots are counted per holder, not per thread, so one thread can fill both slots.
TEST(Locks, MultiWithTwoSlotsAdmitsTwoHolders) {
    Locks::Multi lock(2);
    EXPECT_TRUE(lock.tryLock());
    EXPECT_TRUE(tryLockElsewhere(lock)) << "second slot free (taken and given back)";
    EXPECT_TRUE(lock.tryLock());
    EXPECT_FALSE(lock.tryLock()) << "third while two are held";
    EXPECT_FALSE(tryLockElsewhere(lock));
    lock.unlock();
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();
    lock.unlock();
}

TEST(Locks, SectionIsReentrantForItsHolderOnly) {
    Locks::Section lock;
    lock.lock();
    // The holder's tryLock succeeds and counts as a second hold, so two unlocks are needed before
    // another thread gets in.
    EXPECT_TRUE(lock.tryLock());
    EXPECT_FALSE(tryLockElsewhere(lock));
    lock.unlock();
    EXPECT_FALSE(tryLockElsewhere(lock)) << "still held once";
    lock.unlock();
    EXPECT_TRUE(tryLockElsewhere(lock));
}

TEST(Locks, LockerReleasesOnEveryExit) {
    for (const LockKind& kind : kLockKinds) {
        SCOPED_TRACE(kind.name);
        auto lock = kind.make();
        try {
            // The Locker's destructor runs during unwinding from the throw, so the lock is free
            // again in the catch path.
            Locks::Locker held(*lock);
            EXPECT_FALSE(tryLockElsewhere(*lock));
            throw std::runtime_error("leave");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(tryLockElsewhere(*lock));
    }
}

TEST(Locks, EachKindExcludesConcurrentHolders) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    for (const LockKind& kind : kLockKinds) {
        SCOPED_TRACE(kind.name);
        auto lock = kind.make();
        long counter = 0; // plain on purpose: only the lock protects it
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < kRounds; ++i) {
                    Locks::Locker held(*lock);
                    ++counter;
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        // Any lost update from two threads in the section at once would leave the counter below 4
        // × 20000 = 80000.
        EXPECT_EQ(counter, long{kThreads} * kRounds);
    }
}

TEST(Synchros, EventResetsAfterReleasingOneWait) {
    Synchros::Event event;
    // The event starts unsignalled. Repeated signals do not pile up, and one successful wait
    // resets the event.
    EXPECT_EQ(event.wait(0), WaitResult::TimeOut) << "not signalled at first";
    event.signal();
    event.signal();
    EXPECT_EQ(event.wait(0), WaitResult::Signalled);
    EXPECT_EQ(event.wait(0), WaitResult::TimeOut) << "two signals release one wait";
}

TEST(Synchros, EventWakesAWaitingThread) {
    Synchros::Event event;
    WaitResult result = WaitResult::Failed;
    std::thread waiter([&] { result = event.wait(Synchros::Infinite); });
    event.signal();
    waiter.join();
    EXPECT_EQ(result, WaitResult::Signalled);
}

TEST(Synchros, SemaphoreCountsUpToItsMaximum) {
    Synchros::Semaphore semaphore(2);
    EXPECT_EQ(semaphore.wait(0), WaitResult::TimeOut) << "starts at 0";
    // The count starts at 0. release and signal each add one, and release reports false once the
    // count is at the maximum of 2.
    EXPECT_TRUE(semaphore.release());
    semaphore.signal();
    EXPECT_FALSE(semaphore.release()) << "beyond the maximum";
    EXPECT_EQ(semaphore.wait(0), WaitResult::Signalled);
    EXPECT_EQ(semaphore.wait(0), WaitResult::Signalled);
    EXPECT_EQ(semaphore.wait(0), WaitResult::TimeOut);
}

TEST(Synchros, SemaphoreWakesWaitingThreads) {
    Synchros::Semaphore semaphore(8);
    std::vector<std::thread> waiters;
    std::vector<WaitResult> results(3, WaitResult::Failed);
    for (WaitResult& result : results) {
        // Each waiter writes only its own element, and the vector never grows, so the references
        // stay valid.
        waiters.emplace_back([&] { result = semaphore.wait(Synchros::Infinite); });
    }
    for (int i = 0; i < 3; ++i) {
        // A signal made before a thread starts waiting is kept in the count, so all three waits
        // succeed, in whichever order the threads arrive.
        semaphore.signal();
    }
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(results, std::vector<WaitResult>(3, WaitResult::Signalled));
}
