// SPDX-License-Identifier: GPL-3.0-or-later
// How fast a stage goes and how long it still takes, measured over the last
// few seconds only: a scan that starts on cached files and goes on to new
// ones would otherwise promise the cached speed for the whole run.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace Cli {

class ProgressRate {
public:
    using Clock = std::chrono::steady_clock;
    // The speed is the progress over this last stretch of time.
    static constexpr std::chrono::seconds window{5};
    // Nothing is said before the stage has run this long: the first moments
    // of a stage (threads starting, the first decoders loading) say little.
    static constexpr std::chrono::seconds warmUp{3};

    // A new stage at `position`.
    void restart(std::int64_t position, Clock::time_point now);
    // The position now. A position lower than the last one starts the stage
    // again from there.
    void record(std::int64_t position, Clock::time_point now);

    // Steps per second over the last window; nothing before the warm-up.
    std::optional<double> perSecond(Clock::time_point now) const;
    // Seconds until `remaining` more steps are done at that speed; nothing
    // before the warm-up or while nothing moves.
    std::optional<double> secondsLeft(std::int64_t remaining, Clock::time_point now) const;

private:
    struct Sample {
        Clock::time_point time;
        std::int64_t position;
    };

    Clock::time_point start_{};
    // Oldest first; the first one lies at or before the window's start once
    // the stage is older than the window.
    std::deque<Sample> samples_;
};

} // namespace Cli
