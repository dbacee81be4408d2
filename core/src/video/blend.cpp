// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/blend.h"

#include "codec/errors.h"
#include "codec/picture.h"

#include <algorithm>

namespace dorvane::video {

Size fitInto(Size size, int32_t boxWidth, int32_t boxHeight) {
    if (size.width > boxWidth) {
        // The 64-bit product keeps large sizes from overflowing; 640 x 360 into 320 x 320 gives
        // 320 x 180.
        size.height = static_cast<int32_t>(int64_t{size.height} * boxWidth / size.width);
        size.width = boxWidth;
    }
    if (size.height > boxHeight) {
        size.width = static_cast<int32_t>(int64_t{size.width} * boxHeight / size.height);
        size.height = boxHeight;
    }
    // A thin size can scale to zero: 1000 x 1 into 10 x 10 gives height 0, which is lifted to 1.
    return Size{std::max(size.width, 1), std::max(size.height, 1)};
}

void blendInto(GflBitmap& into, const GflBitmap& frame) {
    codec::checkBitmap(&into);
    codec::checkBitmap(&frame);
    // The loop walks the buffer as flat bytes, row padding included, so both layouts must match
    // exactly.
    if (into.width != frame.width || into.height != frame.height ||
        into.bytesPerLine != frame.bytesPerLine) {
        throw codec::CodecError(GFL_ERROR_BAD_PARAMETERS);
    }
    const size_t bytes = static_cast<size_t>(into.bytesPerLine) * into.height;
    uint8_t* old = into.data;
    const uint8_t* add = frame.data;
    for (size_t i = 0; i < bytes; ++i) {
        if (add[i] >= kBlendFloor) {
            // For old 100 and frame 200 this gives 120; the largest result, (255 + 1020) / 5, is
            // 255, so it fits a byte.
            old[i] = static_cast<uint8_t>((add[i] + 4 * old[i]) / 5);
        }
    }
}

} // namespace dorvane::video
