// SPDX-License-Identifier: GPL-3.0-or-later
#include "Threads/Locks.h"

#include <thread>

namespace Locks {

void Fast::lock() {
    // exchange returns the previous word; 1 means another thread holds it, so yield and retry.
    while (word_.exchange(1, std::memory_order_acquire) == 1) {
        std::this_thread::yield();
    }
}

bool Fast::tryLock() {
    return word_.exchange(1, std::memory_order_acquire) != 1;
}

// Release ordering makes the section's writes visible to the next taker.
void Fast::unlock() {
    word_.exchange(0, std::memory_order_release);
}

Multi::Multi(std::int32_t slots) : slots_(slots) {}

} // namespace Locks
