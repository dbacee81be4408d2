// SPDX-License-Identifier: GPL-3.0-or-later
#include "Threads/Synchros.h"

#include <chrono>

namespace Synchros {

namespace {

// Waits on changed until ready() holds or the time is up; true when ready.
template <class Ready>
bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
               std::uint32_t milliseconds, Ready ready) {
    if (milliseconds == Infinite) {
        changed.wait(lock, ready);
        return true;
    }
    return changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
}

} // namespace

// Notifying under the lock: a woken waiter may destroy the object as soon as
// it returns, and it cannot return before the lock is released.
void Event::signal() {
    std::lock_guard lock(mutex_);
    signalled_ = true;
    changed_.notify_one();
}

WaitResult Event::wait(std::uint32_t milliseconds) {
    std::unique_lock lock(mutex_);
    if (!waitUntil(lock, changed_, milliseconds, [this] { return signalled_; })) {
        return WaitResult::TimeOut;
    }
    signalled_ = false;
    return WaitResult::Signalled;
}

Semaphore::Semaphore(std::int32_t maximum) : maximum_(maximum) {}

void Semaphore::signal() {
    release();
}

bool Semaphore::release() {
    std::lock_guard lock(mutex_);
    if (count_ >= maximum_) {
        return false;
    }
    ++count_;
    changed_.notify_one();
    return true;
}

WaitResult Semaphore::wait(std::uint32_t milliseconds) {
    std::unique_lock lock(mutex_);
    if (!waitUntil(lock, changed_, milliseconds, [this] { return count_ > 0; })) {
        return WaitResult::TimeOut;
    }
    --count_;
    return WaitResult::Signalled;
}

} // namespace Synchros
