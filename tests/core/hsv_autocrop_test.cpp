// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/picture.h"
#include "dorvane/core.h"
#include "loading/autocrop.h"
#include "loading/loaders.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace dorvane::test {
namespace {

// The bitmap receives the tightly packed RGB bytes in order, 3 per pixel.
codec::BitmapPtr toBitmap(const Rgb& rgb) {
    codec::BitmapPtr b = codec::allocBitmap(GFL_RGB, rgb.width, rgb.height, 1);
    std::copy(rgb.pixels.begin(), rgb.pixels.end(), b->data);
    return b;
}

// Value is the largest channel, and saturation and hue are scaled to 0..255. For 100,50,25: value
// 100, saturation 75/100 of 255 = 191, and hue 20 degrees of 360 scaled to 255 = 14. A grey pixel
// has saturation 0 and hue 0.
TEST(Hsv, ConvertsPixelsInPlace) {
    struct Case {
        uint8_t rgb[3];
        uint8_t hsv[3];
    };
    const Case cases[] = {
        {{255, 0, 0}, {0, 255, 255}},    {{0, 255, 0}, {85, 255, 255}},
        {{0, 0, 255}, {171, 255, 255}},  {{0, 0, 0}, {0, 0, 0}},
        {{128, 128, 128}, {0, 0, 128}},  {{255, 0, 1}, {0, 255, 255}},
        {{255, 0, 10}, {255, 255, 255}}, {{255, 0, 255}, {213, 255, 255}},
        {{100, 50, 25}, {14, 191, 100}},
    };
    const int n = static_cast<int>(std::size(cases));
    codec::BitmapPtr row = codec::allocBitmap(GFL_RGB, n, 1, 4);
    for (int i = 0; i < n; ++i) {
        std::copy(cases[i].rgb, cases[i].rgb + 3, row->data + i * 3);
    }
    // The conversion overwrites the row's bytes, so the same buffer is read back as H, S, V.
    gflRGB2HSVDV(row.get());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row->data[i * 3], cases[i].hsv[0]);
        EXPECT_EQ(row->data[i * 3 + 1], cases[i].hsv[1]);
        EXPECT_EQ(row->data[i * 3 + 2], cases[i].hsv[2]);
    }
}

constexpr loading::CropLimits kStill = loading::kStillCrop;

// With no border to find, the limit rectangle is kept; it ends at the far corner (191+129=320,
// 143+97=240).
TEST(AutoCrop, UniformPictureKeepsTheLimitRectangle) {
    const codec::BitmapPtr picture = toBitmap(solid(320, 240, 40, 90, 200));
    const GflRect r = loading::autoCropRect(*picture, kStill);
    EXPECT_EQ(r.x, 191);
    EXPECT_EQ(r.y, 143);
    EXPECT_EQ(r.w, 129);
    EXPECT_EQ(r.h, 97);

    GflBitmap* cropped = nullptr;
    // With an output pointer, the crop comes back as a new bitmap that `owned` releases, and the
    // source keeps its size.
    ASSERT_EQ(gflAutoCropDV(picture.get(), &cropped, 18, 9, 30), 0);
    Bitmap owned(cropped);
    EXPECT_EQ(cropped->width, 129);
    EXPECT_EQ(cropped->height, 97);
    EXPECT_EQ(picture->width, 320) << "the source stays as it was";
}

// A 10-pixel black frame surrounds a 200 by 150 pattern. The crop keeps one black line on each
// side: 9,9 and 202 by 152.
TEST(AutoCrop, BorderIsTrimmedToOneLine) {
    Rgb framed = solid(220, 170, 0, 0, 0);
    const Rgb inner = pattern(200, 150);
    for (int y = 0; y < 150; ++y) {
        std::copy_n(&inner.pixels[static_cast<size_t>(y) * 200 * 3], 200 * 3,
                    framed.at(10, 10 + y));
    }
    codec::BitmapPtr picture = toBitmap(framed);
    const GflRect r = loading::autoCropRect(*picture, kStill);
    EXPECT_EQ(r.x, 9);
    EXPECT_EQ(r.y, 9);
    EXPECT_EQ(r.w, 202);
    EXPECT_EQ(r.h, 152);

    // A null output pointer crops the picture in place.
    ASSERT_EQ(gflAutoCropDV(picture.get(), nullptr, 18, 9, 30), 0);
    EXPECT_EQ(picture->width, 202);
    EXPECT_EQ(picture->height, 152);
    EXPECT_EQ(picture->data[0], 0) << "one border line stays";
}

TEST(AutoCrop, PictureWithoutBorderStaysWhole) {
    const codec::BitmapPtr picture = toBitmap(pattern(160, 120));
    const GflRect r = loading::autoCropRect(*picture, kStill);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 160);
    EXPECT_EQ(r.h, 120);
}

TEST(AutoCrop, NoPictureGivesCode7) {
    // A null picture gives code 7.
    EXPECT_EQ(gflAutoCropDV(nullptr, nullptr, 18, 9, 30), 7);
}

// Each pair is a count and a colour, appended as a run in order.
std::vector<GflColor> line(std::initializer_list<std::pair<int, GflColor>> runs) {
    std::vector<GflColor> colors;
    for (const auto& [count, c] : runs) {
        colors.insert(colors.end(), count, c);
    }
    return colors;
}

TEST(AutoCrop, ReferenceColourIgnoresOutliers) {
    const GflColor dark{10, 10, 10, 255};
    const GflColor light{250, 250, 250, 255};
    // With 90 dark and 10 light pixels, the light pixels are outliers and the reference is the
    // dark colour.
    const GflColor ref = loading::referenceColor(line({{90, dark}, {10, light}}), 0.18);
    EXPECT_EQ(ref.red, 10);
    EXPECT_EQ(ref.green, 10);
    EXPECT_EQ(ref.blue, 10);
}

// A line counts as uniform if no run of deviating pixels is longer than the limit. Small
// differences, such as 100 against 130 grey, are not counted as deviating.
TEST(AutoCrop, UniformLineAllowsShortDeviatingRuns) {
    const GflColor grey{100, 100, 100, 255};
    const GflColor white{255, 255, 255, 255};
    struct Case {
        const char* what;
        std::vector<GflColor> colors;
        bool uniform;
    };
    // 100 pixels at run 9 %: up to 9 deviating pixels in a row are allowed.
    const Case cases[] = {
        {"plain", line({{100, grey}}), true},
        {"run of 9", line({{40, grey}, {9, white}, {51, grey}}), true},
        {"run of 10", line({{40, grey}, {10, white}, {50, grey}}), false},
        {"two runs of 9", line({{20, grey}, {9, white}, {20, grey}, {9, white}, {42, grey}}), true},
        {"small deviation", line({{50, grey}, {50, GflColor{130, 130, 130, 255}}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loading::isUniformLine(c.colors, kStill), c.uniform);
    }
}

} // namespace
} // namespace dorvane::test
