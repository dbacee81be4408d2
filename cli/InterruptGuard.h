// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C during a long command (a search, a purge): the first asks the work to
// stop at its next check, which leaves the cache consistent; a second ends the
// process at once.
#pragma once

#include "Threads/Abort.h"

#include <atomic>
#include <csignal>

namespace Cli {

class InterruptGuard {
public:
    InterruptGuard() {
        struct sigaction action {};
        action.sa_handler = &InterruptGuard::interrupted;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    static bool happened() { return interrupted_ != 0; }

private:
    static void interrupted(int) {
        interrupted_ = 1;
        abortRequested.store(true, std::memory_order_relaxed);
    }

    static inline volatile std::sig_atomic_t interrupted_ = 0;
    struct sigaction previous_ {};
};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

} // namespace Cli
