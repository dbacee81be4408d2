// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/decoder.h"

#include "codec/budget.h"
#include "codec/cancel.h"
#include "codec/errors.h"
#include "codec/formats.h"
#include "codec/vips_runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <vips/vips.h>

namespace dorvane::codec {
namespace {

using ImagePtr = GPtr<VipsImage>;

constexpr size_t kHeadBytes = 16;
// Handed to the loader behind a thumbnail: a file that ends early is damaged,
// not a picture with a grey bottom.
constexpr const char* kLoaderOptions = "fail_on=truncated";

[[noreturn]] void fail(int32_t code) {
    vips_error_clear();
    throw CodecError(code);
}

// Runs a vips operation that writes its result through `out` and takes
// ownership of that result.
template <class Operation>
ImagePtr produce(Operation&& operation) {
    VipsImage* out = nullptr;
    const int status = operation(&out);
    ImagePtr image(out);
    if (status != 0 || out == nullptr) {
        fail(GFL_ERROR_FILE_READ);
    }
    return image;
}

// --- where the bytes come from --------------------------------------------

struct StreamContext {
    void* handle;
    const GflLoadParams* params;
};

gint64 readStream(VipsSourceCustom*, void* buffer, gint64 length, gpointer user) {
    auto* s = static_cast<StreamContext*>(user);
    return s->params->callbacks.read(s->handle, buffer, length);
}

gint64 seekStream(VipsSourceCustom*, gint64 offset, int whence, gpointer user) {
    auto* s = static_cast<StreamContext*>(user);
    if (s->params->callbacks.seek(s->handle, offset, whence) != 0) {
        return -1;
    }
    return s->params->callbacks.tell(s->handle);
}

// The operation's short name ("jpegload_buffer") from the class name that the
// loader searches return ("VipsForeignLoadJpegBuffer").
const char* nicknameOf(const char* className) {
    if (className == nullptr) {
        return nullptr;
    }
    const char* nickname = vips_nickname_find(g_type_from_name(className));
    return nickname != nullptr ? nickname : className;
}

// One opened input, decoded either from bytes in memory or from the stream.
// Decoders that only take whole files (ImageMagick's) get the stream read
// into memory first.
class Opened {
public:
    Opened(const Input& input, const GflLoadParams& params) {
        if (const auto* memory = std::get_if<MemoryInput>(&input)) {
            if (memory->data == nullptr || memory->size == 0) {
                fail(memory->data == nullptr && memory->size != 0 ? GFL_ERROR_BAD_PARAMETERS
                                                                  : GFL_ERROR_UNKNOWN_FORMAT);
            }
            size_ = memory->size;
            source_.reset(vips_source_new_from_memory(memory->data, memory->size));
            findLoader([&] { useBytes(memory->data, memory->size); });
            return;
        }
        const auto& cb = params.callbacks;
        if (cb.read == nullptr || cb.tell == nullptr || cb.seek == nullptr) {
            fail(GFL_ERROR_BAD_PARAMETERS);
        }
        stream_ = StreamContext{std::get<StreamInput>(input).handle, &params};
        const int64_t start = cb.tell(stream_.handle);
        if (start < 0 || cb.seek(stream_.handle, 0, GFL_SEEK_END) != 0) {
            fail(GFL_ERROR_FILE_READ);
        }
        size_ = static_cast<size_t>(std::max<int64_t>(cb.tell(stream_.handle) - start, 0));
        if (cb.seek(stream_.handle, start, GFL_SEEK_SET) != 0) {
            fail(GFL_ERROR_FILE_READ);
        }
        auto* custom = vips_source_custom_new();
        source_.reset(VIPS_SOURCE(custom));
        g_signal_connect(custom, "read", G_CALLBACK(readStream), &stream_);
        g_signal_connect(custom, "seek", G_CALLBACK(seekStream), &stream_);
        findLoader([&] {
            // Held in memory whole, and more than that again once decoded.
            if (size_ > kDecodeBudget) {
                fail(GFL_ERROR_TOO_LARGE);
            }
            slurp(start);
            useBytes(bytes_.data(), bytes_.size());
        });
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    // Set when decoding from memory; otherwise source() is.
    const uint8_t* bytes() const { return data_; }
    VipsSource* source() const { return source_.get(); }
    size_t size() const { return size_; }
    const char* loader() const { return loader_; }

    // Up to `room` first bytes of the file into `head`; returns their count.
    size_t head(uint8_t* head, size_t room) const {
        if (data_ != nullptr) {
            const size_t n = std::min(size_, room);
            std::memcpy(head, data_, n);
            return n;
        }
        unsigned char* sniffed = nullptr;
        const gint64 got = vips_source_sniff_at_most(source_.get(), &sniffed, room);
        if (got <= 0) {
            return 0;
        }
        std::memcpy(head, sniffed, static_cast<size_t>(got));
        return static_cast<size_t>(got);
    }

private:
    // A stream decoder when one knows the content (it can shrink while it
    // decodes); otherwise `wholeFile` brings the bytes for the decoders that
    // only take complete files in memory (ImageMagick's).
    template <class WholeFile>
    void findLoader(WholeFile&& wholeFile) {
        if (size_ != 0 && source_) {
            loader_ = nicknameOf(vips_foreign_find_load_source(source_.get()));
        }
        if (loader_ == nullptr) {
            vips_error_clear();
            source_.reset();
            wholeFile();
        }
    }

    void useBytes(const uint8_t* data, size_t size) {
        data_ = data;
        size_ = size;
        loader_ = size == 0 ? nullptr : nicknameOf(vips_foreign_find_load_buffer(data, size));
        if (loader_ == nullptr) {
            fail(GFL_ERROR_UNKNOWN_FORMAT);
        }
    }

    void slurp(int64_t start) {
        const auto& cb = stream_.params->callbacks;
        if (cb.seek(stream_.handle, start, GFL_SEEK_SET) != 0) {
            fail(GFL_ERROR_FILE_READ);
        }
        bytes_.reserve(size_);
        uint8_t chunk[65536];
        for (;;) {
            const int64_t got = cb.read(stream_.handle, chunk, sizeof(chunk));
            if (got < 0) {
                fail(GFL_ERROR_FILE_READ);
            }
            if (got == 0) {
                break;
            }
            bytes_.insert(bytes_.end(), chunk, chunk + got);
        }
    }

    StreamContext stream_{};
    GPtr<VipsSource> source_;
    std::vector<uint8_t> bytes_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    const char* loader_ = nullptr;
};

// --- pixels ------------------------------------------------------------------

// Printing colours come back to the screen through the file's own profile, or
// libvips's standard CMYK profile when it has none: relative intent with
// black point compensation, as print software converts. Without the
// compensation (libvips's generic colour route) dark tones come out lifted
// and a CMYK copy lands far from its screen original.
constexpr VipsIntent kPrintIntent = VIPS_INTENT_RELATIVE;
constexpr const char* kStandardCmykProfile = "cmyk";

ImagePtr importCmyk(ImagePtr image) {
    VipsImage* out = nullptr;
    if (vips_icc_import(image.get(), &out, "embedded", TRUE, "input_profile", kStandardCmykProfile,
                        "intent", kPrintIntent, "black_point_compensation", TRUE, "pcs",
                        VIPS_PCS_LAB, nullptr) != 0) {
        vips_error_clear(); // a broken embedded profile: libvips's own route below
        return image;
    }
    ImagePtr imported(out);
    vips_image_remove(imported.get(), VIPS_META_ICC_NAME);
    return imported;
}

// Channels of more than 8 bits scaled down to 8, for bands that no colour
// route knows (a plain 16-bit multiband picture would otherwise be clipped
// to white).
ImagePtr scaleTo8Bits(ImagePtr image) {
    if (image->BandFmt == VIPS_FORMAT_USHORT || image->BandFmt == VIPS_FORMAT_SHORT) {
        image = produce(
            [&](VipsImage** out) { return vips_rshift_const1(image.get(), out, 8, nullptr); });
    } else if (image->BandFmt == VIPS_FORMAT_UINT || image->BandFmt == VIPS_FORMAT_INT) {
        image = produce(
            [&](VipsImage** out) { return vips_rshift_const1(image.get(), out, 24, nullptr); });
    }
    return produce([&](VipsImage** out) { return vips_cast_uchar(image.get(), out, nullptr); });
}

// 8-bit sRGB with exactly three bands; transparency dropped or flattened on
// white. CMYK, Lab, 16-bit and float pictures are converted, not clipped.
ImagePtr toRgb8(ImagePtr image, bool skipAlpha) {
    if (image->Type == VIPS_INTERPRETATION_CMYK && image->Bands >= 4) {
        image = importCmyk(std::move(image));
    }
    if (image->Type != VIPS_INTERPRETATION_sRGB || image->BandFmt != VIPS_FORMAT_UCHAR) {
        VipsImage* out = nullptr;
        if (vips_colourspace(image.get(), &out, VIPS_INTERPRETATION_sRGB, nullptr) == 0) {
            image.reset(out);
        } else {
            vips_error_clear(); // no colour route: keep the bands as they are
        }
    }
    if (image->BandFmt != VIPS_FORMAT_UCHAR) {
        image = scaleTo8Bits(std::move(image));
    }
    if (vips_image_hasalpha(image.get())) {
        if (skipAlpha) {
            const int colours = image->Bands - 1;
            image = produce([&](VipsImage** out) {
                return vips_extract_band(image.get(), out, 0, "n", colours, nullptr);
            });
        } else {
            image = produce([&](VipsImage** out) {
                VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
                const int status = vips_flatten(image.get(), out, "background", white, nullptr);
                vips_area_unref(VIPS_AREA(white));
                return status;
            });
        }
    }
    if (image->Bands < 3) {
        image = produce(
            [&](VipsImage** out) { return vips_extract_band(image.get(), out, 0, nullptr); });
        image = produce([&](VipsImage** out) {
            VipsImage* copies[3] = {image.get(), image.get(), image.get()};
            return vips_bandjoin(copies, out, 3, nullptr);
        });
    } else if (image->Bands > 3) {
        image = produce([&](VipsImage** out) {
            return vips_extract_band(image.get(), out, 0, "n", 3, nullptr);
        });
    }
    return image;
}

uint16_t pictureType(const GflLoadParams& params) {
    if ((params.flags & GFL_LOAD_FORCE_COLOR_MODEL) == 0) {
        return GFL_RGB;
    }
    if (params.colorModel != GFL_RGB && params.colorModel != GFL_BGR) {
        fail(GFL_ERROR_BAD_PARAMETERS);
    }
    return params.colorModel;
}

void checkParams(const GflLoadParams& params) {
    if (params.origin != GFL_TOP_LEFT && params.origin != GFL_BOTTOM_LEFT) {
        fail(GFL_ERROR_BAD_PARAMETERS);
    }
    pictureType(params);
}

// Pulls the decoded pixels strip by strip into a new picture of the
// parameters' layout; this is where a damaged file's decoding fails.
BitmapPtr toBitmap(ImagePtr image, const GflLoadParams& params) {
    image = toRgb8(std::move(image), (params.flags & GFL_LOAD_SKIP_ALPHA) != 0);
    const int32_t width = image->Xsize;
    const int32_t height = image->Ysize;
    BitmapPtr bitmap = allocBitmap(pictureType(params), width, height, params.linePadding);
    bitmap->origin = params.origin;
    bitmap->xdpi = static_cast<uint16_t>(std::clamp(image->Xres * 25.4 + 0.5, 1.0, 65535.0));
    bitmap->ydpi = static_cast<uint16_t>(std::clamp(image->Yres * 25.4 + 0.5, 1.0, 65535.0));

    // Decoding happens here. Writing the whole image (rather than pulling
    // regions) is what reports a decoder's failure half-way through a file.
    throwIfCancelled();
    stopWhenCancelled(image.get());
    size_t length = 0;
    std::unique_ptr<uint8_t, decltype(&g_free)> pixels(
        static_cast<uint8_t*>(vips_image_write_to_memory(image.get(), &length)), g_free);
    throwIfCancelled();
    if (!pixels || length != static_cast<size_t>(width) * height * 3) {
        fail(GFL_ERROR_FILE_READ);
    }
    const bool swap = bitmap->type == GFL_BGR;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = pixels.get() + rowBytes * y;
        uint8_t* to = rowFromTop(*bitmap, y);
        if (!swap) {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        for (int32_t x = 0; x < width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return bitmap;
}

// --- file information ----------------------------------------------------------

uint16_t colourModelOf(const VipsImage* image) {
    switch (image->Type) {
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
        return GFL_CM_GREY;
    case VIPS_INTERPRETATION_CMYK:
        return GFL_CM_CMYK;
    case VIPS_INTERPRETATION_LAB:
    case VIPS_INTERPRETATION_LABQ:
    case VIPS_INTERPRETATION_LABS:
        return GFL_CM_LAB;
    default:
        return GFL_CM_RGB;
    }
}

void fillInformation(const Opened& opened, const VipsImage* header, GflFileInformation& info) {
    info = GflFileInformation{};
    uint8_t head[kHeadBytes] = {};
    const size_t headSize = opened.head(head, sizeof(head));
    info.formatIndex = formatIndexOfDecoded(opened.loader(), head, headSize);
    if (info.formatIndex >= 0) {
        const GflFormatInformation format = formatInformation(info.formatIndex);
        std::memcpy(info.formatName, format.name, sizeof(info.formatName));
        std::memcpy(info.description, format.description, sizeof(info.description));
    }
    info.colorModel = colourModelOf(header);
    info.width = header->Xsize;
    info.height = header->Ysize;
    info.componentsPerPixel = static_cast<uint16_t>(header->Bands);
    info.bitsPerComponent = static_cast<uint16_t>(vips_format_sizeof(header->BandFmt) * 8);
    info.xdpi = static_cast<uint16_t>(std::clamp(header->Xres * 25.4 + 0.5, 1.0, 65535.0));
    info.ydpi = static_cast<uint16_t>(std::clamp(header->Yres * 25.4 + 0.5, 1.0, 65535.0));
    int pages = 1;
    if (vips_image_get_typeof(header, "n-pages") != 0) {
        vips_image_get_int(const_cast<VipsImage*>(header), "n-pages", &pages);
    }
    info.numberOfImages = pages;
    info.fileSize = static_cast<int64_t>(opened.size());
}

// The file's own header, without decoding pixels.
ImagePtr openHeader(const Opened& opened, VipsAccess access) {
    VipsImage* image =
        opened.bytes() != nullptr
            ? vips_image_new_from_buffer(opened.bytes(), opened.size(), "", "access", access,
                                         "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr)
            : vips_image_new_from_source(opened.source(), "", "access", access, "fail_on",
                                         VIPS_FAIL_ON_TRUNCATED, nullptr);
    if (image == nullptr) {
        fail(GFL_ERROR_FILE_READ);
    }
    return ImagePtr(image);
}

Tiles tiffTiles(const Opened& opened);

// Refuses, from the header alone, a picture whose decode would take more
// memory than the budget; returns the header.
ImagePtr budgetedHeader(const Opened& opened, VipsAccess access, DecodeTarget target) {
    if (std::strncmp(opened.loader(), "magickload", 10) == 0) {
        uint8_t head[32] = {};
        checkMagickHead(head, opened.head(head, sizeof(head)));
    }
    ImagePtr header = openHeader(opened, access);
    const bool tiff = std::strncmp(opened.loader(), "tiffload", 8) == 0;
    checkBudget(*header, opened.loader(), target, tiff ? tiffTiles(opened) : Tiles{});
    return header;
}

// --- encoding ---------------------------------------------------------------------

struct Encoded {
    std::unique_ptr<void, void (*)(void*)> owner;
    const void* data;
    size_t length;
};

void freeArea(void* area) {
    vips_area_unref(static_cast<VipsArea*>(area));
}

Encoded encodeMagick(VipsImage& image, const char* suffix, int quality) {
    void* bytes = nullptr;
    size_t length = 0;
    if (vips_magicksave_buffer(&image, &bytes, &length, "format", suffix + 1, "quality", quality,
                               nullptr) != 0) {
        fail(GFL_ERROR_FILE_WRITE);
    }
    return Encoded{{bytes, g_free}, bytes, length};
}

Encoded encode(VipsImage& image, const char* suffix, int quality, int compression) {
    std::string options = suffix;
    if (options == ".jpg" || options == ".webp") {
        options += "[Q=" + std::to_string(quality) + "]";
    } else if (options == ".png") {
        options += "[compression=" + std::to_string(std::clamp(compression, 0, 9)) + "]";
    }
    GPtr<VipsTarget> target(vips_target_new_to_memory());
    if (!target ||
        vips_image_write_to_target(&image, options.c_str(), target.get(), nullptr) != 0) {
        fail(GFL_ERROR_FILE_WRITE);
    }
    VipsBlob* blob = nullptr;
    g_object_get(target.get(), "blob", &blob, nullptr);
    if (blob == nullptr) {
        fail(GFL_ERROR_FILE_WRITE);
    }
    return Encoded{{VIPS_AREA(blob), freeArea}, VIPS_AREA(blob)->data, VIPS_AREA(blob)->length};
}

// --- header fields the loaders do not report ----------------------------------

// Reads header fields that the loaders do not report, at given offsets of
// the opened file, and rewinds the file for the loaders afterwards.
class Probe {
public:
    explicit Probe(const Opened& opened) : source_(opened.source()) {
        if (opened.bytes() != nullptr) {
            own_.reset(vips_source_new_from_memory(opened.bytes(), opened.size()));
            source_ = own_.get();
        }
    }
    ~Probe() {
        // A failed rewind makes the load that follows fail on its own.
        if (source_ != nullptr && vips_source_rewind(source_) != 0) {
            vips_error_clear();
        }
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool read(int64_t at, uint8_t* to, size_t size) {
        const bool done = source_ != nullptr && at >= 0 &&
                          vips_source_seek(source_, at, SEEK_SET) == at &&
                          vips_source_read(source_, to, size) == static_cast<gint64>(size);
        vips_error_clear();
        return done;
    }

private:
    GPtr<VipsSource> own_;
    VipsSource* source_;
};

// Whether the JPEG's header segments hold an APP14 "Adobe" segment, the mark
// of CMYK stored inverted. Reads segment headers only, up to the scan.
bool hasAdobeSegment(const Opened& opened) {
    Probe probe(opened);
    int64_t at = 2;
    for (int segments = 0; segments < 1000; ++segments) {
        uint8_t marker[4];
        if (!probe.read(at, marker, sizeof(marker)) || marker[0] != 0xFF || marker[1] == 0xDA ||
            marker[1] == 0xD9) {
            return false;
        }
        if (marker[1] == 0xEE) {
            return true;
        }
        at += 2 + ((marker[2] << 8) | marker[3]);
    }
    return false;
}

// The tile size of a classic TIFF's first picture, or none for strips
// (BigTIFF is not looked into: judged like strips).
Tiles tiffTiles(const Opened& opened) {
    Probe probe(opened);
    uint8_t head[8];
    if (!probe.read(0, head, sizeof(head)) || head[0] != head[1] ||
        (head[0] != 'I' && head[0] != 'M')) {
        return {};
    }
    const bool little = head[0] == 'I';
    auto number = [little](const uint8_t* p, int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= uint32_t{p[little ? i : bytes - 1 - i]} << (8 * i);
        }
        return value;
    };
    if (number(head + 2, 2) != 42) {
        return {};
    }
    const int64_t directory = number(head + 4, 4);
    uint8_t count[2];
    if (!probe.read(directory, count, sizeof(count))) {
        return {};
    }
    Tiles tiles;
    const uint32_t entries = std::min<uint32_t>(number(count, 2), 1000);
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t entry[12];
        if (!probe.read(directory + 2 + 12 * int64_t{i}, entry, sizeof(entry))) {
            return {};
        }
        const uint32_t tag = number(entry, 2);
        const uint32_t type = number(entry + 2, 2);
        const uint32_t value = type == 3 ? number(entry + 8, 2) : number(entry + 8, 4);
        if (tag == 322) {
            tiles.width = value;
        } else if (tag == 323) {
            tiles.height = value;
        }
    }
    return tiles.width > 0 && tiles.height > 0 ? tiles : Tiles{};
}

// libvips reads every CMYK JPEG as Adobe-inverted; a plain one (without the
// Adobe segment) is turned back to the values it stores.
ImagePtr plainCmykFixed(const Opened& opened, ImagePtr image) {
    if (image->Type != VIPS_INTERPRETATION_CMYK ||
        std::strncmp(opened.loader(), "jpegload", 8) != 0 || hasAdobeSegment(opened)) {
        return image;
    }
    return produce([&](VipsImage** out) { return vips_invert(image.get(), out, nullptr); });
}

// libvips's thumbnail takes CMYK through the relative intent whatever it is
// asked; a CMYK picture is therefore decoded (JPEG at a reduced scale),
// brought to the screen's colours here and reduced afterwards.
ImagePtr printThumbnail(const Opened& opened, int32_t boxWidth, int32_t boxHeight, VipsSize size) {
    ImagePtr header = openHeader(opened, VIPS_ACCESS_SEQUENTIAL);
    const double scale = std::min(static_cast<double>(boxWidth) / header->Xsize,
                                  static_cast<double>(boxHeight) / header->Ysize);
    // A long, thin picture must keep at least one pixel on its short side:
    // libvips aborts the process on an image of height or width 0.
    const int shortSide = std::min(header->Xsize, header->Ysize);
    int shrink = 1;
    const bool jpeg = std::strncmp(opened.loader(), "jpegload", 8) == 0;
    while (jpeg && shrink < 8 && scale * shrink * 2 <= 1.0 && shrink * 2 <= shortSide) {
        shrink *= 2;
    }
    header.reset();
    // Only the JPEG loader knows the shrink option.
    const std::string options = "[shrink=" + std::to_string(shrink) + "]";
    const char* shrinkOption = jpeg ? options.c_str() : "";
    ImagePtr image(opened.bytes() != nullptr
                       ? vips_image_new_from_buffer(opened.bytes(), opened.size(), shrinkOption,
                                                    "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                    VIPS_FAIL_ON_TRUNCATED, nullptr)
                       : vips_image_new_from_source(opened.source(), shrinkOption, "access",
                                                    VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                    VIPS_FAIL_ON_TRUNCATED, nullptr));
    if (!image) {
        fail(GFL_ERROR_FILE_READ);
    }
    image = importCmyk(plainCmykFixed(opened, std::move(image)));
    image = produce([&](VipsImage** out) {
        return vips_colourspace(image.get(), out, VIPS_INTERPRETATION_sRGB, nullptr);
    });
    // The printing profile no longer describes these pixels; left attached,
    // the thumbnail would apply it a second time.
    image = produce([&](VipsImage** out) { return vips_copy(image.get(), out, nullptr); });
    vips_image_remove(image.get(), VIPS_META_ICC_NAME);
    return produce([&](VipsImage** out) {
        return vips_thumbnail_image(image.get(), out, boxWidth, "height", boxHeight, "size", size,
                                    nullptr);
    });
}

} // namespace

BitmapPtr loadFull(const Input& input, const GflLoadParams& params, GflFileInformation* info) {
    startDecoders();
    checkParams(params);
    Opened opened(input, params);
    ImagePtr header = budgetedHeader(opened, VIPS_ACCESS_RANDOM, DecodeTarget::Full);
    if (int64_t{header->Xsize} * header->Ysize > kMaxPixels) {
        fail(GFL_ERROR_NO_MEMORY);
    }
    if (info != nullptr) {
        fillInformation(opened, header.get(), *info);
    }
    header = plainCmykFixed(opened, std::move(header));
    return toBitmap(
        produce([&](VipsImage** out) { return vips_autorot(header.get(), out, nullptr); }), params);
}

BitmapPtr loadThumbnail(const Input& input, int32_t boxWidth, int32_t boxHeight,
                        const GflLoadParams& params, GflFileInformation* info) {
    startDecoders();
    checkParams(params);
    if (boxWidth <= 0 || boxHeight <= 0) {
        fail(GFL_ERROR_BAD_PARAMETERS);
    }
    Opened opened(input, params);
    ImagePtr header = budgetedHeader(opened, VIPS_ACCESS_SEQUENTIAL, DecodeTarget::Thumbnail);
    if (info != nullptr) {
        fillInformation(opened, header.get(), *info);
    }
    const VipsSize size =
        (params.flags & GFL_LOAD_BOX_IS_MAXIMUM) != 0 ? VIPS_SIZE_DOWN : VIPS_SIZE_BOTH;
    if (header->Type == VIPS_INTERPRETATION_CMYK) {
        header.reset();
        return toBitmap(printThumbnail(opened, boxWidth, boxHeight, size), params);
    }
    header.reset();
    ImagePtr thumbnail = produce([&](VipsImage** out) {
        if (opened.bytes() != nullptr) {
            return vips_thumbnail_buffer(const_cast<uint8_t*>(opened.bytes()), opened.size(), out,
                                         boxWidth, "height", boxHeight, "size", size,
                                         "option_string", kLoaderOptions, nullptr);
        }
        return vips_thumbnail_source(opened.source(), out, boxWidth, "height", boxHeight, "size",
                                     size, "option_string", kLoaderOptions, nullptr);
    });
    return toBitmap(std::move(thumbnail), params);
}

void save(const GflBitmap& bitmap, const GflSaveParams& params, void* handle) {
    startDecoders();
    checkBitmap(&bitmap);
    if (params.callbacks.write == nullptr) {
        fail(GFL_ERROR_BAD_PARAMETERS);
    }
    const SaveRoute route = saveRoute(params.formatIndex);

    // A tightly packed, top-down RGB copy is what the encoders take.
    const size_t rowBytes = static_cast<size_t>(bitmap.width) * 3;
    std::vector<uint8_t> pixels(rowBytes * bitmap.height);
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* from = rowFromTop(bitmap, y);
        uint8_t* to = &pixels[rowBytes * y];
        std::memcpy(to, from, rowBytes);
        if (bitmap.type == GFL_BGR) {
            for (size_t x = 0; x < rowBytes; x += 3) {
                std::swap(to[x], to[x + 2]);
            }
        }
    }
    ImagePtr image(vips_image_new_from_memory(pixels.data(), pixels.size(), bitmap.width,
                                              bitmap.height, 3, VIPS_FORMAT_UCHAR));
    if (!image) {
        fail(GFL_ERROR_NO_MEMORY);
    }
    const int quality = params.quality == 0 ? 90 : std::min<int>(params.quality, 100);
    const Encoded encoded = route.magick
                                ? encodeMagick(*image, route.suffix, quality)
                                : encode(*image, route.suffix, quality, params.compressionLevel);
    const auto length = static_cast<int64_t>(encoded.length);
    if (params.callbacks.write(handle, encoded.data, length) != length) {
        fail(GFL_ERROR_FILE_WRITE);
    }
}

} // namespace dorvane::codec
