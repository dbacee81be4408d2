// SPDX-License-Identifier: GPL-3.0-or-later
// The direct PNG decoding of signature pictures against the libvips route:
// which files it takes, the result code of every file (always the libvips
// route's), and signatures and sizes as the libvips route makes them.
#include "codec/decoder.h"
#include "codec/jpeg_direct.h"
#include "codec/png_direct.h"
#include "direct_route.h"
#include "dorvane/core.h"
#include "loading/picture_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vips/vips.h>

namespace dorvane::test {
namespace {

class DirectPng : public ::testing::Test {
protected:
    // Decoding is switched back on after each test, so every test starts with it on.
    void TearDown() override { codec::setDirectDecoding(true); }
};

bool directTakes(const std::filesystem::path& file) {
    loading::PictureFile opened(file.c_str());
    GflLoadParams params = signatureParams();
    opened.addCallbacks(params);
    // A null bitmap means the PNG direct decoder declined the file and left it to libvips.
    return codec::loadPngReduced(opened.input(), 320, 320, params) != nullptr;
}

// Saves through libvips after `change` has made a new image of the picture.
template <class Change>
void saveChanged(const Rgb& picture, const std::filesystem::path& file, const char* options,
                 Change&& change) {
    // The pixels are copied, so the picture is not tied to the libvips image.
    VipsImage* image =
        vips_image_new_from_memory_copy(picture.pixels.data(), picture.pixels.size(), picture.width,
                                        picture.height, 3, VIPS_FORMAT_UCHAR);
    ASSERT_NE(image, nullptr);
    VipsImage* changed = nullptr;
    // `change` must return 0 and leave a new image in `changed` before the source is released.
    ASSERT_EQ(change(image, &changed), 0) << vips_error_buffer();
    g_object_unref(image);
    // The options use libvips's bracket syntax. An empty string saves with the defaults.
    const std::string name = file.string() + options;
    EXPECT_EQ(vips_image_write_to_file(changed, name.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(changed);
}

TEST_F(DirectPng, EveryFileGetsTheCodeAndSignatureOfTheLibvipsRoute) {
    TempDir dir;
    const Rgb picture = pattern(1200, 900);
    save(picture, dir / "rgb.png");
    save(pattern(200, 150), dir / "small.png");
    // The cases expect the direct path to leave both the interlaced file and the palette file.
    save(picture, dir / "interlaced.png", "[interlace]");
    save(picture, dir / "palette.png", "[palette]");
    saveChanged(picture, dir / "grey.png", "", [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_B_W, nullptr);
    });
    saveChanged(picture, dir / "alpha.png", "", [](VipsImage* in, VipsImage** out) {
        // Joining a constant band of 200 adds a fourth band that is saved as alpha.
        return vips_bandjoin_const1(in, out, 200.0, nullptr);
    });
    saveChanged(picture, dir / "deep.png", "", [](VipsImage* in, VipsImage** out) {
        // RGB16 gives 16 bits per channel, a depth the cases expect the direct path to leave.
        return vips_colourspace(in, out, VIPS_INTERPRETATION_RGB16, nullptr);
    });

    const std::vector<uint8_t> rgb = readBytes(dir / "rgb.png");
    writeBytes(dir / "truncated.png",
               std::vector<uint8_t>(rgb.begin(), rgb.begin() + rgb.size() / 2));
    // The pixels complete, the end chunk missing.
    writeBytes(dir / "no-end.png", std::vector<uint8_t>(rgb.begin(), rgb.end() - 12));
    std::vector<uint8_t> damaged = rgb;
    // The fixed seed makes the damage the same on every run. The generator then goes on to feed
    // the noise.
    std::mt19937 rng(15);
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i) {
        damaged[i] = static_cast<uint8_t>(rng());
    }
    writeBytes(dir / "damaged.png", damaged);

    // Too large to be read in one piece: decoded from the open file.
    Rgb noise = pattern(1400, 1400);
    for (auto& b : noise.pixels) {
        b = static_cast<uint8_t>(b / 2 + rng() % 128);
    }
    // Low compression keeps the noisy file above kReadWholeBelow, as the ASSERT that follows
    // checks.
    save(noise, dir / "streamed.png", "[compression=1]");
    const std::vector<uint8_t> streamed = readBytes(dir / "streamed.png");
    ASSERT_GE(streamed.size(), static_cast<size_t>(loading::kReadWholeBelow));
    writeBytes(dir / "truncated-streamed.png",
               std::vector<uint8_t>(streamed.begin(), streamed.begin() + streamed.size() * 2 / 3));

    struct Case {
        const char* file;
        bool direct; // taken by the direct path
    };
    const Case cases[] = {
        {"rgb.png", true},     {"grey.png", true},        {"streamed.png", true},
        {"small.png", false},  {"interlaced.png", false}, {"palette.png", false},
        {"alpha.png", false},  {"deep.png", false},       {"truncated.png", false},
        {"no-end.png", false}, {"damaged.png", false},    {"truncated-streamed.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = dir / c.file;
        EXPECT_EQ(directTakes(file), c.direct);
        const Outcome before = signatureWith(false, file);
        const Outcome after = signatureWith(true, file);
        EXPECT_EQ(after.code, before.code) << gflGetErrorString(before.code);
        // Signatures are only compared when both routes loaded the file; otherwise only the codes
        // must agree.
        if (before.code == 0 && after.code == 0) {
            EXPECT_LE(coreMatrixCompare(&before.signature, &after.signature, 100), kNoise);
            EXPECT_NEAR(after.signature.aspect, before.signature.aspect, 0.02);
        }
    }
    // These lines pin the truncated files to failure. No-end only has to match libvips's code.
    EXPECT_NE(signatureWith(true, dir / "truncated.png").code, 0);
    EXPECT_NE(signatureWith(true, dir / "truncated-streamed.png").code, 0);
}

// Unlike the JPEG test, no orientation is set here; only plain saves of each size are compared.
TEST_F(DirectPng, ReducedSizeMatchesTheLibvipsRoute) {
    TempDir dir;
    struct Size {
        int width;
        int height;
    };
    const Size sizes[] = {{321, 200},  {641, 480},   {999, 1000},
                          {1201, 901}, {2561, 1441}, {333, 5000}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const auto file = dir / "sized.png";
        save(pattern(size.width, size.height), file, "[compression=1]");
        const std::vector<uint8_t> bytes = readBytes(file);
        const codec::MemoryInput input{bytes.data(), bytes.size()};
        const GflLoadParams params = signatureParams();
        // Both decoders read the same bytes, so only the width and height they produce are
        // compared.
        const codec::BitmapPtr direct = codec::loadPngReduced(input, 320, 320, params);
        const codec::BitmapPtr vips = codec::loadThumbnail(input, 320, 320, params, nullptr);
        ASSERT_NE(direct, nullptr);
        EXPECT_EQ(direct->width, vips->width);
        EXPECT_EQ(direct->height, vips->height);
    }
}

} // namespace
} // namespace dorvane::test
