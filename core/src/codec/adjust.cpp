// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/adjust.h"

#include "codec/picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace dorvane::codec {

// Makes two passes over the 3-byte pixels. The first builds a histogram per channel. The second
// maps every sample through a 256-entry table per channel, built in between.
void automaticLevels(GflBitmap& bitmap) {
    checkBitmap(&bitmap);
    std::array<std::array<uint64_t, 256>, 3> histogram{};
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* p = rowFromTop(bitmap, y);
        for (int32_t x = 0; x < bitmap.width; ++x, p += 3) {
            ++histogram[0][p[0]];
            ++histogram[1][p[1]];
            ++histogram[2][p[2]];
        }
    }
    const uint64_t total = static_cast<uint64_t>(bitmap.width) * bitmap.height;
    // For a 100 x 100 picture, total is 10000 and clipCount is 50. A bound stops at the first
    // value where more than 50 samples have been counted. Pictures under 200 pixels give 0, so the
    // bound stops at the first value that occurs at all.
    const uint64_t clipCount = total / 200; // 0.5 %
    std::array<std::array<uint8_t, 256>, 3> map{};
    for (int c = 0; c < 3; ++c) {
        int lo = 0;
        int hi = 255;
        // Walks up from 0. lo ends at 255 at most, even when the counts never exceed clipCount.
        for (uint64_t seen = 0; lo < 255; ++lo) {
            seen += histogram[c][lo];
            if (seen > clipCount) {
                break;
            }
        }
        for (uint64_t seen = 0; hi > 0; --hi) {
            seen += histogram[c][hi];
            if (seen > clipCount) {
                break;
            }
        }
        for (int v = 0; v < 256; ++v) {
            // A channel whose clipped range is empty or inverted keeps its values unchanged. This
            // also avoids dividing by zero.
            if (hi <= lo) {
                map[c][v] = static_cast<uint8_t>(v);
            } else {
                // With lo 20 and hi 220, v 120 gives 100 * 255 / 200 = 127. Values below lo go
                // negative and values above hi pass 255; the clamp pins them to 0 and 255.
                const int scaled = (v - lo) * 255 / (hi - lo);
                map[c][v] = static_cast<uint8_t>(std::clamp(scaled, 0, 255));
            }
        }
    }
    for (int32_t y = 0; y < bitmap.height; ++y) {
        uint8_t* p = rowFromTop(bitmap, y);
        for (int32_t x = 0; x < bitmap.width; ++x, p += 3) {
            p[0] = map[0][p[0]];
            p[1] = map[1][p[1]];
            p[2] = map[2][p[2]];
        }
    }
}

void enhanceDetail(GflBitmap& bitmap) {
    checkBitmap(&bitmap);
    const int32_t w = bitmap.width;
    const int32_t h = bitmap.height;
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    // Three source rows are kept aside so the pass can write in place.
    std::vector<uint8_t> above(rowBytes), current(rowBytes), below(rowBytes);
    // The top row stands in for its own missing row above.
    std::memcpy(current.data(), rowFromTop(bitmap, 0), rowBytes);
    std::memcpy(above.data(), current.data(), rowBytes);
    for (int32_t y = 0; y < h; ++y) {
        // The bottom row is repeated as its own missing row below.
        std::memcpy(below.data(), rowFromTop(bitmap, std::min(y + 1, h - 1)), rowBytes);
        uint8_t* out = rowFromTop(bitmap, y);
        for (int32_t x = 0; x < w; ++x) {
            const size_t left = static_cast<size_t>(std::max(x - 1, 0)) * 3;
            const size_t right = static_cast<size_t>(std::min(x + 1, w - 1)) * 3;
            const size_t here = static_cast<size_t>(x) * 3;
            for (int c = 0; c < 3; ++c) {
                const int centre = current[here + c];
                const int around =
                    above[here + c] + below[here + c] + current[left + c] + current[right + c];
                // With centre 100 and neighbours summing 360, v is 100 + 40 / 4 = 110. Integer
                // division truncates toward zero.
                const int v = centre + (4 * centre - around) / 4;
                out[here + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
        // The rows rotate only after the row is written. The row read as below becomes current,
        // while the old above buffer is reused and overwritten on the next read.
        std::swap(above, current);
        std::swap(current, below);
    }
}

} // namespace dorvane::codec
