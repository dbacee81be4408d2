// SPDX-License-Identifier: GPL-3.0-or-later
// Separable resampling to an exact size.
#pragma once

#include "codec/picture.h"

#include <vector>

namespace dorvane::codec {

constexpr uint32_t kResizeBilinear = 1; // triangle filter, fast
constexpr uint32_t kResizeBSpline = 5;  // cubic B-spline, smooth, used for signatures

// A new picture of exactly width x height with the source's type, origin and
// padding. Reductions average over the whole source area (the filter widens
// with the reduction), so no source pixel is skipped. Throws 50 for an
// unknown method or a bad size.
BitmapPtr resample(const GflBitmap& src, int32_t width, int32_t height, uint32_t method);

// Lanczos with three lobes, as libvips reduces: for makeTaps only (the
// resampling offered to callers keeps its two methods).
constexpr uint32_t kTapsLanczos3 = 0x100;

// The weights of a reduction along one axis: for output position i, the
// count[i] source samples from first[i] on, weighted by the `stride` floats
// from weights[i * stride]. Throws 50 for an unknown method.
struct Taps {
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<float> weights;
    int32_t stride = 0;
};
void makeTaps(int32_t inSize, int32_t outSize, uint32_t method, Taps& taps);

} // namespace dorvane::codec
