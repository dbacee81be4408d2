// SPDX-License-Identifier: GPL-3.0-or-later
// The picture functions of the C interface: thin shells over the codec layer
// that turn exceptions into result codes.
#include "codec/adjust.h"
#include "codec/errors.h"
#include "codec/picture.h"
#include "codec/vips_runtime.h"
#include "dorvane/codec.h"

using namespace dorvane::codec;

namespace {

// Value-initialises the whole struct first, so every field not set below starts at zero; a null
// pointer is ignored, since there is no result to report it through.
void defaultParams(GflLoadParams* params) {
    if (params == nullptr) {
        return;
    }
    *params = GflLoadParams{};
    params->formatIndex = -1;
    params->origin = GFL_TOP_LEFT;
    params->colorModel = GFL_RGB;
    params->linePadding = 4;
}

// Hands ownership of the bitmap to the C caller by releasing it from its BitmapPtr; if f throws,
// result stays null and the error code is dropped, so these entry points report failure only as
// null.
template <class F>
GflBitmap* pictureOrNull(F&& f) noexcept {
    GflBitmap* result = nullptr;
    guarded([&] { result = f().release(); });
    return result;
}

} // namespace

extern "C" {

void gflGetDefaultLoadParams(GflLoadParams* params) {
    defaultParams(params);
}

// Thumbnails start from the same defaults as full loads.
void gflGetDefaultThumbnailParams(GflLoadParams* params) {
    defaultParams(params);
}

void gflGetDefaultSaveParams(GflSaveParams* params) {
    if (params != nullptr) {
        *params = GflSaveParams{};
        params->formatIndex = 0;
        params->quality = 90;
        params->compressionLevel = 6;
    }
}

GflBitmap* gflAllockBitmap(uint16_t type, int32_t width, int32_t height, uint16_t linePadding) {
    return pictureOrNull([&] { return allocBitmap(type, width, height, linePadding); });
}

void gflFreeBitmap(GflBitmap* bitmap) {
    BitmapDeleter{}(bitmap);
}

void gflFreeFileInformation(GflFileInformation* info) {
    // The information holds no owned memory; clearing it marks it released.
    if (info != nullptr) {
        *info = GflFileInformation{};
    }
}

GflBitmap* gflCloneBitmap(const GflBitmap* bitmap) {
    return pictureOrNull([&] {
        checkBitmap(bitmap);
        return cloneBitmap(*bitmap);
    });
}

// *dst is cleared before any check, so a failed call never leaves a stale pointer there. With dst
// given, the cropped copy is handed to the caller; with dst null, src itself is cropped.
int32_t gflCrop(GflBitmap* src, GflBitmap** dst, const GflRect* rect) {
    if (dst != nullptr) {
        *dst = nullptr;
    }
    return guarded([&] {
        checkBitmap(src);
        if (rect == nullptr) {
            throw CodecError(GFL_ERROR_BAD_PARAMETERS);
        }
        if (dst != nullptr) {
            *dst = cropCopy(*src, *rect).release();
        } else {
            cropInPlace(*src, *rect);
        }
    });
}

int32_t gflBitblt(const GflBitmap* src, const GflRect* rect, GflBitmap* dst, int32_t x, int32_t y) {
    return guarded([&] {
        checkBitmap(src);
        checkBitmap(dst);
        // A null rect copies the whole source: a 640 x 480 source becomes {0, 0, 640, 480}, placed
        // at x, y in dst.
        const GflRect whole{0, 0, src->width, src->height};
        bitblt(*src, rect != nullptr ? *rect : whole, *dst, x, y);
    });
}

int32_t gflGetColorAt(const GflBitmap* bitmap, int32_t x, int32_t y, GflColor* color) {
    return guarded([&] {
        checkBitmap(bitmap);
        // Coordinates must fall in [0, width) and [0, height): for a 100-pixel-wide bitmap x = 99
        // is read, while x = 100 returns code 50.
        if (color == nullptr || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) {
            throw CodecError(GFL_ERROR_BAD_PARAMETERS);
        }
        *color = colorAt(*bitmap, x, y);
    });
}

int32_t gflAutomaticLevels(GflBitmap* bitmap) {
    return guarded([&] {
        checkBitmap(bitmap);
        automaticLevels(*bitmap);
    });
}

int32_t gflEnhanceDetail(GflBitmap* bitmap) {
    return guarded([&] {
        checkBitmap(bitmap);
        enhanceDetail(*bitmap);
    });
}

const char* gflGetErrorString(int32_t code) {
    return errorText(code);
}

const char* gflGetVersion(void) {
    return decodersVersion();
}

} // extern "C"
