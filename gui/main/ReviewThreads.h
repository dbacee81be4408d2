// SPDX-License-Identifier: GPL-3.0-or-later
// The review windows' decoder threads: thumbnails of candidates and the
// compare window's pictures are decoded by the core library on threads that
// finish on their own after their window closed. The core library must not
// be stopped or restarted under them.
//
// Threads: main thread only. The decoders never wait for the main thread, so
// waiting for them here cannot deadlock.
#pragma once

#include <chrono>

namespace ReviewThreads {

// How long a restart between searches, or the program's end, waits for them.
inline constexpr std::chrono::milliseconds Patience{5000};

// Waits up to timeout for every such thread to end; true when none runs any
// more. A zero timeout only asks.
bool waitForAll(std::chrono::milliseconds timeout);

} // namespace ReviewThreads
