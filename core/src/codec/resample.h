// SPDX-License-Identifier: GPL-3.0-or-later
// Separable resampling to an exact size.
#pragma once

#include "codec/picture.h"

namespace dorvane::codec {

constexpr uint32_t kResizeBilinear = 1; // triangle filter, fast
constexpr uint32_t kResizeBSpline = 5;  // cubic B-spline, smooth, used for signatures

// A new picture of exactly width x height with the source's type, origin and
// padding. Reductions average over the whole source area (the filter widens
// with the reduction), so no source pixel is skipped. Throws 50 for an
// unknown method or a bad size.
BitmapPtr resample(const GflBitmap& src, int32_t width, int32_t height, uint32_t method);

} // namespace dorvane::codec
