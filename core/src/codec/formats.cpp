// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/formats.h"

#include "codec/errors.h"

#include <array>
#include <atomic>
#include <cstring>
#include <strings.h>
#include <vips/vips.h>

namespace dorvane::codec {
namespace {

// One row of the format table. Unused extension slots are null because aggregate initialisation
// fills them with zero. A null loader means the format never reads as available; magic is looked
// at only when ImageMagick decoded the file, and saveSuffix picks the libvips saver unless
// magickSave routes writing through ImageMagick.
struct Format {
    const char* name;
    const char* description;
    std::array<const char*, 7> extensions; // null-terminated early
    const char* loader;                    // vips operation that reads it, or null
    const char* magic;                     // first bytes, for formats read by ImageMagick
    size_t magicSize;
    const char* saveSuffix; // null: not writable
    bool magickSave;
};

// The order is the format list's index order; names are what settings store.
constexpr std::array kFormats{
    Format{"jpeg",
           "JPEG / JFIF",
           {"jpg", "jpeg", "jpe", "jfif"},
           "jpegload_source",
           nullptr,
           0,
           ".jpg",
           false},
    Format{
        "png", "Portable Network Graphics", {"png"}, "pngload_source", nullptr, 0, ".png", false},
    Format{"gif", "CompuServe GIF", {"gif"}, "gifload_source", nullptr, 0, ".gif", false},
    Format{
        "bmp", "Windows Bitmap", {"bmp", "dib", "rle"}, "magickload_buffer", "BM", 2, ".bmp", true},
    Format{"tiff",
           "Tagged Image File Format",
           {"tif", "tiff"},
           "tiffload_source",
           nullptr,
           0,
           ".tif",
           false},
    Format{"webp", "WebP", {"webp"}, "webpload_source", nullptr, 0, ".webp", false},
    Format{"heif",
           "HEIF / AVIF",
           {"heic", "heif", "avif", "hif"},
           "heifload_source",
           nullptr,
           0,
           nullptr,
           false},
    Format{"jxl", "JPEG XL", {"jxl"}, "jxlload_source", nullptr, 0, nullptr, false},
    Format{"jp2",
           "JPEG 2000",
           {"jp2", "j2k", "jpf", "jpx", "j2c", "jpc"},
           "jp2kload_source",
           nullptr,
           0,
           nullptr,
           false},
    Format{"psd", "Adobe Photoshop", {"psd"}, "magickload_buffer", "8BPS", 4, nullptr, false},
    Format{
        "psp", "Paint Shop Pro", {"psp", "pspimage", "tub"}, nullptr, nullptr, 0, nullptr, false},
    Format{"mng",
           "Multiple-image Network Graphics",
           {"mng"},
           "magickload_buffer",
           "\x8aMNG",
           4,
           nullptr,
           false},
    Format{"pcx", "ZSoft Paintbrush", {"pcx"}, "magickload_buffer", "\x0a", 1, nullptr, false},
    Format{"pnm",
           "Portable Anymap",
           {"pbm", "pgm", "ppm", "pnm", "pam"},
           "ppmload_source",
           nullptr,
           0,
           ".ppm",
           false},
};

constexpr int32_t kCount = static_cast<int32_t>(kFormats.size());

// Filled by refreshFormats; read by any thread afterwards.
std::array<std::atomic<uint32_t>, kFormats.size()> gStatus{};

// A null nickname counts as missing, so the rows without a loader never gain GFL_READ.
bool operationExists(const char* nickname) {
    return nickname != nullptr && vips_type_find("VipsOperation", nickname) != 0;
}

// The table row whose decoder is named like the vips loader ("pngload_buffer"
// belongs to the row whose loader is "pngload_source").
bool sameDecoder(const char* rowLoader, const char* loaderName) {
    // stem is the length of the row loader before "load": for "jpegload_source" it is 4, so
    // "jpegload_buffer" matches while "jp2kload_source" fails on the first four bytes. The pointer
    // difference needs a non-null row loader that contains "load", as every loader in the table
    // does.
    const char* cut = std::strstr(rowLoader, "load");
    const size_t stem = static_cast<size_t>(cut - rowLoader);
    return std::strncmp(rowLoader, loaderName, stem) == 0 &&
           std::strncmp(loaderName + stem, "load", 4) == 0;
}

} // namespace

// Until the first call every status is zero, so no format reads as readable or writable and
// saveRoute refuses all of them. Each entry is stored separately with relaxed order, so a reader
// running during a refresh may see some rows updated and others not.
void refreshFormats() {
    for (int32_t i = 0; i < kCount; ++i) {
        const Format& f = kFormats[i];
        uint32_t status = 0;
        if (operationExists(f.loader)) {
            status |= GFL_READ;
        }
        // Writing needs a suffix; rows written by ImageMagick need its buffer saver, the rest a
        // libvips saver chosen by that suffix.
        if (f.saveSuffix != nullptr &&
            (f.magickSave ? operationExists("magicksave_buffer")
                          : vips_foreign_find_save_target(f.saveSuffix) != nullptr)) {
            status |= GFL_WRITE;
        }
        gStatus[i].store(status, std::memory_order_relaxed);
    }
}

int32_t formatCount() {
    return kCount;
}

// The strncpy calls copy at most size - 1 bytes into a zeroed struct, so each string stays
// terminated and longer text is cut. Extensions stop at the first null or when the fixed extension
// array is full, whichever comes first.
GflFormatInformation describeFormat(int32_t index, const char* name, const char* description,
                                    std::span<const char* const> extensions, uint32_t status) {
    GflFormatInformation info{};
    info.index = index;
    std::strncpy(info.name, name, sizeof(info.name) - 1);
    std::strncpy(info.description, description, sizeof(info.description) - 1);
    info.status = status;
    for (const char* ext : extensions) {
        if (ext == nullptr || info.numberOfExtension == std::size(info.extension)) {
            break;
        }
        std::strncpy(info.extension[info.numberOfExtension], ext, sizeof(info.extension[0]) - 1);
        ++info.numberOfExtension;
    }
    return info;
}

GflFormatInformation formatInformation(int32_t index) {
    if (index < 0 || index >= kCount) {
        throw CodecError(GFL_ERROR_UNKNOWN_FORMAT);
    }
    const Format& f = kFormats[index];
    return describeFormat(index, f.name, f.description, f.extensions,
                          gStatus[index].load(std::memory_order_relaxed));
}

// Linear, case-insensitive search: "JPEG" gives 0, and the first matching row wins.
int32_t formatIndexByName(const char* name) {
    if (name == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < kCount; ++i) {
        if (strcasecmp(kFormats[i].name, name) == 0) {
            return i;
        }
    }
    return -1;
}

int32_t formatIndexOfDecoded(const char* loaderName, const uint8_t* head, size_t headSize) {
    if (loaderName == nullptr) {
        return -1;
    }
    // ImageMagick reads several formats, so its loader name says nothing about the format and the
    // first bytes choose: a file starting "BM" matches the bmp row. The first row whose magic fits
    // wins, and a head shorter than a row's magic never matches it.
    const bool magick = std::strncmp(loaderName, "magickload", 10) == 0;
    for (int32_t i = 0; i < kCount; ++i) {
        const Format& f = kFormats[i];
        // A row with no loader cannot have decoded the file, and sameDecoder needs a non-null
        // loader.
        if (f.loader == nullptr) {
            continue;
        }
        if (magick) {
            if (f.magic != nullptr && head != nullptr && headSize >= f.magicSize &&
                std::memcmp(head, f.magic, f.magicSize) == 0) {
                return i;
            }
        } else if (sameDecoder(f.loader, loaderName)) {
            return i;
        }
    }
    return -1;
}

// Refuses any index whose GFL_WRITE bit the last refresh did not set, so before refreshFormats
// runs every format throws 10; rows with a null suffix never get that bit, so the returned suffix
// is never null.
SaveRoute saveRoute(int32_t index) {
    if (index < 0 || index >= kCount ||
        (gStatus[index].load(std::memory_order_relaxed) & GFL_WRITE) == 0) {
        throw CodecError(GFL_ERROR_BAD_FORMAT_INDEX);
    }
    return SaveRoute{kFormats[index].saveSuffix, kFormats[index].magickSave};
}

} // namespace dorvane::codec
