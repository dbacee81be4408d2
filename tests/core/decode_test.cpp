// SPDX-License-Identifier: GPL-3.0-or-later
// Real pictures through the loading entry points: every readable popular
// format, photographs, damaged files, orientation and picture layouts.
#include "dorvane/core.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vips/vips.h>

namespace dorvane::test {
namespace {

// A failed load is only a non-fatal expectation, reported with the file and the error string, and
// the zeroed record is returned so the remaining checks still run.
MatrixData signatureOf(const std::filesystem::path& file) {
    MatrixData m{};
    const int32_t code = coreMatrixLoad(file.c_str(), &m);
    EXPECT_EQ(code, 0) << file << ": " << gflGetErrorString(code);
    return m;
}

// Threshold 100 is the loosest one used here; a result of 101 means the running sum passed even
// its limit.
int32_t difference(const MatrixData& a, const MatrixData& b) {
    return coreMatrixCompare(&a, &b, 100);
}

class Decoding : public ::testing::Test {
protected:
    // Runs once for the whole suite: every Decoding test shares the 240 by 160 reference picture
    // and its PNG file, which is why the members are static.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        picture_ = pattern(240, 160);
        save(picture_, *dir_ / "reference.png");
    }
    // Resetting the pointer deletes the temporary directory along with every file the suite wrote.
    static void TearDownTestSuite() { dir_.reset(); }

    static std::unique_ptr<TempDir> dir_;
    static Rgb picture_;
};
std::unique_ptr<TempDir> Decoding::dir_;
Rgb Decoding::picture_;

// largestDifference is the most coreMatrixCompare may return against the PNG reference: 0 for
// lossless formats, 3 for JPEG and WebP, 8 for GIF, whose 256-colour palette changes the picture
// more.
struct FormatCase {
    const char* file;
    const char* options;    // libvips save options, or the ImageMagick format
    bool magick;            // written by ImageMagick
    const char* formatName; // as the format list names it
    int32_t largestDifference;
};

TEST_F(Decoding, EveryPopularFormatGivesTheSameSignature) {
    const FormatCase cases[] = {
        {"p.jpg", "[Q=90]", false, "jpeg", 3}, {"p.png", "", false, "png", 0},
        {"p.gif", "", false, "gif", 8},        {"p.bmp", "bmp", true, "bmp", 0},
        {"p.tif", "", false, "tiff", 0},       {"p.webp", "[Q=90]", false, "webp", 3},
        {"p.psd", "psd", true, "psd", 0},      {"p.pcx", "pcx", true, "pcx", 0},
        {"p.ppm", "", false, "pnm", 0},        {"p.mng", "mng", true, "mng", 0},
    };
    const MatrixData reference = signatureOf(*dir_ / "reference.png");
    EXPECT_EQ(reference.movie, 0);
    // 240 by 160 gives an aspect of width over height, 1.5; a still picture leaves the movie flag
    // at 0.
    EXPECT_FLOAT_EQ(reference.aspect, 1.5f);
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = *dir_ / c.file;
        // BMP, PSD, PCX and MNG come from ImageMagick, with options naming the output format;
        // libvips writes the rest, with options appended to the file name.
        if (c.magick) {
            saveMagick(picture_, file, c.options);
        } else {
            save(picture_, file, c.options);
        }
        const MatrixData m = signatureOf(file);
        EXPECT_LE(difference(reference, m), c.largestDifference);

        GflLoadParams params;
        gflGetDefaultThumbnailParams(&params);
        GflFileInformation info{};
        GflBitmap* thumb = nullptr;
        // The 60 by 60 box fits the 240 by 160 picture at a quarter, 60 by 40, while info reports
        // the file's own size and the format's name.
        ASSERT_EQ(gflLoadThumbnailDV(file.c_str(), 60, 60, &thumb, &params, &info), 0);
        Bitmap owned(thumb);
        EXPECT_STREQ(info.formatName, c.formatName);
        EXPECT_EQ(info.width, 240);
        EXPECT_EQ(info.height, 160);
        EXPECT_EQ(thumb->width, 60);
        EXPECT_EQ(thumb->height, 40);
    }
}

