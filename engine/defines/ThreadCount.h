// SPDX-License-Identifier: GPL-3.0-or-later
// How many worker threads the filling stage and the comparison engine start
// when the person has not chosen a number.
#pragma once

#include <cstdint>

// The number of processors, doubled on machines with 3 or fewer (decoding
// waits on the disk often enough to keep twice as many busy), never below 2.
std::int32_t defaultThreadCount();
