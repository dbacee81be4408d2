// SPDX-License-Identifier: GPL-3.0-or-later
// Signature pictures straight from libjpeg-turbo. A baseline JPEG is decoded
// at the smallest DCT scale that still covers the box, reduced on the calling
// thread in buffers the thread keeps from file to file, and turned upright by
// its orientation tag: the size libvips's thumbnail gives, with pixels that
// differ from it by resampling noise only, at a fraction of the cost.
//
// Whatever this path does not take, or cannot finish (CMYK and RGB-coded
// files, 12-bit, damaged or truncated files, any libjpeg warning, pictures not
// larger than the box, progressive pictures whose coefficients would not fit
// in the memory budget), is handed back untouched to the libvips route, which
// then reports it exactly as it always has.
#pragma once

#include "codec/decoder.h"

#include <cstdint>

namespace dorvane::codec {

// Whether the direct path is tried: on, unless the process starts with
// DORVANE_DIRECT_DECODE=0 in its environment (to compare with the libvips
// route).
bool directDecoding();
// Turns the direct path on or off for the whole process.
void setDirectDecoding(bool on);

// The size libvips's thumbnail gives a picture of width x height (as shown,
// after its orientation tag) reduced into the box; false when it would not be
// reduced.
bool reducedSize(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight,
                 int32_t& outWidth, int32_t& outHeight);

// The JPEG picture reduced to fit inside the box, upright, in the parameters'
// colour model, origin and line padding; null when the direct path does not
// take the file. A stream input is then back where it was. Throws only
// CodecError(kCancelledCode) when the load is given up.
BitmapPtr loadJpegReduced(const Input& input, int32_t boxWidth, int32_t boxHeight,
                          const GflLoadParams& params);

} // namespace dorvane::codec