TEST_F(Decoding, ColourVariantsOfOnePictureMatch) {
    // Grey, 16-bit and CMYK files of the same picture still make a signature.
    VipsImage* base = vips_image_new_from_file((*dir_ / "reference.png").c_str(), nullptr);
    ASSERT_NE(base, nullptr);
    VipsImage* grey = nullptr;
    VipsImage* deep = nullptr;
    VipsImage* cmyk = nullptr;
    // Three variants of the reference: one-band grey, 16 bits per channel and CMYK.
    ASSERT_EQ(vips_colourspace(base, &grey, VIPS_INTERPRETATION_B_W, nullptr), 0);
    ASSERT_EQ(vips_colourspace(base, &deep, VIPS_INTERPRETATION_RGB16, nullptr), 0);
    ASSERT_EQ(vips_colourspace(base, &cmyk, VIPS_INTERPRETATION_CMYK, nullptr), 0);
    ASSERT_EQ(vips_image_write_to_file(grey, (*dir_ / "grey.jpg").c_str(), nullptr), 0);
    ASSERT_EQ(vips_image_write_to_file(deep, (*dir_ / "deep.png").c_str(), nullptr), 0);
    ASSERT_EQ(vips_image_write_to_file(cmyk, (*dir_ / "cmyk.jpg").c_str(), nullptr), 0);
    // Printing colours lose some of this many-coloured picture's: the CMYK
    // file is compared with its rendering back to the screen's colours the
    // way print software shows it (its profile, relative intent, black point
    // compensation).
    VipsImage* cmykFile = vips_image_new_from_file((*dir_ / "cmyk.jpg").c_str(), nullptr);
    VipsImage* lab = nullptr;
    VipsImage* rendered = nullptr;
    ASSERT_EQ(vips_icc_import(cmykFile, &lab, "embedded", TRUE, "intent", VIPS_INTENT_RELATIVE,
                              "black_point_compensation", TRUE, nullptr),
              0);
    ASSERT_EQ(vips_colourspace(lab, &rendered, VIPS_INTERPRETATION_sRGB, nullptr), 0);
    ASSERT_EQ(vips_image_write_to_file(rendered, (*dir_ / "rendered.png[strip]").c_str(), nullptr),
              0);
    // Released only after every file is written, the image opened from the CMYK file included.
    for (VipsImage* image : {base, grey, deep, cmyk, cmykFile, lab, rendered}) {
        g_object_unref(image);
    }
    const MatrixData reference = signatureOf(*dir_ / "reference.png");
    // 16 bits per channel must give exactly the reference's signature.
    EXPECT_EQ(difference(reference, signatureOf(*dir_ / "deep.png")), 0);
    // The CMYK file is compared with its own rendering, not with the reference, and may differ by
    // 2.
    EXPECT_LE(difference(signatureOf(*dir_ / "rendered.png"), signatureOf(*dir_ / "cmyk.jpg")), 2);
    const MatrixData grey1 = signatureOf(*dir_ / "grey.jpg");
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(grey1.plane1[i], 0) << "grey pixels have no saturation";
    }
}

// Each pair of the four unrelated photographs must differ by more than 35, and each shrunk copy
// must stay within 35 of its photograph.
TEST(Photographs, ResizedCopyMatchesAndUnrelatedPhotosDoNot) {
    TempDir dir;
    const char* photos[] = {"photo-aqua.jpg", "photo-garden.jpg", "photo-lady-bird.jpg",
                            "photo-yellow-flower.jpg"};
    std::vector<MatrixData> signatures;
    for (const char* photo : photos) {
        signatures.push_back(signatureOf(dataFile(photo)));
    }
    for (size_t i = 0; i < signatures.size(); ++i) {
        for (size_t j = i + 1; j < signatures.size(); ++j) {
            SCOPED_TRACE(std::string(photos[i]) + " / " + photos[j]);
            EXPECT_GT(difference(signatures[i], signatures[j]), 35);
        }
    }
    // A smaller, harder-compressed copy of each photograph.
    for (size_t i = 0; i < signatures.size(); ++i) {
        SCOPED_TRACE(photos[i]);
        // The same copy.jpg is overwritten for each photograph.
        const auto copy = dir / "copy.jpg";
        VipsImage* small = nullptr;
        // vips_thumbnail shrinks the photograph to 200 pixels wide, keeping its aspect, and the
        // copy is then saved at quality 40.
        ASSERT_EQ(vips_thumbnail(dataFile(photos[i]).c_str(), &small, 200, nullptr), 0);
        ASSERT_EQ(vips_image_write_to_file(small, (copy.string() + "[Q=40]").c_str(), nullptr), 0);
        g_object_unref(small);
        EXPECT_LE(difference(signatures[i], signatureOf(copy)), 35);
    }
}

