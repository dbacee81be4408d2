// SPDX-License-Identifier: GPL-3.0-or-later
// A first-in first-out queue that any number of threads fill and take from,
// one item at a time, each take waiting a bounded time. Handing out single
// items keeps a slow item (a huge picture, a video) from holding up a batch.
//
// Threads: every member may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

template <class T>
class TakeQueue {
public:
    void push(T item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        changed_.notify_one();
    }

    // The oldest item, waiting up to timeout for one; nothing when the wait
    // timed out or the queue is closed.
    std::optional<T> take(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [this] { return closed_ || !items_.empty(); }) ||
            closed_) {
            return std::nullopt;
        }
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        return item;
    }

    // Hands out nothing more, whatever is left, and wakes every waiting
    // taker at once.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    // Items not yet taken.
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> items_;
    bool closed_ = false;
};
