// SPDX-License-Identifier: GPL-3.0-or-later
// Progress reaches the main thread a few times a second at most, however fast
// files or entries go by: a million events, one per file, would keep the main
// thread busy long after the work itself is done.
//
// Each object belongs to one thread.
#pragma once

#include "messages/Messages.h"

#include <chrono>
#include <cstdint>

// Says whether the next update is due: once per interval at most, the first
// one interval after construction.
class UpdatePace {
public:
    using Clock = std::chrono::steady_clock;

    explicit UpdatePace(Clock::duration interval) : interval_(interval) {}

    bool due() {
        const Clock::time_point now = Clock::now();
        if (now - last_ < interval_) {
            return false;
        }
        last_ = now;
        return true;
    }

private:
    Clock::duration interval_;
    Clock::time_point last_ = Clock::now();
};

// Steps of the progress bar, added up and posted (postProgressStep, advance)
// when the pace allows. flush posts what is left; the posted amounts add up
// to exactly the amounts added once it has been called.
class ProgressBatch {
public:
    static constexpr std::chrono::milliseconds interval{100};

    // An amount of 0 stands for the bar's own step of 1.
    void add(std::int64_t amount) {
        pending_ += amount == 0 ? 1 : amount;
        if (pace_.due()) {
            flush();
        }
    }

    void flush() {
        if (pending_ != 0) {
            postProgressStep(pending_, true);
            pending_ = 0;
        }
    }

private:
    std::int64_t pending_ = 0;
    UpdatePace pace_{interval};
};
