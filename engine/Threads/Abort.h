// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide abort request. Only the main thread sets and clears it;
// every long-running stage polls it on its own thread and stops at its next
// poll. Seeing it a little late is harmless, so relaxed ordering suffices.
#pragma once

#include <atomic>

extern std::atomic<bool> abortRequested;
