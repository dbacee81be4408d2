// SPDX-License-Identifier: GPL-3.0-or-later
// File times: 100 ns units since 1601-01-01 UTC, the clock of every time the
// cache stores and the search compares. Unix time counts from 1970-01-01.
#pragma once

#include <cstdint>

// 1970-01-01 00:00 UTC as a file time: 11 644 473 600 s after 1601-01-01.
inline constexpr std::int64_t fileTimeAtUnixEpoch = 116444736000000000LL;
inline constexpr std::int64_t fileTimeUnitsPerSecond = 10000000;
inline constexpr std::int64_t fileTimeUnitsPerMs = 10000;

// The file time of a Unix time in seconds and nanoseconds (0 ... 999 999 999);
// the nanoseconds are cut to whole 100 ns units.
constexpr std::int64_t fileTimeOfUnix(std::int64_t seconds, std::int64_t nanoseconds) noexcept {
    return fileTimeAtUnixEpoch + seconds * fileTimeUnitsPerSecond + nanoseconds / 100;
}

// The file time of a Unix time in milliseconds.
constexpr std::int64_t fileTimeOfUnixMs(std::int64_t ms) noexcept {
    return fileTimeAtUnixEpoch + ms * fileTimeUnitsPerMs;
}

// The Unix time in milliseconds of a file time, rounded down (also before 1970).
constexpr std::int64_t unixMsOfFileTime(std::int64_t fileTime) noexcept {
    const std::int64_t units = fileTime - fileTimeAtUnixEpoch;
    std::int64_t ms = units / fileTimeUnitsPerMs;
    if (units % fileTimeUnitsPerMs < 0) {
        --ms;
    }
    return ms;
}
