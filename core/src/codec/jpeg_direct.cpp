// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_direct.h"

#include "codec/budget.h"
#include "codec/cancel.h"
#include "codec/reduce_rgb.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace dorvane::codec {
namespace {

// -1 until the environment has been read.
std::atomic<int> directSetting{-1};

// A reduced decode larger than this is left to libvips, which works strip by
// strip (a JPEG may claim 65 500 pixels a side).
constexpr size_t kMaxScaledBytes = size_t{64} << 20;
// A scaled picture buffer grown past this for one unusual picture is given
// back after it.
constexpr size_t kKeptBytes = size_t{8} << 20;
constexpr size_t kStreamChunk = 65536;
constexpr int kExifMarker = JPEG_APP0 + 1;
// Scanlines asked of libjpeg at once; it hands out at most its own strip.
constexpr int kRowsAtOnce = 16;

// --- libjpeg plumbing --------------------------------------------------------

struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);
}

// A warning (corrupt data, a premature end, extraneous bytes) stops the
// direct path: libvips judges such files as it always has.
void onMessage(j_common_ptr info, int level) {
    if (level < 0) {
        onError(info);
    }
}

// The bytes of a file in memory, or read in chunks through the load
// parameters' callbacks. Running out of bytes is an error: the file is
// truncated, and libvips decides what that means.
struct Source {
    jpeg_source_mgr manager;
    const GflLoadParams* params = nullptr;
    void* handle = nullptr;
    uint8_t* chunk = nullptr;
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
    auto* source = reinterpret_cast<Source*>(info->src);
    if (source->params != nullptr) {
        const int64_t got = source->params->callbacks.read(source->handle, source->chunk,
                                                           static_cast<int64_t>(kStreamChunk));
        if (got > 0) {
            source->manager.next_input_byte = source->chunk;
            source->manager.bytes_in_buffer = static_cast<size_t>(got);
            return TRUE;
        }
    }
    onError(reinterpret_cast<j_common_ptr>(info));
}

void skipInput(j_decompress_ptr info, long count) {
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        fillInput(info);
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<size_t>(count);
    }
}

// One decompressor per thread, kept with its buffers from file to file.
struct Decoder {
    jpeg_decompress_struct info{};
    Failure failure{};
    Source source{};
    bool created = false;
    std::vector<uint8_t> chunk;
    std::vector<uint8_t> scaled; // the picture at the DCT scale, RGB
    ReduceScratch scratch;

    Decoder() {
        info.err = jpeg_std_error(&failure.manager);
        failure.manager.error_exit = onError;
        failure.manager.emit_message = onMessage;
        source.manager.init_source = initSource;
        source.manager.fill_input_buffer = fillInput;
        source.manager.skip_input_data = skipInput;
        source.manager.resync_to_restart = jpeg_resync_to_restart;
        source.manager.term_source = termSource;
    }
    ~Decoder() {
        if (created) {
            jpeg_destroy_decompress(&info);
        }
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    void trim() {
        if (scaled.capacity() > kKeptBytes) {
            std::vector<uint8_t>().swap(scaled);
        }
        scratch.trim();
    }
};

// --- what the header says ------------------------------------------------------

uint32_t number(const uint8_t* p, int bytes, bool little) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= uint32_t{p[little ? i : bytes - 1 - i]} << (8 * i);
    }
    return value;
}

// The orientation tag (1 to 8) of the Exif segment, 1 without one; 0 when
// the segment cannot be read with certainty (left to libvips then).
int orientationOf(const jpeg_decompress_struct& info) {
    int found = 0;
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        if (m->marker != kExifMarker || m->data_length < 14 ||
            std::memcmp(m->data, "Exif\0\0", 6) != 0) {
            continue;
        }
        if (found != 0) {
            return 0; // two Exif segments: which one counts is libvips's call
        }
        const uint8_t* tiff = m->data + 6;
        const size_t size = m->data_length - 6;
        const bool little = tiff[0] == 'I' && tiff[1] == 'I';
        if ((!little && (tiff[0] != 'M' || tiff[1] != 'M')) || number(tiff + 2, 2, little) != 42) {
            return 0;
        }
        const size_t directory = number(tiff + 4, 4, little);
        if (directory + 2 > size) {
            return 0;
        }
        const uint32_t entries = number(tiff + directory, 2, little);
        found = 1;
        for (uint32_t i = 0; i < entries; ++i) {
            const size_t at = directory + 2 + size_t{12} * i;
            if (at + 12 > size) {
                return 0;
            }
            if (number(tiff + at, 2, little) != 0x0112) {
                continue;
            }
            const uint32_t value = number(tiff + at + 8, 2, little);
            if (number(tiff + at + 2, 2, little) != 3 || value < 1 || value > 8) {
                return 0;
            }
            found = static_cast<int>(value);
            break;
        }
    }
    return found == 0 ? 1 : found;
}

