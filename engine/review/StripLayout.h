// SPDX-License-Identifier: GPL-3.0-or-later
// Where the previews of the candidate strip go and how wide the compare
// window becomes, as numbers a widget applies. A pure function.
#pragma once

#include <cstdint>
#include <vector>

namespace Reviewing {

// The sizes the window reports (pixels).
struct StripMetrics {
    std::int32_t previewWidth = 0;
    std::int32_t previewHeight = 0;
    std::int32_t stripLeft = 0;  // the strip's left edge in the window's client area
    std::int32_t stripFrame = 0; // the strip's outer width minus its client width
};

struct PreviewPlace {
    std::int32_t left = 0;
    std::int32_t top = 0;
};

struct StripLayout {
    std::vector<PreviewPlace> places; // one per item, in list order
    bool stripVisible = false;
    std::int32_t stripClientWidth = 0; // when visible: first preview width + 8
    std::int32_t ownerClientWidth = 0; // the window's new client width
};

// Fewer than 2 items: the strip hides and the window ends 2 pixels left of
// it. Otherwise the previews stack 4 pixels apart from the top and the window
// widens to show the strip with 4 pixels to spare.
StripLayout computeStripLayout(std::size_t itemCount, const StripMetrics& metrics);

} // namespace Reviewing
