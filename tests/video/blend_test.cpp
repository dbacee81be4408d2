// SPDX-License-Identifier: GPL-3.0-or-later
// The fit and blend rules, against values worked out by hand.
#include "codec/picture.h"
#include "video/blend.h"

#include <gtest/gtest.h>

namespace dorvane::video {
namespace {

TEST(FitInto, WidthFirstThenHeightTruncating) {
    const struct {
        Size size;
        int32_t boxWidth, boxHeight;
        Size fitted;
    } cases[] = {
        {{240, 180}, 320, 320, {240, 180}},  // never enlarged
        {{400, 100}, 320, 320, {320, 80}},   //
        {{100, 400}, 320, 320, {80, 320}},   //
        {{640, 480}, 320, 100, {133, 100}},  // 320 x 240, then 133.3 x 100
        {{1000, 334}, 300, 100, {300, 100}}, // 300 x 100.2: one common scale would give 299
        {{1000, 333}, 300, 100, {300, 99}},  // 99.9 truncated
        {{1, 1000}, 10, 10, {1, 10}},        // 0.01 wide: kept at 1
        {{64, 48}, 50, 50, {50, 37}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.width << "x" << c.size.height << " into "
                                          << c.boxWidth << "x" << c.boxHeight);
        const Size fitted = fitInto(c.size, c.boxWidth, c.boxHeight);
        EXPECT_EQ(fitted.width, c.fitted.width);
        EXPECT_EQ(fitted.height, c.fitted.height);
    }
}

TEST(BlendInto, EveryByteByTheRule) {
    const struct {
        uint8_t old, frame, blended;
    } cases[] = {
        {100, 15, 100},                  // below the floor: untouched
        {100, 0, 100},                   //
        {100, 16, 83},                   // (16 + 400) / 5 = 83.2
        {0, 255, 51},                    //
        {255, 255, 255}, {255, 16, 207}, // (16 + 1020) / 5 = 207.2
        {10, 200, 48},   {3, 19, 6},     // (19 + 12) / 5 = 6.2
    };
    // One picture of all the cases, one byte each, to show that the rule
    // applies to every byte on its own.
    const int32_t width = static_cast<int32_t>(std::size(cases));
    codec::BitmapPtr into = codec::allocBitmap(GFL_RGB, width, 1, 1);
    codec::BitmapPtr frame = codec::allocBitmap(GFL_RGB, width, 1, 1);
    for (int32_t i = 0; i < width; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Channel c of pixel i holds case (i + c) mod n.
            const auto& k = cases[(i + c) % width];
            into->data[i * 3 + c] = k.old;
            frame->data[i * 3 + c] = k.frame;
        }
    }
    blendInto(*into, *frame);
    for (int32_t i = 0; i < width; ++i) {
        for (int c = 0; c < 3; ++c) {
            const auto& k = cases[(i + c) % width];
            SCOPED_TRACE(::testing::Message() << "old " << int{k.old} << " frame " << int{k.frame});
            EXPECT_EQ(into->data[i * 3 + c], k.blended);
        }
    }
}

} // namespace
} // namespace dorvane::video
