// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReviewThreads.h"

#include "compare/PictureLoad.h"
#include "review/Thumbnailer.h"

#include <algorithm>
#include <cstdint>

namespace ReviewThreads {

bool waitForAll(std::chrono::milliseconds timeout) {
    const auto start = std::chrono::steady_clock::now();
    // The candidates' previews, then the compare window's own pictures.
    if (!Thumbnailer::waitForAll(timeout)) {
        return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        timeout - (std::chrono::steady_clock::now() - start));
    return waitForPictureLoads(static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
}

} // namespace ReviewThreads
