// SPDX-License-Identifier: GPL-3.0-or-later
// Interchangeable locks. Each may be used from any thread. Only Section is
// re-entrant: locking a held Fast or Multi slot again from the same thread
// waits for ever. A lock must be unlocked by the thread that locked it (Multi:
// by any holder). The names lock/try_lock/unlock also make them usable with
// std::lock_guard and std::scoped_lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <semaphore>

namespace Locks {

class Lock {
public:
    virtual ~Lock() = default;
    virtual void lock() = 0;
    // Takes the lock only if that needs no waiting; true when taken.
    virtual bool tryLock() = 0;
    virtual void unlock() = 0;

    bool try_lock() { return tryLock(); }

protected:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
};

// The general mutex; re-entrant on the thread that holds it.
class Section : public Lock {
public:
    void lock() override { mutex_.lock(); }
    bool tryLock() override { return mutex_.try_lock(); }
    void unlock() override { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// A spin lock on one word (0 free, 1 held) for sections of a few
// instructions: it never sleeps in the kernel, it yields between attempts.
class Fast : public Lock {
public:
    void lock() override;
    bool tryLock() override;
    void unlock() override;

private:
    std::atomic<std::uint32_t> word_{0};
};

// Lets at most n holders in at once (a counting semaphore with n slots).
class Multi : public Lock {
public:
    explicit Multi(std::int32_t slots);
    void lock() override { slots_.acquire(); }
    bool tryLock() override { return slots_.try_acquire(); }
    void unlock() override { slots_.release(); }

private:
    std::counting_semaphore<> slots_;
};

// Holds a lock for its own lifetime: locks when made, unlocks when it goes out
// of scope on any path, exceptions included.
class Locker {
public:
    explicit Locker(Lock& lock) : lock_(lock) { lock_.lock(); }
    ~Locker() { lock_.unlock(); }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

private:
    Lock& lock_;
};

} // namespace Locks
