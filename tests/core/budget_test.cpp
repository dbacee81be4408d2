// SPDX-License-Identifier: GPL-3.0-or-later
// Decompression bombs: tiny files whose headers claim pictures far larger
// than one decode may hold are refused from the header with their own code,
// through every loading entry point, while ordinary pictures still load.
#include "dorvane/core.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

namespace dorvane::test {
namespace {

using Bytes = std::vector<uint8_t>;

void put16le(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32le(Bytes& b, uint32_t v) {
    put16le(b, v & 0xFFFF);
    put16le(b, v >> 16);
}
void put32be(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.push_back((v >> shift) & 0xFF);
    }
}

// A 35-byte GIF whose screen and only frame are 65535 x 65535.
Bytes gifBomb() {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    put16le(b, 65535);
    put16le(b, 65535);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x2C});
    put16le(b, 0);
    put16le(b, 0);
    put16le(b, 65535);
    put16le(b, 65535);
    b.insert(b.end(), {0, 0x02, 0x02, 0x4C, 0x01, 0, 0x3B});
    return b;
}

uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void pngChunk(Bytes& b, const char* type, const Bytes& data) {
    put32be(b, static_cast<uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    b.insert(b.end(), typed.begin(), typed.end());
    put32be(b, crc32(typed.data(), typed.size()));
}

// An RGB PNG of 65535 x 65535 with a few bytes of pixel data.
Bytes pngBomb() {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32be(header, 65535);
    put32be(header, 65535);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    pngChunk(b, "IHDR", header);
    pngChunk(b, "IDAT", {0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01});
    pngChunk(b, "IEND", {});
    return b;
}

// A 24-bit BMP header of 16000 x 16000 and no pixels.
Bytes bmpBomb() {
    Bytes b{'B', 'M'};
    put32le(b, 70);
    put32le(b, 0);
    put32le(b, 54);
    put32le(b, 40);
    put32le(b, 16000);
    put32le(b, 16000);
    put16le(b, 1);
    put16le(b, 24);
    for (int i = 0; i < 6; ++i) {
        put32le(b, 0);
    }
    b.resize(70, 0);
    return b;
}

// A PSD header of 30000 x 30000, three 8-bit channels, and nothing else.
Bytes psdBomb() {
    Bytes b{'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
    put32be(b, 30000);
    put32be(b, 30000);
    b.insert(b.end(), {0, 8, 0, 3});
    b.resize(64, 0);
    return b;
}

// A strip TIFF of 65535 x 65535 grey pixels that holds no pixel data.
Bytes tiffBomb() {
    Bytes b{'I', 'I', 42, 0};
    put32le(b, 8);
    const uint32_t entries[][4] = {
        {256, 4, 1, 65535}, {257, 4, 1, 65535}, {258, 3, 1, 8},
        {259, 3, 1, 1},     {262, 3, 1, 1},     {273, 4, 1, 8},
        {277, 3, 1, 1},     {278, 4, 1, 65535}, {279, 4, 1, 65535u * 65535u},
    };
    put16le(b, sizeof(entries) / sizeof(entries[0]));
    for (const auto& e : entries) {
        put16le(b, e[0]);
        put16le(b, e[1]);
        put32le(b, e[2]);
        put32le(b, e[3]);
    }
    put32le(b, 0);
    return b;
}

// A small JPEG made by libvips whose frame header is rewritten to claim
// width x height.
Bytes jpegClaiming(const std::filesystem::path& dir, bool progressive, uint16_t width,
                   uint16_t height) {
    const auto file = dir / "small.jpg";
    save(pattern(64, 64), file, progressive ? "[interlace]" : "");
    Bytes b = readBytes(file);
    const uint8_t frame = progressive ? 0xC2 : 0xC0;
    for (size_t i = 2; i + 9 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == frame) {
            b[i + 5] = height >> 8;
            b[i + 6] = height & 0xFF;
            b[i + 7] = width >> 8;
            b[i + 8] = width & 0xFF;
            return b;
        }
    }
    ADD_FAILURE() << "no frame header";
    return b;
}

struct Loaded {
    int32_t signature;
    int32_t full;
    int32_t thumbnail;
};

Loaded loadEveryWay(const std::filesystem::path& file) {
    Loaded codes{};
    MatrixData m{};
    codes.signature = coreMatrixLoad(file.c_str(), &m);
    GflLoadParams params;
    gflGetDefaultLoadParams(&params);
    GflBitmap* picture = nullptr;
    codes.full = gflLoadBitmapDV(file.c_str(), &picture, &params, nullptr);
    Bitmap full(picture);
    picture = nullptr;
    codes.thumbnail = gflLoadThumbnailDV(file.c_str(), 120, 120, &picture, &params, nullptr);
    Bitmap thumbnail(picture);
    return codes;
}

TEST(MemoryBudget, BombsAreRefusedFromTheHeaderAndOrdinaryPicturesLoad) {
    TempDir dir;
    Bytes streamedGif = gifBomb();
    streamedGif.resize(3200000, 0); // past the size read in one piece
    const struct {
        const char* file;
        Bytes bytes;
    } bombs[] = {
        {"bomb.gif", gifBomb()},
        {"bomb-streamed.gif", streamedGif},
        {"bomb.png", pngBomb()},
        {"bomb.bmp", bmpBomb()},
        {"bomb.psd", psdBomb()},
        {"bomb.tif", tiffBomb()},
        {"bomb-progressive.jpg", jpegClaiming(dir.path(), true, 30000, 30000)},
    };
    ASSERT_EQ(gifBomb().size(), 35u);
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.file);
        writeBytes(dir / bomb.file, bomb.bytes);
        const Loaded codes = loadEveryWay(dir / bomb.file);
        EXPECT_EQ(codes.signature, GFL_ERROR_TOO_LARGE);
        EXPECT_EQ(codes.full, GFL_ERROR_TOO_LARGE);
        EXPECT_EQ(codes.thumbnail, GFL_ERROR_TOO_LARGE);
    }
    EXPECT_STREQ(gflGetErrorString(GFL_ERROR_TOO_LARGE),
                 "Picture too large: decoding it would need more than 1 GiB of memory");

    // A baseline JPEG is reduced while it is decoded: its thumbnail is not
    // refused, but the picture at its own size is.
    writeBytes(dir / "huge-baseline.jpg", jpegClaiming(dir.path(), false, 30000, 30000));
    const Loaded baseline = loadEveryWay(dir / "huge-baseline.jpg");
    EXPECT_EQ(baseline.full, GFL_ERROR_TOO_LARGE);
    EXPECT_NE(baseline.thumbnail, GFL_ERROR_TOO_LARGE);

    for (const char* photo : {"photo-garden.jpg", "photo-aqua.jpg"}) {
        SCOPED_TRACE(photo);
        const Loaded codes = loadEveryWay(dataFile(photo));
        EXPECT_EQ(codes.signature, GFL_NO_ERROR);
        EXPECT_EQ(codes.full, GFL_NO_ERROR);
        EXPECT_EQ(codes.thumbnail, GFL_NO_ERROR);
    }
    // Large but ordinary pictures of the formats that decode whole.
    save(pattern(3000, 2000), dir / "large.png");
    save(pattern(3000, 2000), dir / "large.gif");
    for (const char* file : {"large.png", "large.gif"}) {
        SCOPED_TRACE(file);
        const Loaded codes = loadEveryWay(dir / file);
        EXPECT_EQ(codes.signature, GFL_NO_ERROR);
        EXPECT_EQ(codes.full, GFL_NO_ERROR);
        EXPECT_EQ(codes.thumbnail, GFL_NO_ERROR);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(MemoryBudget, TheGifBombEndsWithItsCodeUnderAMemoryLimit) {
    // Under a 2 GiB address-space limit an allocation for the bomb's pixels
    // would fail, and GLib would abort the process.
    TempDir dir;
    writeBytes(dir / "bomb.gif", gifBomb());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{rlim_t{2} << 30, rlim_t{2} << 30};
        setrlimit(RLIMIT_AS, &limit);
        MatrixData m{};
        _exit(coreMatrixLoad((dir / "bomb.gif").c_str(), &m));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), GFL_ERROR_TOO_LARGE);
}
#endif

} // namespace
} // namespace dorvane::test
