// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/picture.h"

#include "codec/errors.h"
#include "dorvane/core.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace dorvane::codec {
namespace {

// Only 3-byte RGB and BGR pictures are accepted, and every function below relies on three bytes
// per pixel.
bool knownType(uint16_t type) {
    return type == GFL_RGB || type == GFL_BGR;
}

// Rounds width * 3 up to a multiple of the padding, with 0 treated as 1. For example, width 5 with
// padding 4 gives tight 15, and (15 + 3) / 4 * 4 = 16 bytes. The arithmetic is 64-bit so width * 3
// cannot overflow.
uint32_t lineBytes(int32_t width, uint16_t padding) {
    const uint64_t tight = static_cast<uint64_t>(width) * 3;
    const uint64_t pad = padding == 0 ? 1 : padding;
    return static_cast<uint32_t>((tight + pad - 1) / pad * pad);
}

// The part of rect that lies inside a width x height picture.
GflRect clip(const GflRect& rect, int32_t width, int32_t height) {
    // Works in 64 bits so that rect.x + rect.w cannot overflow. An empty overlap comes back as the
    // all-zero rectangle, which callers detect through w == 0.
    const int64_t x0 = std::max<int64_t>(rect.x, 0);
    const int64_t y0 = std::max<int64_t>(rect.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{rect.x} + rect.w, width);
    const int64_t y1 = std::min<int64_t>(int64_t{rect.y} + rect.h, height);
    if (x1 <= x0 || y1 <= y0) {
        return GflRect{0, 0, 0, 0};
    }
    return GflRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                   static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0)};
}

} // namespace

void BitmapDeleter::operator()(GflBitmap* bitmap) const noexcept {
    if (bitmap != nullptr) {
        coreFree(bitmap->data);
        coreFree(bitmap);
    }
}

// All arguments are checked before any allocation. The header is owned by BitmapPtr before the
// pixel buffer is requested, so the throw for a failed pixel allocation releases the header
// through BitmapDeleter. Pixels come from calloc and so start black.
BitmapPtr allocBitmap(uint16_t type, int32_t width, int32_t height, uint16_t linePadding) {
    if (!knownType(type) || width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels ||
        linePadding > 256) {
        throw CodecError(GFL_ERROR_BAD_PARAMETERS);
    }
    BitmapPtr bitmap(static_cast<GflBitmap*>(coreCalloc(1, sizeof(GflBitmap))));
    if (!bitmap) {
        throw CodecError(GFL_ERROR_NO_MEMORY);
    }
    bitmap->type = type;
    bitmap->origin = GFL_TOP_LEFT;
    bitmap->width = width;
    bitmap->height = height;
    // Padding 0 is stored as 1, matching how lineBytes treats it.
    bitmap->linePadding = linePadding == 0 ? 1 : linePadding;
    bitmap->bytesPerLine = lineBytes(width, bitmap->linePadding);
    bitmap->bitsPerComponent = 8;
    bitmap->componentsPerPixel = 3;
    bitmap->bytesPerPixel = 3;
    bitmap->xdpi = 72;
    bitmap->ydpi = 72;
    bitmap->data = static_cast<uint8_t*>(
        coreCalloc(static_cast<size_t>(bitmap->bytesPerLine), static_cast<size_t>(height)));
    if (bitmap->data == nullptr) {
        throw CodecError(GFL_ERROR_NO_MEMORY);
    }
    return bitmap;
}

// Requires pixel memory, a known 3-byte type, a positive size and rows of at least width * 3
// bytes. The other fields are not examined.
void checkBitmap(const GflBitmap* bitmap) {
    if (bitmap == nullptr || bitmap->data == nullptr || !knownType(bitmap->type) ||
        bitmap->width <= 0 || bitmap->height <= 0 || bitmap->bytesPerPixel != 3 ||
        bitmap->bytesPerLine < static_cast<uint64_t>(bitmap->width) * 3) {
        throw CodecError(GFL_ERROR_BAD_BITMAP);
    }
}

