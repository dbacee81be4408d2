// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/hsv.h"

#include "codec/picture.h"

#include <algorithm>

namespace dorvane::loading {

// Value is the largest channel, and saturation is 255 x (max - min) / max with integer division;
// black gives all zeros. Ties go to red, then green. Example: pure green (0, 255, 0) gives s = 255
// and h = 0 + 85 = 85. Magenta (255, 0, 255) takes the red branch: 43 x (0 - 255) / 255 = -43,
// which becomes 213.
std::array<uint8_t, 3> hsvOf(uint8_t r, uint8_t g, uint8_t b) {
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    if (mx == 0) {
        return {0, 0, 0};
    }
    const int s = (mx - mn) * 255 / mx;
    int h = 0;
    if (s != 0) {
        const int spread = mx - mn;
        if (r == mx) {
            h = 43 * (g - b) / spread;
        } else if (g == mx) {
            h = 43 * (b - r) / spread + 85;
        } else {
            h = 43 * (r - g) / spread - 85;
        }
    }
    // Negative hues wrap around the circle: the byte keeps h modulo 256.
    return {static_cast<uint8_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(mx)};
}

void convertToHsv(GflBitmap& bitmap) {
    for (int32_t y = 0; y < bitmap.height; ++y) {
        // Rows step by bytesPerLine, so line padding is skipped. Each pixel is taken as three
        // bytes and overwritten in place.
        uint8_t* p = bitmap.data + static_cast<size_t>(y) * bitmap.bytesPerLine;
        for (int32_t x = 0; x < bitmap.width; ++x, p += 3) {
            const auto hsv = hsvOf(p[0], p[1], p[2]);
            p[0] = hsv[0];
            p[1] = hsv[1];
            p[2] = hsv[2];
        }
    }
}

} // namespace dorvane::loading
