// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/budget.h"

#include "codec/errors.h"

#include <algorithm>
#include <cstring>

namespace dorvane::codec {
namespace {

bool startsWith(const char* text, const char* prefix) {
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool progressiveJpeg(const VipsImage& header) {
    int multiscan = 0;
    auto* image = const_cast<VipsImage*>(&header);
    return vips_image_get_typeof(image, "jpeg-multiscan") != 0 &&
           vips_image_get_int(image, "jpeg-multiscan", &multiscan) == 0 && multiscan != 0;
}

bool chromaHalved(const VipsImage& header) {
    const char* subsampling = nullptr;
    auto* image = const_cast<VipsImage*>(&header);
    return vips_image_get_typeof(image, "jpeg-chroma-subsample") != 0 &&
           vips_image_get_string(image, "jpeg-chroma-subsample", &subsampling) == 0 &&
           startsWith(subsampling, "4:2:0");
}

// Loaders that decode at a reduced size (or render vectors at the size asked
// for), so a thumbnail never holds the picture at its own size.
bool shrinksWhileDecoding(const VipsImage& header, const char* loader) {
    if (startsWith(loader, "jpegload")) {
        // A progressive JPEG keeps every coefficient of the picture in
        // memory until its last scan, whatever the reduction.
        return !progressiveJpeg(header);
    }
    return startsWith(loader, "webpload") || startsWith(loader, "svgload") ||
           startsWith(loader, "pdfload");
}

uint64_t littleEndian(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

uint64_t bigEndian(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// ImageMagick's pixel cache: four 16-bit channels per pixel.
constexpr uint64_t kMagickPixelBytes = 8;

[[noreturn]] void tooLarge() {
    throw CodecError(GFL_ERROR_TOO_LARGE);
}

} // namespace

uint64_t workingMemory(const VipsImage& header, const char* loader, DecodeTarget target,
                       Tiles tiles) {
    const uint64_t pixels =
        uint64_t(std::max(header.Xsize, 0)) * uint64_t(std::max(header.Ysize, 0));
    const uint64_t sampleBytes = vips_format_sizeof(header.BandFmt);
    // GIF frames are decoded into four bytes per pixel whatever the header
    // says.
    const uint64_t bands = startsWith(loader, "gifload") ? std::max(header.Bands, 4)
                                                         : uint64_t(std::max(header.Bands, 1));
    uint64_t decoded = pixels * bands * sampleBytes;
    if (startsWith(loader, "jpegload") && progressiveJpeg(header)) {
        // 16-bit coefficients of every sample; with 4:2:0 subsampling the two
        // colour channels of a three-channel picture hold a quarter of the
        // samples each.
        const uint64_t quarters = chromaHalved(header) && bands == 3 ? 4 + 1 + 1 : bands * 4;
        decoded = pixels * quarters * 2 / 4;
    } else if (startsWith(loader, "magickload")) {
        decoded += pixels * kMagickPixelBytes;
    }
    if (target == DecodeTarget::Thumbnail) {
        if (tiles.width > 0 && tiles.height > 0) {
            // A row of tiles being decoded and the row before it, cached.
            const uint64_t across =
                (uint64_t(std::max(header.Xsize, 0)) + tiles.width - 1) / tiles.width * tiles.width;
            return 2 * across * tiles.height * bands * sampleBytes;
        }
        return shrinksWhileDecoding(header, loader) ? 0 : decoded;
    }
    // The whole picture, its 8-bit RGB copy and the picture handed out.
    return decoded + 2 * pixels * 3;
}

void checkBudget(const VipsImage& header, const char* loader, DecodeTarget target, Tiles tiles) {
    if (workingMemory(header, loader, target, tiles) > kDecodeBudget) {
        tooLarge();
    }
}

void checkMagickHead(const uint8_t* head, size_t size) {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t channels = 4;
    if (size >= 26 && head[0] == 'B' && head[1] == 'M') {
        // BITMAPINFOHEADER or later: signed 32-bit sizes, height negative for
        // top-down rows; the old 12-byte core header has 16-bit sizes.
        if (littleEndian(head + 14, 4) == 12) {
            width = littleEndian(head + 18, 2);
            height = littleEndian(head + 20, 2);
        } else {
            const auto w = static_cast<int32_t>(littleEndian(head + 18, 4));
            const auto h = static_cast<int32_t>(littleEndian(head + 22, 4));
            width = w < 0 ? uint64_t(-int64_t{w}) : uint64_t(w);
            height = h < 0 ? uint64_t(-int64_t{h}) : uint64_t(h);
        }
    } else if (size >= 26 && std::memcmp(head, "8BPS", 4) == 0) {
        channels = bigEndian(head + 12, 2);
        height = bigEndian(head + 14, 4);
        width = bigEndian(head + 18, 4);
    } else {
        return;
    }
    const uint64_t pixels = width * height;
    if (pixels * (kMagickPixelBytes + channels) > kDecodeBudget) {
        tooLarge();
    }
}

} // namespace dorvane::codec