TEST(Photographs, LetterboxedCopyMatches) {
    TempDir dir;
    VipsImage* photo = vips_image_new_from_file(dataFile("photo-lady-bird.jpg").c_str(), nullptr);
    ASSERT_NE(photo, nullptr);
    VipsImage* framed = nullptr;
    // The photo goes in at y = 60 in a canvas 120 rows taller, leaving black bands of 60 rows
    // above and below; the match must survive both the bands and the changed aspect.
    ASSERT_EQ(vips_embed(photo, &framed, 0, 60, photo->Xsize, photo->Ysize + 120, "extend",
                         VIPS_EXTEND_BLACK, nullptr),
              0);
    const auto file = dir / "framed.jpg";
    ASSERT_EQ(vips_image_write_to_file(framed, file.c_str(), nullptr), 0);
    g_object_unref(framed);
    g_object_unref(photo);
    EXPECT_LE(difference(signatureOf(dataFile("photo-lady-bird.jpg")), signatureOf(file)), 35);
}

TEST(BadInput, DamagedFilesGiveACodeAndLeaveTheRecord) {
    TempDir dir;
    // The intact JPEG and PNG are cut in half below for the truncated cases.
    const Rgb big = pattern(1200, 900);
    save(big, dir / "good.jpg", "[Q=95]");
    save(big, dir / "good.png");
    std::vector<uint8_t> jpeg = readBytes(dir / "good.jpg");
    std::vector<uint8_t> png = readBytes(dir / "good.png");

    // A JPEG too large to be read in one piece, so the streamed path is used.
    std::mt19937 rng(7);
    // Random noise compresses badly, so at quality 100 the 1400 by 1400 file reaches the size the
    // assertion asks for.
    Rgb noise = solid(1400, 1400, 0, 0, 0);
    for (auto& b : noise.pixels) {
        b = static_cast<uint8_t>(rng());
    }
    save(noise, dir / "large.jpg", "[Q=100]");
    std::vector<uint8_t> large = readBytes(dir / "large.jpg");
    ASSERT_GE(large.size(), 3145728u);

    std::vector<uint8_t> randomBytes(50000);
    for (auto& b : randomBytes) {
        b = static_cast<uint8_t>(rng());
    }
    const std::string text = "this is not a picture\n";

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The cases cover an empty file, a bare start of a JPEG, halves of intact files, two thirds of
    // the streamed JPEG, text under a picture's name, and random bytes under two names.
    const Case cases[] = {
        {"zero-length.jpg", {}},
        {"header-only.jpg", {0xFF, 0xD8, 0xFF, 0xE0}},
        {"truncated.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"truncated.png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"truncated-large.jpg",
         std::vector<uint8_t>(large.begin(), large.begin() + large.size() * 2 / 3)},
        {"wrong-extension.jpg", std::vector<uint8_t>(text.begin(), text.end())},
        {"random-bytes.png", randomBytes},
        {"random-bytes.psd", randomBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / c.name;
        writeBytes(file, c.bytes);
        // Filled with 0x33 so that any write by a failing load shows up in the byte comparison.
        MatrixData record;
        std::memset(&record, 0x33, sizeof(record));
        const MatrixData before = record;
        EXPECT_NE(coreMatrixLoad(file.c_str(), &record), 0);
        EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0);

        GflLoadParams params;
        gflGetDefaultLoadParams(&params);
        // The output pointer starts as a non-null address, the record's, so the check proves that
        // a failed load sets it to null rather than leaving it as it was.
        GflBitmap* picture = reinterpret_cast<GflBitmap*>(&record);
        EXPECT_NE(gflLoadBitmapDV(file.c_str(), &picture, &params, nullptr), 0);
        EXPECT_EQ(picture, nullptr) << "no picture after a failure";
    }
    // The intact files still load, and content decides the format, not the name.
    std::filesystem::copy_file(dir / "good.png", dir / "png-named.jpg");
    // The same bytes under a .jpg name must decode as PNG and give the identical signature.
    EXPECT_EQ(difference(signatureOf(dir / "good.png"), signatureOf(dir / "png-named.jpg")), 0);
    // The uncut streamed JPEG must still load.
    signatureOf(dir / "large.jpg");
}