// Copies row by row because the copy's bytesPerLine is recomputed from linePadding and may differ
// from the source's. Only the width * 3 pixel bytes of each row are copied. Rows keep their memory
// order, and the origin is copied with them.
BitmapPtr cloneBitmap(const GflBitmap& bitmap) {
    checkBitmap(&bitmap);
    BitmapPtr copy = allocBitmap(bitmap.type, bitmap.width, bitmap.height, bitmap.linePadding);
    copy->origin = bitmap.origin;
    copy->xdpi = bitmap.xdpi;
    copy->ydpi = bitmap.ydpi;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        std::memcpy(copy->data + static_cast<size_t>(y) * copy->bytesPerLine,
                    bitmap.data + static_cast<size_t>(y) * bitmap.bytesPerLine,
                    static_cast<size_t>(bitmap.width) * 3);
    }
    return copy;
}

// Rows are addressed through rowFromTop on both pictures, so the result keeps the source's origin
// and shows the same area. For example, on a 10x8 picture the rectangle {-2, 3, 5, 10} clips to
// {0, 3, 3, 5}.
BitmapPtr cropCopy(const GflBitmap& bitmap, const GflRect& rect) {
    checkBitmap(&bitmap);
    const GflRect r = clip(rect, bitmap.width, bitmap.height);
    // clip returns all zeros when nothing overlaps, so testing w alone is enough.
    if (r.w == 0) {
        throw CodecError(GFL_ERROR_BAD_PARAMETERS);
    }
    BitmapPtr out = allocBitmap(bitmap.type, r.w, r.h, bitmap.linePadding);
    out->origin = bitmap.origin;
    out->xdpi = bitmap.xdpi;
    out->ydpi = bitmap.ydpi;
    for (int32_t y = 0; y < r.h; ++y) {
        std::memcpy(rowFromTop(*out, y), rowFromTop(bitmap, r.y + y) + static_cast<size_t>(r.x) * 3,
                    static_cast<size_t>(r.w) * 3);
    }
    return out;
}

// The crop is built first and its buffer is swapped in, so the old pixels are freed with
// `cropped`. If cropCopy throws, the picture is left unchanged. linePadding needs no update
// because the copy used the same value.
void cropInPlace(GflBitmap& bitmap, const GflRect& rect) {
    BitmapPtr cropped = cropCopy(bitmap, rect);
    std::swap(bitmap.data, cropped->data);
    bitmap.width = cropped->width;
    bitmap.height = cropped->height;
    bitmap.bytesPerLine = cropped->bytesPerLine;
}

void bitblt(const GflBitmap& src, const GflRect& rect, GflBitmap& dst, int32_t x, int32_t y) {
    checkBitmap(&src);
    checkBitmap(&dst);
    GflRect r = clip(rect, src.width, src.height);
    // Shift the destination by what clipping removed from the source rectangle.
    int64_t dx = int64_t{x} + (r.x - rect.x);
    int64_t dy = int64_t{y} + (r.y - rect.y);
    const GflRect target =
        clip(GflRect{static_cast<int32_t>(dx), static_cast<int32_t>(dy), r.w, r.h}, dst.width,
             dst.height);
    // Both clips are computed before this test, because either one being empty means nothing is
    // copied.
    if (r.w == 0 || target.w == 0) {
        return;
    }
    const int32_t sx = r.x + static_cast<int32_t>(target.x - dx);
    const int32_t sy = r.y + static_cast<int32_t>(target.y - dy);
    // When the colour models differ, each pixel's first and third bytes trade places so the
    // colours stay the same.
    const bool swap = src.type != dst.type;
    for (int32_t row = 0; row < target.h; ++row) {
        const uint8_t* from = rowFromTop(src, sy + row) + static_cast<size_t>(sx) * 3;
        uint8_t* to = rowFromTop(dst, target.y + row) + static_cast<size_t>(target.x) * 3;
        if (!swap) {
            std::memcpy(to, from, static_cast<size_t>(target.w) * 3);
            continue;
        }
        for (int32_t i = 0; i < target.w; ++i, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
}

// Walks rows in memory order because every row changes, so the origin does not matter. The type
// flips so that colorAt still reads the same colours; any type other than BGR becomes BGR.
void swapRedBlue(GflBitmap& bitmap) {
    for (int32_t y = 0; y < bitmap.height; ++y) {
        uint8_t* p = bitmap.data + static_cast<size_t>(y) * bitmap.bytesPerLine;
        for (int32_t x = 0; x < bitmap.width; ++x, p += 3) {
            std::swap(p[0], p[2]);
        }
    }
    bitmap.type = bitmap.type == GFL_BGR ? GFL_RGB : GFL_BGR;
}

} // namespace dorvane::codec
