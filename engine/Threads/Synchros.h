// SPDX-License-Identifier: GPL-3.0-or-later
// Objects a thread can wait for. Every operation may be called from any thread
// at any time while the object exists; destroying one while another thread
// still waits on it is the owner's error.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Synchros {

// How a wait ended. Abandoned: the awaited thread was given up (only threads
// report it). Failed: there is nothing to wait for (a thread never started).
enum class WaitResult { Signalled, Abandoned, TimeOut, Failed };

// Waits without a time limit.
inline constexpr std::uint32_t Infinite = 0xFFFFFFFF;

class Waitable {
public:
    virtual ~Waitable() = default;
    // Waits up to milliseconds (Infinite: no limit; 0: only looks).
    virtual WaitResult wait(std::uint32_t milliseconds) = 0;

protected:
    Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;
};

class Synchro : public Waitable {
public:
    virtual void signal() = 0;
};

// Auto-reset event, not signalled at first: signal() lets exactly one wait
// through (now or the next one), which resets it.
class Event : public Synchro {
public:
    void signal() override;
    WaitResult wait(std::uint32_t milliseconds) override;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};

// Counting semaphore starting at 0 with a maximum: each signal() releases one
// count, each successful wait takes one. Releasing beyond the maximum is
// refused (release() returns false), as the count never exceeds it.
class Semaphore : public Synchro {
public:
    explicit Semaphore(std::int32_t maximum);
    void signal() override;
    bool release();
    WaitResult wait(std::uint32_t milliseconds) override;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int32_t count_ = 0;
    const std::int32_t maximum_;
};

} // namespace Synchros