// --- decoding ------------------------------------------------------------------

struct Plan {
    int32_t boxWidth;
    int32_t boxHeight;
    // Filled in by the decode: the reduced size as stored, and the tag.
    int32_t width = 0;
    int32_t height = 0;
    int orientation = 1;
    uint16_t dpi = 72;
};

// Decodes the picture into decoder.scaled at the smallest DCT scale that
// covers the reduced size; false when the file is not one for this path or
// libjpeg stopped on it. A libjpeg error returns here through longjmp, so no
// object with a destructor lives in this frame.
bool decodeScaled(Decoder& d, Plan& plan) {
    jpeg_decompress_struct& info = d.info;
    if (setjmp(d.failure.jump) != 0) {
        return false;
    }
    if (!d.created) {
        jpeg_create_decompress(&info);
        d.created = true;
        jpeg_save_markers(&info, kExifMarker, 0xFFFF);
    }
    // Whatever the previous file left half done.
    jpeg_abort_decompress(&info);
    info.src = &d.source.manager;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    const bool colour = info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr;
    const bool grey = info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE;
    if ((!colour && !grey) || info.data_precision != 8) {
        return false;
    }
    // A progressive picture holds every coefficient (16 bits a sample) until
    // its last scan, whatever the scale. Counted here as if no channel were
    // subsampled: never less than the libvips route counts, so a picture
    // over the budget is left to it, and it refuses the picture as ever.
    if (info.progressive_mode &&
        uint64_t{info.image_width} * info.image_height * uint64_t(info.num_components) * 2 >
            kDecodeBudget) {
        return false;
    }
    plan.orientation = orientationOf(info);
    if (plan.orientation == 0) {
        return false;
    }
    const bool sideways = turnedSideways(plan.orientation);
    const auto storedWidth = static_cast<int32_t>(info.image_width);
    const auto storedHeight = static_cast<int32_t>(info.image_height);
    int32_t width = 0;
    int32_t height = 0;
    if (!reducedSize(sideways ? storedHeight : storedWidth, sideways ? storedWidth : storedHeight,
                     plan.boxWidth, plan.boxHeight, width, height) ||
        std::min(width, height) < 2) {
        return false;
    }
    plan.width = sideways ? height : width;
    plan.height = sideways ? width : height;
    if (info.density_unit == 1 && info.X_density > 0) {
        plan.dpi = info.X_density;
    } else if (info.density_unit == 2 && info.X_density > 0) {
        plan.dpi = static_cast<uint16_t>(std::min(info.X_density * 2.54 + 0.5, 65535.0));
    }

    info.out_color_space = JCS_RGB;
    info.scale_denom = 8;
    for (info.scale_num = 1; info.scale_num < 8; ++info.scale_num) {
        jpeg_calc_output_dimensions(&info);
        if (static_cast<int32_t>(info.output_width) >= plan.width &&
            static_cast<int32_t>(info.output_height) >= plan.height) {
            break;
        }
    }
    jpeg_calc_output_dimensions(&info);
    const size_t rowBytes = size_t{info.output_width} * 3;
    if (info.output_components != 3 || rowBytes * info.output_height > kMaxScaledBytes) {
        return false;
    }
    // Grows only: the buffer serves the thread's next files too.
    if (d.scaled.size() < rowBytes * info.output_height) {
        d.scaled.resize(rowBytes * info.output_height);
    }
    jpeg_start_decompress(&info);
    JSAMPROW rows[kRowsAtOnce];
    while (info.output_scanline < info.output_height) {
        // Given up: the next file's abort resets the decompressor.
        throwIfCancelled();
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION ask = std::min<JDIMENSION>(kRowsAtOnce, info.output_height - first);
        for (JDIMENSION i = 0; i < ask; ++i) {
            rows[i] = d.scaled.data() + rowBytes * (first + i);
        }
        jpeg_read_scanlines(&info, rows, ask);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Points the decoder's source at the input; false when it cannot be read
// this way.
bool attach(Decoder& d, const Input& input, const GflLoadParams& params, int64_t& start) {
    Source& source = d.source;
    if (const auto* memory = std::get_if<MemoryInput>(&input)) {
        if (memory->data == nullptr || memory->size < 2 || memory->data[0] != 0xFF ||
            memory->data[1] != 0xD8) {
            return false;
        }
        source.params = nullptr;
        source.manager.next_input_byte = memory->data;
        source.manager.bytes_in_buffer = memory->size;
        return true;
    }
    const auto& cb = params.callbacks;
    if (cb.read == nullptr || cb.tell == nullptr || cb.seek == nullptr) {
        return false;
    }
    source.handle = std::get<StreamInput>(input).handle;
    start = cb.tell(source.handle);
    if (start < 0) {
        return false;
    }
    d.chunk.resize(kStreamChunk);
    source.params = &params;
    source.chunk = d.chunk.data();
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    return true;
}

} // namespace

bool directDecoding() {
    int setting = directSetting.load(std::memory_order_relaxed);
    if (setting < 0) {
        const char* value = std::getenv("DORVANE_DIRECT_DECODE");
        setting = value != nullptr && std::strcmp(value, "0") == 0 ? 0 : 1;
        directSetting.store(setting, std::memory_order_relaxed);
    }
    return setting != 0;
}

void setDirectDecoding(bool on) {
    directSetting.store(on ? 1 : 0, std::memory_order_relaxed);
}

bool reducedSize(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight,
                 int32_t& outWidth, int32_t& outHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) {
        return false;
    }
    const double shrink =
        std::max(static_cast<double>(width) / boxWidth, static_cast<double>(height) / boxHeight);
    if (shrink <= 1.0) {
        return false;
    }
    // libvips decodes a JPEG at 1/2, 1/4 or 1/8 of its size while leaving at
    // least a factor of two to its resampling (a partial last block dropped),
    // then reduces what it decoded.
    const int32_t loadShrink = shrink >= 16 ? 8 : shrink >= 8 ? 4 : shrink >= 4 ? 2 : 1;
    const int32_t loadedWidth = std::max(width / loadShrink, 1);
    const int32_t loadedHeight = std::max(height / loadShrink, 1);
    const double rest = std::max(static_cast<double>(loadedWidth) / boxWidth,
                                 static_cast<double>(loadedHeight) / boxHeight);
    const double scale = 1.0 / rest;
    outWidth = static_cast<int32_t>(loadedWidth * scale + 0.5);
    outHeight = static_cast<int32_t>(loadedHeight * scale + 0.5);
    return outWidth > 0 && outHeight > 0;
}

