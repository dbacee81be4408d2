// SPDX-License-Identifier: GPL-3.0-or-later
// Tone and detail adjustments applied to video frames before they are blended.
#pragma once

#include "dorvane/codec.h"

namespace dorvane::codec {

// Stretches each channel so that its darkest and brightest 0.5 % map to 0 and
// 255. A channel with no spread is left alone.
void automaticLevels(GflBitmap& bitmap);

// Sharpens with a 3 x 3 kernel: each pixel gains a quarter of its difference
// to its four neighbours. Edge pixels use their nearest neighbours.
void enhanceDetail(GflBitmap& bitmap);

} // namespace dorvane::codec
