// SPDX-License-Identifier: GPL-3.0-or-later
// Videos through the library's C interface: signatures, mosaics, the movie
// file information and the failure codes.
#include "clips.h"
#include "dorvane/core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace dorvane::videotest {
namespace {

// Deleter that hands each loader result to gflFreeBitmap, so a picture is freed even when an
// ASSERT leaves the test early.
struct BitmapFree {
    void operator()(GflBitmap* b) const { gflFreeBitmap(b); }
};
using Bitmap = std::unique_ptr<GflBitmap, BitmapFree>;

// Built from empty.mp4's folder rather than through clip, so the failure cases get a path named
// missing.mp4 inside the clips folder.
std::string missingFile() {
    return (clip("empty.mp4").parent_path() / "missing.mp4").string();
}

// Only the name "missing.mp4" is routed to missingFile; every other name goes through clip.
std::string fileOf(const std::string& name) {
    return name == "missing.mp4" ? missingFile() : clip(name).string();
}

// Starts from the default thumbnail parameters and then overrides only the pixel layout, so the
// other defaults stay as the library sets them.
GflLoadParams layout(uint16_t colorModel, uint16_t origin, uint16_t linePadding,
                     uint32_t flags = 0) {
    GflLoadParams p{};
    gflGetDefaultThumbnailParams(&p);
    // The force flag is ORed into any caller flags, such as GFL_LOAD_BOX_IS_MAXIMUM, so the
    // requested colorModel is applied alongside them.
    p.flags = flags | GFL_LOAD_FORCE_COLOR_MODEL;
    p.colorModel = colorModel;
    p.origin = origin;
    p.linePadding = linePadding;
    return p;
}

// Uses EXPECT, not ASSERT, so a failed load is recorded and the zeroed record is still returned to
// the calling test.
MatrixData signatureOf(const std::string& file) {
    MatrixData m{};
    EXPECT_EQ(coreMatrixLoad(file.c_str(), &m), 0) << file;
    return m;
}

struct Rgb {
    int r, g, b;
};

// An ASSERT failure here returns only from this helper, and the calling test goes on to its next
// check.
void expectColour(const GflBitmap& picture, int32_t x, int32_t y, Rgb want) {
    GflColor c{};
    ASSERT_EQ(gflGetColorAt(&picture, x, y, &c), 0);
    SCOPED_TRACE(::testing::Message() << "at " << x << "," << y);
    // Lossy coding moves solid colours a little.
    EXPECT_NEAR(c.red, want.r, 40);
    // Each channel is checked on its own with the same tolerance of 40, so for example a red of
    // 220 still passes for 255.
    EXPECT_NEAR(c.green, want.g, 40);
    EXPECT_NEAR(c.blue, want.b, 40);
}

// The tiles clips show red, lime, blue and yellow at 20, 40, 60 and 80 %.
constexpr Rgb kTileColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

// The tiles form a 2 x 2 grid: i % 2 picks the column and i / 2 picks the row, and the sample is
// each tile's centre. For example, tile 3 with 64 x 48 tiles at 0,0 is read at 96,72 and must be
// yellow.
void expectTiles(const GflBitmap& picture, int32_t left, int32_t top, int32_t tileWidth,
                 int32_t tileHeight) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(::testing::Message() << "tile " << i);
        expectColour(picture, left + tileWidth * (i % 2) + tileWidth / 2,
                     top + tileHeight * (i / 2) + tileHeight / 2, kTileColours[i]);
    }
}

TEST(VideoSignature, IsMarkedAsMovie) {
    const MatrixData m = signatureOf(clip("mandelbrot.mp4").string());
    EXPECT_EQ(m.movie, 1);
    // 240 x 180 with no uniform border to trim.
    EXPECT_NEAR(m.aspect, 4.0 / 3.0, 0.1);
}

