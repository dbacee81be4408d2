// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/StripLayout.h"

namespace Reviewing {

namespace {
constexpr std::int32_t Gap = 4;
} // namespace

StripLayout computeStripLayout(std::size_t itemCount, const StripMetrics& metrics) {
    StripLayout layout;
    layout.places.reserve(itemCount);
    for (std::size_t k = 0; k < itemCount; ++k) {
        // Example: previewHeight 100 gives tops 4, 108 and 212, each at left 4.
        layout.places.push_back(
            {Gap, static_cast<std::int32_t>(k) * (metrics.previewHeight + Gap) + Gap});
    }
    // Places are still filled for 0 or 1 item. Example: stripLeft 300 gives a width of 298.
    if (itemCount < 2) {
        layout.ownerClientWidth = metrics.stripLeft - 2;
        return layout;
    }
    layout.stripVisible = true;
    // Example: previewWidth 120, stripLeft 300 and stripFrame 4 give a strip 128 wide and a window
    // 436 wide.
    layout.stripClientWidth = metrics.previewWidth + 2 * Gap;
    layout.ownerClientWidth =
        metrics.stripLeft + layout.stripClientWidth + metrics.stripFrame + Gap;
    return layout;
}

} // namespace Reviewing
