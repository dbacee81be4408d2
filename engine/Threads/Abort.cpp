// SPDX-License-Identifier: GPL-3.0-or-later
#include "Threads/Abort.h"

// Constant-initialised, so any thread polling it early reads false.
std::atomic<bool> abortRequested{false};
