// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/reduce_rgb.h"

#include <algorithm>

namespace dorvane::codec {
namespace {

// Buffers grown past this for one unusual picture are given back after it.
constexpr size_t kKeptBytes = size_t{8} << 20;

// The stored pixel (x, y) of a w x h picture lands at (ux, uy) once turned
// upright by the orientation tag.
void upright(int orientation, int32_t x, int32_t y, int32_t w, int32_t h, int32_t& ux,
             int32_t& uy) {
    // Orientations 5 to 8 swap the axes, so the target is h x w. For example, with orientation 6
    // on a 4x3 picture, (0, 0) lands at (2, 0), the top-right corner. Any value outside 2 to 8
    // leaves the pixel where it is.
    switch (orientation) {
    case 2:
        ux = w - 1 - x, uy = y;
        break;
    case 3:
        ux = w - 1 - x, uy = h - 1 - y;
        break;
    case 4:
        ux = x, uy = h - 1 - y;
        break;
    case 5:
        ux = y, uy = x;
        break;
    case 6:
        ux = h - 1 - y, uy = x;
        break;
    case 7:
        ux = h - 1 - y, uy = w - 1 - x;
        break;
    case 8:
        ux = y, uy = w - 1 - x;
        break;
    default:
        ux = x, uy = y;
        break;
    }
}

} // namespace

// The float buffer's size is measured in bytes, not elements, against the 8 MiB limit. Tap tables
// are always kept.
void ReduceScratch::trim() {
    if (across.capacity() * sizeof(float) > kKeptBytes) {
        std::vector<float>().swap(across);
    }
    if (reduced.capacity() > kKeptBytes) {
        std::vector<uint8_t>().swap(reduced);
    }
}

// Runs two separable Lanczos-3 passes. The horizontal pass reads packed rows of width * 3 bytes
// with no padding and writes outWidth x height floats. The vertical pass turns those into bytes.
// For each output column or row, the taps give the first input index, the number of weights, and
// the weights, stored `stride` apart.
void reduceRgb(const uint8_t* pixels, int32_t width, int32_t height, int32_t outWidth,
               int32_t outHeight, ReduceScratch& scratch) {
    makeTaps(width, outWidth, kTapsLanczos3, scratch.tapsAcross);
    makeTaps(height, outHeight, kTapsLanczos3, scratch.tapsDown);
    const Taps& across = scratch.tapsAcross;
    const Taps& down = scratch.tapsDown;
    const size_t outRow = size_t(outWidth) * 3;
    scratch.across.resize(outRow * height);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(width) * 3 * y;
        float* to = scratch.across.data() + outRow * y;
        for (int32_t x = 0; x < outWidth; ++x, to += 3) {
            const float* w = &across.weights[size_t(x) * across.stride];
            const uint8_t* p = row + size_t(across.first[x]) * 3;
            float r = 0;
            float g = 0;
            float b = 0;
            for (int32_t j = 0; j < across.count[x]; ++j, p += 3) {
                r += w[j] * p[0];
                g += w[j] * p[1];
                b += w[j] * p[2];
            }
            to[0] = r;
            to[1] = g;
            to[2] = b;
        }
    }
    // Each output byte sums `count` floats down one column of the float buffer, stepping one float
    // row at a time.
    scratch.reduced.resize(outRow * outHeight);
    for (int32_t y = 0; y < outHeight; ++y) {
        const float* w = &down.weights[size_t(y) * down.stride];
        uint8_t* to = scratch.reduced.data() + outRow * y;
        for (size_t k = 0; k < outRow; ++k) {
            float v = 0;
            const float* from = scratch.across.data() + outRow * down.first[y] + k;
            for (int32_t j = 0; j < down.count[y]; ++j, from += outRow) {
                v += w[j] * *from;
            }
            // Adding 0.5 rounds the value, and the clamp keeps Lanczos overshoot within 0 to 255.
            to[k] = static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
        }
    }
}

// The picture is allocated with its sides exchanged when the orientation turns it sideways. Each
// stored pixel is then written at its upright place through rowFromTop, which takes care of a
// bottom-left origin.
BitmapPtr uprightBitmap(const uint8_t* pixels, int32_t width, int32_t height, int orientation,
                        const GflLoadParams& params, uint16_t dpi) {
    const bool sideways = turnedSideways(orientation);
    const uint16_t type =
        (params.flags & GFL_LOAD_FORCE_COLOR_MODEL) != 0 ? params.colorModel : uint16_t{GFL_RGB};
    BitmapPtr bitmap =
        allocBitmap(type, sideways ? height : width, sideways ? width : height, params.linePadding);
    bitmap->origin = params.origin;
    bitmap->xdpi = bitmap->ydpi = dpi;
    const bool swap = type == GFL_BGR;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = pixels + size_t(width) * 3 * y;
        for (int32_t x = 0; x < width; ++x, from += 3) {
            int32_t ux = 0;
            int32_t uy = 0;
            upright(orientation, x, y, width, height, ux, uy);
            uint8_t* to = rowFromTop(*bitmap, uy) + size_t(ux) * 3;
            to[0] = from[swap ? 2 : 0];
            to[1] = from[1];
            to[2] = from[swap ? 0 : 2];
        }
    }
    return bitmap;
}

// Accepts only the top-left or bottom-left origin, and a forced colour model only if it is RGB or
// BGR, the two types allocBitmap accepts.
bool directParamsUsable(const GflLoadParams& params) {
    if (params.origin != GFL_TOP_LEFT && params.origin != GFL_BOTTOM_LEFT) {
        return false;
    }
    return (params.flags & GFL_LOAD_FORCE_COLOR_MODEL) == 0 || params.colorModel == GFL_RGB ||
           params.colorModel == GFL_BGR;
}

} // namespace dorvane::codec
