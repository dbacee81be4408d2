// SPDX-License-Identifier: GPL-3.0-or-later
// The pure steps of making pictures from video frames: fitting a size into a
// box and blending one frame into another.
#pragma once

#include "dorvane/codec.h"

#include <cstdint>

namespace dorvane::video {

struct Size {
    int32_t width;
    int32_t height;
};

// Fits a size into the box keeping its aspect: the width first (if wider,
// width := box width and the height scaled), then the height, truncating.
// Never enlarges; never goes below 1 x 1.
Size fitInto(Size size, int32_t boxWidth, int32_t boxHeight);

// Bytes darker than this do not take part in the blend, so black frames
// (fades, cuts) do not darken the signature.
constexpr uint8_t kBlendFloor = 16;

// For every byte of two pictures of one size and layout: where the frame's
// byte is at least kBlendFloor, into := (frame + 4 x into) / 5, truncated.
void blendInto(GflBitmap& into, const GflBitmap& frame);

} // namespace dorvane::video
