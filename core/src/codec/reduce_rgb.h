// SPDX-License-Identifier: GPL-3.0-or-later
// The last steps of the direct decoders: a small RGB picture reduced to its
// final size with Lanczos taps (as libvips reduces), then copied into a
// picture of the caller's layout, turned upright by an orientation tag.
#pragma once

#include "codec/picture.h"
#include "codec/resample.h"

#include <cstdint>
#include <vector>

namespace dorvane::codec {

// Buffers a thread keeps from one picture to the next.
struct ReduceScratch {
    std::vector<float> across;    // rows reduced across
    std::vector<uint8_t> reduced; // the result, packed RGB
    Taps tapsAcross;
    Taps tapsDown;

    // Gives back what one unusually large picture made the buffers grow to.
    void trim();
};

// Reduces packed RGB pixels (width x height) to outWidth x outHeight into
// scratch.reduced.
void reduceRgb(const uint8_t* pixels, int32_t width, int32_t height, int32_t outWidth,
               int32_t outHeight, ReduceScratch& scratch);

// Whether the orientation tag (1 to 8) turns the picture by a quarter.
inline bool turnedSideways(int orientation) {
    return orientation >= 5;
}

// A new picture of the parameters' colour model, origin and line padding
// holding `pixels` (packed RGB, width x height as stored) turned upright by
// the orientation tag.
BitmapPtr uprightBitmap(const uint8_t* pixels, int32_t width, int32_t height, int orientation,
                        const GflLoadParams& params, uint16_t dpi);

// Whether the direct decoders can honour the parameters (otherwise libvips
// reports them as it always has).
bool directParamsUsable(const GflLoadParams& params);

} // namespace dorvane::codec