// Damaged pictures as they come from failing disks and broken downloads:
// valid files with bytes changed at random must never crash or hang a load.
TEST(BadInput, RandomlyDamagedPicturesNeverCrash) {
    TempDir dir;
    const Rgb picture = pattern(64, 48);
    save(picture, dir / "p.jpg");
    save(picture, dir / "p.png");
    save(picture, dir / "p.gif");
    save(picture, dir / "p.webp");
    save(picture, dir / "p.tif");
    saveMagick(picture, dir / "p.bmp", "bmp");
    std::mt19937 rng(99);
    // Six formats at 40 rounds each make 240 loads. Any return code passes; what is checked is
    // that every load returns, and that at least one damaged file is refused.
    int failures = 0;
    for (const char* name : {"p.jpg", "p.png", "p.gif", "p.webp", "p.tif", "p.bmp"}) {
        const std::vector<uint8_t> original = readBytes(dir / name);
        for (int round = 0; round < 40; ++round) {
            std::vector<uint8_t> damaged = original;
            // 1 to 8 random bytes are replaced in a fresh copy of the intact file.
            const int changes = 1 + static_cast<int>(rng() % 8);
            for (int c = 0; c < changes; ++c) {
                damaged[rng() % damaged.size()] = static_cast<uint8_t>(rng());
            }
            // One round in four also cuts the file to a random length below its size, possibly to
            // nothing.
            if (rng() % 4 == 0) {
                damaged.resize(rng() % damaged.size());
            }
            // One file per format, overwritten each round.
            const auto file = dir / (std::string("damaged-") + name);
            writeBytes(file, damaged);
            MatrixData m{};
            if (coreMatrixLoad(file.c_str(), &m) != 0) {
                ++failures;
            }
        }
    }
    EXPECT_GT(failures, 0) << "some of the damage must be noticed";
}

TEST(Orientation, TheTagTurnsThePictureUpright) {
    TempDir dir;
    // A 200 by 100 pattern built in memory, so that the orientation tag can be set before writing.
    VipsImage* image = vips_image_new_from_memory_copy(
        pattern(200, 100).pixels.data(), 200 * 100 * 3, 200, 100, 3, VIPS_FORMAT_UCHAR);
    ASSERT_NE(image, nullptr);
    vips_image_set_int(image, "orientation", 6); // stored sideways, shown turned 90 degrees
    const auto file = dir / "turned.jpg";
    ASSERT_EQ(vips_image_write_to_file(image, file.c_str(), nullptr), 0);
    g_object_unref(image);

    GflLoadParams params;
    gflGetDefaultLoadParams(&params);
    GflBitmap* full = nullptr;
    ASSERT_EQ(gflLoadBitmapDV(file.c_str(), &full, &params, nullptr), 0);
    Bitmap ownedFull(full);
    // The full load comes back turned: 100 wide and 200 tall.
    EXPECT_EQ(full->width, 100);
    EXPECT_EQ(full->height, 200);

    GflBitmap* thumb = nullptr;
    ASSERT_EQ(gflLoadThumbnailDV(file.c_str(), 50, 50, &thumb, &params, nullptr), 0);
    Bitmap ownedThumb(thumb);
    // The thumbnail fits the turned 100 by 200 picture into 50 by 50 by halving it, to 25 by 50.
    EXPECT_EQ(thumb->width, 25);
    EXPECT_EQ(thumb->height, 50);

    MatrixData m{};
    ASSERT_EQ(coreMatrixLoad(file.c_str(), &m), 0);
    // The aspect is taken after turning: 100 over 200 is 0.5.
    EXPECT_FLOAT_EQ(m.aspect, 0.5f);
}

