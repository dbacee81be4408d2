// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures stored in printing colours (CMYK, plain and Adobe-inverted), in Lab
// or with 16 bits per channel make the signature of their screen original.
#include "dorvane/core.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vips/vips.h>

namespace dorvane::test {
namespace {

struct ImageUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, ImageUnref>;

Image open(const std::filesystem::path& file) {
    Image image(vips_image_new_from_file(file.c_str(), nullptr));
    EXPECT_TRUE(image) << vips_error_buffer();
    return image;
}

Image convert(const Image& in, const std::function<int(VipsImage*, VipsImage**)>& operation) {
    VipsImage* out = nullptr;
    EXPECT_EQ(operation(in.get(), &out), 0) << vips_error_buffer();
    return Image(out);
}

void write(const Image& image, const std::filesystem::path& file, const char* options = "") {
    ASSERT_EQ(vips_image_write_to_file(image.get(), (file.string() + options).c_str(), nullptr), 0)
        << vips_error_buffer();
}

// Removes every APP14 ("Adobe") segment from a JPEG file: without it a
// decoder reads the four channels as they are stored, not inverted.
void dropAdobeMarker(const std::filesystem::path& file) {
    std::vector<uint8_t> bytes = readBytes(file);
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + 2);
    size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF && bytes[at + 1] != 0xDA) {
        const size_t length = (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (bytes[at + 1] != 0xEE) {
            out.insert(out.end(), bytes.begin() + at, bytes.begin() + at + 2 + length);
        }
        at += 2 + length;
    }
    out.insert(out.end(), bytes.begin() + at, bytes.end());
    writeBytes(file, out);
}

bool hasAdobeMarker(const std::filesystem::path& file) {
    const std::vector<uint8_t> bytes = readBytes(file);
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xEE) {
            return true;
        }
    }
    return false;
}

MatrixData signatureOf(const std::filesystem::path& file) {
    MatrixData m{};
    const int32_t code = coreMatrixLoad(file.c_str(), &m);
    EXPECT_EQ(code, 0) << file << ": " << gflGetErrorString(code);
    return m;
}

using Colour = std::array<double, 3>;

// Mean red, green and blue of the file's full-size picture.
Colour averageColour(const std::filesystem::path& file) {
    GflLoadParams params;
    gflGetDefaultLoadParams(&params);
    GflBitmap* picture = nullptr;
    Colour sum{};
    const int32_t code = gflLoadBitmapDV(file.c_str(), &picture, &params, nullptr);
    EXPECT_EQ(code, 0) << gflGetErrorString(code);
    if (code != 0) {
        return sum;
    }
    const Bitmap owned(picture);
    for (int32_t y = 0; y < picture->height; ++y) {
        const uint8_t* row = picture->data + static_cast<size_t>(y) * picture->bytesPerLine;
        for (int32_t x = 0; x < picture->width; ++x) {
            for (int k = 0; k < 3; ++k) {
                sum[k] += row[x * 3 + k];
            }
        }
    }
    for (double& channel : sum) {
        channel /= static_cast<double>(picture->width) * picture->height;
    }
    return sum;
}

