// SPDX-License-Identifier: GPL-3.0-or-later
// Signature pictures of PNG files through libspng, row by row: every row is
// averaged into blocks as it is decoded (as libvips shrinks before it
// reduces), so a full-size copy of the picture never exists, and the small
// result is reduced with Lanczos taps to the size libvips's thumbnail gives.
//
// Only 8-bit RGB and grey pictures without interlacing, transparency or an
// Exif chunk are taken, within the memory budget libvips's route applies;
// any other file, and any file libspng stops on, is handed back untouched to
// the libvips route, which reports it exactly as it always has.
#pragma once

#include "codec/decoder.h"

#include <cstdint>

namespace dorvane::codec {

// The picture reduced to fit inside the box (never enlarged), in the
// parameters' colour model, origin and line padding; null when the direct
// path does not take the file. A stream input is then back where it was.
// Throws only CodecError(kCancelledCode) when the load is given up.
BitmapPtr loadPngReduced(const Input& input, int32_t boxWidth, int32_t boxHeight,
                         const GflLoadParams& params);

} // namespace dorvane::codec