// Difference scores at or below the threshold count as a match. The two re-encodings must pass,
// and the two unrelated clips must exceed it.
TEST(VideoSignature, ReencodedCopiesMatchOtherContentDoesNot) {
    const struct {
        const char* clip;
        bool similar;
    } cases[] = {
        {"mandelbrot-mpeg4.avi", true}, // other codec, smaller, lower bit rate
        {"mandelbrot-vp9.mkv", true},   // other codec, larger
        {"testsrc2.mp4", false},
        {"smptebars.mkv", false},
    };
    constexpr uint32_t kThreshold = 35; // the program's default
    const MatrixData original = signatureOf(clip("mandelbrot.mp4").string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        const MatrixData other = signatureOf(clip(c.clip).string());
        // Both signatures come from the same loader, so only the content and the encoding differ
        // between the compared records.
        const int32_t difference = coreMatrixCompare(&original, &other, kThreshold);
        if (c.similar) {
            EXPECT_LE(difference, static_cast<int32_t>(kThreshold));
        } else {
            EXPECT_GT(difference, static_cast<int32_t>(kThreshold));
        }
    }
}

// Loads one file on four threads at once and requires each result to be byte-identical to a load
// done alone.
TEST(VideoSignature, SameOnManyThreadsAtOnce) {
    const std::string file = clip("mandelbrot.mp4").string();
    const MatrixData alone = signatureOf(file);
    constexpr int kThreads = 4;
    std::vector<MatrixData> records(kThreads);
    std::vector<int32_t> codes(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Each thread writes only its own slot. The vectors are sized before any thread starts and
        // are read only after every join, so the threads share no written element.
        threads.emplace_back([&, i] {
            records[i] = MatrixData{};
            codes[i] = coreMatrixLoad(file.c_str(), &records[i]);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(codes[i], 0);
        // memcmp compares every byte of the record, so any field that differs from the
        // single-threaded load fails the check.
        EXPECT_EQ(std::memcmp(&records[i], &alone, sizeof(MatrixData)), 0) << i;
    }
}

// Codes of the signature (coreMatrixLoad, gflLoadOverlayDV) and of the two
// mosaics for files that give no usable picture. Every failure leaves the
// record untouched and hands out no picture.
TEST(VideoFailures, CodesAndNothingHandedOut) {
    // The signature column is the code expected from both coreMatrixLoad and gflLoadOverlayDV. The
    // mosaic column is the code expected from gflLoadBitmapDV and gflLoadThumbnailDV. A one-colour
    // file still yields a mosaic (0) while its signature fails (1).
    const struct {
        const char* clip;
        int32_t signature;
        int32_t mosaic;
    } cases[] = {
        {"tone.mp4", 1, 1},                // no video stream
        {"black.mp4", 1, 0},               // the blend is one colour
        {"red.mkv", 1, 0},                 //
        {"tiles.avi", 1, 0},               // every blended frame is one colour
        {"truncated.mp4", 1, 1},           // index lost: cannot be opened
        {"truncated-faststart.mp4", 5, 1}, // index kept, later frames lost
        {"random.mp4", 1, 1},
        {"empty.mp4", 1, 1},
        {"fifo.mp4", 1, 1}, // must not wait for a writer
        {"folder.mp4", 1, 1},
        {"missing.mp4", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        const std::string file = fileOf(c.clip);

        MatrixData record;
        // Every signature code in the table is non-zero, so the 0x5a filling must survive each
        // load unchanged. Any write to the record shows up in the memcmp that follows.
        std::memset(&record, 0x5a, sizeof(record));
        MatrixData before = record;
        EXPECT_EQ(coreMatrixLoad(file.c_str(), &record), c.signature);
        EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0);

        const GflLoadParams params = layout(GFL_RGB, GFL_TOP_LEFT, 1);
        // The sentinel is the address of the record, which no loader can return. Starting out with
        // it shows whether a loader wrote the pointer at all.
        auto* const sentinel = reinterpret_cast<GflBitmap*>(&record);
        GflBitmap* out = sentinel;
        EXPECT_EQ(gflLoadOverlayDV(file.c_str(), 320, 320, &out, &params, nullptr), c.signature);
        // A pointer left as the sentinel is not passed to the deleter, so gflFreeBitmap never
        // receives the record's address.
        Bitmap overlay(out == sentinel ? nullptr : out);
        // The loader must write null on failure and a picture on success. An out left as the
        // sentinel fails both ways.
        EXPECT_EQ(out == nullptr, c.signature != 0);

        out = sentinel;
        EXPECT_EQ(gflLoadBitmapDV(file.c_str(), &out, &params, nullptr), c.mosaic);
        Bitmap full(out == sentinel ? nullptr : out);
        EXPECT_EQ(out == nullptr, c.mosaic != 0);

        out = sentinel;
        EXPECT_EQ(gflLoadThumbnailDV(file.c_str(), 100, 100, &out, &params, nullptr), c.mosaic);
        Bitmap thumbnail(out == sentinel ? nullptr : out);
        EXPECT_EQ(out == nullptr, c.mosaic != 0);
    }
}

// Code 50 is expected for a zero box width, a negative box height, null parameters and colour
// model 3. out must stay null through all four calls.
TEST(VideoFailures, BadParameters) {
    const std::string file = clip("tiles.avi").string();
    const GflLoadParams good = layout(GFL_RGB, GFL_TOP_LEFT, 1);
    GflLoadParams badModel = good;
    badModel.colorModel = 3;
    GflBitmap* out = nullptr;
    EXPECT_EQ(gflLoadThumbnailDV(file.c_str(), 0, 100, &out, &good, nullptr), 50);
    EXPECT_EQ(gflLoadOverlayDV(file.c_str(), 100, -1, &out, &good, nullptr), 50);
    EXPECT_EQ(gflLoadBitmapDV(file.c_str(), &out, nullptr, nullptr), 50);
    EXPECT_EQ(gflLoadBitmapDV(file.c_str(), &out, &badModel, nullptr), 50);
    EXPECT_EQ(out, nullptr);
}

// The mosaic is 2 x 2 tiles of 64 x 48, giving 128 x 96. A line of three-byte pixels is 384 bytes.
// That already fits a padding of 1 or 4, while a padding of 256 rounds it up to 512.
TEST(VideoMosaic, FullSizeTilesInTimeOrder) {
    const struct {
        const char* clip;
        uint16_t model;
        uint16_t origin;
        uint16_t padding;
        uint32_t bytesPerLine;
    } cases[] = {
        {"tiles.avi", GFL_RGB, GFL_TOP_LEFT, 1, 384},
        {"tiles.avi", GFL_BGR, GFL_BOTTOM_LEFT, 4, 384},
        {"tiles.mkv", GFL_BGR, GFL_TOP_LEFT, 256, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.clip << " model " << c.model << " origin "
                                          << c.origin << " padding " << c.padding);
        const GflLoadParams params = layout(c.model, c.origin, c.padding);
        GflBitmap* out = nullptr;
        ASSERT_EQ(gflLoadBitmapDV(clip(c.clip).c_str(), &out, &params, nullptr), 0);
        const Bitmap mosaic(out);
        EXPECT_EQ(mosaic->width, 128);
        EXPECT_EQ(mosaic->height, 96);
        EXPECT_EQ(mosaic->type, c.model);
        EXPECT_EQ(mosaic->origin, c.origin);
        EXPECT_EQ(mosaic->bytesPerLine, c.bytesPerLine);
        // The same tile coordinates are expected for both top-left and bottom-left origins.
        expectTiles(*mosaic, 0, 0, 64, 48);
    }
}

// Worked examples from the cases: a 100 x 100 box halves to 50 x 50, so a tile is 50 wide and 48 *
// 50 / 64 = 37 high. The mosaic is then 100 x 74, centred 13 down. A 200 x 40 box halves to 100 x
// 20; width first would be too tall, so the tile is 26 x 20, the mosaic 52 x 40, and left is (200
// - 52) / 2 = 74. A 400 x 400 box keeps 64 x 48 tiles, giving left 136 and top 152.
TEST(VideoMosaic, ThumbnailFitsHalfTheBoxPerTile) {
    // Frames of 64 x 48 fitted into half the box, width first, never enlarged.
    const struct {
        int32_t boxWidth, boxHeight;
        uint32_t flags;
        int32_t width, height;         // the picture
        int32_t tileWidth, tileHeight; //
        int32_t left, top;             // the mosaic on the picture
    } cases[] = {
        {100, 100, 0, 100, 100, 50, 37, 0, 13},
        {100, 100, GFL_LOAD_BOX_IS_MAXIMUM, 100, 74, 50, 37, 0, 0},
        {200, 40, 0, 200, 40, 26, 20, 74, 0},
        {200, 40, GFL_LOAD_BOX_IS_MAXIMUM, 52, 40, 26, 20, 0, 0},
        {400, 400, 0, 400, 400, 64, 48, 136, 152},
        {400, 400, GFL_LOAD_BOX_IS_MAXIMUM, 128, 96, 64, 48, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "box " << c.boxWidth << "x" << c.boxHeight << " flags " << c.flags);
        const GflLoadParams params = layout(GFL_RGB, GFL_TOP_LEFT, 1, c.flags);
        GflBitmap* out = nullptr;
        ASSERT_EQ(gflLoadThumbnailDV(clip("tiles.avi").c_str(), c.boxWidth, c.boxHeight, &out,
                                     &params, nullptr),
                  0);
        const Bitmap thumbnail(out);
        EXPECT_EQ(thumbnail->width, c.width);
        EXPECT_EQ(thumbnail->height, c.height);
        expectTiles(*thumbnail, c.left, c.top, c.tileWidth, c.tileHeight);
        // Only a centred mosaic leaves a margin, and its corner must read black.
        if (c.left > 0 || c.top > 0) {
            expectColour(*thumbnail, 0, 0, {0, 0, 0}); // the canvas around the mosaic
        }
    }
}

TEST(VideoFileInformation, DescribesTheMovie) {
    const struct {
        const char* clip;
        const char* formatName;
        // mandelbrot.mp4's 240 x 180 frames are reported as 480 x 360.
        int32_t width, height; // twice the frame size
    } clips[] = {
        {"mandelbrot.mp4", "avc1", 480, 360},
        {"tiles.mkv", "movie", 128, 96},
    };
    enum Loader { kOverlay, kBitmap, kThumbnail };
    for (const auto& c : clips) {
        // Each clip is checked with all three loaders, so every loader must fill the information
        // record the same way.
        for (const Loader loader : {kOverlay, kBitmap, kThumbnail}) {
            SCOPED_TRACE(::testing::Message() << c.clip << " loader " << loader);
            const std::string file = clip(c.clip).string();
            const GflLoadParams params = layout(GFL_RGB, GFL_TOP_LEFT, 1);
            GflFileInformation info;
            // The 0x5a filling makes any field a loader leaves unwritten fail its comparison
            // below.
            std::memset(&info, 0x5a, sizeof(info));
            GflBitmap* out = nullptr;
            int32_t code = -1;
            if (loader == kOverlay) {
                // tiles.mkv blends to a single colour, so only its mosaics load.
                if (std::string(c.clip) == "tiles.mkv") {
                    continue;
                }
                code = gflLoadOverlayDV(file.c_str(), 100, 100, &out, &params, &info);
            } else if (loader == kBitmap) {
                code = gflLoadBitmapDV(file.c_str(), &out, &params, &info);
            } else {
                code = gflLoadThumbnailDV(file.c_str(), 100, 100, &out, &params, &info);
            }
            ASSERT_EQ(code, 0);
            const Bitmap picture(out);
            if (loader == kOverlay) {
                // Fitted into the box: 240 x 180 becomes at most 100 x 75.
                EXPECT_LE(picture->width, 100);
                EXPECT_LE(picture->height, 75);
            }
            // formatIndex is expected to be -1 for movies from every loader.
            EXPECT_EQ(info.formatIndex, -1);
            EXPECT_STREQ(info.formatName, c.formatName);
            EXPECT_STREQ(info.description, "Movie");
            EXPECT_EQ(info.colorModel, GFL_CM_MOVIE);
            EXPECT_EQ(info.width, c.width);
            EXPECT_EQ(info.height, c.height);
            EXPECT_EQ(info.bitsPerComponent, 8);
            EXPECT_EQ(info.componentsPerPixel, 3);
            // Resolution is not fixed; it is checked against whatever the returned picture
            // carries.
            EXPECT_EQ(info.xdpi, picture->xdpi);
            EXPECT_EQ(info.ydpi, picture->ydpi);
            EXPECT_EQ(info.numberOfImages, 1);
            // The reported size must equal the file's size on disk, as read through
            // std::filesystem.
            EXPECT_EQ(info.fileSize, static_cast<int64_t>(std::filesystem::file_size(file)));
            EXPECT_EQ(info.compression, 0);
        }
    }
}

} // namespace
} // namespace dorvane::videotest