TEST(ColourSpaces, CopiesInOtherColourSpacesMatchTheirOriginal) {
    TempDir dir;
    const auto original = std::filesystem::path(dataFile("photo-lady-bird.jpg"));
    const Image rgb = open(original);
    ASSERT_TRUE(rgb);

    // CMYK through the embedded (libvips's own) printing profile; libvips
    // writes CMYK JPEGs Adobe-style, inverted with an APP14 marker.
    const Image cmyk = convert(rgb, [](VipsImage* in, VipsImage** out) {
        return vips_icc_export(in, out, "output_profile", "cmyk", nullptr);
    });
    write(cmyk, dir / "adobe.jpg", "[Q=95]");
    ASSERT_TRUE(hasAdobeMarker(dir / "adobe.jpg"));
    write(cmyk, dir / "adobe-no-profile.jpg", "[Q=95,strip]");

    // A plain CMYK JPEG: the channels stored as they are, no Adobe marker.
    // The writer inverts, so invert first and drop the marker afterwards.
    const Image inverted =
        convert(cmyk, [](VipsImage* in, VipsImage** out) { return vips_invert(in, out, nullptr); });
    const Image invertedCmyk = convert(inverted, [](VipsImage* in, VipsImage** out) {
        return vips_copy(in, out, "interpretation", VIPS_INTERPRETATION_CMYK, nullptr);
    });
    write(invertedCmyk, dir / "plain.jpg", "[Q=95,strip]");
    dropAdobeMarker(dir / "plain.jpg");
    ASSERT_FALSE(hasAdobeMarker(dir / "plain.jpg"));

    write(cmyk, dir / "cmyk.tif");

    const Image lab = convert(rgb, [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_LAB, nullptr);
    });
    write(lab, dir / "lab.tif");
    ASSERT_EQ(open(dir / "lab.tif")->Type, VIPS_INTERPRETATION_LAB);

    const Image deep = convert(rgb, [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_RGB16, nullptr);
    });
    write(deep, dir / "deep.png");
    ASSERT_EQ(open(dir / "deep.png")->BandFmt, VIPS_FORMAT_USHORT);

    // Larger than what is read in one piece: decoded from the open file.
    const Image enlarged = convert(invertedCmyk, [](VipsImage* in, VipsImage** out) {
        return vips_resize(in, out, 8.0, nullptr);
    });
    write(enlarged, dir / "plain-large.jpg", "[Q=100,strip]");
    dropAdobeMarker(dir / "plain-large.jpg");
    ASSERT_GT(std::filesystem::file_size(dir / "plain-large.jpg"), 3145728u);

    const MatrixData reference = signatureOf(original);
    const Colour referenceColour = averageColour(original);
    const struct {
        const char* file;
        int32_t largestDifference;
    } cases[] = {
        {"adobe.jpg", 8}, {"adobe-no-profile.jpg", 8},
        {"plain.jpg", 8}, {"plain-large.jpg", 8},
        {"cmyk.tif", 8},  {"lab.tif", 2},
        {"deep.png", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const MatrixData m = signatureOf(dir / c.file);
        EXPECT_LE(coreMatrixCompare(&reference, &m, 100), c.largestDifference);
        // The full-size picture shows the same colours as the signature's.
        const Colour colour = averageColour(dir / c.file);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(colour[k], referenceColour[k], 6.0) << "channel " << k;
        }
    }
}

// A long, thin CMYK JPEG keeps at least one row when it is read at a reduced
// scale: a height of 0 makes libvips abort the whole process.
TEST(ColourSpaces, ALongThinCmykPictureIsReadWhole) {
    TempDir dir;
    const Image rgb = open(dataFile("photo-lady-bird.jpg"));
    ASSERT_TRUE(rgb);
    const Image strip = convert(rgb, [](VipsImage* in, VipsImage** out) {
        return vips_resize(in, out, 8.0, "vscale", 7.0 / in->Ysize, nullptr);
    });
    const Image cmyk = convert(strip, [](VipsImage* in, VipsImage** out) {
        return vips_icc_export(in, out, "output_profile", "cmyk", nullptr);
    });
    write(cmyk, dir / "thin.jpg", "[Q=90]");
    ASSERT_EQ(open(dir / "thin.jpg")->Ysize, 7);

    signatureOf(dir / "thin.jpg");
    GflLoadParams params;
    gflGetDefaultThumbnailParams(&params);
    GflBitmap* thumbnail = nullptr;
    ASSERT_EQ(
        gflLoadThumbnailDV((dir / "thin.jpg").c_str(), 120, 120, &thumbnail, &params, nullptr), 0);
    EXPECT_GE(thumbnail->height, 1);
    gflFreeBitmap(thumbnail);
}

} // namespace
} // namespace dorvane::test
