// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures: allocation on the library's heap, pixel access and the simple
// geometric operations. Everything throws CodecError.
#pragma once

#include "dorvane/codec.h"

#include <cstdint>
#include <memory>

namespace dorvane::codec {

struct BitmapDeleter {
    void operator()(GflBitmap* bitmap) const noexcept;
};
using BitmapPtr = std::unique_ptr<GflBitmap, BitmapDeleter>;

// Largest picture the layer will allocate, in pixels (about 805 MB of pixels).
constexpr int64_t kMaxPixels = int64_t{1} << 28;

// A black picture of 3-byte pixels. Throws 50 for a bad size, colour model
// or padding, 5 when memory runs out.
BitmapPtr allocBitmap(uint16_t type, int32_t width, int32_t height, uint16_t linePadding);
// Throws 7 unless the picture is usable.
void checkBitmap(const GflBitmap* bitmap);

BitmapPtr cloneBitmap(const GflBitmap& bitmap);
// A new picture of the rectangle, clipped to the picture; throws 50 when the
// clipped rectangle is empty.
BitmapPtr cropCopy(const GflBitmap& bitmap, const GflRect& rect);
// Replaces the picture's pixels by those of the rectangle.
void cropInPlace(GflBitmap& bitmap, const GflRect& rect);
void bitblt(const GflBitmap& src, const GflRect& rect, GflBitmap& dst, int32_t x, int32_t y);

// Row y counted from the top of the picture, whatever its origin.
inline uint8_t* rowFromTop(const GflBitmap& bitmap, int32_t y) {
    const int32_t memoryRow = bitmap.origin == GFL_BOTTOM_LEFT ? bitmap.height - 1 - y : y;
    return bitmap.data + static_cast<size_t>(memoryRow) * bitmap.bytesPerLine;
}

// Red, green, blue of the pixel at (x, y) from the top left.
inline GflColor colorAt(const GflBitmap& bitmap, int32_t x, int32_t y) {
    const uint8_t* p = rowFromTop(bitmap, y) + static_cast<size_t>(x) * 3;
    GflColor c{};
    if (bitmap.type == GFL_BGR) {
        c.red = p[2];
        c.green = p[1];
        c.blue = p[0];
    } else {
        c.red = p[0];
        c.green = p[1];
        c.blue = p[2];
    }
    c.alpha = 255;
    return c;
}

// Swaps red and blue and switches the type between RGB and BGR.
void swapRedBlue(GflBitmap& bitmap);

} // namespace dorvane::codec
