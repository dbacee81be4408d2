// SPDX-License-Identifier: GPL-3.0-or-later
// The direct JPEG decoding of signature pictures against the libvips route:
// which files it takes, the result code of every file (always the libvips
// route's), and signatures within resampling noise of the libvips route's.
#include "codec/decoder.h"
#include "codec/jpeg_direct.h"
#include "direct_route.h"
#include "dorvane/core.h"
#include "loading/picture_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <random>
#include <vips/vips.h>

namespace dorvane::test {
namespace {

// Restores the direct decoding whatever a test does.
class DirectJpeg : public ::testing::Test {
protected:
    void TearDown() override { codec::setDirectDecoding(true); }
};

// Whether the direct path takes the file (rather than leaving it to libvips).
bool directTakes(const std::filesystem::path& file) {
    // Opening through PictureFile and adding its callbacks to the params makes the direct decoder
    // read the file the same way the loader does, including from the open file when the file is
    // too large to be read whole.
    loading::PictureFile opened(file.c_str());
    GflLoadParams params = signatureParams();
    opened.addCallbacks(params);
    // A null bitmap means the direct decoder declined the file and left it to libvips. The 320 by
    // 320 box acts as a maximum because signatureParams sets GFL_LOAD_BOX_IS_MAXIMUM.
    return codec::loadJpegReduced(opened.input(), 320, 320, params) != nullptr;
}

// Encodes through libjpeg itself, for the codings libvips does not write.
std::vector<uint8_t> encodeJpeg(const Rgb& picture, bool arithmetic, J_COLOR_SPACE stored) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // jpeg_mem_dest lets libjpeg allocate the output buffer and fill in bytes and size at
    // jpeg_finish_compress, which is why the buffer is released with std::free and not delete.
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // in_color_space has to be set before jpeg_set_defaults, because the defaults depend on it.
    // The later jpeg_set_colorspace call picks the stored colour space: JCS_RGB stores the samples
    // without converting them to YCbCr.
    jpeg_set_defaults(&info);
    // Quality 90 with baseline forced matches the Q=90 of the files libvips saves, so these files
    // are coded like the others.
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_set_colorspace(&info, stored);
    // jpeg_set_defaults clears arith_code, so the flag must be set after it.
    info.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Each row is width times 3 bytes, so on a 1200-wide picture scanline 2 starts at byte
        // 7200. The const_cast only satisfies libjpeg's row type, and the rows are only read.
        JSAMPROW row = const_cast<uint8_t*>(picture.pixels.data()) +
                       size_t{info.next_scanline} * picture.width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied into the vector before the libjpeg buffer is freed.
    std::vector<uint8_t> out(bytes, bytes + size);
    std::free(bytes);
    jpeg_destroy_compress(&info);
    return out;
}

// Saves through libvips after `change` has made a new image of the picture.
template <class Change>
void saveChanged(const Rgb& picture, const std::filesystem::path& file, const char* options,
                 Change&& change) {
    // The pixels are copied into the image, so the picture is not tied to the libvips image.
    VipsImage* image =
        vips_image_new_from_memory_copy(picture.pixels.data(), picture.pixels.size(), picture.width,
                                        picture.height, 3, VIPS_FORMAT_UCHAR);
    ASSERT_NE(image, nullptr);
    VipsImage* changed = nullptr;
    // On success `change` must leave a new image in `changed`, so the source image can be released
    // straight away.
    ASSERT_EQ(change(image, &changed), 0) << vips_error_buffer();
    g_object_unref(image);
    // The options are appended in libvips's bracket syntax, for example "grey.jpg[Q=90]".
    const std::string name = file.string() + options;
    EXPECT_EQ(vips_image_write_to_file(changed, name.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(changed);
}

TEST_F(DirectJpeg, EveryFileGetsTheCodeAndSignatureOfTheLibvipsRoute) {
    TempDir dir;
    const Rgb picture = pattern(1200, 900);
    save(picture, dir / "baseline.jpg", "[Q=90]");
    save(picture, dir / "full-chroma.jpg", "[Q=90,subsample_mode=off]");
    save(picture, dir / "progressive.jpg", "[Q=90,interlace]");
    // At 200 by 150, both sides are below the 320 box; the cases expect the direct path to leave
    // this file.
    save(pattern(200, 150), dir / "small.jpg", "[Q=90]");
    // Smooth colours only: a long strip of the checkerboard has block edges
    // right where the border trim decides.
    Rgb thin = solid(2000, 40, 0, 0, 0);
    // Red ramps across the width (at x 1000 of 2000 it is 40+100=140), green swings between 28 and
    // 228, and blue rises from 60 to 216 over the 40 rows.
    for (int y = 0; y < thin.height; ++y) {
        for (int x = 0; x < thin.width; ++x) {
            uint8_t* p = thin.at(x, y);
            p[0] = static_cast<uint8_t>(40 + 200 * x / thin.width);
            p[1] = static_cast<uint8_t>(128 + 100 * std::sin(x / 90.0));
            p[2] = static_cast<uint8_t>(60 + 4 * y);
        }
    }
    save(thin, dir / "thin.jpg", "[Q=90]");
    saveChanged(picture, dir / "grey.jpg", "[Q=90]", [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_B_W, nullptr);
    });
    // Exporting to the cmyk profile gives a four-band CMYK JPEG, which the cases expect the direct
    // path to leave.
    saveChanged(picture, dir / "cmyk.jpg", "[Q=90]", [](VipsImage* in, VipsImage** out) {
        return vips_icc_export(in, out, "output_profile", "cmyk", nullptr);
    });
    // A wide-gamut profile: libvips's thumbnail keeps the stored values.
    saveChanged(picture, dir / "p3-profile.jpg", "[Q=90]", [](VipsImage* in, VipsImage** out) {
        return vips_icc_export(in, out, "output_profile", "p3", nullptr);
    });
    // libjpeg writes both of these codings itself. The cases expect the direct path to take
    // arithmetic coding and to leave the RGB-stored file.
    writeBytes(dir / "arithmetic.jpg", encodeJpeg(picture, true, JCS_YCbCr));
    writeBytes(dir / "rgb-coded.jpg", encodeJpeg(picture, false, JCS_RGB));

    const std::vector<uint8_t> baseline = readBytes(dir / "baseline.jpg");
    writeBytes(dir / "truncated.jpg",
               std::vector<uint8_t>(baseline.begin(), baseline.begin() + baseline.size() / 2));
    std::vector<uint8_t> damaged = baseline;
    // The fixed seed makes the 64 overwritten bytes, starting a third of the way in, the same on
    // every run. The same generator goes on to feed the noise below.
    std::mt19937 rng(15);
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i) {
        damaged[i] = static_cast<uint8_t>(rng());
    }
    writeBytes(dir / "damaged.jpg", damaged);

    // Too large to be read in one piece: decoded from the open file.
    Rgb noise = pattern(1400, 1400);
    for (auto& b : noise.pixels) {
        // b/2 plus a value below 128 stays at or under 127+127=254, so nothing overflows a byte.
        // The noise keeps the Q=100 file large, and the ASSERT that follows checks that premise.
        b = static_cast<uint8_t>(b / 2 + rng() % 128);
    }
    save(noise, dir / "streamed.jpg", "[Q=100]");
    const std::vector<uint8_t> streamed = readBytes(dir / "streamed.jpg");
    ASSERT_GE(streamed.size(), static_cast<size_t>(loading::kReadWholeBelow));
    writeBytes(dir / "truncated-streamed.jpg",
               std::vector<uint8_t>(streamed.begin(), streamed.begin() + streamed.size() * 2 / 3));

    struct Case {
        const char* file;
        bool direct; // taken by the direct path
    };
    const Case cases[] = {
        {"baseline.jpg", true}, {"full-chroma.jpg", true},
        {"grey.jpg", true},     {"arithmetic.jpg", true},
        {"thin.jpg", true},     {"p3-profile.jpg", true},
        {"streamed.jpg", true}, {"progressive.jpg", true},
        {"cmyk.jpg", false},    {"rgb-coded.jpg", false},
        {"small.jpg", false},   {"truncated.jpg", false},
        {"damaged.jpg", false}, {"truncated-streamed.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = dir / c.file;
        EXPECT_EQ(directTakes(file), c.direct);
        // The false route is the libvips route; its code and signature are the reference that the
        // direct route must meet.
        const Outcome before = signatureWith(false, file);
        const Outcome after = signatureWith(true, file);
        // Codes are compared for every file, failing ones included. The message gives the text of
        // the expected code.
        EXPECT_EQ(after.code, before.code) << gflGetErrorString(before.code);
        if (before.code == 0 && after.code == 0) {
            // Signatures and aspects are only compared when both routes loaded the file. The
            // comparison value may be at most kNoise, and the aspect may differ by at most 0.02.
            EXPECT_LE(coreMatrixCompare(&before.signature, &after.signature, 100), kNoise);
            EXPECT_NEAR(after.signature.aspect, before.signature.aspect, 0.02);
        }
    }
    // The damaged files fail; the readable ones load.
    EXPECT_NE(signatureWith(true, dir / "truncated.jpg").code, 0);
    EXPECT_NE(signatureWith(true, dir / "truncated-streamed.jpg").code, 0);
    EXPECT_EQ(signatureWith(true, dir / "baseline.jpg").code, 0);
}

// Every orientation tag turns the picture the way libvips turns it.
TEST_F(DirectJpeg, OrientationTagsTurnThePictureAsLibvipsDoes) {
    TempDir dir;
    const Rgb picture = pattern(720, 400);
    // The loop covers all eight orientation values; each file must be taken by the direct path and
    // must match libvips's turn.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const auto file = dir / ("turned-" + std::to_string(orientation) + ".jpg");
        saveChanged(picture, file, "[Q=92]", [orientation](VipsImage* in, VipsImage** out) {
            // The copy is a new image, so the orientation field is set on it and not on the input.
            if (vips_copy(in, out, nullptr) != 0) {
                return -1;
            }
            vips_image_set_int(*out, "orientation", orientation);
            return 0;
        });
        EXPECT_TRUE(directTakes(file));
        const Outcome before = signatureWith(false, file);
        const Outcome after = signatureWith(true, file);
        ASSERT_EQ(before.code, 0);
        ASSERT_EQ(after.code, 0);
        EXPECT_LE(coreMatrixCompare(&before.signature, &after.signature, 100), kNoise);
        // Here the aspect must match exactly, whereas the mixed-file test allows 0.02.
        EXPECT_FLOAT_EQ(after.signature.aspect, before.signature.aspect);
    }
}

// The reduced picture has exactly the size libvips gives it, whatever the
// rounding at each decoding scale.
TEST_F(DirectJpeg, ReducedSizeMatchesTheLibvipsRoute) {
    TempDir dir;
    struct Size {
        int width;
        int height;
    };
    // Several sides lie one pixel above a multiple of 320 (321, 641, 2561, 5121), where rounding
    // at a decoding scale can change the reduced size by one.
    const Size sizes[] = {{321, 200},  {641, 480},   {999, 1000},  {1201, 901},
                          {1280, 959}, {2561, 1441}, {5121, 2000}, {333, 5000}};
    for (const Size& size : sizes) {
        // Tag 6 swaps width and height, so the reduced size has to come out right after the turn
        // as well.
        for (const int orientation : {1, 6}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " tag " +
                         std::to_string(orientation));
            const auto file = dir / "sized.jpg";
            saveChanged(pattern(size.width, size.height), file, "[Q=85]",
                        [orientation](VipsImage* in, VipsImage** out) {
                            if (vips_copy(in, out, nullptr) != 0) {
                                return -1;
                            }
                            vips_image_set_int(*out, "orientation", orientation);
                            return 0;
                        });
            const std::vector<uint8_t> bytes = readBytes(file);
            // Both decoders read the same bytes from memory, so a size difference can only come
            // from the decoders.
            const codec::MemoryInput input{bytes.data(), bytes.size()};
            const GflLoadParams params = signatureParams();
            const codec::BitmapPtr direct = codec::loadJpegReduced(input, 320, 320, params);
            const codec::BitmapPtr vips = codec::loadThumbnail(input, 320, 320, params, nullptr);
            ASSERT_NE(direct, nullptr);
            EXPECT_EQ(direct->width, vips->width);
            EXPECT_EQ(direct->height, vips->height);
        }
    }
}

} // namespace
} // namespace dorvane::test
