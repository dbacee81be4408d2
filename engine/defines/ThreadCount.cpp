// SPDX-License-Identifier: GPL-3.0-or-later
#include "defines/ThreadCount.h"

#include <algorithm>
#include <thread>

std::int32_t defaultThreadCount() {
    auto processors = static_cast<std::int32_t>(std::thread::hardware_concurrency());
    // hardware_concurrency() gives 0 when the count is unknown, which the max turns into 2; 3
    // processors give 6, 8 give 8.
    if (processors <= 3) {
        processors *= 2;
    }
    return std::max<std::int32_t>(processors, 2);
}