TEST(Layout, ColourModelPaddingAndOriginAreHonoured) {
    TempDir dir;
    // Top half red, bottom half blue, an odd width so rows need padding.
    Rgb picture = solid(101, 10, 255, 0, 0);
    // Rows 5 to 9 become blue; rows 0 to 4 stay red.
    for (int y = 5; y < 10; ++y) {
        for (int x = 0; x < 101; ++x) {
            uint8_t* p = picture.at(x, y);
            p[0] = 0;
            p[2] = 255;
        }
    }
    const auto file = dir / "halves.png";
    save(picture, file);

    struct Case {
        const char* what;
        uint16_t colorModel;
        uint16_t origin;
        uint16_t padding;
        uint32_t bytesPerLine;
        uint8_t firstRowFirstByte; // of memory row 0
    };
    // 101 pixels take 303 bytes, and padding to 4 or to 8 both round up to 304. Memory row 0 is
    // the top row top-down and the bottom row bottom-up, and its first byte is red for RGB and
    // blue for BGR: the red top row gives 255 in RGB and 0 in BGR, and the blue bottom row gives 0
    // in RGB and 255 in BGR.
    const Case cases[] = {
        {"RGB, top down, packed", GFL_RGB, GFL_TOP_LEFT, 1, 303, 255},
        {"RGB, padded to 4", GFL_RGB, GFL_TOP_LEFT, 4, 304, 255},
        {"BGR", GFL_BGR, GFL_TOP_LEFT, 1, 303, 0},
        {"RGB, bottom up", GFL_RGB, GFL_BOTTOM_LEFT, 1, 303, 0},
        {"BGR, bottom up, padded to 8", GFL_BGR, GFL_BOTTOM_LEFT, 8, 304, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GflLoadParams params;
        gflGetDefaultLoadParams(&params);
        params.flags |= GFL_LOAD_FORCE_COLOR_MODEL;
        params.colorModel = c.colorModel;
        params.origin = c.origin;
        params.linePadding = c.padding;
        GflBitmap* b = nullptr;
        ASSERT_EQ(gflLoadBitmapDV(file.c_str(), &b, &params, nullptr), 0);
        Bitmap owned(b);
        EXPECT_EQ(b->type, c.colorModel);
        EXPECT_EQ(b->origin, c.origin);
        EXPECT_EQ(b->bytesPerLine, c.bytesPerLine);
        EXPECT_EQ(b->data[0], c.firstRowFirstByte);
        GflColor top{};
        // x = 100 is the last pixel of the row, right next to any padding bytes.
        ASSERT_EQ(gflGetColorAt(b, 100, 0, &top), 0);
        EXPECT_EQ(top.red, 255) << "colour lookups count rows from the top";
        EXPECT_EQ(top.blue, 0);
    }
}

TEST(Thumbnail, FitsTheBoxAndEnlargesOnlyWhenAllowed) {
    TempDir dir;
    save(pattern(2000, 1000), dir / "wide.jpg");
    save(pattern(100, 50), dir / "small.png");
    struct Case {
        const char* file;
        uint32_t flags;
        int32_t width;
        int32_t height;
    };
    // 2000 by 1000 into 320 by 320 gives 320 by 160. By default the 100 by 50 picture is enlarged
    // to the same 320 by 160; with GFL_LOAD_BOX_IS_MAXIMUM it keeps its own size.
    const Case cases[] = {
        {"wide.jpg", 0, 320, 160},
        {"wide.jpg", GFL_LOAD_BOX_IS_MAXIMUM, 320, 160},
        {"small.png", 0, 320, 160},
        {"small.png", GFL_LOAD_BOX_IS_MAXIMUM, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " flags " + std::to_string(c.flags));
        GflLoadParams params;
        gflGetDefaultThumbnailParams(&params);
        params.flags |= c.flags;
        GflBitmap* b = nullptr;
        ASSERT_EQ(gflLoadThumbnailDV((dir / c.file).c_str(), 320, 320, &b, &params, nullptr), 0);
        Bitmap owned(b);
        EXPECT_EQ(b->width, c.width);
        EXPECT_EQ(b->height, c.height);
    }
}

TEST(Save, WritesReadablePicturesAndNeverHarmsTheTarget) {
    TempDir dir;
    const auto source = dir / "source.png";
    save(pattern(64, 48), source);
    GflLoadParams params;
    gflGetDefaultLoadParams(&params);
    GflBitmap* picture = nullptr;
    ASSERT_EQ(gflLoadBitmapDV(source.c_str(), &picture, &params, nullptr), 0);
    Bitmap owned(picture);

    GflSaveParams saveParams;
    gflGetDefaultSaveParams(&saveParams);
    GflFormatInformation png{};
    // The save format is chosen by index, which is looked up by name.
    ASSERT_EQ(gflGetFormatInformationByNameDV("png", &png), 0);
    saveParams.formatIndex = png.index;
    const auto copy = dir / "copy.png";
    ASSERT_EQ(gflSaveBitmapDV(copy.c_str(), picture, &saveParams), 0);
    // A PNG round trip must give the identical signature.
    EXPECT_EQ(difference(signatureOf(source), signatureOf(copy)), 0);

    // A format that cannot be written: the existing file stays untouched and
    // no temporary file is left behind.
    const std::vector<uint8_t> before = readBytes(copy);
    GflFormatInformation psp{};
    ASSERT_EQ(gflGetFormatInformationByNameDV("psp", &psp), 0);
    saveParams.formatIndex = psp.index;
    EXPECT_NE(gflSaveBitmapDV(copy.c_str(), picture, &saveParams), 0);
    EXPECT_EQ(readBytes(copy), before);
    // Only source.png and copy.png may be left in the directory after the failed save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);

    saveParams.formatIndex = png.index;
    // The PNG format is set back so that only the path can fail, and a missing folder gives code
    // 1.
    EXPECT_EQ(gflSaveBitmapDV((dir / "no/such/folder.png").c_str(), picture, &saveParams), 1);
}

TEST(Resize, GivesTheExactSizeAndKeepsFlatColours) {
    Bitmap b(gflAllockBitmap(GFL_RGB, 333, 77, 4));
    ASSERT_NE(b, nullptr);
    // The fill steps from row to row by bytesPerLine, so any bytes past a row's pixels are left
    // alone.
    for (int32_t y = 0; y < b->height; ++y) {
        for (int32_t x = 0; x < b->width; ++x) {
            uint8_t* p = b->data + y * b->bytesPerLine + x * 3;
            p[0] = 10;
            p[1] = 200;
            p[2] = 99;
        }
    }
    // Methods 1 and 5 must both reach exactly 100 by 100 from 333 by 77, which changes the aspect,
    // and must keep a flat colour flat out to the far corner.
    for (uint32_t method : {1u, 5u}) {
        SCOPED_TRACE(method);
        GflBitmap* out = nullptr;
        ASSERT_EQ(gflResizeDV(b.get(), &out, 100, 100, method, 0), 0);
        Bitmap owned(out);
        EXPECT_EQ(out->width, 100);
        EXPECT_EQ(out->height, 100);
        GflColor c{};
        ASSERT_EQ(gflGetColorAt(out, 99, 99, &c), 0);
        EXPECT_EQ(c.red, 10);
        EXPECT_EQ(c.green, 200);
        EXPECT_EQ(c.blue, 99);
    }
    EXPECT_EQ(gflResizeDV(b.get(), nullptr, 100, 100, 3, 0), 50) << "only methods 1 and 5";
    // With no output pointer the bitmap itself is resized, as the checks on b show.
    ASSERT_EQ(gflResizeDV(b.get(), nullptr, 640, 20, 5, 0), 0);
    EXPECT_EQ(b->width, 640);
    EXPECT_EQ(b->height, 20);
}

} // namespace
} // namespace dorvane::test
