// SPDX-License-Identifier: GPL-3.0-or-later
// Hue, saturation and value in one byte each, as the signatures of still
// pictures hold them.
#pragma once

#include "dorvane/codec.h"

#include <array>
#include <cstdint>

namespace dorvane::loading {

// Hue on a 0-255 circle (red 0, green 85, blue 171), saturation and value.
std::array<uint8_t, 3> hsvOf(uint8_t r, uint8_t g, uint8_t b);

// Replaces bytes 0, 1, 2 of every pixel by the hue, saturation and value of
// those bytes read as red, green, blue.
void convertToHsv(GflBitmap& bitmap);

} // namespace dorvane::loading
