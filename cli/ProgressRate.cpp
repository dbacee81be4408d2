// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressRate.h"

#include <algorithm>

namespace Cli {

namespace {

// Samples closer together than this are merged, so a flood of steps keeps
// the list short.
constexpr std::chrono::milliseconds sampleEvery{50};

} // namespace

void ProgressRate::restart(std::int64_t position, Clock::time_point now) {
    start_ = now;
    samples_.clear();
    samples_.push_back({now, position});
}

void ProgressRate::record(std::int64_t position, Clock::time_point now) {
    if (samples_.empty() || position < samples_.back().position) {
        restart(position, now);
        return;
    }
    if (samples_.size() >= 2 && now - samples_[samples_.size() - 2].time < sampleEvery) {
        samples_.back() = {now, position};
    } else {
        samples_.push_back({now, position});
    }
    // Keep one sample at or before the window's start, so that the speed
    // always covers the whole window.
    while (samples_.size() >= 2 && samples_[1].time <= now - window) {
        samples_.pop_front();
    }
}

std::optional<double> ProgressRate::perSecond(Clock::time_point now) const {
    if (samples_.empty() || now - start_ < warmUp) {
        return std::nullopt;
    }
    // From the last sample at or before the window's start (or the stage's
    // start) up to now, not up to the last step: while one slow file holds
    // everything up, the speed falls as it would on a stopwatch.
    const Clock::time_point from = now - window;
    const Sample* first = &samples_.front();
    for (const Sample& sample : samples_) {
        if (sample.time > from) {
            break;
        }
        first = &sample;
    }
    const double seconds = std::chrono::duration<double>(now - first->time).count();
    if (seconds <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(samples_.back().position - first->position) / seconds;
}

std::optional<double> ProgressRate::secondsLeft(std::int64_t remaining,
                                                Clock::time_point now) const {
    const std::optional<double> speed = perSecond(now);
    if (!speed || *speed <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(std::max<std::int64_t>(remaining, 0)) / *speed;
}

} // namespace Cli