BitmapPtr loadJpegReduced(const Input& input, int32_t boxWidth, int32_t boxHeight,
                          const GflLoadParams& params) {
    if (!directDecoding() || boxWidth <= 0 || boxHeight <= 0 || !directParamsUsable(params)) {
        return nullptr;
    }
    throwIfCancelled();
    thread_local Decoder decoder;
    Decoder& d = decoder;
    int64_t start = -1;
    if (!attach(d, input, params, start)) {
        return nullptr;
    }
    // Leaves a stream where the libvips route expects it.
    auto decline = [&]() -> BitmapPtr {
        if (d.created) {
            jpeg_abort_decompress(&d.info);
        }
        if (start >= 0) {
            params.callbacks.seek(d.source.handle, start, GFL_SEEK_SET);
        }
        return nullptr;
    };

    Plan plan{boxWidth, boxHeight};
    if (!decodeScaled(d, plan)) {
        return decline();
    }
    throwIfCancelled();
    reduceRgb(d.scaled.data(), static_cast<int32_t>(d.info.output_width),
              static_cast<int32_t>(d.info.output_height), plan.width, plan.height, d.scratch);
    BitmapPtr bitmap = uprightBitmap(d.scratch.reduced.data(), plan.width, plan.height,
                                     plan.orientation, params, plan.dpi);
    d.trim();
    return bitmap;
}

} // namespace dorvane::codec
